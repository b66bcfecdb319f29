// The generated layer of the history page: the controls with their places, bindings, lists and
// resize rules, the eight popup menus, the eight queries, the timer, and the order of creation
// and teardown.
#include "history/report_form.h"

#include "base/ui/program_pictures.h"
#include "platform/forms/wbinding.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wtextbox.h"
#include "platform/forms/wtimer.h"

namespace {

// Builds the history page in two stages and takes it apart again. The constructor only names the
// form and its queries, stores their SQL and hooks Create, Close and Destroy; the menus, controls
// and timer come into being when Create arrives. Controls find their data through query names
// written as strings, so the names in the bindings and those given to the queries have to agree.
// The event handlers at the end do nothing by themselves; ReportForm carries working versions of
// many of them. Teardown runs from the form's own hook down to the controls, so that each step
// still finds what it uses.
constexpr const char* kMainConnection = "Contact::transaction_1";
// Has to match the name SetUpQueries puts together, "ReportForm::" plus "query_report_display"; a
// change on one side alone cuts the entry's fields off from their query.
constexpr const char* kDisplayQuery = "ReportForm::query_report_display";
constexpr const char* kBold = "8.MS Sans Serif.Bold";

// The third part stays empty, so no column is named for writing. Used for USERNAME, which the
// display query takes from the joined KONTAKTUSER table and not from REPORT itself.
WEntryBinding shows(const char* column)
{
    return {kDisplayQuery, column, {}};
}

// Names the column a second time as the one to write, so it fits only columns of REPORT. This is
// independent of typing: DATECREATED, DATECHANGED and FILENAME use it although their boxes are
// read-only.
WEntryBinding saves(const char* column)
{
    return {kDisplayQuery, column, {column, "0"}};
}

// Each rule gives percentages of the form's growth, for left, top, width and height in that order.
// When the form gets 40 units wider, the type list grows by 10, the person label moves by 10, and
// the person list moves by 10 and grows by 10. The person list then ends at 412 instead of 392,
// still left of the buttons, which have moved from 412 to 452.
const WResizeRule kRight{100, 0, 0, 0};
const WResizeRule kGrowWidth{0, 0, 100, 0};
// Used for the text box alone, so extra height goes to the text while the grid keeps its height
// and only widens.
const WResizeRule kGrowBoth{0, 0, 100, 100};
const WResizeRule kGrowQuarter{0, 0, 25, 0};
const WResizeRule kQuarterBoth{25, 0, 25, 0};
const WResizeRule kQuarterMove{25, 0, 0, 0};

// Both languages use the same ids in the same order, because CreateMenus attaches the handlers by
// id and not by caption. An entry added for one language needs the same id in the other.
std::vector<WMenuEntry> viewReportMenu(bool german)
{
    return {WMenuEntry::Item(1, 10000, german ? "&Spalten wählen" : "&Select columns"),
            WMenuEntry::Item(1, 10001, german ? "S&ortierung" : "S&orting")};
}

std::vector<WMenuEntry> editListMenu(bool german)
{
    return {WMenuEntry::Item(1, 10000, german ? "&Liste bearbeiten" : "Edit &List"),
            WMenuEntry::Item(1, 10001, german ? "Feld &umbenennen" : "&Rename Field")};
}

// The separator takes the third place and the ids skip 10002 with it, so the last entry is 10003.
// CreateMenus looks it up under that number.
std::vector<WMenuEntry> fileReportMenu(bool german)
{
    return {WMenuEntry::Item(1, 10000, german ? "Datei &anhängen" : "Attach &File"),
            WMenuEntry::Item(1, 10001, german ? "Datei &verknüpfen" : "Attach &Shortcut"), WMenuEntry::Separator(1),
            WMenuEntry::Item(1, 10003, german ? "&Einstellungen" : "&Configure")};
}

}  // namespace

__ReportForm_Base::__ReportForm_Base()
{
    SetName("ReportForm");
    WFormResource resource;
    resource.caption = "Report";
    resource.dialogRect = {0, 0, 524, 290};
    resource.font = "8.MS Sans Serif";
    SetFormResource(resource);
    // Done before any Create event can arrive: CreateChildren opens the type query and builds
    // controls that refer to the queries by name.
    SetUpQueries();
    AddEventHandler(WEvent::Create, this, &__ReportForm_Base::CreateChildren);
    AddEventHandler(WEvent::Close, this, &__ReportForm_Base::DefaultClose);
    AddEventHandler(WEvent::Destroy, this, &__ReportForm_Base::DestroyChildren);
}

// The derived part of the object is already gone here, so the three handlers come off before
// Destroy is called and DestroyChildren does not run from this path. The ordinary way down is
// Close, then Destroy, while the whole object still lives.
__ReportForm_Base::~__ReportForm_Base()
{
    RemoveEventHandler(WEvent::Create, this, &__ReportForm_Base::CreateChildren);
    RemoveEventHandler(WEvent::Close, this, &__ReportForm_Base::DefaultClose);
    RemoveEventHandler(WEvent::Destroy, this, &__ReportForm_Base::DestroyChildren);
    if (IsCreated())
        Destroy();
}

void __ReportForm_Base::SetUpQueries()
{
    // Each question mark is a parameter that has to be set, by position from 1, before the query
    // is opened. The type query has none and can be opened at once.
    const std::pair<WQuery*, const char*> setups[] = {
        {&query_report_grid, ""},
        // The owner is joined outward: an entry whose owner is gone is still shown.
        {&query_report_display,
         "SELECT  REPORT.REPORTID, REPORT.ADDRESSID, REPORT.PERSONID, REPORT.TYPEID, REPORT.DATECREATED, "
         "REPORT.DATECHANGED, REPORT.REPORTTEXT, KONTAKTUSER.USERNAME,\nREPORT.FILENAME\nFROM DBA.REPORT REPORT "
         "LEFT OUTER JOIN DBA.KONTAKTUSER KONTAKTUSER ON REPORT.USERID  =  KONTAKTUSER.USERID\nWHERE reportid   = ?\n"},
        {&query_report_type,
         "SELECT  REPORTTYPE.TYPEID, REPORTTYPE.TYPENAME\nFROM DBA.REPORTTYPE REPORTTYPE ORDER BY REPORTTYPE.TYPENAME COLLATE LOCALE "
         "ASC\n"},
        {&query_report_person,
         "SELECT  PERSON.PERSONID, PERSON.SURNAME||', '||PERSON.FIRSTNAME NAME\nFROM DBA.PERSON PERSON\nWHERE "
         "ADDRESSID   = ?\n"},
        {&query_report_defaultperson,
         "SELECT  PERSON.PERSONID\nFROM DBA.PERSON PERSON\nWHERE defaultperson  = 1 AND addressid  = ?\n"},
        {&query_report_company,
         "SELECT  '  '||ADDRESS.COMPANYNAME CNAME\nFROM DBA.ADDRESS ADDRESS\nWHERE addressid    = ?\n"},
        {&query_report_mainperson,
         "SELECT  '  ' || PERSON.SURNAME || ', ' || PERSON.FIRSTNAME\nFROM DBA.PERSON PERSON\nWHERE defaultperson  = "
         "1 AND addressid  = ?"},
        {&query_report_attachment, "SELECT  REPORT.ATTACHMENT\nFROM DBA.REPORT REPORT\nWHERE reportid  = ?\n"},
    };
    // Matched to the setups purely by position: index 2 is query_report_type in both, which gives
    // "ReportForm::query_report_type", the very string the type list uses as its listQuery. A
    // query inserted in one array but not at the same place in the other shifts the names of those
    // behind it.
    const char* names[] = {"query_report_grid",        "query_report_display", "query_report_type",
                           "query_report_person",      "query_report_defaultperson", "query_report_company",
                           "query_report_mainperson", "query_report_attachment"};
    std::size_t i = 0;
    for (const auto& [query, sql] : setups) {
        query->SetName(std::string("ReportForm::") + names[i++]);
        // The eight queries share one connection, found by name.
        query->SetTransactionName(kMainConnection);
        query->SetSQL(sql);
    }
}

// DestroyChildren closes exactly what this list returns, so a query added to SetUpQueries belongs
// here as well, or it is left out of the closing.
std::vector<WQuery*> __ReportForm_Base::AllQueries()
{
    return {&query_report_grid,          &query_report_display,    &query_report_type,
            &query_report_person,        &query_report_defaultperson, &query_report_company,
            &query_report_mainperson,    &query_report_attachment};
}

void __ReportForm_Base::CreateMenus()
{
    // Hands over ownership of the finished menu; the form keeps it in a unique_ptr until
    // DestroyChildren.
    auto make = [this](const std::vector<WMenuEntry>& table) {
        auto menu = std::make_unique<WPopupMenu>();
        menu->Create(table);
        menu->SetOwnerForm(this);
        return menu;
    };
    // An id the menu does not have is passed over without a message, so a mistyped id shows up
    // only as an entry that does nothing when clicked.
    auto onClick = [this](WPopupMenu* menu, int id, bool (__ReportForm_Base::*handler)(WObject*, WEventData*)) {
        if (WMenuItem* item = menu->FindItem(id))
            item->AddEventHandler(WEvent::Click, this, handler);
    };
    // Both language versions are made whatever the language in use, so code that changes an entry
    // has to change it in both, as Field_ContextMenu does when it enables renaming.
    menu_GerViewReport = make(viewReportMenu(true));
    menu_EngViewReport = make(viewReportMenu(false));
    menu_GerEditList = make(editListMenu(true));
    menu_EngEditList = make(editListMenu(false));
    // Renaming is the only entry here and has id 10000, while in the list menus it is 10001. The
    // same id therefore means different commands in different menus, and both ids lead to
    // RenameField_Click.
    menu_GerRenameField = make({WMenuEntry::Item(1, 10000, "Feld &umbenennen")});
    menu_EngRenameField = make({WMenuEntry::Item(1, 10000, "&Rename Field")});
    menu_GerFileReport = make(fileReportMenu(true));
    menu_EngFileReport = make(fileReportMenu(false));
    for (WPopupMenu* menu : {menu_GerViewReport.get(), menu_EngViewReport.get()}) {
        onClick(menu, 10000, &__ReportForm_Base::ViewReport_Columns_Click);
        onClick(menu, 10001, &__ReportForm_Base::ViewReport_Sorting_Click);
    }
    // The German menu uses EngEditList_EditList_Click too; in spite of its name the handler is not
    // tied to a language.
    for (WPopupMenu* menu : {menu_GerEditList.get(), menu_EngEditList.get()}) {
        onClick(menu, 10000, &__ReportForm_Base::EngEditList_EditList_Click);
        onClick(menu, 10001, &__ReportForm_Base::RenameField_Click);
    }
    for (WPopupMenu* menu : {menu_GerRenameField.get(), menu_EngRenameField.get()})
        onClick(menu, 10000, &__ReportForm_Base::RenameField_Click);
    for (WPopupMenu* menu : {menu_GerFileReport.get(), menu_EngFileReport.get()}) {
        onClick(menu, 10000, &__ReportForm_Base::FileReport_Attach_Click);
        onClick(menu, 10001, &__ReportForm_Base::FileReport_Link_Click);
        onClick(menu, 10003, &__ReportForm_Base::FileReport_Configure_Click);
    }
}

// The pointers stay owned by the form. They are null before CreateMenus has run and again after
// DestroyChildren, so a caller must not keep them beyond the form's teardown.
NamedPopupMenus __ReportForm_Base::GetPopupMenus() const
{
    return {
        {"ID_ReportForm_GerViewReport", menu_GerViewReport.get()},
        {"ID_ReportForm_EngViewReport", menu_EngViewReport.get()},
        {"ID_ReportForm_GerEditList", menu_GerEditList.get()},
        {"ID_ReportForm_EngEditList", menu_EngEditList.get()},
        {"ID_ReportForm_GerRenameField", menu_GerRenameField.get()},
        {"ID_ReportForm_EngRenameField", menu_EngRenameField.get()},
        {"ID_ReportForm_GerFileReport", menu_GerFileReport.get()},
        {"ID_ReportForm_EngFileReport", menu_EngFileReport.get()},
    };
}

// The list is put together anew for each lookup, so it reflects the menus as they are at that
// moment.
WPopupMenu* __ReportForm_Base::GetPopupMenu(const std::string& resourceName) const
{
    return FindNamedPopupMenu(GetPopupMenus(), resourceName);
}

void __ReportForm_Base::CreateControlTable()
{
    constexpr unsigned kLabel = WStyle::AutoSize;
    constexpr unsigned kReadOnly = WStyle::ReadOnly | WStyle::Border;
    // Rectangles are left, top, width and height in the units of dialogRect: the grid starts at 4
    // and is 516 wide, ending at 520 and leaving a margin of 4 in the 524 of the form. The two
    // lists are given a height of 100 although the next row starts at 162, because for a drop-down
    // list on Windows the height includes the opened part.
    CreateControls(this, {
        {.slot = W_MEMBER(lbl_report_company), .id = 109, .rect = {4, 5, 60, 8}, .style = kLabel},
        {.slot = W_MEMBER(lbl_report_company_value), .id = 110, .rect = {66, 5, 330, 8}, .font = kBold,
         .resize = kGrowWidth},
        {.slot = W_MEMBER(grid_report), .id = 111, .rect = {4, 16, 516, 112}, .style = WStyle::Border,
         .resize = kGrowWidth},
        {.slot = W_MEMBER(cb_report_type), .id = 112, .rect = {48, 146, 120, 100},
         .binding = saves("TYPEID"), .listQuery = "ReportForm::query_report_type", .listColumns = "TYPEID;TYPENAME",
         .resize = kGrowQuarter},
        {.slot = W_MEMBER(lbl_report_owner), .id = 113, .rect = {4, 164, 42, 8}},
        {.slot = W_MEMBER(tb_report_owner), .id = 114, .rect = {48, 162, 76, 12}, .style = kReadOnly,
         .binding = shows("USERNAME")},
        {.slot = W_MEMBER(lbl_report_created), .id = 115, .rect = {130, 164, 40, 8}},
        {.slot = W_MEMBER(tb_report_created), .id = 116, .rect = {172, 162, 78, 12}, .style = kReadOnly,
         .binding = saves("DATECREATED")},
        {.slot = W_MEMBER(btn_report_created), .id = 117, .rect = {252, 161, 14, 14},
         .picture = ButtonPicturePath("report_created")},
        {.slot = W_MEMBER(lbl_report_changed), .id = 118, .rect = {272, 164, 40, 8}},
        {.slot = W_MEMBER(tb_report_changed), .id = 119, .rect = {314, 162, 78, 12}, .style = kReadOnly,
         .binding = saves("DATECHANGED")},
        {.slot = W_MEMBER(cb_report_person), .id = 120, .rect = {216, 146, 176, 100},
         .binding = saves("PERSONID"), .listQuery = "ReportForm::query_report_person", .listColumns = "PERSONID;NAME",
         .resize = kQuarterBoth},
        {.slot = W_MEMBER(lbl_report_report), .id = 121, .rect = {4, 133, 200, 9}, .font = kBold},
        {.slot = W_MEMBER(lbl_report_info), .id = 122, .rect = {4, 180, 200, 9}, .font = kBold},
        {.slot = W_MEMBER(tb_report_info), .id = 123, .rect = {4, 191, 400, 94},
         .style = WStyle::Border | WStyle::MultiLine | WStyle::WantReturn | WStyle::VScroll,
         .binding = saves("REPORTTEXT"), .textLimit = 32000, .resize = kGrowBoth},
        {.slot = W_MEMBER(lbl_report_type), .id = 124, .rect = {4, 148, 42, 8}},
        {.slot = W_MEMBER(lbl_report_person), .id = 125, .rect = {174, 148, 40, 8}, .resize = kQuarterMove},
        {.slot = W_MEMBER(btn_CatchReturn), .id = 126, .rect = {0, 0, 1, 1},
         .style = WStyle::Hidden | WStyle::DefaultButton | WStyle::NoTabStop},
        {.slot = W_MEMBER(btn_report_print), .id = 127, .rect = {412, 162, 24, 16},
         .picture = ButtonPicturePath("report_print"), .resize = kRight},
        {.slot = W_MEMBER(btn_report_new), .id = 128, .rect = {412, 142, 52, 16}, .resize = kRight},
        {.slot = W_MEMBER(btn_report_delete), .id = 129, .rect = {468, 142, 52, 16}, .resize = kRight},
        {.slot = W_MEMBER(btn_report_newnextaction), .id = 130, .rect = {440, 162, 24, 16},
         .picture = ButtonPicturePath("report_newnextaction"), .resize = kRight},
        {.slot = W_MEMBER(lbl_report_attachment), .id = 131, .rect = {412, 186, 108, 9}, .font = kBold,
         .resize = kRight},
        {.slot = W_MEMBER(pb_report_file_icon), .id = 133, .rect = {412, 198, 20, 20},
         .style = WStyle::Hidden, .resize = kRight},
        {.slot = W_MEMBER(tb_report_filename), .id = 134, .rect = {436, 202, 84, 12}, .style = kReadOnly,
         .binding = saves("FILENAME"), .resize = kRight},
        {.slot = W_MEMBER(btn_report_file_attach), .id = 136, .rect = {412, 222, 20, 16},
         .picture = ButtonPicturePath("report_file_attach"), .resize = kRight},
        {.slot = W_MEMBER(btn_report_file_open), .id = 137, .rect = {434, 222, 20, 16},
         .picture = ButtonPicturePath("report_file_open"), .resize = kRight},
        {.slot = W_MEMBER(btn_report_file_save), .id = 138, .rect = {456, 222, 20, 16},
         .picture = ButtonPicturePath("report_file_save"), .resize = kRight},
        {.slot = W_MEMBER(btn_report_file_delete), .id = 139, .rect = {478, 222, 20, 16},
         .picture = ButtonPicturePath("report_file_delete"), .resize = kRight},
        {.slot = W_MEMBER(btn_report_file_advanced), .id = 140, .rect = {500, 222, 20, 16},
         .picture = ButtonPicturePath("report_file_advanced"), .resize = kRight},
    });
    // The person stands beside the type: Tab reaches it right after the type, not after the
    // change date, as its dialog id would have it.
    SetTabOrder({cb_report_type, cb_report_person});
    // Enter goes to a dialog's default button. This one is hidden and gets no handler in
    // RegisterEvents, so Enter in a one-line field does not set off a visible command such as
    // delete. The text box has WantReturn and keeps Enter for new lines.
    if (btn_CatchReturn)
        SetDefaultButton(btn_CatchReturn);
}

// Switching on adds to the stored tokens without looking for earlier ones, so two calls with true
// in a row would make each handler run twice. Switching off undoes everything added so far, and a
// second call with false finds an empty list and does nothing.
void __ReportForm_Base::RegisterEvents(bool on)
{
    if (!on) {
        // The list holds plain pointers, so the controls and the timer must still exist at this
        // point.
        for (const auto& [object, token] : eventTokens_)
            object->RemoveEventHandler(token);
        eventTokens_.clear();
        return;
    }
    using Handler = bool (__ReportForm_Base::*)(WObject*, WEventData*);
    // A control that was not created is left out, and no token is stored for it, so removal never
    // meets a null object.
    auto add = [this](WObject* object, int event, Handler handler) {
        if (object)
            eventTokens_.emplace_back(object, object->AddEventHandler(event, this, handler));
    };
    using B = __ReportForm_Base;
    add(this, WEvent::User, &B::ReportForm_User);
    add(grid_report, WEvent::Select, &B::grid_report_Select);
    add(btn_report_created, WEvent::Click, &B::btn_report_created_Click);
    // The handler's name speaks of a person, but it is the print button of the history entry that
    // calls it.
    add(btn_report_print, WEvent::Click, &B::btn_person_print_Click);
    add(btn_report_new, WEvent::Click, &B::btn_report_new_Click);
    add(btn_report_delete, WEvent::Click, &B::btn_report_delete_Click);
    add(btn_report_newnextaction, WEvent::Click, &B::btn_report_newnextaction_Click);
    // The timer is passed as it is now: it has to be made before this runs, and a timer made later
    // would stay without a handler.
    add(timer_company.get(), WEvent::Timer, &B::timer_company_Timer);
    // The list and its label share one handler, so a right click on either prepares the same menu.
    add(cb_report_type, WEvent::ContextMenu, &B::Field_ContextMenu);
    add(lbl_report_type, WEvent::ContextMenu, &B::Field_ContextMenu);
    add(btn_report_file_attach, WEvent::Click, &B::btn_report_file_attach_Click);
    add(btn_report_file_open, WEvent::Click, &B::btn_report_file_open_Click);
    // A double click on the file's icon does the same as the open button.
    add(pb_report_file_icon, WEvent::DoubleClick, &B::btn_report_file_open_Click);
    add(btn_report_file_save, WEvent::Click, &B::btn_report_file_save_Click);
    add(btn_report_file_delete, WEvent::Click, &B::btn_report_file_delete_Click);
    add(btn_report_file_advanced, WEvent::Click, &B::btn_report_file_advanced_Click);
    add(tb_report_filename, WEvent::TextChanged, &B::tb_report_filename_Change);
}

// The order matters: controls and timer have to exist before events are attached to them, and the
// type list is filled before ReportForm_Create so the derived form finds it ready.
bool __ReportForm_Base::CreateChildren(WObject*, WEventData* data)
{
    CreateMenus();
    CreateControlTable();
    timer_company = std::make_unique<WTimer>();
    // Fires once per start, so the handler runs again only after the timer has been started anew.
    timer_company->SetSingleShot(true);
    RegisterEvents(true);
    // The types do not depend on the address or entry shown, so they are read once here. The
    // person list needs an address for its parameter and cannot be filled yet. If opening fails,
    // the page is still created, only without this fill.
    if (query_report_type.Open())
        FillBoundLists(this, query_report_type);
    // Runs while the form is not yet shown, so what it sets up is in place when the page appears.
    // Its result is only handed back; it does not keep the form from being shown.
    const bool result = ReportForm_Create(this, data);
    Show();
    return result;
}

// Destroy raises the event that leads to DestroyChildren, so closing needs no cleanup of its own.
bool __ReportForm_Base::DefaultClose(WObject*, WEventData*)
{
    Destroy();
    return true;
}

bool __ReportForm_Base::DestroyChildren(WObject*, WEventData*)
{
    // First, while controls, menus, queries and timer all still exist for the derived form to use.
    ReportForm_Destroy();
    // Before the timer and the controls go, because the stored tokens point to them.
    RegisterEvents(false);
    if (timer_company)
        timer_company->Stop();
    timer_company.reset();
    // Closed while the controls bound to them are still there; the query objects themselves are
    // members and live on with the form.
    for (WQuery* query : AllQueries())
        query->Close();
    // The click handlers of the menu entries are not among the stored tokens; they go together
    // with their menus.
    menu_GerViewReport.reset();
    menu_EngViewReport.reset();
    menu_GerEditList.reset();
    menu_EngEditList.reset();
    menu_GerRenameField.reset();
    menu_EngRenameField.reset();
    menu_GerFileReport.reset();
    menu_EngFileReport.reset();
    // Last, since the steps before may still refer to controls.
    DestroyControls();
    return false;
}

// The default for a form that adds nothing: CreateChildren then returns false, after showing the
// form as usual.
bool __ReportForm_Base::ReportForm_Create(WObject*, WEventData*) { return false; }
void __ReportForm_Base::ReportForm_Destroy() {}
bool __ReportForm_Base::ReportForm_User(WObject*, WEventData*) { return false; }
// This and the handlers below are what RegisterEvents and CreateMenus attach. The empty bodies let
// every control and menu entry be wired even where a derived form gives no version of its own.
bool __ReportForm_Base::grid_report_Select(WObject*, WEventData*) { return false; }
bool __ReportForm_Base::btn_report_created_Click(WObject*, WEventData*) { return false; }
bool __ReportForm_Base::btn_person_print_Click(WObject*, WEventData*) { return false; }
bool __ReportForm_Base::btn_report_new_Click(WObject*, WEventData*) { return false; }
bool __ReportForm_Base::btn_report_delete_Click(WObject*, WEventData*) { return false; }
bool __ReportForm_Base::btn_report_newnextaction_Click(WObject*, WEventData*) { return false; }
bool __ReportForm_Base::timer_company_Timer(WObject*, WEventData*) { return false; }
bool __ReportForm_Base::Field_ContextMenu(WObject*, WEventData*) { return false; }
bool __ReportForm_Base::ViewReport_Columns_Click(WObject*, WEventData*) { return false; }
bool __ReportForm_Base::ViewReport_Sorting_Click(WObject*, WEventData*) { return false; }
bool __ReportForm_Base::EngEditList_EditList_Click(WObject*, WEventData*) { return false; }
bool __ReportForm_Base::RenameField_Click(WObject*, WEventData*) { return false; }
bool __ReportForm_Base::FileReport_Attach_Click(WObject*, WEventData*) { return false; }
bool __ReportForm_Base::FileReport_Link_Click(WObject*, WEventData*) { return false; }
bool __ReportForm_Base::FileReport_Configure_Click(WObject*, WEventData*) { return false; }
bool __ReportForm_Base::btn_report_file_attach_Click(WObject*, WEventData*) { return false; }
bool __ReportForm_Base::btn_report_file_open_Click(WObject*, WEventData*) { return false; }
bool __ReportForm_Base::btn_report_file_save_Click(WObject*, WEventData*) { return false; }
bool __ReportForm_Base::btn_report_file_delete_Click(WObject*, WEventData*) { return false; }
bool __ReportForm_Base::btn_report_file_advanced_Click(WObject*, WEventData*) { return false; }
bool __ReportForm_Base::tb_report_filename_Change(WObject*, WEventData*) { return false; }

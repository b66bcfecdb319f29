// The generated layer of the person page: its 56 controls with their places, bindings, lists,
// limits and resize rules, the ten queries, the popup menus, the one-shot timer, the event map
// and the order of creation and teardown.
#include "records/person/person_form.h"

#include "base/ui/program_pictures.h"
#include "platform/forms/wbinding.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wtextbox.h"
#include "records/address/core/title_lists.h"

namespace {

// Builds the person page's window and connects it to the page logic. The constructor prepares the
// queries and hooks the window's Create, Close and Destroy events; creation then makes menus,
// controls, event links and lists before it calls the virtual PersonForm_Create. Every later event
// arrives at a virtual handler of this class and so at the override in PersonForm. Controls find
// their queries by name, so the strings in the control table must match the names given in
// SetUpQueries. Teardown starts with the page's own PersonForm_Destroy, while the controls,
// queries and menus still exist, and then takes the parts down.
constexpr const char* kDisplayQuery = "PersonForm::query_person_display";
constexpr const char* kMainConnection = "Contact::transaction_1";
constexpr const char* kBold = "8.MS Sans Serif.Bold";
// The combo boxes' drop-down height is set in pixels after creation, while kComboListUnits is the
// height in their layout rectangles. The field rows stand only 14 units apart, so the 77 units
// cover the opened list and not the closed box.
constexpr int kComboListPixels = 134;
constexpr int kComboListUnits = 77;

// Binding of a field that is both shown and saved: it reads the column from the display query and
// names the same column as the one to write. Fields that differ spell out their binding in the
// control table, such as the default check box, which has no column to write.
WEntryBinding saves(const char* column)
{
    return {kDisplayQuery, column, {column, "1"}};
}

// The four numbers are the percentages of the page's extra width or height that go to a control's
// left, top, width and height. Controls in one row need matching rules, or they overlap or drift
// apart when the page is resized.
const WResizeRule kGrowWide{0, 0, 100, 0};
const WResizeRule kGrowBoth{0, 0, 100, 100};
const WResizeRule kRight{100, 0, 0, 0};
const WResizeRule kGrowHalf{0, 0, 50, 0};
const WResizeRule kGrowHalfDown{0, 0, 50, 100};
// Rule for the fields of the right column, which move by half of the extra width and grow by the
// other half. With 100 units more, the first phone box goes from 288 to 338 and its width from 86
// to 136, so its right edge moves from 374 to 474. The dial button under kRight moves from 376 to
// 476, and the gap of 2 stays.
const WResizeRule kMiddle{50, 0, 50, 0};
const WResizeRule kMiddleMove{50, 0, 0, 0};
const WResizeRule kQuarterMove{25, 0, 0, 0};
// Rule for the second field in a row of the left column. With 100 units more, the title list
// (kGrowQuarter) ends at 149 instead of 124, the salutation label (kQuarterMove) starts at 153
// instead of 128, and the salutation list runs from 189 to 276. The address line below, under
// kGrowHalf, also ends at 276, so the right edges stay in line.
const WResizeRule kQuarterBoth{25, 0, 25, 0};
const WResizeRule kGrowQuarter{0, 0, 25, 0};

constexpr unsigned kLabel = WStyle::AutoSize;
constexpr unsigned kEdit = WStyle::Border;

// The entries for a field with an editable list, in one language. Both languages use the same ids,
// because CreateMenus attaches the handlers by id and not by text.
std::vector<WMenuEntry> editListMenu(bool german)
{
    return {WMenuEntry::Item(1, 10000, german ? "&Liste bearbeiten" : "Edit &List"),
            WMenuEntry::Item(1, 10001, german ? "Feld &umbenennen" : "&Rename Field")};
}

std::vector<WMenuEntry> editRangMenu(bool german)
{
    // The rank menu begins with the two common entries, so CreateMenus can attach their handlers
    // in one loop over the list menus and the rank menus.
    std::vector<WMenuEntry> table = editListMenu(german);
    table.push_back(WMenuEntry::Separator(1));
    // The separator takes up a number as well: the entries before it are 10000 and 10001, it
    // stands for 10002, and the sort entries go on with 10003 and 10004. The sort by number starts
    // checked because the rank query, as set up here, orders by RANGVALUE.
    table.push_back(WMenuEntry::Item(1, 10003, german ? "&numerisch sortieren" : "Sort by &Number",
                                     WMenuState::Checked));
    table.push_back(WMenuEntry::Item(1, 10004, german ? "&alphabetisch sortieren" : "Sort &alphabetically",
                                     WMenuState::Checkable));
    return table;
}

}  // namespace

// Only prepares the object; menus and controls come into being in CreateChildren, when the window
// raises its Create event. The queries get their names and statements here, so they are ready
// before a control refers to them.
__PersonForm_Base::__PersonForm_Base()
{
    SetName("PersonForm");
    WFormResource resource;
    resource.caption = "Person";
    resource.dialogRect = {0, 0, 524, 273};
    resource.font = "8.Arial";
    SetFormResource(resource);
    SetUpQueries();
    // Single shot: each start of the timer leads to one call of ShowCompany, and a further call
    // needs a new start.
    timer_person.SetSingleShot(true);
    AddEventHandler(WEvent::Create, this, &__PersonForm_Base::CreateChildren);
    AddEventHandler(WEvent::Close, this, &__PersonForm_Base::DefaultClose);
    AddEventHandler(WEvent::Destroy, this, &__PersonForm_Base::DestroyChildren);
}

// The event handlers are taken off first, so a window still open at this point is destroyed
// without DestroyChildren. The PersonForm part of the object is already gone by then, and a
// virtual call from here would reach only the empty versions of this class. The full teardown
// therefore belongs to a Destroy that happens while the whole object still exists.
__PersonForm_Base::~__PersonForm_Base()
{
    RemoveEventHandler(WEvent::Create, this, &__PersonForm_Base::CreateChildren);
    RemoveEventHandler(WEvent::Close, this, &__PersonForm_Base::DefaultClose);
    RemoveEventHandler(WEvent::Destroy, this, &__PersonForm_Base::DestroyChildren);
    if (IsCreated())
        Destroy();
}

// Gives each query its name, connection, cursor type and statement without opening it. The names
// are what the control table uses in its bindings and list sources, so a query renamed here must
// be renamed there too.
void __PersonForm_Base::SetUpQueries()
{
    // One row per query. Statements with a question mark need a parameter before they can be
    // opened: the person id for the display and clipboard queries, the address id for the grid,
    // company and main person queries. The statements that fill the combo boxes are opened without
    // one in OpenLists.
    struct QuerySetup {
        WQuery* query;
        const char* name;
        const char* sql;
    };
    // The clipboard statement joins title, salutation and country so that a person without them is
    // still found: a NULL key is matched to the row with id 0. A person with TITLEID 5 gets title
    // 5, one with NULL gets title 0. This needs a row 0 in each of the three tables, otherwise the
    // join yields nothing for such a person. The parentheses around each OR are needed, because
    // AND binds more tightly.
    const QuerySetup setups[] = {
        {&query_person_display, "PersonForm::query_person_display",
         "SELECT  PERSONID, RANGID, FUNCID, TITLEID, REFID, SURNAME, FIRSTNAME, DEFAULTPERSON, PHONE1, PHONE2, FAX, "
         "MOBILE, EMAIL, SALUTTEXT, INFO, DATE(BIRTHDATE), BIRTHDATE_REMIND, PERS_FREESELECTION1_ID, FREEFIELD1, "
         "ADDRESSLINE2\nFROM DBA.PERSON \nWHERE PERSONID    = ?\n"},
        {&query_person_grid, "PersonForm::query_person_grid",
         "SELECT  PERSON.PERSONID, PERSON.FIRSTNAME, PERSON.SURNAME, PERSON.PHONE1, PERSON.EMAIL, PERSON.MOBILE\n"
         "FROM DBA.PERSON PERSON\nWHERE PERSON.ADDRESSID   = ?\n"},
        {&query_person_rang, "PersonForm::query_person_rang",
         "SELECT  RANG.RANGID, RANG.RANGTEXT\nFROM DBA.RANG RANG\nORDER BY RANG.RANGVALUE\n"},
        {&query_person_func, "PersonForm::query_person_func",
         "SELECT  FUNCTIONEXTERNAL.FUNCID, FUNCTIONEXTERNAL.FUNCNAME\nFROM DBA.FUNCTIONEXTERNAL FUNCTIONEXTERNAL\n"
         "ORDER BY FUNCTIONEXTERNAL.FUNCNAME COLLATE LOCALE\n"},
        // The title and salutation lists are the page's own: it may be shown before the address
        // page was ever created.
        {&query_person_title, "PersonForm::query_person_title", addresscore::kTitleListSql},
        {&query_person_salutation, "PersonForm::query_person_salutation", addresscore::kSalutationListSql},
        {&query_person_freeselection, "PersonForm::query_person_freeselection",
         "SELECT  PERSFREESELECTION1.PERS_FREESELECTION1_ID, PERSFREESELECTION1.PERS_FREESELECTION1_NAME\n"
         "FROM DBA.PERS_FREESELECTION1 PERSFREESELECTION1\nORDER BY PERSFREESELECTION1.PERS_FREESELECTION1_NAME COLLATE LOCALE\n"},
        {&query_person_mainpersonid, "PersonForm::query_person_mainpersonid",
         "SELECT  PERSON.PERSONID\nFROM DBA.PERSON PERSON\nWHERE defaultperson  = 1 AND PERSON.ADDRESSID  = ?\n"},
        // Texts are joined with the engine's concatenation operator.
        {&query_person_company, "PersonForm::query_person_company",
         "SELECT  '  ' || ADDRESS.COMPANYNAME CNAME\nFROM DBA.ADDRESS ADDRESS\nWHERE addressid    = ?\n"},
        {&query_person_mainperson, "PersonForm::query_person_mainperson",
         "SELECT  '  ' || PERSON.SURNAME || ', ' || PERSON.FIRSTNAME\nFROM DBA.PERSON PERSON\n"
         "WHERE defaultperson  = 1 AND addressid  = ?"},
        {&query_person_clipboard, "PersonForm::query_person_clipboard",
         "SELECT  \n\tADDRESS.COMPANYNAME, \n\tADDRESS.ADDRESSLINE2, \n\tANREDE.REFTEXT, \n\tTITLE.TITLETEXT, "
         "\n\tPERSON.FIRSTNAME, \n\tPERSON.SURNAME, \n\tPERSON.ADDRESSLINE2, \n\tADDRESS.STREET, "
         "\n\tADDRESS.ZIP_STREET, \n\tADDRESS.CITY, \n\tCOUNTRYCODE.COUNTRY,\n\tADDRESS.POSTBOX,"
         "\n\tADDRESS.ZIP_POSTBOX,\n\tPERSON.FAX\nFROM \n\tDBA.ADDRESS ADDRESS, \n\tDBA.PERSON PERSON, "
         "\n\tDBA.TITLE TITLE, \n\tDBA.ANREDE ANREDE, \n\tDBA.COUNTRYCODE COUNTRYCODE\nWHERE \n\t"
         "address.addressid = person.addressid \n    AND (PERSON.REFID   = ANREDE.REFID OR (person.refid is "
         "NULL AND anrede.refid = 0))\n    AND (PERSON.TITLEID = TITLE.TITLEID OR (person.titleid is NULL and "
         "title.titleid = 0))  \n    AND (ADDRESS.CCODEID = COUNTRYCODE.CCODEID OR (address.ccodeid is null and "
         "countrycode.ccodeid =0))  \n    AND PERSON.PERSONID   = ?\n"},
        {&query_person_update, "PersonForm::query_person_update", ""},
    };
    // All queries run on the same named connection. With a static cursor the rows stay as they
    // were when the query was opened, so changed data shows up only after it is opened again.
    for (const QuerySetup& setup : setups) {
        setup.query->SetName(setup.name);
        setup.query->SetTransactionName(kMainConnection);
        setup.query->SetCursorType(WQuery::CursorType::Static);
        setup.query->SetSQL(setup.sql);
    }
}

// DestroyChildren closes exactly the queries in this list. A new query member has to be entered
// here as well as in SetUpQueries, or it stays open when the window goes.
std::vector<WQuery*> __PersonForm_Base::AllQueries()
{
    return {&query_person_display,    &query_person_grid,      &query_person_title,
            &query_person_salutation, &query_person_rang,      &query_person_func,
            &query_person_freeselection, &query_person_mainpersonid, &query_person_company,
            &query_person_mainperson, &query_person_clipboard, &query_person_update};
}

// Creates the menus and attaches their handlers. Most menus exist as a German and an English one
// with equal ids and handlers, so the choice of language changes the text and not the behaviour.
// Ids are unique only within one menu: 10000 opens the list editor in one and deletes a person in
// another.
void __PersonForm_Base::CreateMenus()
{
    using B = __PersonForm_Base;
    // The returned pointer is the menu's only owner and goes into a member. The form is set as the
    // menu's owner form, without owning its memory.
    auto make = [this](const std::vector<WMenuEntry>& table) {
        auto menu = std::make_unique<WPopupMenu>();
        menu->Create(table);
        menu->SetOwnerForm(this);
        return menu;
    };
    // An id that is not in the menu is passed over silently, so an entry whose id was changed in
    // only one place stays visible but does nothing when clicked.
    auto onClick = [this](WPopupMenu* menu, int id, bool (B::*handler)(WObject*, WEventData*)) {
        if (WMenuItem* item = menu->FindItem(id))
            item->AddEventHandler(WEvent::Click, this, handler);
    };
    menu_GerViewPerson = make({WMenuEntry::Item(1, 10000, "&Spalten wählen"), WMenuEntry::Item(1, 10001, "S&ortierung")});
    menu_EngViewPerson = make({WMenuEntry::Item(1, 10000, "&Select columns"), WMenuEntry::Item(1, 10001, "S&orting")});
    for (WPopupMenu* menu : {menu_GerViewPerson.get(), menu_EngViewPerson.get()}) {
        onClick(menu, 10000, &B::ChooseColumns_Click);
        onClick(menu, 10001, &B::ChooseSorting_Click);
    }
    menu_GerEditList = make(editListMenu(true));
    menu_EngEditList = make(editListMenu(false));
    menu_GerEditRang = make(editRangMenu(true));
    menu_EngEditRang = make(editRangMenu(false));
    // The rank menus are in this loop too, since they begin with the same two entries. The handler
    // with the English menu's name serves the German menus as well.
    for (WPopupMenu* menu : {menu_GerEditList.get(), menu_EngEditList.get(), menu_GerEditRang.get(),
                             menu_EngEditRang.get()}) {
        onClick(menu, 10000, &B::EngEditList_EditList_Click);
        onClick(menu, 10001, &B::RenameField_Click);
    }
    // Both sort entries call the same handler, which has to tell from the clicked item which order
    // is wanted.
    for (WPopupMenu* menu : {menu_GerEditRang.get(), menu_EngEditRang.get()}) {
        onClick(menu, 10003, &B::SortRang_Click);
        onClick(menu, 10004, &B::SortRang_Click);
    }
    menu_GerBirthdate = make({WMenuEntry::Item(1, 10000, "Geburtstagserinnerung konfigurieren")});
    menu_EngBirthdate = make({WMenuEntry::Item(1, 10000, "Configure Birthdate Reminding")});
    for (WPopupMenu* menu : {menu_GerBirthdate.get(), menu_EngBirthdate.get()})
        onClick(menu, 10000, &B::BirthdateRemind_Click);
    // For fields that have a name to change but no list to edit. Renaming is entry 10000 here and
    // 10001 in the list menus, so RenameField_Click cannot recognise its command by the id alone.
    menu_GerRenameField = make({WMenuEntry::Item(1, 10000, "Feld &umbenennen")});
    menu_EngRenameField = make({WMenuEntry::Item(1, 10000, "&Rename Field")});
    for (WPopupMenu* menu : {menu_GerRenameField.get(), menu_EngRenameField.get()})
        onClick(menu, 10000, &B::RenameField_Click);
    menu_GerDeletePerson = make({WMenuEntry::Item(1, 10000, "Person &löschen"),
                                 WMenuEntry::Item(1, 10001, "Person einer anderen &Adresse zuordnen")});
    menu_EngDeletePerson =
        make({WMenuEntry::Item(1, 10000, "&Delete Person"), WMenuEntry::Item(1, 10001, "&Reassign Person")});
    // Deleting from the menu runs the same handler as the delete button of the toolbar, so both
    // ways follow the same rules.
    for (WPopupMenu* menu : {menu_GerDeletePerson.get(), menu_EngDeletePerson.get()}) {
        onClick(menu, 10000, &B::btn_person_delete_Click);
        onClick(menu, 10001, &B::MovePerson);
    }
    // One menu for both languages, created with text tags as captions instead of finished texts.
    // The separator counts as 10003, which is why the settings entry is 10004.
    menu_person_copyclipboard =
        make({WMenuEntry::Item(1, 10000, "address_clipboard_street"), WMenuEntry::Item(1, 10001, "address_clipboard_pobox"),
              WMenuEntry::Item(1, 10002, "address_clipboard_fax"), WMenuEntry::Separator(1),
              WMenuEntry::Item(1, 10004, "address_clipboard_settings")});
    // Attached to the menu itself and not to an item, so the page can adjust the entries when the
    // menu is about to open.
    menu_person_copyclipboard->AddEventHandler(WEvent::PopupMenuInit, this, &B::menu_person_copyclipboard_Popup);
    for (int id : {10000, 10001, 10002, 10004})
        onClick(menu_person_copyclipboard.get(), id, &B::CopyClipboard_Click);
    // The separator comes first and counts as 10000, so the settings entry is 10001 although it is
    // the only command so far. Template entries added at run time must not reuse that id.
    menu_person_printform = make({WMenuEntry::Separator(1), WMenuEntry::Item(1, 10001, "address_printform_settings")});
    onClick(menu_person_printform.get(), 10001, &B::menu_person_printform_Settings_Click);
}

// The pointers are only lent: the members keep ownership, and DestroyChildren deletes the menus,
// so a caller must not keep a pointer beyond the window's life. The paired menus are listed
// without the menu_ prefix of their members, while the last two keep it, and a lookup has to use
// the name exactly as it stands here.
NamedPopupMenus __PersonForm_Base::GetPopupMenus() const
{
    return {
        {"ID_PersonForm_GerViewPerson", menu_GerViewPerson.get()},
        {"ID_PersonForm_EngViewPerson", menu_EngViewPerson.get()},
        {"ID_PersonForm_GerEditList", menu_GerEditList.get()},
        {"ID_PersonForm_EngEditList", menu_EngEditList.get()},
        {"ID_PersonForm_GerEditRang", menu_GerEditRang.get()},
        {"ID_PersonForm_EngEditRang", menu_EngEditRang.get()},
        {"ID_PersonForm_GerBirthdate", menu_GerBirthdate.get()},
        {"ID_PersonForm_EngBirthdate", menu_EngBirthdate.get()},
        {"ID_PersonForm_GerRenameField", menu_GerRenameField.get()},
        {"ID_PersonForm_EngRenameField", menu_EngRenameField.get()},
        {"ID_PersonForm_GerDeletePerson", menu_GerDeletePerson.get()},
        {"ID_PersonForm_EngDeletePerson", menu_EngDeletePerson.get()},
        {"ID_PersonForm_menu_person_copyclipboard", menu_person_copyclipboard.get()},
        {"ID_PersonForm_menu_person_printform", menu_person_printform.get()},
    };
}

WPopupMenu* __PersonForm_Base::GetPopupMenu(const std::string& resourceName) const
{
    return FindNamedPopupMenu(GetPopupMenus(), resourceName);
}

// Creates the controls from one table and stores each in the member named by its slot. Places are
// in dialog units within the 524 by 273 of the form. The birth date is the field with a column to
// write but none to read, so its text has to be put in by code, which is the part of PersonForm's
// ShowBirthdate.
void __PersonForm_Base::CreateControlTable()
{
    const unsigned hidden = WStyle::Hidden;
    // The second e-mail button and the web button have the same rectangle beside the free field
    // and both start hidden. If both were shown, one would cover the other, so code that shows one
    // has to hide the other.
    CreateControls(this, {
        {.slot = W_MEMBER(grid_person), .id = 115, .rect = {4, 4, 390, 80}, .style = WStyle::Border,
         .resize = kGrowWide},
        {.slot = W_MEMBER(lbl_person_person), .id = 116, .rect = {4, 90, 120, 8}, .style = kLabel, .font = kBold},
        {.slot = W_MEMBER(lbl_person_title), .id = 117, .rect = {4, 104, 56, 8}, .style = kLabel},
        {.slot = W_MEMBER(cb_person_title), .id = 118, .rect = {62, 102, 62, kComboListUnits},
         .binding = saves("TITLEID"), .listQuery = "PersonForm::query_person_title",
         .listColumns = "TITLEID;TITLETEXT", .resize = kGrowQuarter},
        {.slot = W_MEMBER(lbl_person_ref), .id = 119, .rect = {128, 104, 34, 8}, .style = kLabel,
         .resize = kQuarterMove},
        {.slot = W_MEMBER(cb_person_salutation), .id = 120, .rect = {164, 102, 62, kComboListUnits},
         .binding = saves("REFID"), .listQuery = "PersonForm::query_person_salutation",
         .listColumns = "REFID;REFTEXT", .resize = kQuarterBoth},
        {.slot = W_MEMBER(lbl_person_firstname), .id = 121, .rect = {4, 118, 56, 8}, .style = kLabel},
        {.slot = W_MEMBER(tb_person_firstname), .id = 122, .rect = {62, 116, 62, 12}, .style = kEdit,
         .binding = saves("FIRSTNAME"), .resize = kGrowQuarter},
        {.slot = W_MEMBER(lbl_person_surname), .id = 123, .rect = {128, 118, 34, 8}, .style = kLabel,
         .resize = kQuarterMove},
        {.slot = W_MEMBER(tb_person_surname), .id = 124, .rect = {164, 116, 62, 12}, .style = kEdit,
         .binding = saves("SURNAME"), .resize = kQuarterBoth},
        {.slot = W_MEMBER(lbl_person_addressline2), .id = 125, .rect = {4, 132, 56, 8}, .style = kLabel},
        {.slot = W_MEMBER(tb_person_addressline2), .id = 126, .rect = {62, 130, 164, 12}, .style = kEdit,
         .binding = saves("ADDRESSLINE2"), .textLimit = 64, .resize = kGrowHalf},
        {.slot = W_MEMBER(lbl_person_saluttext), .id = 127, .rect = {4, 146, 56, 8}, .style = kLabel},
        {.slot = W_MEMBER(tb_person_saluttext), .id = 128, .rect = {62, 144, 164, 12}, .style = kEdit,
         .binding = saves("SALUTTEXT"), .resize = kGrowHalf},
        {.slot = W_MEMBER(lbl_person_contact), .id = 129, .rect = {236, 90, 120, 8}, .style = kLabel, .font = kBold,
         .resize = kMiddleMove},
        {.slot = W_MEMBER(lbl_person_phone1), .id = 130, .rect = {236, 104, 50, 8}, .style = kLabel,
         .resize = kMiddleMove},
        {.slot = W_MEMBER(tb_person_phone1), .id = 131, .rect = {288, 102, 86, 12}, .style = kEdit,
         .binding = saves("PHONE1"), .resize = kMiddle},
        {.slot = W_MEMBER(lbl_person_phone2), .id = 132, .rect = {236, 118, 50, 8}, .style = kLabel,
         .resize = kMiddleMove},
        {.slot = W_MEMBER(tb_person_phone2), .id = 133, .rect = {288, 116, 86, 12}, .style = kEdit,
         .binding = saves("PHONE2"), .resize = kMiddle},
        {.slot = W_MEMBER(lbl_person_fax), .id = 134, .rect = {236, 132, 50, 8}, .style = kLabel,
         .resize = kMiddleMove},
        {.slot = W_MEMBER(tb_person_fax), .id = 135, .rect = {288, 130, 86, 12}, .style = kEdit,
         .binding = saves("FAX"), .resize = kMiddle},
        {.slot = W_MEMBER(lbl_person_mobile), .id = 136, .rect = {236, 146, 50, 8}, .style = kLabel,
         .resize = kMiddleMove},
        {.slot = W_MEMBER(tb_person_mobile), .id = 137, .rect = {288, 144, 86, 12}, .style = kEdit,
         .binding = saves("MOBILE"), .resize = kMiddle},
        {.slot = W_MEMBER(lbl_person_email), .id = 138, .rect = {236, 160, 50, 8}, .style = kLabel,
         .resize = kMiddleMove},
        {.slot = W_MEMBER(tb_person_email), .id = 139, .rect = {288, 158, 86, 12}, .style = kEdit,
         .binding = saves("EMAIL"), .resize = kMiddle},
        {.slot = W_MEMBER(btn_person_email), .id = 140, .rect = {376, 158, 14, 12},
         .picture = ButtonPicturePath("person_email"), .resize = kRight},
        {.slot = W_MEMBER(lbl_person_freefield1), .id = 141, .rect = {236, 174, 50, 8}, .style = kLabel,
         .resize = kMiddleMove},
        {.slot = W_MEMBER(tb_person_freefield1), .id = 142, .rect = {288, 172, 86, 12}, .style = kEdit,
         .binding = saves("FREEFIELD1"), .textLimit = 254, .resize = kMiddle},
        {.slot = W_MEMBER(btn_person_email2), .id = 143, .rect = {376, 172, 14, 12}, .style = hidden,
         .picture = ButtonPicturePath("person_email"), .resize = kRight},
        {.slot = W_MEMBER(btn_person_www), .id = 145, .rect = {376, 172, 14, 12}, .style = hidden,
         .picture = ButtonPicturePath("person_www"), .resize = kRight},
        {.slot = W_MEMBER(lbl_person_classification), .id = 146, .rect = {236, 190, 120, 8}, .style = kLabel,
         .font = kBold, .resize = kMiddleMove},
        {.slot = W_MEMBER(lbl_person_rank), .id = 147, .rect = {236, 204, 50, 8}, .style = kLabel,
         .resize = kMiddleMove},
        {.slot = W_MEMBER(cb_person_rang), .id = 148, .rect = {288, 202, 102, kComboListUnits},
         .binding = saves("RANGID"), .listQuery = "PersonForm::query_person_rang", .listColumns = "RANGID;RANGTEXT",
         .resize = kMiddle},
        {.slot = W_MEMBER(lbl_person_function), .id = 150, .rect = {236, 218, 50, 8}, .style = kLabel,
         .resize = kMiddleMove},
        {.slot = W_MEMBER(cb_person_func), .id = 151, .rect = {288, 216, 102, kComboListUnits},
         .binding = saves("FUNCID"), .listQuery = "PersonForm::query_person_func", .listColumns = "FUNCID;FUNCNAME",
         .resize = kMiddle},
        {.slot = W_MEMBER(lbl_person_selfield1), .id = 152, .rect = {236, 232, 50, 8}, .style = kLabel,
         .resize = kMiddleMove},
        {.slot = W_MEMBER(cb_person_freeselection1), .id = 153, .rect = {288, 230, 102, kComboListUnits},
         .binding = saves("PERS_FREESELECTION1_ID"), .listQuery = "PersonForm::query_person_freeselection",
         .listColumns = "PERS_FREESELECTION1_ID;PERS_FREESELECTION1_NAME", .resize = kMiddle},
        {.slot = W_MEMBER(lbl_person_default), .id = 154, .rect = {412, 72, 104, 8}, .style = kLabel,
         .resize = kRight},
        {.slot = W_MEMBER(ch_person_default), .id = 155, .rect = {398, 71, 10, 10},
         .binding = {kDisplayQuery, "DEFAULTPERSON", {}}, .resize = kRight},
        {.slot = W_MEMBER(lbl_person_info), .id = 156, .rect = {4, 176, 120, 8}, .style = kLabel, .font = kBold},
        {.slot = W_MEMBER(tb_person_info), .id = 157, .rect = {4, 186, 222, 83},
         .style = kEdit | WStyle::MultiLine | WStyle::WantReturn | WStyle::VScroll,
         .binding = saves("INFO"), .textLimit = 32000, .resize = kGrowHalfDown},
        {.slot = W_MEMBER(lbl_person_company), .id = 158, .rect = {398, 30, 118, 8}, .style = kLabel, .font = kBold,
         .resize = kRight},
        {.slot = W_MEMBER(lbl_person_company_value), .id = 159, .rect = {398, 42, 118, 24},
         .style = WStyle::MultiLineCaption, .resize = kRight},
        {.slot = W_MEMBER(btn_person_print), .id = 160, .rect = {446, 4, 22, 20},
         .picture = ButtonPicturePath("person_print"), .resize = kRight},
        {.slot = W_MEMBER(btn_person_delete), .id = 161, .rect = {422, 4, 22, 20},
         .picture = ButtonPicturePath("person_delete"), .resize = kRight},
        {.slot = W_MEMBER(btn_person_new), .id = 162, .rect = {398, 4, 22, 20},
         .picture = ButtonPicturePath("person_new"), .resize = kRight},
        {.slot = W_MEMBER(btn_person_clipboard), .id = 163, .rect = {494, 4, 22, 20},
         .picture = ButtonPicturePath("person_clipboard"), .resize = kRight},
        {.slot = W_MEMBER(btn_CatchReturn), .id = 164, .rect = {0, 0, 1, 1},
         .style = hidden | WStyle::DefaultButton | WStyle::NoTabStop},
        {.slot = W_MEMBER(btn_person_phone1), .id = 165, .rect = {376, 102, 14, 12},
         .picture = ButtonPicturePath("person_phone"), .resize = kRight},
        {.slot = W_MEMBER(btn_person_phone2), .id = 166, .rect = {376, 116, 14, 12},
         .picture = ButtonPicturePath("person_phone"), .resize = kRight},
        {.slot = W_MEMBER(btn_person_mobile), .id = 167, .rect = {376, 144, 14, 12},
         .picture = ButtonPicturePath("person_phone"), .resize = kRight},
        {.slot = W_MEMBER(btn_person_printform), .id = 168, .rect = {470, 4, 22, 20},
         .picture = ButtonPicturePath("person_printform"), .resize = kRight},
        {.slot = W_MEMBER(lbl_person_birthdate), .id = 169, .rect = {4, 160, 56, 8}, .style = kLabel},
        {.slot = W_MEMBER(tb_person_birthdate), .id = 170, .rect = {62, 158, 46, 12}, .style = kEdit,
         .binding = {{}, {}, {"BIRTHDATE", "1"}}, .mask = "##/##/####"},
        {.slot = W_MEMBER(ch_person_birthdate_remind), .id = 171, .rect = {112, 159, 114, 10},
         .style = WStyle::AutoSize, .text = "remind", .binding = saves("BIRTHDATE_REMIND"), .resize = kGrowHalf},
    });
    // Each control is tested before use here and in the later steps, so a control that was not
    // created leaves its member null without stopping the rest of the set-up.
    for (WComboBox* combo : {cb_person_title, cb_person_salutation, cb_person_rang, cb_person_func,
                             cb_person_freeselection1})
        if (combo)
            combo->SetDropDownHeight(kComboListPixels);
    // The default button receives the Return key from the single-line fields. As it is hidden and
    // its handler does nothing, Return there triggers no command. The info box has WantReturn and
    // keeps the key for its line breaks.
    if (btn_CatchReturn)
        SetDefaultButton(btn_CatchReturn);
}

// Fills the combo boxes whose list source names one of these queries. The controls must exist by
// then. A query that cannot be opened leaves its own list unfilled, and the others are still
// loaded.
void __PersonForm_Base::OpenLists()
{
    for (WQuery* query : {&query_person_title, &query_person_salutation, &query_person_rang, &query_person_func,
                          &query_person_freeselection})
        if (query->Open())
            FillBoundLists(this, *query);
}

// The order matters: the menus must exist before they are given to the buttons, and the controls
// before RegisterEvents, which skips null ones. The events are already connected while the lists
// are filled and PersonForm_Create runs, so handlers must cope with a page that is not fully set
// up.
bool __PersonForm_Base::CreateChildren(WObject*, WEventData* data)
{
    CreateMenus();
    CreateControlTable();
    RegisterEvents(true);
    // The button gets only a plain pointer, and the member remains the owner of the menu.
    if (btn_person_clipboard)
        btn_person_clipboard->SetContextMenu(menu_person_copyclipboard.get());
    if (btn_person_printform)
        btn_person_printform->SetContextMenu(menu_person_printform.get());
    OpenLists();
    // Sets the general order first; the SetTabOrder calls below then rearrange single groups and
    // would be lost if this came after them.
    WForm::SetControlOrder();
    // Tab follows the controls as they stand, where their dialog ids would have it otherwise: the
    // birthdate under the letter salutation with its reminder beside it, then the info box below
    // them; each dialling button right after its number; the toolbar from left to right.
    SetTabOrder({tb_person_saluttext, tb_person_birthdate, ch_person_birthdate_remind, tb_person_info});
    SetTabOrder({tb_person_phone1, btn_person_phone1, tb_person_phone2, btn_person_phone2});
    SetTabOrder({tb_person_mobile, btn_person_mobile});
    SetTabOrder({btn_person_new, btn_person_delete, btn_person_print, btn_person_printform, btn_person_clipboard});
    // Runs the page's override, since the object is fully constructed by now. It comes before
    // Show, so the page's own set-up is done when the window appears. The result is passed on to
    // the caller and does not decide whether the page is shown.
    const bool result = PersonForm_Create(this, data);
    Show();
    return result;
}

// Closing goes through Destroy, whose event runs DestroyChildren, so a close by the user and a
// destroy by the program share one teardown.
bool __PersonForm_Base::DefaultClose(WObject*, WEventData*)
{
    Destroy();
    return true;
}

// Undoes CreateChildren. The page's part comes first because it may still need controls, queries
// and menus.
bool __PersonForm_Base::DestroyChildren(WObject*, WEventData*)
{
    PersonForm_Destroy();
    // Stopped before anything is released, so that ShowCompany is not called on closed queries or
    // destroyed controls.
    timer_person.Stop();
    // Must come before DestroyControls, because the stored tokens go with plain pointers to the
    // controls. With the handlers off, closing the queries and removing the controls cannot call
    // back into the page either.
    RegisterEvents(false);
    for (WQuery* query : AllQueries())
        query->Close();
    // Deletes the menus together with their items. The items' click handlers are not among the
    // stored tokens, so RegisterEvents(false) does not deal with them. From here on GetPopupMenu
    // returns null.
    for (auto* menu : {&menu_GerViewPerson, &menu_EngViewPerson, &menu_GerEditList, &menu_EngEditList,
                       &menu_GerEditRang, &menu_EngEditRang, &menu_GerBirthdate, &menu_EngBirthdate,
                       &menu_GerRenameField, &menu_EngRenameField, &menu_GerDeletePerson, &menu_EngDeletePerson,
                       &menu_person_copyclipboard, &menu_person_printform})
        menu->reset();
    DestroyControls();
    return false;
}

// Connects or disconnects the events of the form, its controls and the timer. Each connection is
// recorded as object and token, and switching off works through that record. Switching off twice
// does no harm, as the record is then empty; switching on twice would make every event arrive
// twice.
void __PersonForm_Base::RegisterEvents(bool on)
{
    if (!on) {
        for (const auto& [object, token] : eventTokens_)
            object->RemoveEventHandler(token);
        eventTokens_.clear();
        return;
    }
    using B = __PersonForm_Base;
    using Handler = bool (B::*)(WObject*, WEventData*);
    // The handlers are pointers to virtual methods, so a call through them reaches the override in
    // PersonForm although they are named on this class.
    auto add = [this](WObject* object, int event, Handler handler) {
        if (object)
            eventTokens_.emplace_back(object, object->AddEventHandler(event, this, handler));
    };
    add(this, WEvent::User, &B::PersonForm_User);
    add(grid_person, WEvent::Select, &B::grid_person_Select);
    add(btn_person_new, WEvent::Click, &B::NewPerson);
    add(btn_person_delete, WEvent::Click, &B::btn_person_delete_Click);
    add(ch_person_default, WEvent::Click, &B::SetDefaultPerson);
    add(tb_person_birthdate, WEvent::KeyUp, &B::tb_person_birthdate_KeyUp);
    // The right-click menus of all these fields start in one handler, which has to find the field
    // from its source. Phone, fax, mobile, free field and address line take part through their
    // labels, so their text boxes are not connected here. The element type is written out because
    // labels and combo boxes have no common type the compiler could deduce.
    for (WObject* field : std::initializer_list<WObject*>{
             cb_person_title, cb_person_salutation, lbl_person_rank, cb_person_rang, lbl_person_function,
             cb_person_func, lbl_person_selfield1, cb_person_freeselection1, lbl_person_phone1, lbl_person_phone2,
             lbl_person_fax, lbl_person_mobile, lbl_person_freefield1, lbl_person_addressline2})
        add(field, WEvent::ContextMenu, &B::FieldPopupRequest);
    // The e-mail button and a double click in the e-mail box or the free field share one handler,
    // and only the source tells it which address is meant.
    add(btn_person_email, WEvent::Click, &B::btn_person_email_Click);
    add(tb_person_email, WEvent::DoubleClick, &B::btn_person_email_Click);
    add(tb_person_freefield1, WEvent::DoubleClick, &B::btn_person_email_Click);
    add(btn_person_email2, WEvent::Click, &B::btn_person_email2_Click);
    add(btn_person_www, WEvent::Click, &B::btn_person_www_Click);
    // Runs on each change of the text, typed or set by code, so it also follows when another
    // person's data is put into the box.
    add(tb_person_freefield1, WEvent::TextChanged, &B::tb_person_freefield1_Update);
    add(btn_CatchReturn, WEvent::Click, &B::btn_CatchReturn_Click);
    add(&timer_person, WEvent::Timer, &B::ShowCompany);
    add(btn_person_print, WEvent::Click, &B::btn_person_print_Click);
    add(btn_person_printform, WEvent::Click, &B::btn_person_printform_Click);
    add(btn_person_clipboard, WEvent::Click, &B::btn_person_clipboard_Click);
    // One handler for the three dial buttons; the source tells which number to dial.
    for (WObject* dial : std::initializer_list<WObject*>{btn_person_phone1, btn_person_phone2, btn_person_mobile})
        add(dial, WEvent::Click, &B::btn_person_phone_Click);
}

// These versions do nothing and report false, which lets this layer exist without the page. An
// override in PersonForm must keep the exact signature, and a new handler needs its entry in
// RegisterEvents or CreateMenus besides the pair of methods.
bool __PersonForm_Base::PersonForm_Create(WObject*, WEventData*) { return false; }
void __PersonForm_Base::PersonForm_Destroy() {}
bool __PersonForm_Base::PersonForm_User(WObject*, WEventData*) { return false; }
bool __PersonForm_Base::grid_person_Select(WObject*, WEventData*) { return false; }
bool __PersonForm_Base::NewPerson(WObject*, WEventData*) { return false; }
bool __PersonForm_Base::btn_person_delete_Click(WObject*, WEventData*) { return false; }
bool __PersonForm_Base::MovePerson(WObject*, WEventData*) { return false; }
bool __PersonForm_Base::SetDefaultPerson(WObject*, WEventData*) { return false; }
bool __PersonForm_Base::tb_person_birthdate_KeyUp(WObject*, WEventData*) { return false; }
bool __PersonForm_Base::FieldPopupRequest(WObject*, WEventData*) { return false; }
bool __PersonForm_Base::EngEditList_EditList_Click(WObject*, WEventData*) { return false; }
bool __PersonForm_Base::RenameField_Click(WObject*, WEventData*) { return false; }
bool __PersonForm_Base::SortRang_Click(WObject*, WEventData*) { return false; }
bool __PersonForm_Base::BirthdateRemind_Click(WObject*, WEventData*) { return false; }
bool __PersonForm_Base::ChooseColumns_Click(WObject*, WEventData*) { return false; }
bool __PersonForm_Base::ChooseSorting_Click(WObject*, WEventData*) { return false; }
bool __PersonForm_Base::btn_person_email_Click(WObject*, WEventData*) { return false; }
bool __PersonForm_Base::btn_person_email2_Click(WObject*, WEventData*) { return false; }
bool __PersonForm_Base::btn_person_www_Click(WObject*, WEventData*) { return false; }
bool __PersonForm_Base::tb_person_freefield1_Update(WObject*, WEventData*) { return false; }
// The one handler that PersonForm does not override: the empty body is what makes the Return key
// do nothing.
bool __PersonForm_Base::btn_CatchReturn_Click(WObject*, WEventData*) { return false; }
bool __PersonForm_Base::ShowCompany(WObject*, WEventData*) { return false; }
bool __PersonForm_Base::btn_person_print_Click(WObject*, WEventData*) { return false; }
bool __PersonForm_Base::btn_person_printform_Click(WObject*, WEventData*) { return false; }
bool __PersonForm_Base::btn_person_clipboard_Click(WObject*, WEventData*) { return false; }
bool __PersonForm_Base::btn_person_phone_Click(WObject*, WEventData*) { return false; }
bool __PersonForm_Base::menu_person_copyclipboard_Popup(WObject*, WEventData*) { return false; }
bool __PersonForm_Base::CopyClipboard_Click(WObject*, WEventData*) { return false; }
bool __PersonForm_Base::menu_person_printform_Settings_Click(WObject*, WEventData*) { return false; }

// The generated layer of the search page: its control table, its popup menus and its two
// queries on the main connection, and the registration of the page's handlers.
#include "search/search_form.h"

#include "base/ui/program_pictures.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wtextbox.h"

namespace {

constexpr int kSelectColumnsCommand = 10000;
constexpr int kSortingCommand = 10001;
// The same number as kSelectColumnsCommand. This works because the two commands stand in different
// popup menus and each handler is attached to the item found in its own menu; a number has to be
// unique within one menu only.
constexpr int kEditListCommand = 10000;

// Hands the finished menu to the caller, who owns it. LayOut keeps each one in a member, so menus
// and the handlers on their items last as long as the form object, not just as long as the window.
std::unique_ptr<WPopupMenu> MakePopup(const std::vector<WMenuEntry>& table)
{
    auto menu = std::make_unique<WPopupMenu>();
    menu->Create(table);
    return menu;
}

}  // namespace

// Sets only what needs no window: names, size, the queries' transaction and two event handlers.
// The control pointers are still null here, and the page's handlers are pure virtual in this
// class, so none of them may be called from this constructor.
__SearchForm_Base::__SearchForm_Base()
{
    SetName("SearchForm");
    WFormResource resource;
    // The control rectangles in LayOut (left, top, width, height) have to fit in this area: the
    // grid, the largest, ends at 5 + 410 = 415 of 420 across and at 76 + 168 = 244 of 250 down.
    resource.dialogRect = {0, 0, 420, 250};
    resource.font = "8.MS Sans Serif";
    SetFormResource(resource);
    query_search.SetName("SearchForm::query_search");
    query_search.SetTransactionName("Contact::transaction_1");
    query_print.SetName("SearchForm::query_print");
    // The same transaction name as for query_search. The lists opened here are derived from the
    // result's statement, so a change of the name belongs in both places.
    query_print.SetTransactionName("Contact::transaction_1");
    AddEventHandler(WEvent::Create, this, &__SearchForm_Base::LayOut);
    AddEventHandler(WEvent::Destroy, this, &__SearchForm_Base::Destroyed);
}

// Defaulted here and not in the header, because destroying the unique_ptr members needs the
// complete WPopupMenu, which the header only declares.
__SearchForm_Base::~__SearchForm_Base() = default;

// Builds the window's content in a fixed order: controls, tab order, menus, handlers, and the
// page's own SearchForm_Create last. Tab order and registration use the control pointers, which
// CreateControls fills through the slots of its table.
bool __SearchForm_Base::LayOut(WObject* source, WEventData* data)
{
    const WResizeRule stretch{0, 0, 100, 100};
    // Ids need not follow the order of the table: the phone box has 133 between 119 and 120, and
    // 121 and 132 are free. A new control needs an id no other entry uses. Only the grid carries a
    // resize rule.
    CreateControls(this, {
        {.slot = W_MEMBER(lbl_search_company), .id = 105, .rect = {5, 6, 60, 8}},
        {.slot = W_MEMBER(tb_search_company), .id = 106, .rect = {68, 4, 110, 12}, .style = WStyle::Border,
         .helpContext = 1001},
        {.slot = W_MEMBER(lbl_search_surname), .id = 107, .rect = {5, 20, 60, 8}},
        {.slot = W_MEMBER(tb_search_surname), .id = 108, .rect = {68, 18, 110, 12}, .style = WStyle::Border,
         .helpContext = 1002},
        {.slot = W_MEMBER(lbl_search_lkzplzort), .id = 109, .rect = {5, 34, 60, 8}},
        {.slot = W_MEMBER(cb_search_LKZ), .id = 110, .rect = {68, 32, 30, 80},
         .listQuery = "Contact::query_countrycode", .listColumns = "CCODEID;CODE", .helpContext = 1003},
        {.slot = W_MEMBER(tb_search_zip), .id = 111, .rect = {100, 32, 30, 12}, .style = WStyle::Border,
         .helpContext = 1004},
        {.slot = W_MEMBER(tb_search_city), .id = 112, .rect = {132, 32, 46, 12}, .style = WStyle::Border,
         .helpContext = 1005},
        {.slot = W_MEMBER(lbl_search_street), .id = 113, .rect = {185, 6, 50, 8}},
        {.slot = W_MEMBER(tb_search_street), .id = 114, .rect = {238, 4, 100, 12}, .style = WStyle::Border,
         .helpContext = 1006},
        {.slot = W_MEMBER(lbl_search_customerno), .id = 115, .rect = {185, 20, 50, 8}},
        {.slot = W_MEMBER(tb_search_customerno), .id = 116, .rect = {238, 18, 100, 12},
         .style = WStyle::Border, .helpContext = 1007},
        {.slot = W_MEMBER(lbl_search_email), .id = 117, .rect = {185, 34, 50, 8}},
        {.slot = W_MEMBER(tb_search_email), .id = 118, .rect = {238, 32, 100, 12}, .style = WStyle::Border,
         .helpContext = 1008},
        {.slot = W_MEMBER(lbl_search_phone), .id = 119, .rect = {185, 48, 50, 8}},
        {.slot = W_MEMBER(tb_search_phone), .id = 133, .rect = {238, 46, 100, 12}, .style = WStyle::Border,
         .helpContext = 1008},
        {.slot = W_MEMBER(ch_search_status_new), .id = 120, .rect = {5, 48, 58, 10}, .helpContext = 1010},
        {.slot = W_MEMBER(ch_search_status_active), .id = 122, .rect = {66, 48, 112, 10}, .helpContext = 1011},
        {.slot = W_MEMBER(btn_search_search), .id = 123, .rect = {345, 4, 22, 20},
         .style = WStyle::DefaultButton, .picture = ButtonPicturePath("search_search"), .helpContext = 1012},
        {.slot = W_MEMBER(btn_search_extended), .id = 124, .rect = {370, 4, 22, 20},
         .picture = ButtonPicturePath("search_extended"), .helpContext = 1013},
        {.slot = W_MEMBER(grid_search_address), .id = 125, .rect = {5, 76, 410, 168}, .style = WStyle::Border,
         .helpContext = 1014, .resize = stretch},
        {.slot = W_MEMBER(rb_search_withperson), .id = 126, .rect = {5, 62, 80, 10},
         .style = WStyle::Checked, .helpContext = 1015},
        {.slot = W_MEMBER(rb_search_defaultperson), .id = 127, .rect = {90, 62, 90, 10}, .helpContext = 1016},
        {.slot = W_MEMBER(lbl_search_rowcount), .id = 128, .rect = {185, 62, 100, 8}, .style = WStyle::Hidden,
         .helpContext = 1017},
        {.slot = W_MEMBER(btn_search_birthdate), .id = 129, .rect = {345, 28, 22, 20},
         .picture = ButtonPicturePath("search_birthdate"), .helpContext = 1013},
        {.slot = W_MEMBER(btn_search_nextaction), .id = 130, .rect = {370, 28, 22, 20},
         .picture = ButtonPicturePath("search_nextaction"), .helpContext = 1018},
        {.slot = W_MEMBER(btn_search_newaddress), .id = 131, .rect = {395, 28, 22, 20},
         .picture = ButtonPicturePath("search_newaddress"), .helpContext = 1018},
    });
    // Tab runs through the boxes in the order they stand (the phone after the e-mail address),
    // the buttons and options, and ends on the result grid, from which it goes back to the
    // company box.
    SetTabOrder({tb_search_company, tb_search_surname, cb_search_LKZ, tb_search_zip, tb_search_city, tb_search_street,
                 tb_search_customerno, tb_search_email, tb_search_phone, ch_search_status_new, ch_search_status_active,
                 btn_search_search, btn_search_extended, rb_search_withperson, rb_search_defaultperson,
                 btn_search_birthdate, btn_search_nextaction, btn_search_newaddress, grid_search_address});

    // Both languages get their menu at once, with the same command numbers, so the code below
    // finds an item without regard to its text. The sorting entry has its access key on the "o" in
    // both, since "S" is taken by the column entry.
    menu_search_ger = MakePopup({WMenuEntry::Item(1, kSelectColumnsCommand, "&Spalten wählen"),
                                 WMenuEntry::Item(1, kSortingCommand, "S&ortierung")});
    menu_search_eng = MakePopup({WMenuEntry::Item(1, kSelectColumnsCommand, "&Select columns"),
                                 WMenuEntry::Item(1, kSortingCommand, "S&orting")});
    menu_editlist_ger = MakePopup({WMenuEntry::Item(1, kEditListCommand, "&Liste bearbeiten")});
    menu_editlist_eng = MakePopup({WMenuEntry::Item(1, kEditListCommand, "edit &List")});
    // The item found is used without a test, so each command looked up here must be in both
    // language tables. The handlers are named through the base class, but a pointer to a virtual
    // method still calls the override in SearchForm.
    for (WPopupMenu* menu : {menu_search_ger.get(), menu_search_eng.get()}) {
        menu->FindItem(kSelectColumnsCommand)
            ->AddEventHandler(WEvent::Click, this, &__SearchForm_Base::menu_search_SelectColumns_Click);
        menu->FindItem(kSortingCommand)->AddEventHandler(WEvent::Click, this, &__SearchForm_Base::menu_search_Sorting_Click);
    }
    for (WPopupMenu* menu : {menu_editlist_ger.get(), menu_editlist_eng.get()})
        menu->FindItem(kEditListCommand)->AddEventHandler(WEvent::Click, this, &__SearchForm_Base::EngEditList_EditList_Click);

    // Only the text boxes report keys here; the country list and the two status boxes are left
    // out. A new search box has to be added to this list as well as to the tab order.
    for (WTextBox* box : {tb_search_company, tb_search_surname, tb_search_zip, tb_search_city, tb_search_street,
                          tb_search_customerno, tb_search_email, tb_search_phone})
        box->AddEventHandler(WEvent::KeyUp, this, &__SearchForm_Base::SearchField_KeyUp);
    btn_search_search->AddEventHandler(WEvent::Click, this, &__SearchForm_Base::btn_search_search_Click);
    btn_search_extended->AddEventHandler(WEvent::Click, this, &__SearchForm_Base::btn_search_extended_Click);
    btn_search_birthdate->AddEventHandler(WEvent::Click, this, &__SearchForm_Base::btn_search_birthdate_Click);
    btn_search_nextaction->AddEventHandler(WEvent::Click, this, &__SearchForm_Base::btn_search_nextaction_Click);
    btn_search_newaddress->AddEventHandler(WEvent::Click, this, &__SearchForm_Base::btn_search_newaddress_Click);
    grid_search_address->AddEventHandler(WEvent::Select, this, &__SearchForm_Base::grid_search_address_Select);
    grid_search_address->AddEventHandler(WEvent::DoubleClick, this, &__SearchForm_Base::grid_search_address_DoubleClick);
    grid_search_address->AddEventHandler(WEvent::KeyDown, this, &__SearchForm_Base::grid_search_address_KeyDown);
    // Both options lead to one handler, so it runs whichever of the two is clicked.
    rb_search_withperson->AddEventHandler(WEvent::Click, this, &__SearchForm_Base::ShowAllPersonsSave);
    rb_search_defaultperson->AddEventHandler(WEvent::Click, this, &__SearchForm_Base::ShowAllPersonsSave);
    cb_search_LKZ->AddEventHandler(WEvent::ContextMenu, this, &__SearchForm_Base::cb_search_LKZ_ContextMenu);
    // Registered only now, so that the page's Show handler cannot run before the controls exist.
    // Destroyed takes it off again; otherwise creating the window anew would register it a second
    // time.
    AddEventHandler(WEvent::Show, this, &__SearchForm_Base::SearchForm_Show);
    SetDefaultButton(btn_search_search);
    // Comes last because the page may use any control, menu or query from here on. Its answer
    // becomes the answer to the Create event.
    return SearchForm_Create(source, data);
}

// The counterpart of LayOut. The page's handler goes first, while the menus are still attached and
// the queries not yet closed.
bool __SearchForm_Base::Destroyed(WObject* source, WEventData* data)
{
    SearchForm_Destroy(source, data);
    RemoveEventHandler(WEvent::Show, this, &__SearchForm_Base::SearchForm_Show);
    // The form owns the menus, not the controls, so the controls let go of them here. The pointer
    // is null when the window goes before LayOut has made the grid.
    if (grid_search_address)
        grid_search_address->SetContextMenu(nullptr);
    if (cb_search_LKZ)
        cb_search_LKZ->SetContextMenu(nullptr);
    // The query objects live on with the form, so without this their statements would stay open
    // after the window is gone.
    query_search.Close();
    query_print.Close();
    return false;
}

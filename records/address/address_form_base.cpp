// The generated layer of the address page: the 125 controls with their places, bindings, lists,
// limits and resize rules, the ten popup menus and the order of creation and teardown (the 19
// queries are in address_form_queries.cpp). Everything the page shows comes from the display
// query's row; the bindings only display.
#include "records/address/address_form.h"

#include "base/ui/program_pictures.h"
#include "platform/forms/wbinding.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wtextbox.h"

namespace {

// The bindings and lists name their query by text, not by pointer, so a query renamed in one place
// and not here would no longer be found. Both binding helpers below use this one constant, which
// keeps the fields of the page on the same row.
constexpr const char* kDisplayQuery = "AddressForm::query_address_display";
constexpr const char* kBold = "8.MS Sans Serif.Bold";
constexpr const char* kSans = "8.MS Sans Serif";
// Set on the combo boxes once they exist, at the end of CreateControlTable. The rectangles in the
// table use the dialog-unit height below instead, so a change to the list height has to be made in
// both constants.
constexpr int kComboListPixels = 134;
constexpr int kComboListUnits = 77;  // the open list's height in dialog units

// A binding for display alone: the third part stays empty, so the control names no column to save
// to. The four read-only boxes of the header row use it, and so does the head-office check box,
// which can be clicked but still has no column of its own here.
WEntryBinding shows(const char* column)
{
    return {kDisplayQuery, column, {}};
}

// Adds two texts to the binding for the saving code: the column to write and a flag, "1" when the
// value belongs to the person and "0" when it belongs to the address. For example, FIRSTNAME gives
// {"firstname", "1"} and CITY gives {"city", "0"}. The flag matters because a person column needs
// the person's id before it can be written.
WEntryBinding saves(const char* column, const char* savedColumn, bool person = false)
{
    return {kDisplayQuery, column, {savedColumn, person ? "1" : "0"}};
}

// The numbers of a rule are the percentages of the window's growth that go to left, top, width and
// height. With a window 100 wider, a kGrowHalf field ends at 226 + 50 = 276, the middle column
// starts at 236 + 50 = 286 and ends at 390 + 100 = 490, and the kRight column starts at 398 + 100
// = 498. The gaps of 10 and 8 stay as they were, so a changed share in one column needs matching
// shares in the others.
const WResizeRule kFixed{};
const WResizeRule kRight{100, 0, 0, 0};
const WResizeRule kMiddle{50, 0, 50, 0};
const WResizeRule kMiddleMove{50, 0, 0, 0};
const WResizeRule kGrowHalf{0, 0, 50, 0};
// The quarter rules split the growth of the left column between two fields in one row. With 100
// more, the first field ends at 124 + 25 = 149, the second label moves to 128 + 25 = 153, and the
// second field runs from 164 + 25 = 189 to 226 + 50 = 276, level with the kGrowHalf fields above
// and below it.
const WResizeRule kGrowQuarter{0, 0, 25, 0};
const WResizeRule kQuarterBoth{25, 0, 25, 0};
const WResizeRule kQuarterMove{25, 0, 0, 0};

// Labels with this style take their width from their text, so the width in their rectangle is not
// binding. Labels that must keep a set width use fixedLabel in the table instead.
constexpr unsigned kLabel = WStyle::AutoSize;
constexpr unsigned kReadOnly = WStyle::ReadOnly | WStyle::Border;
constexpr unsigned kEdit = WStyle::Border;

// The ids are the same in both languages, so one handler per id serves the German and the English
// menu. Only the texts may differ between the two.
std::vector<WMenuEntry> editListMenu(bool german)
{
    return {WMenuEntry::Item(1, 10000, german ? "&Liste bearbeiten" : "Edit &List"),
            WMenuEntry::Item(1, 10001, german ? "Feld &umbenennen" : "&Rename Field")};
}

// Starts from the plain list menu, which keeps 10000 and 10001 in the same meaning and lets
// CreateMenus wire all four edit menus in one loop. The separator stands in third place and the
// ids pass over 10002 for it, so the sort items are 10003 and 10004.
std::vector<WMenuEntry> editBranchMenu(bool german)
{
    std::vector<WMenuEntry> table = editListMenu(german);
    table.push_back(WMenuEntry::Separator(1));
    // Sorting by number starts out checked, in step with sortBranchByName_, which starts as false.
    // If one of the two defaults changes, the other has to follow, or the menu would show an order
    // the list does not have.
    table.push_back(WMenuEntry::Item(1, 10003, german ? "&numerisch sortieren" : "Sort by &Number",
                                     WMenuState::Checked));
    table.push_back(WMenuEntry::Item(1, 10004, german ? "&alphabetisch sortieren" : "Sort &alphabetically",
                                     WMenuState::Checkable));
    return table;
}

// The items stand in the order of the panels in the control table: 10000 is the status panel 1,
// 10001 the bank panel 2, 10002 the credit card panel 3, and 10003 and 10004 the panels 4 and 5.
// Inserting an item in the middle would shift that relation in both languages.
std::vector<WMenuEntry> moreFieldsMenu(bool german)
{
    if (german)
        return {WMenuEntry::Item(1, 10000, "Status"), WMenuEntry::Item(1, 10001, "Bankkonto"),
                WMenuEntry::Item(1, 10002, "Kreditkarte"), WMenuEntry::Item(1, 10003, "Freie Felder 1"),
                WMenuEntry::Item(1, 10004, "Freie Felder 2")};
    return {WMenuEntry::Item(1, 10000, "State"), WMenuEntry::Item(1, 10001, "Bank Account"),
            WMenuEntry::Item(1, 10002, "Credit Card"), WMenuEntry::Item(1, 10003, "Additional Fields 1"),
            WMenuEntry::Item(1, 10004, "Additional Fields 2")};
}

}  // namespace

// Prepares the form without making a window: it sets the resource, the queries and three event
// handlers. Menus and controls do not exist until the Create event runs CreateChildren, so the
// control pointers are still null after construction.
__AddressForm_Base::__AddressForm_Base()
{
    SetName("AddressForm");
    WFormResource resource;
    // The size is in dialog units, like the rectangles of the control table, which have to fit
    // inside it: the frame of the right column ends at 398 + 122 = 520 of 524, the info box at 201
    // + 68 = 269 of 273. Combo boxes may reach further down, as their height is that of the open
    // list.
    resource.dialogRect = {0, 0, 524, 273};
    resource.font = "8.Arial";
    SetFormResource(resource);
    SetHelpContext(2000);
    SetUpQueries();
    // These three handlers carry the life of the page: Create builds it, Close leads to Destroy,
    // and Destroy takes it down. The destructor removes the same three, so a handler added here
    // needs its counterpart there.
    AddEventHandler(WEvent::Create, this, &__AddressForm_Base::CreateChildren);
    AddEventHandler(WEvent::Close, this, &__AddressForm_Base::DefaultClose);
    AddEventHandler(WEvent::Destroy, this, &__AddressForm_Base::DestroyChildren);
}

// The handlers are taken off before the window is looked at, so a Destroy from here does not call
// back into an object whose derived part is already gone.
__AddressForm_Base::~__AddressForm_Base()
{
    RemoveEventHandler(WEvent::Create, this, &__AddressForm_Base::CreateChildren);
    RemoveEventHandler(WEvent::Close, this, &__AddressForm_Base::DefaultClose);
    RemoveEventHandler(WEvent::Destroy, this, &__AddressForm_Base::DestroyChildren);
    // The page's own Destroy step is virtual and no longer reachable here; the page's
    // destructor has destroyed the window already.
    if (IsCreated())
        Destroy();
}

// Builds the German and the English version of each language-dependent menu at once, so a change
// of language only has to attach the other one and never rebuilds a menu. It must run before
// CreateChildren hands two of these menus to their buttons.
void __AddressForm_Base::CreateMenus()
{
    // The form owns each menu through the unique_ptr returned here; SetOwnerForm only tells the
    // menu which form it belongs to.
    auto make = [this](const std::vector<WMenuEntry>& table) {
        auto menu = std::make_unique<WPopupMenu>();
        menu->Create(table);
        menu->SetOwnerForm(this);
        return menu;
    };
    // Handlers are given as members of this base class, but they are virtual, so a click reaches
    // the override in AddressForm. An id that the menu does not have is passed over without a
    // message: after a change to a menu table, check that the ids used below still match it.
    auto onClick = [this](WPopupMenu* menu, int id, bool (__AddressForm_Base::*handler)(WObject*, WEventData*)) {
        if (WMenuItem* item = menu->FindItem(id))
            item->AddEventHandler(WEvent::Click, this, handler);
    };
    menu_GerEditList = make(editListMenu(true));
    menu_EngEditList = make(editListMenu(false));
    menu_GerEditBranch = make(editBranchMenu(true));
    menu_EngEditBranch = make(editBranchMenu(false));
    // The two list menus and the two branch menus share their first two ids, so they can be wired
    // together. The sort items exist in the branch menus alone and follow in a loop of their own.
    for (WPopupMenu* menu : {menu_GerEditList.get(), menu_EngEditList.get(), menu_GerEditBranch.get(),
                             menu_EngEditBranch.get()}) {
        onClick(menu, 10000, &__AddressForm_Base::EngEditList_EditList_Click);
        onClick(menu, 10001, &__AddressForm_Base::RenameField_Click);
    }
    // Both sort items lead to the same handler, which has to tell from the item that was clicked
    // whether the order is by number (10003) or by name (10004).
    for (WPopupMenu* menu : {menu_GerEditBranch.get(), menu_EngEditBranch.get()}) {
        onClick(menu, 10003, &__AddressForm_Base::SortBranch_Click);
        onClick(menu, 10004, &__AddressForm_Base::SortBranch_Click);
    }
    // In these menus 10000 means rename, while in the list menus above 10000 edits the list and
    // 10001 renames. The ids have a meaning within their own menu only, so a handler must not
    // judge by the id without knowing which menu it came from.
    menu_GerRenameField = make({WMenuEntry::Item(1, 10000, "Feld &umbenennen")});
    menu_EngRenameField = make({WMenuEntry::Item(1, 10000, "&Rename Field")});
    for (WPopupMenu* menu : {menu_GerRenameField.get(), menu_EngRenameField.get()})
        onClick(menu, 10000, &__AddressForm_Base::RenameField_Click);
    // Ten items in two menus go to one handler; the loop runs over 10000 to 10004, which is
    // exactly the range moreFieldsMenu uses. A sixth panel would need a new item and a wider loop.
    menu_GerMoreFields = make(moreFieldsMenu(true));
    menu_EngMoreFields = make(moreFieldsMenu(false));
    for (WPopupMenu* menu : {menu_GerMoreFields.get(), menu_EngMoreFields.get()})
        for (int id = 10000; id <= 10004; ++id)
            onClick(menu, id, &__AddressForm_Base::MoreFields_Click);
    // This menu exists once, with English texts from the start, unlike the pairs above. The
    // separator takes the place of 10003, which is why Settings has 10004 and the loop below names
    // its ids one by one instead of counting through.
    menu_address_copyclipboard =
        make({WMenuEntry::Item(1, 10000, "Copy &Street Address"), WMenuEntry::Item(1, 10001, "Copy &PO-Box Address"),
              WMenuEntry::Item(1, 10002, "Copy &Fax Address"), WMenuEntry::Separator(1),
              WMenuEntry::Item(1, 10004, "S&ettings")});
    // This event comes from the menu itself as it is about to open, so the page can bring the
    // items up to date at that moment. The clicks are events of the single items and are wired
    // separately.
    menu_address_copyclipboard->AddEventHandler(WEvent::PopupMenuInit, this,
                                                &__AddressForm_Base::menu_address_copyclipboard_Popup);
    for (int id : {10000, 10001, 10002, 10004})
        onClick(menu_address_copyclipboard.get(), id, &__AddressForm_Base::CopyClipboard_Click);
    // Starts with just the separator and Settings. The templates come later, above the separator,
    // from PrintForm_Init, so code that looks for Settings should go by its id 10001 and not by
    // its position, which moves with the number of templates.
    menu_address_printform = make({WMenuEntry::Separator(1), WMenuEntry::Item(1, 10001, "&Settings")});
    onClick(menu_address_printform.get(), 10001, &__AddressForm_Base::menu_address_printform_Settings_Click);
}

// The list is put together anew on each call from the current members, so its pointers are null
// before CreateMenus and again after DestroyChildren. The form keeps the ownership: a caller must
// not delete a menu or hold on to it past the teardown. Mind the names: eight drop the "menu_" of
// the member, as in ID_AddressForm_GerEditList, while the last two keep it.
NamedPopupMenus __AddressForm_Base::GetPopupMenus() const
{
    return {
        {"ID_AddressForm_GerEditList", menu_GerEditList.get()},
        {"ID_AddressForm_EngEditList", menu_EngEditList.get()},
        {"ID_AddressForm_GerEditBranch", menu_GerEditBranch.get()},
        {"ID_AddressForm_EngEditBranch", menu_EngEditBranch.get()},
        {"ID_AddressForm_GerRenameField", menu_GerRenameField.get()},
        {"ID_AddressForm_EngRenameField", menu_EngRenameField.get()},
        {"ID_AddressForm_GerMoreFields", menu_GerMoreFields.get()},
        {"ID_AddressForm_EngMoreFields", menu_EngMoreFields.get()},
        {"ID_AddressForm_menu_address_copyclipboard", menu_address_copyclipboard.get()},
        {"ID_AddressForm_menu_address_printform", menu_address_printform.get()},
    };
}

// Looks the name up in the same list GetPopupMenus returns, so a menu missing there cannot be
// found by name even if its member is set.
WPopupMenu* __AddressForm_Base::GetPopupMenu(const std::string& resourceName) const
{
    return FindNamedPopupMenu(GetPopupMenus(), resourceName);
}

// Creates all controls from one table. Each entry names the member that receives the control and
// its dialog id; the ids also give the first tab order, which SetControlOrder then corrects. The
// ids have gaps, such as 131 and 149, and need not be closed up. The named fields of an entry must
// keep the order in which the struct declares them, or the entry does not compile.
void __AddressForm_Base::CreateControlTable()
{
    using S = unsigned;
    const S hidden = WStyle::Hidden;
    // The status boxes are created checked; this is just their look before a row is shown, after
    // which the bound column decides.
    const S checkedBox = WStyle::AutoSize | WStyle::Checked;
    // No automatic size: the label keeps the width of its rectangle. Right-aligned labels need
    // this to end just before their field, as with the city label, which ends at 100 + 34 = 134
    // while its field starts at 136.
    const S fixedLabel = 0;
    // Rectangles are left, top, width, height: the owner box ends at 44 + 58 = 102 and the group
    // box beside it starts at 104. In a combo box, listColumns names first the key that is matched
    // with the bound column and then the text to show. The names may differ: HEADQUARTERID of the
    // address is matched with ADDRESSID of the list. The five panels lie on top of each other in
    // the same frame, with rows at 136, 160 and 184, so one of them is to be shown at a time;
    // ShowMoreFields takes the panel number.
    CreateControls(this, {
        // Header row
        {.slot = W_MEMBER(tb_address_owner), .id = 111, .rect = {44, 4, 58, 12}, .style = kReadOnly,
         .binding = shows("USERNAME")},
        {.slot = W_MEMBER(tb_address_created), .id = 112, .rect = {198, 4, 86, 12}, .style = kReadOnly,
         .binding = shows("DATECREATED")},
        {.slot = W_MEMBER(tb_address_changed), .id = 113, .rect = {326, 4, 86, 12}, .style = kReadOnly,
         .binding = shows("DATECHANGED")},
        {.slot = W_MEMBER(ch_address_private), .id = 114, .rect = {472, 23, 46, 10},
         .style = hidden | WStyle::AutoSize, .font = kSans, .binding = saves("PRIVATE", "private")},
        {.slot = W_MEMBER(lbl_address_address), .id = 115, .rect = {4, 23, 120, 8}, .style = kLabel, .font = kBold},
        {.slot = W_MEMBER(lbl_address_owner), .id = 116, .rect = {4, 6, 38, 8}, .style = fixedLabel, .font = kSans},
        {.slot = W_MEMBER(lbl_address_created), .id = 117, .rect = {166, 6, 30, 8}, .style = kLabel, .font = kSans},
        {.slot = W_MEMBER(lbl_address_changed), .id = 118, .rect = {288, 6, 36, 8}, .style = kLabel, .font = kSans},
        // Address block
        {.slot = W_MEMBER(lbl_address_customerno), .id = 119, .rect = {4, 36, 56, 8}, .style = kLabel},
        {.slot = W_MEMBER(tb_address_customerno), .id = 120, .rect = {62, 34, 164, 12}, .style = kEdit,
         .binding = saves("CUSTOMERNO", "customerno"), .resize = kGrowHalf},
        {.slot = W_MEMBER(lbl_address_companyname), .id = 121, .rect = {4, 50, 56, 8}, .style = kLabel},
        {.slot = W_MEMBER(tb_address_companyname), .id = 122, .rect = {62, 48, 164, 12}, .style = kEdit,
         .binding = saves("COMPANYNAME", "companyname"), .textLimit = 64, .resize = kGrowHalf},
        {.slot = W_MEMBER(tb_address_addressline2), .id = 123, .rect = {62, 62, 164, 12}, .style = kEdit,
         .binding = saves("ADDRESSLINE2", "addressline2"), .textLimit = 64, .resize = kGrowHalf},
        {.slot = W_MEMBER(lbl_address_title), .id = 124, .rect = {4, 78, 56, 8}, .style = kLabel},
        {.slot = W_MEMBER(cb_address_title), .id = 125, .rect = {62, 76, 62, kComboListUnits},
         .binding = saves("TITLEID", "titleid", true), .listQuery = "AddressForm::query_address_title",
         .listColumns = "TITLEID;TITLETEXT", .resize = kGrowQuarter},
        {.slot = W_MEMBER(lbl_address_ref), .id = 126, .rect = {128, 78, 34, 8}, .style = kLabel,
         .resize = kQuarterMove},
        {.slot = W_MEMBER(cb_address_salutation), .id = 127, .rect = {164, 76, 62, kComboListUnits},
         .binding = saves("REFID", "refid", true), .listQuery = "AddressForm::query_address_salutation",
         .listColumns = "REFID;REFTEXT", .resize = kQuarterBoth},
        {.slot = W_MEMBER(lbl_address_firstname), .id = 128, .rect = {4, 92, 56, 8}, .style = kLabel},
        {.slot = W_MEMBER(tb_address_firstname), .id = 129, .rect = {62, 90, 62, 12}, .style = kEdit,
         .binding = saves("FIRSTNAME", "firstname", true), .resize = kGrowQuarter},
        {.slot = W_MEMBER(lbl_address_surname), .id = 130, .rect = {128, 92, 34, 8}, .style = kLabel,
         .resize = kQuarterMove},
        {.slot = W_MEMBER(tb_address_surname), .id = 132, .rect = {164, 90, 62, 12}, .style = kEdit,
         .binding = saves("SURNAME", "surname", true), .resize = kQuarterBoth},
        {.slot = W_MEMBER(lbl_address_saluttext), .id = 133, .rect = {4, 106, 56, 8}, .style = kLabel},
        {.slot = W_MEMBER(tb_address_saluttext), .id = 134, .rect = {62, 104, 164, 12}, .style = kEdit,
         .binding = saves("SALUTTEXT", "saluttext", true), .resize = kGrowHalf},
        {.slot = W_MEMBER(lbl_address_postbox), .id = 135, .rect = {4, 120, 56, 8}, .style = kLabel},
        {.slot = W_MEMBER(tb_address_pobox), .id = 136, .rect = {62, 118, 62, 12}, .style = kEdit,
         .binding = saves("POSTBOX", "postbox"), .resize = kGrowQuarter},
        {.slot = W_MEMBER(lbl_address_poplz), .id = 137, .rect = {126, 120, 36, 8},
         .style = fixedLabel | WStyle::AlignRight, .resize = kQuarterMove},
        {.slot = W_MEMBER(tb_address_zip_pobox), .id = 138, .rect = {164, 118, 62, 12}, .style = kEdit,
         .binding = saves("ZIP_POSTBOX", "zip_postbox"), .resize = kQuarterBoth},
        {.slot = W_MEMBER(lbl_address_street), .id = 139, .rect = {4, 134, 56, 8}, .style = kLabel},
        {.slot = W_MEMBER(tb_address_street), .id = 140, .rect = {62, 132, 164, 12}, .style = kEdit,
         .binding = saves("STREET", "street"), .textLimit = 63, .resize = kGrowHalf},
        {.slot = W_MEMBER(lbl_address_plz), .id = 141, .rect = {4, 148, 56, 8}, .style = kLabel},
        {.slot = W_MEMBER(tb_address_ZIP), .id = 142, .rect = {62, 146, 36, 12}, .style = kEdit,
         .binding = saves("ZIP_STREET", "zip_street")},
        {.slot = W_MEMBER(tb_address_city), .id = 143, .rect = {136, 146, 90, 12}, .style = kEdit,
         .binding = saves("CITY", "city"), .resize = kGrowHalf},
        {.slot = W_MEMBER(lbl_address_city), .id = 144, .rect = {100, 148, 34, 8},
         .style = fixedLabel | WStyle::AlignRight},
        {.slot = W_MEMBER(lbl_address_lkz), .id = 145, .rect = {4, 162, 56, 8}, .style = kLabel},
        {.slot = W_MEMBER(cb_address_LKZ), .id = 146, .rect = {62, 160, 36, kComboListUnits},
         .binding = saves("CCODEID", "ccodeid"), .listQuery = "Contact::query_countrycode",
         .listColumns = "CCODEID;CODE"},
        {.slot = W_MEMBER(lbl_address_county), .id = 147, .rect = {100, 162, 34, 8},
         .style = fixedLabel | WStyle::AlignRight},
        {.slot = W_MEMBER(tb_address_county), .id = 148, .rect = {136, 160, 90, 12}, .style = kEdit,
         .binding = saves("COUNTY", "county"), .resize = kGrowHalf},
        {.slot = W_MEMBER(lbl_address_vatno), .id = 150, .rect = {4, 176, 56, 8}, .style = kLabel, .font = kSans},
        {.slot = W_MEMBER(tb_address_vatno), .id = 151, .rect = {62, 174, 164, 12}, .style = kEdit,
         .binding = saves("VATNO", "vatno"), .resize = kGrowHalf},
        // Communication
        {.slot = W_MEMBER(lbl_address_communication), .id = 152, .rect = {236, 23, 120, 8}, .style = kLabel,
         .font = kBold, .resize = kMiddleMove},
        {.slot = W_MEMBER(lbl_address_phone1), .id = 153, .rect = {236, 36, 50, 8}, .style = kLabel,
         .resize = kMiddleMove},
        {.slot = W_MEMBER(tb_address_phone1), .id = 154, .rect = {288, 34, 86, 12}, .style = kEdit,
         .binding = saves("PHONE1", "phone1", true), .resize = kMiddle},
        {.slot = W_MEMBER(lbl_address_phone2), .id = 156, .rect = {236, 50, 50, 8}, .style = kLabel,
         .resize = kMiddleMove},
        {.slot = W_MEMBER(tb_address_phone2), .id = 157, .rect = {288, 48, 86, 12}, .style = kEdit,
         .binding = saves("PHONE2", "phone2", true), .resize = kMiddle},
        {.slot = W_MEMBER(lbl_address_fax), .id = 158, .rect = {236, 64, 50, 8}, .style = kLabel,
         .resize = kMiddleMove},
        {.slot = W_MEMBER(tb_address_fax), .id = 159, .rect = {288, 62, 86, 12}, .style = kEdit,
         .binding = saves("FAX", "fax", true), .resize = kMiddle},
        {.slot = W_MEMBER(lbl_address_mobile), .id = 160, .rect = {236, 78, 50, 8}, .style = kLabel,
         .resize = kMiddleMove},
        {.slot = W_MEMBER(tb_address_mobile), .id = 161, .rect = {288, 76, 86, 12}, .style = kEdit,
         .binding = saves("MOBILE", "mobile", true), .resize = kMiddle},
        {.slot = W_MEMBER(lbl_address_email), .id = 162, .rect = {236, 92, 50, 8}, .style = kLabel,
         .resize = kMiddleMove},
        {.slot = W_MEMBER(tb_address_email), .id = 163, .rect = {288, 90, 86, 12}, .style = kEdit,
         .binding = saves("EMAIL", "email", true), .resize = kMiddle},
        {.slot = W_MEMBER(lbl_address_WWW), .id = 164, .rect = {236, 106, 50, 8}, .style = kLabel,
         .resize = kMiddleMove},
        {.slot = W_MEMBER(tb_address_www), .id = 165, .rect = {288, 104, 86, 12}, .style = kEdit,
         .binding = saves("WWW", "www"), .resize = kMiddle},
        // Classification
        {.slot = W_MEMBER(lbl_address_classification), .id = 166, .rect = {236, 123, 120, 8}, .style = kLabel,
         .font = kBold, .resize = kMiddleMove},
        {.slot = W_MEMBER(lbl_address_type), .id = 167, .rect = {236, 136, 50, 8}, .style = kLabel,
         .resize = kMiddleMove},
        {.slot = W_MEMBER(cb_address_type), .id = 169, .rect = {288, 134, 102, kComboListUnits},
         .binding = saves("TYPEID", "typeid"), .listQuery = "Contact::query_types", .listColumns = "TYPEID;TYPENAME",
         .resize = kMiddle},
        {.slot = W_MEMBER(lbl_address_category), .id = 170, .rect = {236, 150, 50, 8}, .style = kLabel,
         .resize = kMiddleMove},
        {.slot = W_MEMBER(cb_address_category), .id = 171, .rect = {288, 148, 102, kComboListUnits},
         .binding = saves("CATEGORYID", "categoryid"), .listQuery = "AddressForm::query_address_category",
         .listColumns = "CATEGORYID;CATEGORYNAME", .resize = kMiddle},
        {.slot = W_MEMBER(lbl_address_headquarter), .id = 172, .rect = {236, 164, 50, 8}, .style = fixedLabel,
         .resize = kMiddleMove},
        {.slot = W_MEMBER(ch_address_headquarter), .id = 173, .rect = {288, 163, 10, 10},
         .binding = shows("ISHEADQUARTER"), .resize = kMiddleMove},
        {.slot = W_MEMBER(cb_address_headquarter), .id = 174, .rect = {300, 162, 90, kComboListUnits},
         .binding = saves("HEADQUARTERID", "headquarterid"), .listQuery = "AddressForm::query_address_headquarter",
         .listColumns = "ADDRESSID;COMPANYNAME", .resize = kMiddle},
        {.slot = W_MEMBER(lbl_address_companysize), .id = 175, .rect = {236, 178, 50, 8}, .style = kLabel,
         .resize = kMiddleMove},
        {.slot = W_MEMBER(cb_address_companysize), .id = 176, .rect = {288, 176, 102, kComboListUnits},
         .binding = saves("SIZEID", "sizeid"), .listQuery = "AddressForm::query_address_companysize",
         .listColumns = "SIZEID;SIZEVALUE", .resize = kMiddle},
        {.slot = W_MEMBER(lbl_address_branch), .id = 177, .rect = {236, 192, 50, 8}, .style = kLabel,
         .resize = kMiddleMove},
        {.slot = W_MEMBER(cb_address_branch), .id = 178, .rect = {288, 190, 102, kComboListUnits},
         .binding = saves("BRANCHID", "branchid"), .listQuery = "AddressForm::query_address_branch",
         .listColumns = "BRANCHID;BRANCHNAME", .resize = kMiddle},
        {.slot = W_MEMBER(lbl_address_interest1), .id = 179, .rect = {236, 206, 50, 8}, .style = kLabel,
         .resize = kMiddleMove},
        {.slot = W_MEMBER(cb_address_interest1), .id = 180, .rect = {288, 204, 102, kComboListUnits},
         .binding = saves("INTERESTGROUPID1", "interestgroupid1"), .listQuery = "AddressForm::query_address_interest",
         .listColumns = "INTERESTGROUPID;INTERESTNAME", .resize = kMiddle},
        {.slot = W_MEMBER(lbl_address_interest2), .id = 181, .rect = {236, 220, 50, 8}, .style = kLabel,
         .resize = kMiddleMove},
        {.slot = W_MEMBER(cb_address_interest2), .id = 182, .rect = {288, 218, 102, kComboListUnits},
         .binding = saves("INTERESTGROUPID2", "interestgroupid2"), .listQuery = "AddressForm::query_address_interest",
         .listColumns = "INTERESTGROUPID;INTERESTNAME", .resize = kMiddle},
        {.slot = W_MEMBER(lbl_address_abc), .id = 183, .rect = {236, 234, 50, 8}, .style = kLabel,
         .resize = kMiddleMove},
        {.slot = W_MEMBER(cb_address_abc), .id = 184, .rect = {288, 232, 102, kComboListUnits},
         .binding = saves("ABC_ID", "abc_id"), .listQuery = "AddressForm::query_address_abc",
         .listColumns = "ABC_ID;ABC_NAME", .resize = kMiddle},
        {.slot = W_MEMBER(lbl_address_area), .id = 185, .rect = {236, 248, 50, 8}, .style = kLabel,
         .resize = kMiddleMove},
        {.slot = W_MEMBER(cb_address_area), .id = 186, .rect = {288, 246, 102, kComboListUnits},
         .binding = saves("AREAID", "areaid"), .listQuery = "AddressForm::query_address_area",
         .listColumns = "AREAID;AREANAME", .resize = kMiddle},
        // Info
        {.slot = W_MEMBER(lbl_address_info), .id = 187, .rect = {4, 191, 120, 8}, .style = kLabel, .font = kBold},
        {.slot = W_MEMBER(tb_address_info), .id = 188, .rect = {4, 201, 222, 68},
         .style = kEdit | WStyle::MultiLine | WStyle::WantReturn | WStyle::VScroll,
         .binding = saves("INFO", "info"), .textLimit = 32000, .resize = kGrowHalf},
        // Right column
        {.slot = W_MEMBER(lbl_address_morefields), .id = 189, .rect = {404, 121, 76, 8}, .style = fixedLabel,
         .font = kBold, .resize = kRight},
        {.slot = W_MEMBER(btn_address_setowner), .id = 190, .rect = {448, 3, 70, 14},
         .style = WStyle::Disabled, .font = kSans, .resize = kRight},
        {.slot = W_MEMBER(btn_CatchReturn), .id = 191, .rect = {0, 0, 1, 1},
         .style = hidden | WStyle::DefaultButton | WStyle::NoTabStop},
        {.slot = W_MEMBER(btn_address_movefirst), .id = 192, .rect = {398, 21, 16, 14},
         .picture = ButtonPicturePath("address_movefirst"), .resize = kRight},
        {.slot = W_MEMBER(btn_address_movelast), .id = 193, .rect = {452, 21, 16, 14},
         .picture = ButtonPicturePath("address_movelast"), .resize = kRight},
        {.slot = W_MEMBER(btn_address_moveprevious), .id = 194, .rect = {416, 21, 16, 14},
         .picture = ButtonPicturePath("address_moveprevious"), .resize = kRight},
        {.slot = W_MEMBER(btn_address_movenext), .id = 195, .rect = {434, 21, 16, 14},
         .picture = ButtonPicturePath("address_movenext"), .resize = kRight},
        {.slot = W_MEMBER(btn_address_email), .id = 196, .rect = {376, 90, 14, 12},
         .picture = ButtonPicturePath("address_email"), .resize = kRight},
        {.slot = W_MEMBER(btn_address_www), .id = 197, .rect = {376, 104, 14, 12},
         .picture = ButtonPicturePath("address_www"), .resize = kRight},
        {.slot = W_MEMBER(btn_address_new), .id = 198, .rect = {398, 39, 22, 20},
         .picture = ButtonPicturePath("address_new"), .helpContext = 1018, .resize = kRight},
        {.slot = W_MEMBER(btn_address_delete), .id = 199, .rect = {422, 39, 22, 20},
         .picture = ButtonPicturePath("address_delete"), .helpContext = 1018, .resize = kRight},
        {.slot = W_MEMBER(btn_address_print), .id = 200, .rect = {446, 39, 22, 20},
         .picture = ButtonPicturePath("address_print"), .helpContext = 1018, .resize = kRight},
        {.slot = W_MEMBER(btn_address_nextaction), .id = 201, .rect = {422, 63, 96, 32},
         .style = WStyle::Flat | WStyle::MultiLineCaption, .resize = kRight},
        {.slot = W_MEMBER(btn_address_newnextaction), .id = 202, .rect = {398, 63, 22, 20},
         .picture = ButtonPicturePath("address_newnextaction"), .helpContext = 1018, .resize = kRight},
        {.slot = W_MEMBER(btn_address_clipboard), .id = 203, .rect = {494, 39, 22, 20},
         .picture = ButtonPicturePath("address_clipboard"), .resize = kRight},
        {.slot = W_MEMBER(frm_address_morefields), .id = 204, .rect = {398, 114, 122, 98}, .resize = kRight},
        {.slot = W_MEMBER(btn_address_morefields), .id = 205, .rect = {482, 118, 34, 13},
         .style = WStyle::Flat, .resize = kRight},
        // Panel 2: bank account
        {.slot = W_MEMBER(lbl_address_bank_account), .id = 206, .rect = {404, 136, 110, 8}, .style = kLabel,
         .resize = kRight},
        {.slot = W_MEMBER(tb_address_bank_account), .id = 207, .rect = {404, 145, 112, 12}, .style = kEdit,
         .binding = saves("BANK_ACCOUNT", "bank_account"), .textLimit = 31, .resize = kRight},
        {.slot = W_MEMBER(lbl_address_bank_code), .id = 208, .rect = {404, 160, 110, 8}, .style = kLabel,
         .resize = kRight},
        {.slot = W_MEMBER(tb_address_bank_code), .id = 209, .rect = {404, 169, 112, 12}, .style = kEdit,
         .binding = saves("BANK_CODE", "bank_code"), .textLimit = 31, .resize = kRight},
        {.slot = W_MEMBER(lbl_address_bank_name), .id = 210, .rect = {404, 184, 110, 8}, .style = kLabel,
         .resize = kRight},
        {.slot = W_MEMBER(tb_address_bank_name), .id = 212, .rect = {404, 193, 112, 12}, .style = kEdit,
         .binding = saves("BANK_NAME", "bank_name"), .textLimit = 63, .resize = kRight},
        // Panel 1: status
        {.slot = W_MEMBER(ch_address_status_new), .id = 213, .rect = {404, 138, 110, 10}, .style = checkedBox,
         .binding = saves("STATUSNEW", "STATUSNEW"), .resize = kRight},
        {.slot = W_MEMBER(ch_address_status_mailing), .id = 214, .rect = {404, 152, 110, 10}, .style = checkedBox,
         .binding = saves("STATUSMAILING", "STATUSMAILING"), .resize = kRight},
        {.slot = W_MEMBER(ch_address_status_active), .id = 215, .rect = {404, 166, 110, 10}, .style = checkedBox,
         .binding = saves("STATUSACTIVE", "statusactive"), .resize = kRight},
        {.slot = W_MEMBER(ch_address_status_mailingonce), .id = 217, .rect = {404, 180, 110, 10},
         .style = checkedBox, .binding = saves("STATUSMAILINGONCE", "statusmailingonce"), .resize = kRight},
        // Panel 3: credit card
        {.slot = W_MEMBER(lbl_address_ccard_institut), .id = 218, .rect = {404, 136, 110, 8}, .style = kLabel,
         .resize = kRight},
        {.slot = W_MEMBER(cb_address_ccard_institut), .id = 220, .rect = {404, 145, 112, kComboListUnits},
         .binding = saves("CCARD_INSTITUT_ID", "ccard_institut_id"),
         .listQuery = "AddressForm::query_address_ccard_institut",
         .listColumns = "CCARD_INSTITUT_ID;CCARD_INSTITUT_NAME", .resize = kRight},
        {.slot = W_MEMBER(lbl_address_ccard_cardno), .id = 221, .rect = {404, 160, 110, 8}, .style = kLabel,
         .resize = kRight},
        {.slot = W_MEMBER(tb_address_ccard_cardno), .id = 223, .rect = {404, 169, 112, 12}, .style = kEdit,
         .binding = saves("CCARDNUMBER", "ccardnumber"), .textLimit = 31, .resize = kRight},
        {.slot = W_MEMBER(lbl_address_ccard_valid), .id = 224, .rect = {404, 184, 110, 8}, .style = kLabel,
         .resize = kRight},
        {.slot = W_MEMBER(tb_address_ccard_valid), .id = 225, .rect = {404, 193, 40, 12}, .style = kEdit,
         .binding = saves("CCARDVALID", "ccardvalid"), .mask = "##\\/##", .resize = kRight},
        {.slot = W_MEMBER(btn_address_ccard_check), .id = 227, .rect = {448, 192, 16, 14},
         .picture = ButtonPicturePath("address_ccard_check"), .resize = kRight},
        // Panels 4 and 5: free fields and free selections
        {.slot = W_MEMBER(lbl_address_freefield1), .id = 228, .rect = {404, 136, 110, 8}, .style = kLabel,
         .resize = kRight},
        {.slot = W_MEMBER(tb_address_freefield1), .id = 230, .rect = {404, 145, 112, 12}, .style = kEdit,
         .binding = saves("FREEFIELD1", "freefield1"), .textLimit = 31, .resize = kRight},
        {.slot = W_MEMBER(lbl_address_freefield2), .id = 232, .rect = {404, 160, 110, 8}, .style = kLabel,
         .resize = kRight},
        {.slot = W_MEMBER(tb_address_freefield2), .id = 233, .rect = {404, 169, 112, 12}, .style = kEdit,
         .binding = saves("FREEFIELD2", "freefield2"), .textLimit = 31, .resize = kRight},
        {.slot = W_MEMBER(lbl_address_freefield3), .id = 234, .rect = {404, 184, 110, 8}, .style = kLabel,
         .resize = kRight},
        {.slot = W_MEMBER(tb_address_freefield3), .id = 237, .rect = {404, 193, 112, 12}, .style = kEdit,
         .binding = saves("FREEFIELD3", "freefield3"), .textLimit = 31, .resize = kRight},
        {.slot = W_MEMBER(lbl_address_selfield1), .id = 239, .rect = {404, 184, 110, 8}, .style = kLabel,
         .resize = kRight},
        {.slot = W_MEMBER(cb_address_selfield1), .id = 241, .rect = {404, 193, 112, kComboListUnits},
         .binding = saves("ADDR_FREESELECTION1_ID", "addr_freeselection1_id"),
         .listQuery = "AddressForm::query_address_selfield1",
         .listColumns = "ADDR_FREESELECTION1_ID;ADDR_FREESELECTION1_NAME", .resize = kRight},
        {.slot = W_MEMBER(lbl_address_selfield2), .id = 242, .rect = {404, 136, 110, 8}, .style = kLabel,
         .resize = kRight},
        {.slot = W_MEMBER(cb_address_selfield2), .id = 244, .rect = {404, 145, 112, kComboListUnits},
         .binding = saves("ADDR_FREESELECTION2_ID", "addr_freeselection2_id"),
         .listQuery = "AddressForm::query_address_selfield2",
         .listColumns = "ADDR_FREESELECTION2_ID;ADDR_FREESELECTION2_NAME", .resize = kRight},
        {.slot = W_MEMBER(lbl_address_selfield3), .id = 245, .rect = {404, 160, 110, 8}, .style = kLabel,
         .resize = kRight},
        {.slot = W_MEMBER(cb_address_selfield3), .id = 246, .rect = {404, 169, 112, kComboListUnits},
         .binding = saves("ADDR_FREESELECTION3_ID", "addr_freeselection3_id"),
         .listQuery = "AddressForm::query_address_selfield3",
         .listColumns = "ADDR_FREESELECTION3_ID;ADDR_FREESELECTION3_NAME", .resize = kRight},
        // Dial buttons, group and print-form button
        {.slot = W_MEMBER(btn_address_phone1), .id = 251, .rect = {376, 34, 14, 12},
         .picture = ButtonPicturePath("address_phone"), .resize = kRight},
        {.slot = W_MEMBER(btn_address_phone2), .id = 252, .rect = {376, 48, 14, 12},
         .picture = ButtonPicturePath("address_phone"), .resize = kRight},
        {.slot = W_MEMBER(btn_address_mobile), .id = 253, .rect = {376, 76, 14, 12},
         .picture = ButtonPicturePath("address_phone"), .resize = kRight},
        {.slot = W_MEMBER(tb_address_group), .id = 254, .rect = {104, 4, 58, 12}, .style = kReadOnly,
         .binding = shows("GROUPNAME")},
        {.slot = W_MEMBER(btn_address_printform), .id = 255, .rect = {470, 39, 22, 20},
         .picture = ButtonPicturePath("address_printform"), .resize = kRight},
    });
    // These are all 16 combo boxes of the table. A new one has to be added here as well to get the
    // same list height. The null check lets the page go on when a control could not be created.
    for (WComboBox* combo : {cb_address_title, cb_address_salutation, cb_address_LKZ, cb_address_type,
                             cb_address_category, cb_address_headquarter, cb_address_companysize, cb_address_branch,
                             cb_address_interest1, cb_address_interest2, cb_address_abc, cb_address_area,
                             cb_address_ccard_institut, cb_address_selfield1, cb_address_selfield2,
                             cb_address_selfield3})
        if (combo)
            combo->SetDropDownHeight(kComboListPixels);
    // Enter presses the default button of a form. This one is hidden and one unit in size, so
    // Enter in a field does not set off a visible command such as delete or print. The info box
    // has WantReturn and keeps Enter for its line breaks.
    if (btn_CatchReturn)
        SetDefaultButton(btn_CatchReturn);
}

// Builds the page in an order in which each step needs the ones before it: menus, controls, event
// handlers, the connection, the queries with their lists, the tab order, and at last the page's
// own hook.
bool __AddressForm_Base::CreateChildren(WObject*, WEventData* data)
{
    CreateMenus();
    CreateControlTable();
    // Needs the controls of the step before, as it attaches handlers to them; DestroyChildren
    // calls it with false to take them off again.
    RegisterEvents(true);
    if (btn_address_clipboard)
        btn_address_clipboard->SetContextMenu(menu_address_copyclipboard.get());
    if (btn_address_printform)
        btn_address_printform->SetContextMenu(menu_address_printform.get());

    // Made here but not connected. Its name has to be set before BindQueries runs below, because
    // queries find their connection by that name.
    transaction_address_nextaction = std::make_unique<WTransaction>();
    transaction_address_nextaction->SetName("AddressForm::transaction_address_nextaction");
    transaction_address_nextaction->SetDataSource(addresscore::kAddressDataSource);
    transaction_address_nextaction->SetUserID("dba");
    transaction_address_nextaction->SetConnectParameters("-gp=2048");
    // The connection serves the follow-up query, which reads; anything that writes has to use
    // another connection.
    transaction_address_nextaction->SetAccessMode(WTransaction::AccessMode::ReadOnly);
    transaction_address_nextaction->SetAutoCommit(false);

    // Binding comes before opening, since a query needs its connection first. BindQueries returns
    // the queries whose connection is missing, and the list goes straight on to the opening step,
    // so that one missing connection does not have to stop the other lists.
    OpenLookupQueries(BindQueries());
    // A step of its own because the country and type boxes take their lists from queries named
    // Contact::, which are not members of this page and so are not among those it opens itself.
    FillMainWindowLists();
    SetControlOrder();
    // The hook runs last, so the override in AddressForm finds controls, menus and queries in
    // place. The page is shown after it, which spares the user the sight of a half-prepared page,
    // and it is shown whatever the hook returns.
    const bool result = AddressForm_Create(this, data);
    Show();
    return result;
}

// Releases nothing itself: Destroy raises the Destroy event, and DestroyChildren does the teardown
// there. Closing and destroying the page therefore take the same path.
bool __AddressForm_Base::DefaultClose(WObject*, WEventData*)
{
    Destroy();
    return true;
}

// Takes down what CreateChildren built. The queries are members of the form and are merely closed,
// while the connection, the menus and the controls are destroyed, so a later Create starts from
// the same state as the first.
bool __AddressForm_Base::DestroyChildren(WObject*, WEventData*)
{
    // The page's own step goes first, while controls, queries and menus still exist for it to use.
    AddressForm_Destroy();
    // Before the queries are closed, so that controls changing with their query do not call
    // handlers of a page that is being taken down.
    RegisterEvents(false);
    // Queries close before their connection goes; the follow-up query would otherwise be left open
    // on a connection that no longer exists.
    for (WQuery* query : AllQueries())
        query->Close();
    // The connection is null when CreateChildren has not run, hence the test. It is disconnected
    // before it is deleted.
    if (transaction_address_nextaction) {
        transaction_address_nextaction->Disconnect();
        transaction_address_nextaction.reset();
    }
    // From here on GetPopupMenu answers null for these names. A menu added to the form needs a
    // line here too, or it would outlive the page's window until the form object itself is
    // deleted.
    menu_GerEditList.reset();
    menu_EngEditList.reset();
    menu_GerEditBranch.reset();
    menu_EngEditBranch.reset();
    menu_GerRenameField.reset();
    menu_EngRenameField.reset();
    menu_GerMoreFields.reset();
    menu_EngMoreFields.reset();
    menu_address_copyclipboard.reset();
    menu_address_printform.reset();
    // Last, because the steps above still work with the page's controls; pointers to them must not
    // be used after this call.
    DestroyControls();
    return false;
}

// The order of the calls counts: the base version sorts by dialog id, and each SetTabOrder then
// moves one group of controls. Called the other way round, the sorting would undo the groups.
// CreateChildren calls this after all controls exist.
void __AddressForm_Base::SetControlOrder()
{
    // By id alone, Tab would go from the first phone number (154) past the fax, the lists and the
    // panels before it came to the dial button of that number (251).
    WForm::SetControlOrder();
    // Tab follows the controls as they stand, where their dialog ids would have it otherwise: each
    // button right after the number or address it dials or opens; the record arrows from left to
    // right; the toolbar row by row, from left to right.
    SetTabOrder({tb_address_phone1, btn_address_phone1, tb_address_phone2, btn_address_phone2});
    // A group apart from the phones because the fax box lies between them and has no button. Its
    // id 159 already places it after the second phone (157) and before the mobile number (161), so
    // it needs no entry.
    SetTabOrder({tb_address_mobile, btn_address_mobile, tb_address_email, btn_address_email, tb_address_www,
                 btn_address_www});
    // The ids run first, last, previous, next (192 to 195), but the arrows stand at 398, 416, 434
    // and 452 as first, previous, next, last. The print-form button has the late id 255 and stands
    // at 470, between print at 446 and the clipboard button at 494.
    SetTabOrder({btn_address_movefirst, btn_address_moveprevious, btn_address_movenext, btn_address_movelast,
                 btn_address_new, btn_address_delete, btn_address_print, btn_address_printform,
                 btn_address_clipboard, btn_address_newnextaction, btn_address_nextaction});
}

// The base versions do nothing and return false. They exist so that the event map can name members
// of this class and the calls still reach the overrides in AddressForm; an operation the page does
// not override simply has no effect.
bool __AddressForm_Base::AddressForm_Create(WObject*, WEventData*) { return false; }
// Called as the first step of DestroyChildren. By the time the base destructor runs, a call would
// end in this empty body, so the page's own cleanup must have happened before that.
void __AddressForm_Base::AddressForm_Destroy() {}
// An override that logs may be called while the page is still being built, so it must not rely on
// what AddressForm_Create sets up.
void __AddressForm_Base::LogLayoutFailure(const std::string&) {}
bool __AddressForm_Base::AddressForm_User(WObject*, WEventData*) { return false; }
bool __AddressForm_Base::ch_address_Click(WObject*, WEventData*) { return false; }
bool __AddressForm_Base::tb_address_ZIP_TextChanged(WObject*, WEventData*) { return false; }
bool __AddressForm_Base::btn_address_email_Click(WObject*, WEventData*) { return false; }
bool __AddressForm_Base::btn_address_www_Click(WObject*, WEventData*) { return false; }
bool __AddressForm_Base::SetHeadquarter(WObject*, WEventData*) { return false; }
bool __AddressForm_Base::cb_address_headquarter_ListFilled(WObject*, WEventData*) { return false; }
bool __AddressForm_Base::TakeOwnership(WObject*, WEventData*) { return false; }
// AddressForm declares no override for this one, so a click on the hidden default button ends
// here: Enter in a field is taken up and nothing follows.
bool __AddressForm_Base::btn_CatchReturn_Click(WObject*, WEventData*) { return false; }
bool __AddressForm_Base::btn_address_move_Click(WObject*, WEventData*) { return false; }
bool __AddressForm_Base::NewAddress(WObject*, WEventData*) { return false; }
bool __AddressForm_Base::btn_address_delete_Click(WObject*, WEventData*) { return false; }
bool __AddressForm_Base::PrintItem_Click(WObject*, WEventData*) { return false; }
bool __AddressForm_Base::btn_address_nextaction_Click(WObject*, WEventData*) { return false; }
bool __AddressForm_Base::btn_address_newnextaction_Click(WObject*, WEventData*) { return false; }
bool __AddressForm_Base::CopyClipboard(WObject*, WEventData*) { return false; }
bool __AddressForm_Base::btn_address_morefields_Click(WObject*, WEventData*) { return false; }
bool __AddressForm_Base::btn_address_ccard_check_Click(WObject*, WEventData*) { return false; }
bool __AddressForm_Base::btn_address_phone_Click(WObject*, WEventData*) { return false; }
bool __AddressForm_Base::btn_address_rozavez_Click(WObject*, WEventData*) { return false; }
// An override should note the field of the control the menu was opened on, because the menus are
// shared by many fields and the menu items that follow have to know which one is meant.
bool __AddressForm_Base::Field_ContextMenu(WObject*, WEventData*) { return false; }
// Despite its name it serves the German menus as well: CreateMenus attaches it to item 10000 of
// both list menus and both branch menus.
bool __AddressForm_Base::EngEditList_EditList_Click(WObject*, WEventData*) { return false; }
// Reached from six menus under two ids: 10001 in the list and branch menus and 10000 in the two
// rename menus. An override that tests the id has to accept both.
bool __AddressForm_Base::RenameField_Click(WObject*, WEventData*) { return false; }
// Serves both sort items in both languages, four items in all. The check marks in the menus have
// to follow the chosen order, as each language has a menu of its own.
bool __AddressForm_Base::SortBranch_Click(WObject*, WEventData*) { return false; }
bool __AddressForm_Base::MoreFields_Click(WObject*, WEventData*) { return false; }
bool __AddressForm_Base::menu_address_copyclipboard_Popup(WObject*, WEventData*) { return false; }
// Serves the three copy items and also Settings (10004), so an override has to tell the settings
// apart from the copies.
bool __AddressForm_Base::CopyClipboard_Click(WObject*, WEventData*) { return false; }
// Attached to the fixed Settings item alone. The templates added above it get the separate handler
// PrintForm_MenuItem_Click, which AddressForm declares for itself.
bool __AddressForm_Base::menu_address_printform_Settings_Click(WObject*, WEventData*) { return false; }

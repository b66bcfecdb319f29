// The generated layer of the follow-up window: its controls with places, bindings and lists,
// the popup menus of the grid, the due-date box and the print button, and its six queries.
#include "history/followup/next_action.h"

#include "platform/forms/wcontrol.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wtextbox.h"

namespace {

// All six queries run on this one connection; the constructor assigns it to each of them in its
// loop.
constexpr const char* kMainConnection = "Contact::transaction_1";
// The bindings find the display query by this text, not by a pointer, so it must equal the name
// the constructor builds from "NextAction::" and the second entry of its names table. Renaming one
// without the other leaves the boxes bound to a query that does not exist.
constexpr const char* kDisplay = "NextAction::query_nextaction_display";
constexpr const char* kBold = "8.MS Sans Serif.Bold";

// Binding for a box that only displays a column: the part that would name a column to save stays
// empty. The boxes that use it also carry the disabled style kOff.
WEntryBinding shows(const char* column)
{
    return {kDisplay, column, {}};
}

// Binding for a control the user may edit. The column read and the column saved are given
// separately because they can differ in spelling, as "actiontext" and "ACTIONTEXT" do.
// ComboBoxChosen hands its own column names to the update statement, so a new name here has to be
// carried over there as well.
WEntryBinding saves(const char* column, const char* saved)
{
    return {kDisplay, column, {saved, "0"}};
}

// The grid is the one control with this rule, and the controls below it take kBottom. The two
// belong together: a grid growing downwards would cover neighbours that stayed in place.
const WResizeRule kGrowBoth{0, 0, 100, 100};
const WResizeRule kBottom{0, 100, 0, 0};
const WResizeRule kBottomWide{0, 100, 100, 0};

// Both languages share the same ids, so one handler serves both menus. NextAction::GridMenu_Click
// maps 10000 to a day, 10001 to a week, 10002 to a month and 10004 to the column choice; changing
// an id here changes what the item does.
std::vector<WMenuEntry> gridMenu(bool german)
{
    return {WMenuEntry::Item(1, 10000, german ? "Verschieben: &Morgen" : "Postpone until &tomorrow"),
            WMenuEntry::Item(1, 10001, german ? "Verschieben: nächste &Woche (heute + 7 Tage)"
                                              : "Postpone until next &week (+ 7 days)"),
            WMenuEntry::Item(1, 10002, german ? "Verschieben: nächster &Monat (gleicher Tag, nächster Monat)"
                                              : "Postpone until next &month (same day next month)"),
            WMenuEntry::Separator(1), WMenuEntry::Item(1, 10004, german ? "&Spalten wählen" : "&Select columns")};
}

}  // namespace

// Prepares only the form and the queries. Controls and menus do not exist until the Create event
// runs CreateChildren, so code that runs before it must not touch them.
__NextAction_Base::__NextAction_Base()
{
    SetName("NextAction");
    WFormResource resource;
    resource.caption = "Follow-up";
    // The places in CreateChildren are measured against this size: the grid starts at 4 and is 412
    // wide, so it ends at 416 and leaves a margin of 4; the bottom buttons end at 272 + 14 = 286
    // of 292.
    resource.dialogRect = {0, 0, 420, 292};
    resource.font = "8.MS Sans Serif";
    resource.sizable = true;
    SetFormResource(resource);
    // The display query reads one action by its id. Its aliases are a contract: bindings,
    // DisplayedText and DisplayedInt ask for them by name, for instance DateDateDone to see
    // whether an action is completed. Its userid and groupid are the owner of the address, which
    // GoToAddress checks for read access, while kontaktuser and kontaktgroup belong to the action.
    // Each subselect may yield one row at most, so the name columns rely on a single default
    // person per address.
    const std::pair<WQuery*, const char*> setups[] = {
        {&query_nextaction_grid, ""},
        {&query_nextaction_display,
         "SELECT\n  NEXTACTIONS.actionid, \n  NEXTACTIONS.rythm, \n  NEXTACTIONS.kontaktuser, \n  "
         "NEXTACTIONS.kontaktgroup, \n  Date (NEXTACTIONS.dateaction) DateDateAction, \n  Date "
         "(NEXTACTIONS.datecreated) DateDateCreated, \n  Date (NEXTACTIONS.datedone) DateDateDone, \n  (select "
         "username from kontaktuser where userid = NEXTACTIONS.donebyuser) donebyusername, \n  "
         "NEXTACTIONS.importance, \n  NEXTACTIONS.actiontext, \n  (select COMPANYNAME from address where "
         "address.addressid = nextactions.addressid) companyname, \n  (select FIRSTNAME from person person1 where "
         "person1.addressid = nextactions.addressid and person1.defaultperson <> 0) firstname,\n  (select SURNAME "
         "from person person2 where person2.addressid = nextactions.addressid and person2.defaultperson <> 0) "
         "surname,\n  addressid,\n  (select groupid from address where address.addressid = nextactions.addressid) "
         "groupid,\n  (select userid from address where address.addressid = nextactions.addressid) userid\nFROM \n  "
         "dba.NEXTACTIONS\nWHERE \n  NEXTACTIONS.actionid  = ?"},
        {&query_nextaction_rythm,
         "SELECT  NEXTACTIONRYTHM.rythmid, NEXTACTIONRYTHM.text_d, NEXTACTIONRYTHM.text_e\nFROM DBA.NEXTACTIONRYTHM "
         "NEXTACTIONRYTHM\n"},
        {&query_nextaction_importance,
         "SELECT  NEXTACTIONIMPORT.importance, NEXTACTIONIMPORT.text_d, NEXTACTIONIMPORT.text_e\nFROM "
         "DBA.NEXTACTIONIMPORT NEXTACTIONIMPORT\n"},
        {&query_nextaction_kontaktuser, "SELECT  KONTAKTUSER.USERID, KONTAKTUSER.USERNAME\nFROM DBA.KONTAKTUSER KONTAKTUSER\n"},
        {&query_nextaction_kontaktgroup,
         "SELECT  KONTAKTGROUP.GROUPID, KONTAKTGROUP.GROUPNAME\nFROM DBA.KONTAKTGROUP KONTAKTGROUP\n"},
    };
    // Matched to setups by position alone: a query added, removed or moved there needs the same
    // change here, or the queries get each other's names.
    const char* names[] = {"query_nextaction_grid",       "query_nextaction_display",    "query_nextaction_rythm",
                           "query_nextaction_importance", "query_nextaction_kontaktuser", "query_nextaction_kontaktgroup"};
    std::size_t i = 0;
    for (const auto& [query, sql] : setups) {
        // With i = 1 this gives "NextAction::query_nextaction_display", the text of kDisplay. The
        // listQuery entries of the combo boxes depend on the names built here in the same way.
        query->SetName(std::string("NextAction::") + names[i++]);
        query->SetTransactionName(kMainConnection);
        query->SetSQL(sql);
    }
    AddEventHandler(WEvent::Create, this, &__NextAction_Base::CreateChildren);
}

// Defaulted here, where wmenu.h makes WPopupMenu a complete type, because the unique_ptr members
// need that to delete the menus.
__NextAction_Base::~__NextAction_Base() = default;

// Hands out plain pointers; the window keeps ownership, so they are valid only as long as it
// lives. Before CreateChildren has run, the pointers in the list are null.
NamedPopupMenus __NextAction_Base::GetPopupMenus() const
{
    return {
        {"ID_NextAction_EngViewPerson", menu_EngViewPerson.get()},
        {"ID_NextAction_GerViewPerson", menu_GerViewPerson.get()},
        {"ID_NextAction_mn_nextaction_dateaction_eng", menu_EngDate.get()},
        {"ID_NextAction_mn_nextaction_dateaction_ger", menu_GerDate.get()},
        {"ID_NextAction_EngPrint", menu_EngPrint.get()},
        {"ID_NextAction_GerPrint", menu_GerPrint.get()},
    };
}

WPopupMenu* __NextAction_Base::GetPopupMenu(const std::string& resourceName) const
{
    return FindNamedPopupMenu(GetPopupMenus(), resourceName);
}

bool __NextAction_Base::CreateChildren(WObject*, WEventData*)
{
    // Keeps the user from typing into boxes whose values come from the address, the person or the
    // action's history.
    constexpr unsigned kOff = WStyle::Disabled | WStyle::Border;
    // The combo boxes are 100 high because that height includes the opened list; closed, they fit
    // the row spacing of 14. In listColumns the first column is the value stored with the action,
    // the second the text shown. The due-date box has no binding: its masked digits are parsed and
    // saved by SaveDueDate. The button for deleting completed actions starts hidden, and
    // DeleteCompleted tests the right again itself.
    CreateControls(this, {
        {.slot = W_MEMBER(ch_nextaction_showtoday), .id = 101, .rect = {4, 4, 120, 10}, .style = WStyle::Checked},
        {.slot = W_MEMBER(ch_nextaction_showdone), .id = 102, .rect = {128, 4, 120, 10}},
        {.slot = W_MEMBER(ch_nextaction_showall), .id = 103, .rect = {252, 4, 120, 10}},
        {.slot = W_MEMBER(btn_nextaction_lock), .id = 104, .rect = {376, 2, 40, 13}},
        {.slot = W_MEMBER(grid_nextaction), .id = 105, .rect = {4, 18, 412, 108}, .style = WStyle::Border,
         .resize = kGrowBoth},
        {.slot = W_MEMBER(lbl_nextaction_count), .id = 106, .rect = {4, 128, 300, 8}, .resize = kBottom},
        {.slot = W_MEMBER(lbl_nextaction_address), .id = 107, .rect = {4, 140, 200, 8}, .font = kBold, .resize = kBottom},
        {.slot = W_MEMBER(lbl_nextaction_companyname), .id = 108, .rect = {4, 152, 50, 8}, .resize = kBottom},
        {.slot = W_MEMBER(tb_nextaction_companyname), .id = 109, .rect = {56, 150, 150, 12}, .style = kOff,
         .binding = shows("companyname"), .resize = kBottom},
        {.slot = W_MEMBER(lbl_nextaction_firstname), .id = 110, .rect = {4, 166, 50, 8}, .resize = kBottom},
        {.slot = W_MEMBER(tb_nextaction_firstname), .id = 111, .rect = {56, 164, 150, 12}, .style = kOff,
         .binding = shows("firstname"), .resize = kBottom},
        {.slot = W_MEMBER(lbl_nextaction_surname), .id = 112, .rect = {4, 180, 50, 8}, .resize = kBottom},
        {.slot = W_MEMBER(tb_nextaction_surname), .id = 113, .rect = {56, 178, 150, 12}, .style = kOff,
         .binding = shows("surname"), .resize = kBottom},
        {.slot = W_MEMBER(lbl_nextaction_info), .id = 114, .rect = {4, 194, 200, 8}, .font = kBold, .resize = kBottom},
        {.slot = W_MEMBER(tb_nextaction_actiontext), .id = 115, .rect = {4, 204, 202, 46},
         .style = WStyle::Border | WStyle::MultiLine | WStyle::VScroll | WStyle::WantReturn,
         .binding = saves("actiontext", "ACTIONTEXT"), .textLimit = 32000, .resize = kBottom},
        {.slot = W_MEMBER(lbl_nextaction_importance), .id = 116, .rect = {214, 152, 62, 8}, .resize = kBottom},
        {.slot = W_MEMBER(cb_nextaction_importance), .id = 117, .rect = {278, 150, 90, 100},
         .binding = saves("importance", "importance"), .listQuery = "NextAction::query_nextaction_importance",
         .listColumns = "importance;text_d", .resize = kBottom},
        {.slot = W_MEMBER(lbl_nextaction_rythm), .id = 118, .rect = {214, 166, 62, 8}, .resize = kBottom},
        {.slot = W_MEMBER(cb_nextaction_rythm), .id = 119, .rect = {278, 164, 90, 100},
         .binding = saves("rythm", "rythm"), .listQuery = "NextAction::query_nextaction_rythm",
         .listColumns = "rythmid;text_d", .resize = kBottom},
        {.slot = W_MEMBER(lbl_nextaction_dateaction), .id = 120, .rect = {214, 180, 62, 8}, .resize = kBottom},
        {.slot = W_MEMBER(tb_nextaction_dateaction), .id = 121, .rect = {278, 178, 60, 12}, .style = WStyle::Border,
         .mask = "##/##/####", .resize = kBottom},
        {.slot = W_MEMBER(btn_nextaction_date), .id = 122, .rect = {340, 177, 16, 14}, .text = "...", .resize = kBottom},
        {.slot = W_MEMBER(lbl_nextaction_user), .id = 123, .rect = {214, 194, 200, 8}, .font = kBold, .resize = kBottom},
        {.slot = W_MEMBER(lbl_nextaction_kontaktuser), .id = 124, .rect = {214, 206, 62, 8}, .resize = kBottom},
        {.slot = W_MEMBER(cb_nextaction_kontaktuser), .id = 125, .rect = {278, 204, 90, 100},
         .binding = saves("kontaktuser", "kontaktuser"), .listQuery = "NextAction::query_nextaction_kontaktuser",
         .listColumns = "USERID;USERNAME", .resize = kBottom},
        {.slot = W_MEMBER(lbl_nextaction_kontaktgroup), .id = 126, .rect = {214, 220, 62, 8}, .resize = kBottom},
        {.slot = W_MEMBER(cb_nextaction_kontaktgroup), .id = 127, .rect = {278, 218, 90, 100},
         .binding = saves("kontaktgroup", "kontaktgroup"), .listQuery = "NextAction::query_nextaction_kontaktgroup",
         .listColumns = "GROUPID;GROUPNAME", .resize = kBottom},
        {.slot = W_MEMBER(lbl_nextaction_status), .id = 128, .rect = {214, 236, 62, 8}, .resize = kBottom},
        {.slot = W_MEMBER(lbl_nextaction_nextaction), .id = 129, .rect = {278, 236, 138, 8}, .font = kBold,
         .resize = kBottom},
        {.slot = W_MEMBER(lbl_nextaction_datecreated), .id = 130, .rect = {4, 256, 50, 8}, .resize = kBottom},
        {.slot = W_MEMBER(tb_nextaction_datecreated), .id = 131, .rect = {56, 254, 60, 12}, .style = kOff,
         .binding = shows("DateDateCreated"), .resize = kBottom},
        {.slot = W_MEMBER(lbl_nextaction_datedone), .id = 132, .rect = {122, 256, 50, 8}, .resize = kBottom},
        {.slot = W_MEMBER(tb_nextaction_datedone), .id = 133, .rect = {174, 254, 60, 12}, .style = kOff,
         .binding = shows("DateDateDone"), .resize = kBottom},
        {.slot = W_MEMBER(lbl_nextaction_donebyuser), .id = 134, .rect = {240, 256, 60, 8}, .resize = kBottom},
        {.slot = W_MEMBER(tb_nextaction_donebyuser), .id = 135, .rect = {302, 254, 66, 12}, .style = kOff,
         .binding = shows("donebyusername"), .resize = kBottom},
        {.slot = W_MEMBER(btn_nextaction_new), .id = 136, .rect = {4, 272, 54, 14}, .resize = kBottom},
        {.slot = W_MEMBER(btn_nextaction_delete), .id = 137, .rect = {62, 272, 54, 14}, .resize = kBottom},
        {.slot = W_MEMBER(btn_nextaction_done), .id = 138, .rect = {120, 272, 54, 14}, .resize = kBottom},
        {.slot = W_MEMBER(btn_nextaction_gotoaddress), .id = 139, .rect = {178, 272, 54, 14}, .resize = kBottom},
        {.slot = W_MEMBER(btn_nextaction_deletecompleted), .id = 140, .rect = {236, 272, 64, 14},
         .style = WStyle::Hidden, .resize = kBottom},
        {.slot = W_MEMBER(btn_nextaction_print), .id = 141, .rect = {304, 272, 54, 14}, .resize = kBottom},
        {.slot = W_MEMBER(btn_nextaction_cancel), .id = 142, .rect = {362, 272, 54, 14}, .resize = kBottom},
    });
    // Builds a menu from its table and ties it to this window; the caller stores the returned
    // unique_ptr in a member, which keeps the menu alive.
    auto make = [this](const std::vector<WMenuEntry>& table) {
        auto menu = std::make_unique<WPopupMenu>();
        menu->Create(table);
        menu->SetOwnerForm(this);
        return menu;
    };
    // Both language versions are built and wired whatever the current language is, so either can
    // be shown later without further setup.
    menu_EngViewPerson = make(gridMenu(false));
    menu_GerViewPerson = make(gridMenu(true));
    menu_EngDate = make({WMenuEntry::Item(1, 10000, "&select")});
    menu_GerDate = make({WMenuEntry::Item(1, 10000, "&auswählen")});
    // Ids are unique only within a menu: 10000 means tomorrow in the grid menu but alphabetical
    // order here. That is why each kind of menu needs its own handler.
    menu_EngPrint = make({WMenuEntry::Item(1, 10000, "sort alphabetical"), WMenuEntry::Item(1, 10001, "sort by date")});
    menu_GerPrint = make({WMenuEntry::Item(1, 10000, "&Alphabetisch sortiert drucken"),
                          WMenuEntry::Item(1, 10001, "&Nach Datum sortiert drucken")});
    // Attaches one handler to several items of a menu. An id the menu lacks is skipped without a
    // message, so a mistyped id shows up only as an item that does nothing.
    const auto onClick = [this](WPopupMenu* menu, std::initializer_list<int> ids,
                                bool (__NextAction_Base::*handler)(WObject*, WEventData*)) {
        for (int id : ids)
            if (WMenuItem* item = menu->FindItem(id))
                item->AddEventHandler(WEvent::Click, this, handler);
    };
    // 10003 is absent because a separator stands in that place. A new item has to be added to
    // gridMenu, to this list and to GridMenu_Click.
    for (WPopupMenu* menu : {menu_EngViewPerson.get(), menu_GerViewPerson.get()})
        onClick(menu, {10000, 10001, 10002, 10004}, &__NextAction_Base::GridMenu_Click);
    for (WPopupMenu* menu : {menu_EngDate.get(), menu_GerDate.get()})
        onClick(menu, {10000}, &__NextAction_Base::DateMenu_Click);
    // PrintMenu_Click singles out 10001 for the order by date; 10000 and the print button itself
    // both give the alphabetical list.
    for (WPopupMenu* menu : {menu_EngPrint.get(), menu_GerPrint.get()})
        onClick(menu, {10000, 10001}, &__NextAction_Base::PrintMenu_Click);
    return false;
}

// The enabling rule of the main window's menu bars, the commands that need a login or the
// administrator right, the lookup lists of the Settings menu and the grids of the View menu.
#include "app/contact_command_rules.h"

#include <algorithm>
#include <set>

namespace contactmenu {

namespace {

// Need an administrator whose ODBC configuration is not disabled: Select Database, the
// rur.rorov synchronisation settings.
constexpr MenuCommand kOdbcCommands[] = {MenuCommand::SelectDatabase, MenuCommand::SyncRorov};

// The set is built on the first call and kept until the program ends. It also holds both commands
// of kOdbcCommands, so NeedsAdministrator is true for them too, although IsCommandEnabled decides
// them by a stricter test.
const std::set<MenuCommand>& administratorCommands()
{
    using enum MenuCommand;
    static const std::set<MenuCommand> commands = {
        Import, UseGlobalSettings, Users, Groups, AddressTypes, ContactTypes, CompanySizes,
        AbcGrouping, BusinessTypes, Interests, CreditCardInstitutes, AddressFreeField1,
        AddressFreeField2, AddressFreeField3, CountryCodes, Areas, AcademicTitles, Salutations,
        Ranks, Functions, PersonFreeField1, ReportTypes, FileAttachSettings, EmailArchiveSettings,
        EmailAttachmentStorage, SelectDatabase, CheckDatabase, RenameFieldNames, RestoreFieldNames,
        SyncRorov, Telephony};
    return commands;
}

// Besides the administrator's commands, everything that reads or changes addresses, persons,
// reports or mails: Log off, the exports, daily reports, the mail imports, the birthday and
// follow-up lists, the hand-over and status commands, the grid dialogs (they open the grid's
// statement), Change Password, the handheld and address-book synchronisations.
const std::set<MenuCommand>& loginCommands()
{
    using enum MenuCommand;
    // Only commands outside the administrator set are listed, as NeedsLogin joins the two. Import,
    // for example, appears there and not here.
    static const std::set<MenuCommand> commands = {
        LogOff, ExportOutlookText, ExportSerialLetterText, DailyReports, ReadEmails, ImportEmlFiles,
        ImportMsgFiles, BirthdayList, FollowUpList, HandOverAddresses, StatusNewAddress,
        StatusGeneralMailing, StatusCurrentlyProcessing, StatusMailingOnce, SearchColumns,
        SearchSorting, PersonColumns, PersonSorting, ReportColumns, ReportSorting, ChangePassword,
        SyncPalm, SyncAddressBook};
    return commands;
}

// A separate property that plays no part in enabling. Each command here also stands in one of the
// two sets above, Import in the administrator's and the rest in the login set, so none of them is
// enabled without a login.
const std::set<MenuCommand>& recordWalks()
{
    using enum MenuCommand;
    static const std::set<MenuCommand> commands = {
        ExportOutlookText, ExportSerialLetterText, Import, DailyReports, HandOverAddresses,
        StatusNewAddress, StatusGeneralMailing, StatusCurrentlyProcessing, StatusMailingOnce};
    return commands;
}

}  // namespace

bool WalksOverRecords(MenuCommand command)
{
    return recordWalks().contains(command);
}

bool NeedsAdministrator(MenuCommand command)
{
    return administratorCommands().contains(command);
}

// The administrator right includes the login, so a command added to that set needs no second entry
// in loginCommands.
bool NeedsLogin(MenuCommand command)
{
    return NeedsAdministrator(command) || loginCommands().contains(command);
}

// The tests go from the strictest group to the loosest and the first match decides. An empty
// result means that this rule has no answer and the caller must settle the state itself; it must
// not be read as disabled.
std::optional<bool> IsCommandEnabled(MenuCommand command, const MenuAccess& access)
{
    if (command == MenuCommand::Synchronize)
        return std::nullopt;
    // The administrator right is never granted while nobody is logged in.
    const bool administrator = access.loggedIn && access.administrator;
    // Must stand before the general administrator test, because both commands are in that set too.
    // With an administrator logged in and the ODBC configuration disabled, SelectDatabase gives
    // false here; the later test alone would give true.
    if (std::ranges::find(kOdbcCommands, command) != std::end(kOdbcCommands))
        return administrator && !access.odbcConfigurationDisabled;
    // A set administrator flag without a login gives false, since the combined value above is used
    // and not the flag itself.
    if (NeedsAdministrator(command))
        return administrator;
    if (NeedsLogin(command))
        return access.loggedIn;
    // What no set names is always enabled, also before the login, as with Exit. A new command that
    // needs protection therefore has to be entered in one of the sets.
    return true;
}

// One row per lookup list, found either by its menu command or by its query id. Both must stay
// unique, since the searches below return the first match. Every command here is also in
// administratorCommands, and a new row needs its entry there as well.
const std::vector<LookupList>& LookupLists()
{
    using enum MenuCommand;
    static const std::vector<LookupList> lists = {
        {AddressTypes, "Contact::menu_eng_ListType_Click", "type", "DetailDialog1", 11},
        {ContactTypes, "Contact::menu_eng_ListCat_Click", "cat", "DetailDialog1", 12},
        {CompanySizes, "Contact::menu_eng_ListSize_Click", "size", "DetailDialog3", 13},
        {AbcGrouping, "Contact::menu_eng_ListABC_Click", "ABC", "DetailDialog1", 4},
        {BusinessTypes, "Contact::menu_eng_ListBranch_Click", "branch", "DetailDialog4", 3},
        {Interests, "Contact::menu_eng_ListInterest_Click", "interest", "DetailDialog2", 5},
        {CreditCardInstitutes, "Contact::menu_eng_ListCcardInstitut_Click", "ccard_institut", "DetailDialog1", 29},
        {AddressFreeField1, "Contact::menu_eng_ListAddrFreesel1_Click", "addr_freesel1", "DetailDialog1", 34},
        {AddressFreeField2, "Contact::menu_eng_ListAddrFreesel2_Click", "addr_freesel2", "DetailDialog1", 35},
        {AddressFreeField3, "Contact::menu_eng_ListAddrFreesel3_Click", "addr_freesel3", "DetailDialog1", 36},
        {CountryCodes, "Contact::menu_eng_ListCountryCode_Click", "", "AddressCountryCode", 1},
        {Areas, "Contact::menu_eng_ListArea_Click", "area", "DetailDialog1", 2},
        {AcademicTitles, "Contact::menu_eng_ListTitle_Click", "title", "DetailDialogTitle", 9},
        {Salutations, "Contact::menu_eng_ListSalutation_Click", "salutation", "DetailDialog1", 10},
        {Ranks, "Contact::menu_eng_ListRang_Click", "rang", "PersonRang", 6},
        {Functions, "Contact::menu_eng_ListFunction_Click", "function", "DetailDialog1", 7},
        {PersonFreeField1, "Contact::menu_eng_ListPersFreesel1_Click", "pers_freesel1", "DetailDialog1", 44},
        {ReportTypes, "Contact::menu_eng_ListReptype_Click", "reptype", "DetailDialog1", 8},
    };
    return lists;
}

// Gives null for a command that opens no lookup list, so the result also answers whether it is
// one. The pointer leads into the static table and stays valid; the caller does not own it.
const LookupList* FindLookupListByCommand(MenuCommand command)
{
    const auto& lists = LookupLists();
    const auto found = std::ranges::find(lists, command, &LookupList::command);
    return found == lists.end() ? nullptr : &*found;
}

// The id is the number at the end of a row, not its position: 29 finds CreditCardInstitutes,
// though that is the seventh row, and 14 finds nothing and gives null.
const LookupList* FindLookupListByQueryId(int queryId)
{
    const auto& lists = LookupLists();
    const auto found = std::ranges::find(lists, queryId, &LookupList::queryId);
    return found == lists.end() ? nullptr : &*found;
}

const std::vector<GridCommand>& GridCommands()
{
    using enum MenuCommand;
    // Each row joins the two commands of one grid with its settings. The condition text begins
    // with " and ", so it fits only behind a statement that already has a where clause.
    static const std::vector<GridCommand> grids = {
        {SearchColumns, SearchSorting, Grid::Search, "search_sql", " and address.addressid = 0", "SearchGrid"},
        {PersonColumns, PersonSorting, Grid::Person, "person_sql", " and personid = 0", "PersonGrid"},
        {ReportColumns, ReportSorting, Grid::Report, "report_sql", " and report.addressid = 0", "ReportGrid"},
    };
    return grids;
}

// Both commands of a grid lead to the same row: PersonColumns and PersonSorting each give the
// Person entry. A caller that must know which of the two was chosen compares the command with the
// row's fields. Other commands give null.
const GridCommand* FindGridCommand(MenuCommand command)
{
    for (const GridCommand& grid : GridCommands()) {
        if (grid.columnsCommand == command || grid.sortingCommand == command)
            return &grid;
    }
    return nullptr;
}

}  // namespace contactmenu

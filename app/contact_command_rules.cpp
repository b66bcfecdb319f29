// The enabling rule of the main window's menu bars, the commands that need a login or the
// administrator right, the lookup lists of the Settings menu and the grids of the View menu.
#include "app/contact_command_rules.h"

#include <algorithm>
#include <set>

namespace contactmenu {

namespace {

constexpr int kSynchronize = 1018;
// Need an administrator whose ODBC configuration is not disabled: Select Database, the
// rur.rorov synchronisation settings.
constexpr int kOdbcCommands[] = {1086, 1093};

const std::set<int>& administratorCommands()
{
    static const std::set<int> commands = {
        1007, 1034, 1054, 1055, 1057, 1058, 1059, 1060, 1061, 1062, 1063, 1065, 1066, 1067,
        1069, 1070, 1072, 1073, 1074, 1075, 1076, 1078, 1079, 1082, 1083, 1086, 1087, 1089,
        1090, 1093, 1096};
    return commands;
}

// Besides the administrator's commands, everything that reads or changes addresses, persons,
// reports or mails: Log off, the exports, daily reports, the mail imports, the birthday and
// follow-up lists, the hand-over and status commands, the grid dialogs (they open the grid's
// statement), Change Password, the handheld and address-book synchronisations.
const std::set<int>& loginCommands()
{
    static const std::set<int> commands = {
        1001, 1005, 1006, 1011, 1015, 1016, 1017, 1021, 1022, 1024, 1027, 1028, 1029, 1030,
        1039, 1040, 1042, 1043, 1046, 1047, 1053, 1092, 1094};
    return commands;
}

}  // namespace

bool NeedsAdministrator(int command)
{
    return administratorCommands().contains(command);
}

bool NeedsLogin(int command)
{
    return NeedsAdministrator(command) || loginCommands().contains(command);
}

std::optional<bool> IsCommandEnabled(int command, const MenuAccess& access)
{
    if (command == kSynchronize)
        return std::nullopt;
    // The administrator right is never granted while nobody is logged in.
    const bool administrator = access.loggedIn && access.administrator;
    if (std::ranges::find(kOdbcCommands, command) != std::end(kOdbcCommands))
        return administrator && !access.odbcConfigurationDisabled;
    if (NeedsAdministrator(command))
        return administrator;
    if (NeedsLogin(command))
        return access.loggedIn;
    return true;
}

const std::vector<LookupList>& LookupLists()
{
    static const std::vector<LookupList> lists = {
        {1057, "Contact::menu_eng_ListType_Click", "type", "DetailDialog1", 11},
        {1058, "Contact::menu_eng_ListCat_Click", "cat", "DetailDialog1", 12},
        {1059, "Contact::menu_eng_ListSize_Click", "size", "DetailDialog3", 13},
        {1060, "Contact::menu_eng_ListABC_Click", "ABC", "DetailDialog1", 4},
        {1061, "Contact::menu_eng_ListBranch_Click", "branch", "DetailDialog4", 3},
        {1062, "Contact::menu_eng_ListInterest_Click", "interest", "DetailDialog2", 5},
        {1063, "Contact::menu_eng_ListCcardInstitut_Click", "ccard_institut", "DetailDialog1", 29},
        {1065, "Contact::menu_eng_ListAddrFreesel1_Click", "addr_freesel1", "DetailDialog1", 34},
        {1066, "Contact::menu_eng_ListAddrFreesel2_Click", "addr_freesel2", "DetailDialog1", 35},
        {1067, "Contact::menu_eng_ListAddrFreesel3_Click", "addr_freesel3", "DetailDialog1", 36},
        {1069, "Contact::menu_eng_ListCountryCode_Click", "", "AddressCountryCode", 1},
        {1070, "Contact::menu_eng_ListArea_Click", "area", "DetailDialog1", 2},
        {1072, "Contact::menu_eng_ListTitle_Click", "title", "DetailDialogTitle", 9},
        {1073, "Contact::menu_eng_ListSalutation_Click", "salutation", "DetailDialog1", 10},
        {1074, "Contact::menu_eng_ListRang_Click", "rang", "PersonRang", 6},
        {1075, "Contact::menu_eng_ListFunction_Click", "function", "DetailDialog1", 7},
        {1076, "Contact::menu_eng_ListPersFreesel1_Click", "pers_freesel1", "DetailDialog1", 44},
        {1078, "Contact::menu_eng_ListReptype_Click", "reptype", "DetailDialog1", 8},
    };
    return lists;
}

const LookupList* FindLookupListByCommand(int command)
{
    const auto& lists = LookupLists();
    const auto found = std::ranges::find(lists, command, &LookupList::command);
    return found == lists.end() ? nullptr : &*found;
}

const LookupList* FindLookupListByQueryId(int queryId)
{
    const auto& lists = LookupLists();
    const auto found = std::ranges::find(lists, queryId, &LookupList::queryId);
    return found == lists.end() ? nullptr : &*found;
}

const std::vector<GridCommand>& GridCommands()
{
    static const std::vector<GridCommand> grids = {
        {1039, 1040, Grid::Search, "search_sql", " and address.addressid = 0", "SearchGrid"},
        {1042, 1043, Grid::Person, "person_sql", " and personid = 0", "PersonGrid"},
        {1046, 1047, Grid::Report, "report_sql", " and report.addressid = 0", "ReportGrid"},
    };
    return grids;
}

const GridCommand* FindGridCommand(int command)
{
    for (const GridCommand& grid : GridCommands()) {
        if (grid.columnsCommand == command || grid.sortingCommand == command)
            return &grid;
    }
    return nullptr;
}

}  // namespace contactmenu

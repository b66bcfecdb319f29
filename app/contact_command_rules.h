// The window-free rules behind the main window's menu commands: which commands the enabling
// rule grays for a login state, which commands touch data and so need a logged-in user, the
// lookup lists with their editors and query ids, and the grids of the View menu.
#pragma once

#include "app/menu_command.h"

#include <optional>
#include <vector>

namespace contactmenu {

// What the enabling rule looks at when a menu bar opens.
struct MenuAccess {
    bool loggedIn = false;
    bool administrator = false;
    bool odbcConfigurationDisabled = false;
};

// Whether the command may be chosen in that state; nullopt for the one command (Synchronize)
// that the File popup's own test governs.
std::optional<bool> IsCommandEnabled(MenuCommand command, const MenuAccess& access);
// Commands that read or change data, so that they refuse to run while nobody is logged in.
bool NeedsLogin(MenuCommand command);
// Commands that only an administrator may run.
bool NeedsAdministrator(MenuCommand command);
// Commands that walk over records under a progress window (the exports, the import, the daily
// reports' print, the hand-over and the status commands): a text that cannot be stored is asked
// about before they start, as before a way out of the record.
bool WalksOverRecords(MenuCommand command);

// One lookup list of the Settings menu: its editor, its list key and the query id the pages
// are told after an edit.
struct LookupList {
    MenuCommand command;
    const char* operation;  // the main window's operation for the list
    const char* listKey;    // empty for an editor without a key
    const char* editor;     // the editor's class
    int queryId;
};
const std::vector<LookupList>& LookupLists();
// The list of a command or of a query id; null for none.
const LookupList* FindLookupListByCommand(MenuCommand command);
const LookupList* FindLookupListByQueryId(int queryId);

// The grids whose column and sort dialogs the View menu opens.
enum class Grid { Search, Person, Report };
struct GridCommand {
    MenuCommand columnsCommand;
    MenuCommand sortingCommand;
    Grid grid;
    const char* sqlTag;       // the UI text of the grid's statement
    const char* noRowClause;  // appended so that the statement finds no row
    const char* gridName;     // the grid's name in the settings key
};
const std::vector<GridCommand>& GridCommands();
// The grid of a column or sort command; null for other commands.
const GridCommand* FindGridCommand(MenuCommand command);

}  // namespace contactmenu

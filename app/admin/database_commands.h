// The database menu's consistency check and name restore as the main window runs them: the
// check over the main connection and write path with its information boxes, and the removal of
// the field-rename file.
#pragma once

#include <functional>
#include <string>

class ContactServices;
class WForm;

namespace appadmin {
struct DatabaseCheckResult;
}

// Asks first, then checks and repairs the address database; boxes name what was found before
// it is repaired, and a last box what each step checked, found and repaired.
void RunDatabaseCheck(WForm* owner, ContactServices& services);

// The text of that last box: a heading and one line per step.
std::string DatabaseCheckSummary(const appadmin::DatabaseCheckResult& result);

// The rename configuration below the program directory ("Database/RenameFields.INI").
std::string RenameConfigurationPath(const std::string& programDirectory);

// Asks, then deletes the rename configuration. markGridsForReset is called first, whatever
// follows, so the saved grid layouts are reset at exit.
void RunNameRestore(WForm* owner, ContactServices& services, const std::function<void()>& markGridsForReset);

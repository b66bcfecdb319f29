// The start-up check of the address database file named by the data source DARedavadu: is it
// there (or may the default database be taken instead), and is nobody else using it.
#pragma once

#include <functional>
#include <string>

namespace startup {

enum class DatabaseFileOutcome {
    Usable,             // the file exists and could be opened exclusively
    SwitchedToDefault,  // the file was missing; the user chose the default database, which exists
    Declined,           // the file was missing and the user did not want the default
    Missing,            // fatal: the file (or the default chosen for it) does not exist
    InUse,              // the file is held by another program
};

struct DatabaseFileCheck {
    DatabaseFileOutcome outcome = DatabaseFileOutcome::Usable;
    // Usable, InUse: the checked file; SwitchedToDefault: the new DatabaseFile value;
    // Missing: the file that is missing; Declined: the file that was not found.
    std::string path;
};

// Asks the question of missingDatabaseQuestion and returns the button pressed (6 is Yes).
using AskFunction = std::function<int(const std::string& question)>;

// Checks databaseFile; programDirectory ends in '/'. Only a missing file other than the
// default database leads to the question.
DatabaseFileCheck checkDatabaseFile(const std::string& databaseFile,
                                    const std::string& programDirectory, const AskFunction& ask);

// The message texts with the path inserted.
std::string missingDatabaseQuestion(const std::string& path);
std::string missingDatabaseText(const std::string& path);
std::string databaseInUseText(const std::string& path);

}  // namespace startup

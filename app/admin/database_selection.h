// The database menu's selection of the address database: an administrator points the data
// source "DARedavadu" at another database file, which the program uses from its next start.
#pragma once

#include <string>

class ContactServices;
class WForm;

// The folder and the name the open-file dialog starts at for the stored database file; a
// relative path lies below the program directory (which ends in '/').
struct DatabaseFileStart {
    std::string directory;
    std::string fileName;
};
DatabaseFileStart DatabaseSelectionStart(const std::string& storedPath, const std::string& programDirectory);

// The menu command: the rights test, the file dialog and the new "DatabaseFile" value, with a
// box for each outcome. The running program keeps its connections.
void RunDatabaseSelection(WForm* owner, ContactServices& services);

// What the e-mail page needs of the main window beyond ContactServices: the splash line, the
// references wizard, the desktop's handler of files, the trash and the report runner. An empty
// hook falls back to the desktop (files, trash) or logs that the command is not available.
#pragma once

#include <functional>
#include <string>

struct EmailPageHooks {
    std::function<void(const std::string& text)> splashMessage;
    // Runs the references wizard for the mail's address in the header field ("from", "to",
    // "cc"); true when it changed links. Empty: the page runs the wizard itself.
    std::function<bool(unsigned mailId, const std::string& address, const std::string& headerField)>
        referencesWizard;
    // Hands a local file to the desktop's handler as one argument; false when refused.
    std::function<bool(const std::string& path)> openFile;
    // Moves a file or folder into the trash; empty: the user's trash.
    std::function<bool(const std::string& path)> moveToTrash;
    // Runs the report with the template for one record; empty while the program has no print
    // stack. True when the report was made (the page then opens the result file).
    std::function<bool(const std::string& templatePath, int recordCount)> runReport;
};

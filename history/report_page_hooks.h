// What the history page needs of the main window beyond ContactServices: the lookup-list and
// field-rename commands, the follow-up window, the attachment settings dialog, the print of an
// entry and the desktop's handler of files. The main window fills the hooks it has; a command
// whose hook is empty logs that it is not available and does nothing else.
#pragma once

#include <functional>
#include <string>

struct ReportPageHooks {
    // A line of the start-up splash window.
    std::function<void(const std::string& text)> splashMessage;
    // Whether the caption of field number N may be renamed in the current language.
    std::function<bool(int field)> isFieldRenameable;
    std::function<void(int field)> renameField;
    // Opens the editor of the lookup list with this query id.
    std::function<void(int queryId)> editList;
    // Opens the follow-up window on a new action of the address, prefilled with the text.
    std::function<void(int addressId, const std::string& actionText)> newNextAction;
    // The attachment settings dialog.
    std::function<void()> configureAttachments;
    // Prints the entry with this id.
    std::function<void(long long reportId)> printEntry;
    // Hands a local file to the desktop's handler as one argument; empty: QDesktopServices.
    // False when the desktop refused (no program for the file's type).
    std::function<bool(const std::string& path)> openFile;
};

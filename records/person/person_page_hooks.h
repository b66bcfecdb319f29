// What the person page needs of the main window beyond ContactServices: the start-up splash,
// field renaming, the lookup-list editors, the birthday-reminder settings, the address picker,
// dialling and the print and clipboard commands. The main window fills the hooks when it
// creates the page; a command whose hook is left empty logs one line and does nothing else.
#pragma once

#include <functional>
#include <string>

namespace formstart {
class FormTemplateTable;
}

// Commands of the page whose work lies with other parts of the program.
enum class PersonPageCommand {
    Print,
    PrintForm,
    PrintFormSettings,
    CopyClipboard,
    CopyClipboardStreet,
    CopyClipboardPOBox,
    CopyClipboardFax,
    CopyClipboardSettings,
};

struct PersonPageHooks {
    std::function<void(const std::string& text)> splashMessage;
    // Whether the caption of field number N may be renamed in the current language.
    std::function<bool(int field)> isFieldRenameable;
    std::function<void(int field)> renameField;
    // Opens the editor of the lookup list with this query id.
    std::function<void(int queryId)> editList;
    std::function<void()> birthdayReminder;
    // Lets the user choose an address (caption, explanation); the chosen id, or 0. Empty: the
    // page's own address picker.
    std::function<int(const std::string& caption, const std::string& info)> pickAddress;
    std::function<void(const std::string& number)> makePhoneCall;
    std::function<void(PersonPageCommand command)> command;
    // The form printer's templates as the main window scanned them, for the print-form button
    // and its menu; empty or null: none.
    std::function<const formstart::FormTemplateTable*()> printFormTemplates;
    // Prints the current record with the form printer's template of that form name.
    std::function<void(const std::string& formName)> printForm;
    // Hands a "mailto:" or web URL to the desktop; empty: QDesktopServices. False when it failed.
    std::function<bool(const std::string& url)> openUrl;
};

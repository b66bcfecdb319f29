// What the address page needs of the main window beyond ContactServices: record navigation,
// page selection, the lookup-list and field-rename commands, dialling, the follow-up window and
// the print and clipboard commands. The main window fills the hooks when it creates the page;
// a command whose hook is left empty logs one line and does nothing else, so the page also runs
// alone and no click goes by without a trace.
#pragma once

#include <functional>
#include <string>

namespace formstart {
class FormTemplateTable;
}

enum class AddressMove { First, Previous, Next, Last };

// Commands of the page whose work lies with other parts of the program.
enum class AddressPageCommand {
    Print,
    PrintForm,
    PrintFormSettings,
    CopyClipboard,
    CopyClipboardStreet,
    CopyClipboardPOBox,
    CopyClipboardFax,
    CopyClipboardSettings,
};

struct AddressPageHooks {
    // A line of the start-up splash window.
    std::function<void(const std::string& text)> splashMessage;
    // Moves the search page's cursor and refreshes the selected page.
    std::function<void(AddressMove move)> moveRecord;
    // After the address was deleted: the search result without it, on the address that followed
    // it (or the one before), shown on the selected page; an empty page when none is left.
    std::function<void(int addressId)> addressDeleted;
    // Posts the selection of a tab page (0 the search page).
    std::function<void(int page)> selectPage;
    // Whether the caption of field number N may be renamed in the current language.
    std::function<bool(int field)> isFieldRenameable;
    std::function<void(int field)> renameField;
    // Opens the editor of the lookup list with this query id.
    std::function<void(int queryId)> editList;
    std::function<void(const std::string& number)> makePhoneCall;
    // Re-runs one of the main window's own lists (1 country codes, 11 address types).
    std::function<void(int queryId)> refreshMainList;
    // Runs the follow-up window modally for the address; newAction opens an empty follow-up.
    std::function<void(int addressId, int actionId, bool newAction)> openNextActions;
    std::function<void(AddressPageCommand command)> command;
    // The form printer's templates as the main window scanned them, for the print-form button
    // and its menu; empty or null: none.
    std::function<const formstart::FormTemplateTable*()> printFormTemplates;
    // Prints the current record with the form printer's template of that form name.
    std::function<void(const std::string& formName)> printForm;
    // Hands a "mailto:" or web URL to the desktop; empty: QDesktopServices. False when it failed.
    std::function<bool(const std::string& url)> openUrl;
};

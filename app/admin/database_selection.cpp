// The selection of the address database file through the data source's registry value.
#include "app/admin/database_selection.h"

#include "base/core/contact_services.h"
#include "base/journal/batch_record.h"
#include "base/rights/user_rights.h"
#include "base/ui/hfiledialog.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wregistrykey.h"
#include "platform/win/files.h"
#include "platform/win/format_message.h"
#include "platform/win/registry.h"

#include <filesystem>
#include <optional>

namespace {

constexpr const char* kCaptionTag = "contact_caption";
constexpr const char* kDataSourceKey = "Software\\ODBC\\ODBC.INI\\DARedavadu";
constexpr const char* kDatabaseFileValue = "DatabaseFile";
constexpr const char* kLogPrefix = "Contact::menu_eng_DbSel_Click";
// Shown as it is: without a data source the UI texts may be unreachable too.
constexpr const char* kNoDataSourceText = "Could not open data source in registry. Reinstall in order to fix this";

// The journal folder below the program directory and the files the upload takes from it.
constexpr const char* kJournalFolder = "Sync";
constexpr const char* kJournalFiles = "SQL*.*";

void box(WForm* owner, const std::string& text)
{
    HMessageBox::Message(owner, GetUiText(kCaptionTag), text);
}

}  // namespace

DatabaseFileStart DatabaseSelectionStart(const std::string& storedPath, const std::string& programDirectory)
{
    std::filesystem::path path(storedPath);
    if (path.is_relative())
        path = std::filesystem::path(programDirectory) / path;
    return {path.parent_path().string(), path.filename().string()};
}

void RunDatabaseSelection(WForm* owner, ContactServices& services)
{
    auto log = [&services](const std::string& text, int level) { services.WriteDebugLog(text, level); };
    log(kLogPrefix, 4);
    if (!services.CheckUserRight(apprights::RIGHT_ADMIN)) {
        log(std::string(kLogPrefix) + " - access denied, insufficient priviledges", 3);
        box(owner, GetUiText("contact_needadmin"));
        return;
    }

    // Waiting journal files hold changes of the current file that the server has not received
    // yet; the start-up repair checks them against the file the data source names, so another
    // file must not be chosen before they are uploaded. A batch never committed holds none.
    const std::string journalFolder = services.GetProgramDirectory() + kJournalFolder;
    const std::optional<std::string> current =
        win::RegistryKey(win::Hive::LocalMachine, kDataSourceKey).text(kDatabaseFileValue);
    const DatabaseFileStart currentFile = DatabaseSelectionStart(current.value_or(""), services.GetProgramDirectory());
    const std::size_t waiting =
        journal::withoutUncommittedBatches(journalFolder, win::listMatchingFiles(journalFolder, kJournalFiles),
                                           current ? currentFile.directory + "/" + currentFile.fileName : std::string())
            .size();
    if (waiting > 0) {
        log(win::formatMessage(std::string(kLogPrefix) + " - %1!d! journal file(s) wait for the upload, database "
                                                         "not changed",
                               {static_cast<int>(waiting)}),
            2);
        box(owner, win::formatMessage(GetUiText(UiCountTag("contact_dbsel_journalwaiting", static_cast<long long>(waiting))), {static_cast<int>(waiting)}));
        return;
    }

    HFileDialog dialog;
    dialog.SetOwner(owner);
    dialog.SetTitle(GetUiText("contact_seldb"));
    dialog.SetFilters({{GetUiText("contact_dbname"), "*.db"}});
    dialog.SetFlags(OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER);

    WRegistryKey key;
    if (!key.Open(win::Hive::LocalMachine, kDataSourceKey, KEY_READ_WRITE)) {
        log(std::string(kLogPrefix) + " - could not open registry key for ODBC data source", 1);
        box(owner, kNoDataSourceText);
        return;
    }
    const std::optional<std::string> stored = key.GetStringValue(kDatabaseFileValue);
    if (!stored) {
        log(std::string(kLogPrefix) +
                " - registry folder does not contain string value 'DatabaseFile' for ODBC data source",
            1);
        box(owner, kNoDataSourceText);
        return;
    }
    const DatabaseFileStart start = DatabaseSelectionStart(*stored, services.GetProgramDirectory());
    dialog.SetInitialDirectory(start.directory);
    dialog.SetInitialFile(start.fileName);
    if (!dialog.OpenFile() || dialog.GetFileNameCount() == 0)
        return;

    const std::string chosen = std::filesystem::absolute(dialog.GetFileName(0)).string();
    if (key.SetStringValue(kDatabaseFileValue, chosen)) {
        log(std::string(kLogPrefix) + " - registry update with new path to database file", 3);
        box(owner, GetUiText("contact_restart"));
        return;
    }
    log(std::string(kLogPrefix) + " - writing to registry failed, could not update ODBC data source", 1);
    box(owner, GetUiText("contact_dbselfailed"));
}

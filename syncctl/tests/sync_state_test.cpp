// The server-database settings dialog offscreen: creating a new server database, selecting an
// existing one and refusing the local file under another name, deselecting, the client id,
// deleting waiting journal files, the refusals for a non-administrator, and the rights window
// opened by the check-rights button over the built probe.
#include "syncctl/sync_state.h"

#include "base/testsupport/services_stand_in.h"
#include "syncctl/server_settings.h"
#include "syncctl/sync_access_rights.h"
#include "base/testsupport/temp_dir.h"
#include "base/ui/ui_text.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmessagebox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

class SyncStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::useSystemFolders(dir_);
        EnsureGuiApplication();
        TestDriver::Reset();
        // Each tag is its own text, so the tests compare tags and do not depend on a language.
        SetUiTextLookup([](const std::string& tag) { return tag; });
        services_.programDirectory = dir_.path() + "program/";
        testsupport::writeFile(local(), "local");
        // The stored path is relative and is meant from the program directory, so it names the
        // same file as local().
        ASSERT_EQ(win::regSetValue(win::Hive::LocalMachine, syncctl::kLocalDataSourceKey, syncctl::kDatabaseFileValue,
                                   win::RegValue::ofText("Database/qortarvo_database.DB")),
                  win::RegStatus::Ok);
        // The hooks read and write clientId_ through this, so a test may change the id before the
        // dialog opens and check it afterwards.
        hooks_.getClientId = [this] { return clientId_; };
        hooks_.setClientId = [this](int id) { clientId_ = id; };
        hooks_.isSyncEnabled = [] { return false; };
        hooks_.journalDirectory = dir_.sub("program/Sync");
    }
    void TearDown() override
    {
        SetUiTextLookup({});
        TestDriver::Reset();
    }

    std::string local() const { return dir_.path() + "program/Database/qortarvo_database.DB"; }
    std::string stored() const { return syncctl::serverDatabaseFile().value_or("<none>"); }
    std::string product(const char* value) const
    {
        return win::RegistryKey(win::Hive::CurrentUser, services_.productKey).text(value).value_or("<none>");
    }
    void journalFiles(int count)
    {
        // The number follows four fixed zeros, so names keep their five digits up to a count of 9,
        // such as SQL00003.TMP for 3.
        for (int i = 1; i <= count; ++i)
            testsupport::writeFile(hooks_.journalDirectory + "SQL0000" + std::to_string(i) + ".TMP", "update t set a=1");
    }
    std::vector<std::string> boxTexts() const
    {
        std::vector<std::string> texts;
        // The boxes come in the order shown, so comparing the whole list also proves that no
        // further question was asked.
        for (const auto& box : TestDriver::GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }

    // Runs the dialog with the script; the dialog is closed by the script or at its end.
    void run(std::function<void(SyncState&)> script)
    {
        // The cast is unchecked: this script has to meet the settings dialog, so scripts for
        // windows opened from it are queued inside this one.
        TestDriver::QueueDialogScript([script](WDialog* dialog) { script(*static_cast<SyncState*>(dialog)); });
        RunSyncState(nullptr, services_, hooks_);
        EXPECT_EQ(services_.popups, 0) << "registered while open, removed when closed";
    }

    testsupport::TempDir dir_;
    admintest::ServicesStandIn services_;
    SyncStateHooks hooks_;
    int clientId_ = 5;
};

TEST_F(SyncStateTest, ANewServerDatabaseIsRequestedInTheChosenFolderUnderTheLocalName)
{
    journalFiles(2);
    const std::string folder = dir_.sub("server");
    testsupport::writeFile(folder + "qortarvo_database.DB", "old server");
    std::string serverLabel, stateLabel, countLabel;
    run([&](SyncState& dialog) {
        EXPECT_FALSE(dialog.btn_syncstate_noserverdb->IsEnabled());
        EXPECT_TRUE(dialog.btn_syncstate_deleteall->IsEnabled());
        // An existing server file is replaced only when the question naming it is answered Yes.
        TestDriver::QueueMessageBoxAnswer(IDOK);
        // Of the typed path the folder alone counts: the file name comes from the local database,
        // which is why the existing qortarvo_database.DB raises the overwrite question.
        TestDriver::QueueFileDialogAnswer({{folder + "typed name.db"}, 1});
        TestDriver::QueueMessageBoxAnswer(IDNO);
        TestDriver::Click(dialog.btn_syncstate_newserverdb);
        // No to the overwrite question leaves no server file stored, so the same steps can be
        // repeated with Yes.
        EXPECT_EQ(stored(), "<none>");
        TestDriver::QueueMessageBoxAnswer(IDOK);
        TestDriver::QueueFileDialogAnswer({{folder + "typed name.db"}, 1});
        TestDriver::QueueMessageBoxAnswer(IDYES);
        TestDriver::Click(dialog.btn_syncstate_newserverdb);
        serverLabel = dialog.lbl_syncstate_serverdb_data->GetText();
        stateLabel = dialog.lbl_syncstate_state_data->GetText();
        countLabel = dialog.lbl_syncstate_cachedsql_data->GetText();
        // A second new database waits until this one is deselected.
        TestDriver::Click(dialog.btn_syncstate_newserverdb);
        dialog.EndDialog(0);
    });
    const std::string server = folder + "qortarvo_database.DB";
    EXPECT_EQ(stored(), server);
    // The new database is requested through this registry value, apart from the stored path;
    // selecting an existing file leaves it absent.
    EXPECT_EQ(product(syncctl::kCreateServerDbValue), "on the next occasion");
    EXPECT_EQ(syncctl::countJournalFiles(hooks_.journalDirectory), 0) << "deleted without a second question";
    EXPECT_EQ(serverLabel, " " + server + "syncstate_new");
    EXPECT_EQ(stateLabel, "syncstate_state_conf");
    EXPECT_EQ(countLabel, " 0");
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"syncstate_db_createserver", "syncstate_overwrite",
                                                    "syncstate_db_createserver", "syncstate_overwrite",
                                                    "syncstate_deletefirst"}));
}

TEST_F(SyncStateTest, TheLocalFolderOrTheLocalFileUnderAnotherNameIsRefused)
{
    // Links give the local folder and the local file a second path, so comparing the path texts
    // would find no match and the refusal has to rest on the file itself.
    fs::create_directory_symlink(dir_.path() + "program/Database", dir_.path() + "alias");
    fs::create_symlink(local(), dir_.path() + "link.db");
    const std::string server = dir_.sub("server") + "qortarvo_database.DB";
    testsupport::writeFile(server, "server");
    // 0 stands for no client id and is set before the dialog opens, so the dialog starts without
    // one.
    clientId_ = 0;
    run([&](SyncState& dialog) {
        TestDriver::QueueMessageBoxAnswer(IDOK);
        TestDriver::QueueFileDialogAnswer({{dir_.path() + "alias/x.db"}, 1});
        TestDriver::Click(dialog.btn_syncstate_newserverdb);
        TestDriver::QueueFileDialogAnswer({{dir_.path() + "link.db"}, 1});
        TestDriver::Click(dialog.btn_syncstate_selserverdb);
        EXPECT_EQ(stored(), "<none>");
        TestDriver::QueueFileDialogAnswer({{server}, 1});
        TestDriver::Click(dialog.btn_syncstate_selserverdb);
        EXPECT_EQ(dialog.lbl_syncstate_serverdb_data->GetText(), " " + server);
        EXPECT_TRUE(dialog.btn_syncstate_noserverdb->IsEnabled());
        EXPECT_TRUE(dialog.btn_syncstate_checkrights->IsEnabled());
        // Configured takes both parts: the server file with id 0 is not enough, with id 7 it is,
        // and id 7 without the server file is not.
        EXPECT_EQ(dialog.lbl_syncstate_state_data->GetText(), "syncstate_state_nconf") << "no client id yet";
        TestDriver::PickComboEntry(dialog.cb_syncstate_clientid, 7);
        EXPECT_EQ(dialog.lbl_syncstate_state_data->GetText(), "syncstate_state_conf");
        TestDriver::Click(dialog.btn_syncstate_noserverdb);
        EXPECT_EQ(dialog.lbl_syncstate_serverdb_data->GetText(), "syncstate_db_nconf");
        EXPECT_EQ(dialog.lbl_syncstate_state_data->GetText(), "syncstate_state_nconf");
        // Entry numbers equal client ids, so entry 0 takes the id away again, and no id is left in
        // the registry afterwards.
        TestDriver::PickComboEntry(dialog.cb_syncstate_clientid, 0);
        TestDriver::Click(dialog.btn_syncstate_close);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"syncstate_db_createserver", "syncstate_equal", "syncstate_wrongdb",
                                                    "syncstate_setclientid", "syncstate_restart"}));
    // Deselecting removes the whole key, not just the file value in it.
    EXPECT_FALSE(win::regKeyExists(win::Hive::LocalMachine, syncctl::kServerDataSourceKey));
    EXPECT_EQ(product(syncctl::kClientIdValue), "<none>");
    EXPECT_EQ(clientId_, 0);
    EXPECT_EQ(product(syncctl::kCreateServerDbValue), "<none>");
}

TEST_F(SyncStateTest, ANonAdministratorChangesNothing)
{
    services_.administrator = false;
    journalFiles(1);
    const std::string server = dir_.sub("server") + "qortarvo_database.DB";
    testsupport::writeFile(server, "server");
    ASSERT_TRUE(syncctl::writeServerDataSource(server, services_.programDirectory));
    run([&](SyncState& dialog) {
        for (WCommandButton* button : {dialog.btn_syncstate_selserverdb, dialog.btn_syncstate_newserverdb,
                                       dialog.btn_syncstate_noserverdb, dialog.btn_syncstate_deleteall}) {
            // Both answers are ready for every button, so a click that got past the administrator
            // check would go through and show in the checks below.
            TestDriver::QueueFileDialogAnswer({{dir_.path() + "other.db"}, 1});
            TestDriver::QueueMessageBoxAnswer(IDYES);
            TestDriver::Click(button);
        }
        dialog.EndDialog(0);
    });
    // One refusal per button and nothing else, so the check comes before any question.
    EXPECT_EQ(boxTexts(), std::vector<std::string>(4, "syncstate_needadmin"));
    EXPECT_EQ(stored(), server);
    EXPECT_EQ(syncctl::countJournalFiles(hooks_.journalDirectory), 1);
    EXPECT_TRUE(services_.logged("3 SyncState::btn_syncstate_deleteall_Click - refused, administrator right missing"));

    // Not even a data source without a file is removed for him.
    ASSERT_TRUE(syncctl::writeServerDataSource("", services_.programDirectory));
    run([](SyncState& dialog) { dialog.EndDialog(0); });
    EXPECT_EQ(stored(), "");
}

TEST_F(SyncStateTest, OpeningShowsTheStoredStateAndDeletingAsksWithTheNumberOfFiles)
{
    // The placeholder %1!d! takes the number of waiting files, so three files give the text "3
    // changes are lost".
    SetUiTextLookup([](const std::string& tag) {
        return tag == "syncstate_deleteall_ask" ? std::string("%1!d! changes are lost") : tag;
    });
    journalFiles(3);
    // A data source without a file is removed at once.
    ASSERT_TRUE(syncctl::writeServerDataSource("", services_.programDirectory));
    // Whole days and a fraction of a day: 36526 is 1 January 2000 and .75 of 24 hours is 18:00.
    win::RegistryKey(win::Hive::CurrentUser, services_.productKey).setText(syncctl::kLastDownloadValue, "36526.750000");
    hooks_.isClosing = [] { return true; };
    run([&](SyncState& dialog) {
        // Checked before any click, so the removal belongs to opening the dialog.
        EXPECT_FALSE(win::regKeyExists(win::Hive::LocalMachine, syncctl::kServerDataSourceKey));
        EXPECT_EQ(dialog.lbl_syncstate_state_data->GetText(), "syncstate_state_nconf");
        EXPECT_EQ(dialog.lbl_syncstate_lastdownload_data->GetText(), " 01/01/2000 18:00");
        EXPECT_EQ(dialog.lbl_syncstate_lastupload_data->GetText(), "syncstate_unknown");
        EXPECT_EQ(dialog.lbl_syncstate_cachedsql_data->GetText(), " 3");
        EXPECT_EQ(dialog.cb_syncstate_clientid->GetSelected(), 5);
        // Entry 0 for no id, then the ids 1 to 120.
        EXPECT_EQ(dialog.cb_syncstate_clientid->GetCount(), 121);
        EXPECT_FALSE(dialog.btn_syncstate_checkrights->IsEnabled());
        TestDriver::QueueMessageBoxAnswer(IDNO);
        TestDriver::Click(dialog.btn_syncstate_deleteall);
        EXPECT_EQ(syncctl::countJournalFiles(hooks_.journalDirectory), 3);
        TestDriver::QueueMessageBoxAnswer(IDYES);
        TestDriver::Click(dialog.btn_syncstate_deleteall);
        EXPECT_EQ(dialog.lbl_syncstate_cachedsql_data->GetText(), " 0");
        TestDriver::Click(dialog.btn_syncstate_close);
    });
    EXPECT_EQ(syncctl::countJournalFiles(hooks_.journalDirectory), 0);
    // No restart note while the main window closes.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"3 changes are lost", "3 changes are lost"}));
}

TEST_F(SyncStateTest, CheckRightsShowsTheProbedRightsAndWhatIsMissing)
{
    fs::copy_file(RUR_PROGRAM_DIR_BUILT "rur.filesec", services_.programDirectory + "rur.filesec");
    const std::string server = dir_.sub("server") + "qortarvo_database.DB";
    testsupport::writeFile(server, "server");
    ASSERT_TRUE(syncctl::writeServerDataSource(server, services_.programDirectory));
    // Executing the file is never granted here; a text saying it is needed makes it missing.
    bool executeNeeded = false;
    // The flag is captured by reference, so setting it in the script changes the answer from the
    // next lookup on.
    SetUiTextLookup([&executeNeeded](const std::string& tag) {
        // The text under a right's tag says whether it is needed: Yes for these, apart from
        // executing until the flag is set.
        if (tag.starts_with("syncaccessrights_FILE_") || tag.starts_with("syncaccessrights_DELETE"))
            return std::string(tag == "syncaccessrights_FILE_EXECUTE" && !executeNeeded ? "No" : "Yes");
        // Other tags with a capital letter are rights that are not needed; tags in small letters,
        // such as syncaccessrights_missing, come back unchanged.
        if (tag.starts_with("syncaccessrights_") && tag.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos)
            return std::string("No");
        return tag;
    });
    int rows = 0;
    std::string fileLabel, executeRow;
    bool missingFirst = true, missingAfter = false;
    std::size_t probesAtOpening = 0, probesAfterRefresh = 0;
    const auto probes = [&] {
        return std::count_if(services_.log.begin(), services_.log.end(), [](const std::string& line) {
            return line.find("HFileAccessRights::GetAccessMask - access mask = ") != std::string::npos;
        });
    };
    run([&](SyncState& dialog) {
        TestDriver::QueueDialogScript([&](WDialog* window) {
            auto& rights = *static_cast<SyncAccessRights*>(window);
            probesAtOpening = static_cast<std::size_t>(probes());
            rows = rights.grid_rights->GetRowCount();
            fileLabel = rights.lbl_filename->GetText();
            missingFirst = rights.lbl_missing->IsVisible();
            executeNeeded = true;
            TestDriver::Click(rights.btn_refresh);
            probesAfterRefresh = static_cast<std::size_t>(probes());
            missingAfter = rights.lbl_missing->IsVisible();
            for (int row = 0; row < rights.grid_rights->GetRowCount(); ++row) {
                // The row is found by its name, which is the tag itself here, so the order of the
                // rights does not matter.
                if (rights.grid_rights->GetCell(row, 0) == "har_FILE_EXECUTE")
                    executeRow = rights.grid_rights->GetCell(row, 1) + "|" + rights.grid_rights->GetCell(row, 2) + "|" +
                                 rights.grid_rights->GetCell(row, 3);
            }
            TestDriver::Click(rights.btn_close);
        });
        TestDriver::Click(dialog.btn_syncstate_checkrights);
        dialog.EndDialog(0);
    });
    // One probe for the logged table and the window's first fill (a hung probe costs its time
    // limit once), one more for Refresh.
    EXPECT_EQ(probesAtOpening, 1u);
    // The count runs on from the opening, so 2 means one probe for Refresh.
    EXPECT_EQ(probesAfterRefresh, 2u);
    EXPECT_EQ(rows, 19);
    EXPECT_EQ(fileLabel, server);
    EXPECT_FALSE(missingFirst) << "every needed right of the owner is granted";
    EXPECT_TRUE(missingAfter);
    // The three parts are needed, granted and the remark: a right that is needed but not granted
    // is the case that makes the row missing.
    EXPECT_EQ(executeRow, "Yes|syncaccessrights_notgranted|syncaccessrights_missing");
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"syncaccessrights_share"}));
    EXPECT_TRUE(services_.logged("4 SyncState::btn_syncstate_checkrights_Click - check rights for file " + server +
                                 "\r\nFILE_READ_DATA - right granted\r\n"));
}

}  // namespace

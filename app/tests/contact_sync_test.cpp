// The main window's synchronisation, in this process: a change through the window's services
// reaches the database and the journal, the server copy replaces the local one at start, and
// the exit starts the journal upload program (a stand-in that records its arguments) when
// journal files wait, with "/RESTART" and the Restart value when the exit is a restart.
#include "app/contact.h"
#include "base/testsupport/temp_dir.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/win/registry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Restart and SyncLastDownload are values under the product key. The two source keys each name a
// database file in their DatabaseFile value, and whether synchronisation is on depends on those
// two paths.
constexpr const char* kProductKey = "Software\\RUR\\rur.rorov";
constexpr const char* kLocalSource = "Software\\ODBC\\ODBC.INI\\DARedavadu";
constexpr const char* kServerSource = "Software\\ODBC\\ODBC.INI\\DARedavaduserver";

std::string valueOf(const std::string& database, const std::string& query)
{
    sqlite3* db = nullptr;
    std::string value = "<none>";
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, query.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        // The statement has to go before the connection, because sqlite3_close refuses to close
        // while a statement is still open. After a failed prepare the pointer is null, which
        // SQLite accepts here.
        sqlite3_finalize(stmt);
    }
    // Called after a failed open as well, since SQLite normally hands out a handle even then.
    sqlite3_close(db);
    return value;
}

// Returns void because the ASSERT macros leave the function with a plain return. A failure
// therefore ends this helper only, and the calling test carries on with the failure recorded.
void execute(const std::string& database, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// A program directory with the built databases, a stand-in rur.sync and a configured server
// copy; the main window is made by the test.
class ContactSyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("RUR_UNATTENDED", "1", 1);
        testsupport::useSystemFolders(dir_);
        program_ = dir_.path() + "program/";
        std::filesystem::copy(RUR_PROGRAM_DIR_BUILT "Database", program_ + "Database",
                              std::filesystem::copy_options::recursive);
        writeFile(program_ + "manual.pdf", "%PDF-1.4\n");
        writeFile(program_ + "anleit.pdf", "%PDF-1.4\n");
        // The script appends one line per run, with its arguments joined by spaces: "run:" without
        // arguments, "run:/RESTART" with that one. Appending lets a test count runs across several
        // starts. It leaves the journal files alone, so they go on waiting after every run.
        writeFile(program_ + "rur.sync", "#!/bin/sh\necho \"run:$*\" >> \"" + record() + "\"\n");
        // The script can only be started as a program with the execute permission set.
        std::filesystem::permissions(program_ + "rur.sync", std::filesystem::perms::owner_all);

        local_ = program_ + "Database/qortarvo_database.DB";
        server_ = dir_.sub("server") + "server.DB";
        std::filesystem::copy_file(local_, server_);
        // The mark goes in after the copy was taken, so at first it exists on the server side
        // only. Reading 7007 from the local file later proves that the server copy has replaced
        // it.
        execute(server_, "INSERT INTO CONFIGINFO (TAGNAME, NUMVAL) VALUES ('SERVERMARK', 7007)");
        win::regCreateKey(win::Hive::LocalMachine, kProductKey);
        win::regCreateKey(win::Hive::LocalMachine, kLocalSource);
        win::regCreateKey(win::Hive::LocalMachine, kServerSource);
        win::RegistryKey(win::Hive::LocalMachine, kLocalSource).setText("DatabaseFile", local_);
        win::RegistryKey(win::Hive::LocalMachine, kServerSource).setText("DatabaseFile", server_);
        EnsureGuiApplication();
        TestDriver::Reset();
    }

    std::string record() const { return dir_.path() + "rur.sync.args"; }

    // What the stand-in recorded, once `lines` runs have written their complete line (it runs
    // detached, so a run started at the end may still be under way); the time is only a bound
    // against a stand-in that never runs.
    std::string recordedRuns(std::size_t lines = 1) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Both conditions count: "run:/RES" has no line end yet, and "run:\nrun:" already holds
        // one line but ends in a half-written second. The empty check comes first because back()
        // needs at least one character.
        const auto complete = [&](const std::string& runs) {
            return !runs.empty() && runs.back() == '\n' &&
                   static_cast<std::size_t>(std::count(runs.begin(), runs.end(), '\n')) >= lines;
        };
        std::string runs;
        // The file is read before the clock is checked, so after the time runs out the last
        // content read is still returned and the caller's comparison shows what was there.
        while (!complete(runs = readFile(record())) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return runs;
    }

    testsupport::TempDir dir_;
    std::string program_;
    std::string local_;
    std::string server_;
};

// Both rounds share one program directory. The first leaves the mark at 3 locally while the server
// still holds 7007, so finding 7007 again in the second round shows a fresh download.
TEST_F(ContactSyncTest, ChangeReachesDatabaseAndJournalAndTheExitStartsTheUpload)
{
    struct Case {
        bool restart;
        const char* runs;
        bool restartValue;
    };
    for (const Case c : {Case{false, "run:\n", false}, Case{true, "run:/RESTART\n", true}}) {
        SCOPED_TRACE(c.restart ? "restart" : "plain exit");
        std::filesystem::remove(record());
        std::filesystem::remove_all(program_ + "Sync");
        win::RegistryKey(win::Hive::LocalMachine, kProductKey).deleteValue("Restart");

        auto contact = std::make_unique<Contact>();
        EXPECT_TRUE(contact->IsSyncEnabled());
        EXPECT_EQ(valueOf(local_, "SELECT NUMVAL FROM CONFIGINFO WHERE TAGNAME = 'SERVERMARK'"), "7007")
            << "the server copy replaced the local one";
        EXPECT_TRUE(win::RegistryKey(win::Hive::LocalMachine, kProductKey).text("SyncLastDownload").has_value());
        EXPECT_FALSE(std::filesystem::exists(record())) << "nothing waited for upload at start";

        contact->InitializeTempFileName(contact->GetJournalDirectory(), "SQL");
        // Connected only after construction, when the server copy has already taken the place of
        // the local file.
        contact->transaction_1.SetDatabaseFile(local_);
        ASSERT_TRUE(contact->transaction_1.Connect());
        const std::string change = "update CONFIGINFO set NUMVAL = 1 where TAGNAME = 'SERVERMARK'";
        ContactServices* services = contact.get();
        EXPECT_TRUE(services->UpdateDB(change));
        EXPECT_TRUE(services->UpdateDBBatch({"update CONFIGINFO set NUMVAL = 2 where TAGNAME = 'SERVERMARK'",
                                             "update CONFIGINFO set NUMVAL = 3 where TAGNAME = 'SERVERMARK'"}));
        // The first statement is valid and the second names an unknown table, so the batch has to
        // fail as a whole: the mark stays at 3 instead of 4, and neither statement is journalled.
        EXPECT_FALSE(services->UpdateDBBatch({"update CONFIGINFO set NUMVAL = 4 where TAGNAME = 'SERVERMARK'",
                                              "update NOSUCHTABLE set x = 1"}));
        EXPECT_EQ(valueOf(local_, "SELECT NUMVAL FROM CONFIGINFO WHERE TAGNAME = 'SERVERMARK'"), "3");
        // Each successful statement gets a journal file of its own, numbered in order: the single
        // update is 1 and the batch takes 2 and 3, which leaves 4 as the name the failed batch
        // must not have used.
        EXPECT_EQ(readFile(program_ + "Sync/SQL00001.TMP"), change);
        EXPECT_EQ(readFile(program_ + "Sync/SQL00003.TMP"),
                  "update CONFIGINFO set NUMVAL = 3 where TAGNAME = 'SERVERMARK'");
        EXPECT_FALSE(std::filesystem::exists(program_ + "Sync/SQL00004.TMP"));

        if (c.restart)
            contact->RestartForSynchronization();
        // Destroying the window is the program's exit here. The record, the Restart value and the
        // log are checked only afterwards.
        contact.reset();
        EXPECT_EQ(recordedRuns(), c.runs);
        EXPECT_EQ(win::RegistryKey(win::Hive::LocalMachine, kProductKey).text("Restart").has_value(), c.restartValue);
        const std::string log = readFile(program_ + "logs/DEBUG.LOG");
        EXPECT_NE(log.find("Contact::SyncStartUpload - process for synchronization upload started (1)"),
                  std::string::npos);
        EXPECT_NE(log.find("Contact::UpdateDB - executing SQL statement: '" + change + "'"), std::string::npos);
    }
}

// The mark's value tells which copy is in use: the first run sets 5 locally, then the server is
// set to 6. A download at the second start would show 6, so 5 means the unsent change was kept.
TEST_F(ContactSyncTest, WaitingJournalKeepsTheLocalCopyAndIsUploadedFirst)
{
    // A run that leaves a change for the upload; the stand-in uploads nothing, so it stays.
    auto first = std::make_unique<Contact>();
    first->InitializeTempFileName(first->GetJournalDirectory(), "SQL");
    first->transaction_1.SetDatabaseFile(local_);
    ASSERT_TRUE(first->transaction_1.Connect());
    ASSERT_TRUE(first->UpdateDB("update CONFIGINFO set NUMVAL = 5 where TAGNAME = 'SERVERMARK'"));
    first.reset();
    EXPECT_EQ(recordedRuns(), "run:\n");
    execute(server_, "update CONFIGINFO set NUMVAL = 6 where TAGNAME = 'SERVERMARK'");

    auto second = std::make_unique<Contact>();
    // Read once without polling, because the start itself waits for this upload to finish, so the
    // second line must already be there.
    EXPECT_EQ(readFile(record()), "run:\nrun:\n") << "waited for at start, without /RESTART";
    EXPECT_EQ(valueOf(local_, "SELECT NUMVAL FROM CONFIGINFO WHERE TAGNAME = 'SERVERMARK'"), "5")
        << "the local copy stays while its journal waits";
    EXPECT_TRUE(std::filesystem::exists(program_ + "Sync/SQL00001.TMP"));
    second.reset();
    const std::string log = readFile(program_ + "logs/DEBUG.LOG");
    EXPECT_NE(log.find("Contact::CopyServerDB - upload not complete, cannot download"), std::string::npos);
    EXPECT_NE(log.find("Contact::SyncStartUpload - process for synchronization upload finished"), std::string::npos);
    EXPECT_EQ(recordedRuns(3), "run:\nrun:\nrun:\n") << "and again at exit, since the file still waits";
}

// Only the registry value is missing; the database file still lies in the program directory. The
// start must enter that path itself before it can compare it with the server's and download.
TEST_F(ContactSyncTest, FirstStartWithoutDatabaseFileFetchesTheServerCopyAndJournalsItsChanges)
{
    win::RegistryKey(win::Hive::LocalMachine, kLocalSource).deleteValue("DatabaseFile");
    auto contact = std::make_unique<Contact>();
    EXPECT_EQ(win::RegistryKey(win::Hive::LocalMachine, kLocalSource).text("DatabaseFile").value_or("<none>"), local_)
        << "the default database is named";
    EXPECT_TRUE(contact->IsSyncEnabled());
    EXPECT_EQ(valueOf(local_, "SELECT NUMVAL FROM CONFIGINFO WHERE TAGNAME = 'SERVERMARK'"), "7007")
        << "the server copy replaced the local one";

    contact->InitializeTempFileName(contact->GetJournalDirectory(), "SQL");
    contact->transaction_1.SetDatabaseFile(local_);
    ASSERT_TRUE(contact->transaction_1.Connect());
    const std::string change = "update CONFIGINFO set NUMVAL = 8 where TAGNAME = 'SERVERMARK'";
    EXPECT_TRUE(contact->UpdateDB(change));
    EXPECT_EQ(readFile(program_ + "Sync/SQL00001.TMP"), change) << "the run's change is journalled";
    contact.reset();
    EXPECT_EQ(recordedRuns(), "run:\n") << "and uploaded at exit";
}

TEST_F(ContactSyncTest, IdenticalOrMissingServerPathSwitchesSynchronisationOff)
{
    for (const bool identical : {true, false}) {
        SCOPED_TRACE(identical ? "identical" : "missing");
        // The first round ends with this key removed, so the second has to create it again before
        // it can test a key that lacks its value.
        win::regCreateKey(win::Hive::LocalMachine, kServerSource);
        win::RegistryKey server(win::Hive::LocalMachine, kServerSource);
        if (identical)
            server.setText("DatabaseFile", local_);
        else
            server.deleteValue("DatabaseFile");
        auto contact = std::make_unique<Contact>();
        EXPECT_FALSE(contact->IsSyncEnabled());
        // Switching synchronisation off also removes the server source's key, in both cases.
        EXPECT_FALSE(win::regKeyExists(win::Hive::LocalMachine, kServerSource));
        contact.reset();
        EXPECT_FALSE(std::filesystem::exists(record()));
    }
}

}  // namespace

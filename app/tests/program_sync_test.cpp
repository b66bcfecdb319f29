// rur.rorov as a program with synchronisation configured: a change left in the journal by an
// earlier run keeps the server copy from replacing the local one, and the exit (SIGTERM, as a
// close) starts the journal upload program, here a stand-in that records its arguments. Journal
// files the real upload applied but could not delete keep nothing back.
#include "app/tests/sync_installation.h"
#include "base/journal/tests/cut_batch.h"
#include "base/journal/sql_journal.h"
#include "base/journal/write_path.h"
#include "base/testsupport/program_run.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/win/registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::ProgramFixture;
using testsupport::ProgramRun;

namespace {

// Changes an earlier run of the program committed together with their journal files.
void journalChanges(const std::string& local, const std::string& sync, const std::vector<std::string>& statements)
{
    WTransaction connection;
    connection.SetDatabaseFile(local);
    ASSERT_TRUE(connection.Connect());
    std::filesystem::create_directories(sync);
    journal::SqlJournal journal(sync);
    journal.setEnabled(true);
    journal::WritePath writer(connection, journal, {});
    for (const std::string& statement : statements)
        ASSERT_TRUE(writer.UpdateDB(statement)) << statement;
}

}  // namespace

TEST(ProgramSyncTest, ExitStartsTheUploadWhileAJournalFileWaits)
{
    ProgramFixture fixture;
    const std::string program = fixture.programDir();
    const std::string record = fixture.dir().path() + "rur.sync.args";
    testsupport::writeFile(program + "rur.sync", "#!/bin/sh\necho \"run:$*\" >> \"" + record + "\"\n");
    std::filesystem::permissions(program + "rur.sync", std::filesystem::perms::owner_all);
    const std::string local = program + "Database/qortarvo_database.DB";
    const std::string server = fixture.dir().sub("server") + "server.DB";
    std::filesystem::copy_file(local, server);
    win::regCreateKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov");
    win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov").setText("SyncClientId", "3");
    for (const auto& [key, file] : {std::pair{"Software\\ODBC\\ODBC.INI\\DARedavadu", local},
                                    std::pair{"Software\\ODBC\\ODBC.INI\\DARedavaduserver", server}}) {
        win::regCreateKey(win::Hive::LocalMachine, key);
        win::RegistryKey(win::Hive::LocalMachine, key).setText("DatabaseFile", file);
    }
    ASSERT_NO_FATAL_FAILURE(
        journalChanges(local, program + "Sync", {"update CONFIGINFO set NUMVAL = 99 where TAGNAME = 'DBVERSION'"}));

    ProgramRun run(fixture, {"/NOUPLOAD"});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::namedEventIsSet("rur.rorov") || !run.running(); }));
    ASSERT_TRUE(run.running()) << run.standardError();
    EXPECT_FALSE(std::filesystem::exists(record)) << "no upload at start with /NOUPLOAD";
    EXPECT_EQ(run.close(), 0) << run.standardError();

    // The stand-in runs detached: its record counts once its line is complete.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const std::string runs = testsupport::readFile(record);
        return !runs.empty() && runs.back() == '\n';
    }, std::chrono::seconds(30)));
    EXPECT_EQ(testsupport::readFile(record), "run:\n");
    EXPECT_TRUE(std::filesystem::exists(program + "Sync/SQL00001.TMP"));
    const std::string log = testsupport::readFile(fixture.logFile());
    EXPECT_NE(log.find("Contact::CopyServerDB - upload not complete, cannot download"), std::string::npos) << log;
    EXPECT_FALSE(win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov").text("Restart").has_value());
}

namespace {

// Starts a built program from a thread that has given up root's right to ignore file
// permissions, so the program and every program it starts obey them (the tests run as root);
// the test's own thread keeps that right.
std::unique_ptr<ProgramRun> runObeyingFilePermissions(const ProgramFixture& fixture, const std::string& name)
{
    std::unique_ptr<ProgramRun> run;
    std::thread([&] {
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
        run = std::make_unique<ProgramRun>(fixture, std::vector<std::string>{}, name);
    }).join();
    return run;
}

}  // namespace

// Six changes uploaded by the real rur.sync whose files cannot be deleted (a Sync folder without
// the right to delete): the upload says they are on the server and will not be sent again, and
// the main program's next start agrees. It tells no changes as waiting and fetches the server
// copy (with a change another PC made meanwhile) instead of working on its old one.
TEST(ProgramSyncTest, AppliedFilesThatCannotBeDeletedDoNotKeepTheServerCopyAway)
{
    ProgramFixture fixture;
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", "en_US.UTF-8", 1);
    const std::string program = fixture.programDir();
    testsupport::LayOutSyncInstallation(program, fixture.dir().sub("server"));
    std::filesystem::copy_file(RUR_PROGRAM_DIR_BUILT "rur.sync", program + "rur.sync",
                               std::filesystem::copy_options::overwrite_existing);
    // The upload's texts come from the message database of the installation.
    win::regCreateKey(win::Hive::LocalMachine, "Software\\ODBC\\ODBC.INI\\DSNmessage");
    win::RegistryKey(win::Hive::LocalMachine, "Software\\ODBC\\ODBC.INI\\DSNmessage")
        .setText("DatabaseFile", program + "Database/Message.DB");
    const std::string local = program + "Database/qortarvo_database.DB";
    const std::string server = fixture.dir().sub("server") + "server.DB";
    const std::string sync = program + "Sync/";
    std::vector<std::string> changes;
    for (int i = 1; i <= 6; ++i)
        changes.push_back("insert into CONFIGINFO (TAGNAME, NUMVAL) values ('CHANGE" + std::to_string(i) + "', " +
                          std::to_string(i) + ")");
    ASSERT_NO_FATAL_FAILURE(journalChanges(local, sync, changes));
    const auto value = [](const std::string& database, const std::string& tag) {
        WTransaction connection;
        connection.SetDatabaseFile(database);
        WQuery query(&connection);
        if (!connection.Connect() || !query.Open("select NUMVAL from CONFIGINFO where TAGNAME = '" + tag + "'") ||
            !query.MoveFirst())
            return std::string("<none>");
        return query.GetString(1);
    };
    const auto journalFiles = [&sync] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(sync))
            if (entry.path().filename().string().rfind("SQL", 0) == 0)
                names.push_back(entry.path().filename().string());
        return names.size();
    };
    ASSERT_EQ(journalFiles(), 6u);

    ASSERT_EQ(::chmod(sync.c_str(), 0500), 0);
    const std::unique_ptr<ProgramRun> upload = runObeyingFilePermissions(fixture, "rur.sync");
    ASSERT_TRUE(upload->started());
    EXPECT_EQ(upload->waitForExit(), 0) << upload->standardError();
    EXPECT_NE(upload->standardError().find("6 files in the folder " + sync), std::string::npos)
        << upload->standardError();
    EXPECT_EQ(value(server, "CHANGE6"), "6");
    ASSERT_EQ(journalFiles(), 6u) << "the folder keeps them";

    // Another PC changes the server meanwhile; the main program starts with the folder as it is.
    {
        WTransaction connection;
        connection.SetDatabaseFile(server);
        ASSERT_TRUE(connection.Connect());
        ASSERT_TRUE(connection.ExecuteDirect("insert into CONFIGINFO (TAGNAME, NUMVAL) values ('OTHERPC', 42)"));
    }
    const std::unique_ptr<ProgramRun> run = runObeyingFilePermissions(fixture, "rur.rorov");
    ASSERT_TRUE(run->started());
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::namedEventIsSet("rur.rorov") || !run->running(); }));
    ASSERT_TRUE(run->running()) << run->standardError();
    EXPECT_EQ(run->close(), 0) << run->standardError();
    ASSERT_EQ(::chmod(sync.c_str(), 0700), 0);

    EXPECT_EQ(value(local, "OTHERPC"), "42") << "the server copy was fetched";
    EXPECT_EQ(value(local, "CHANGE6"), "6");
    const std::string log = testsupport::readFile(fixture.logFile());
    EXPECT_EQ(log.find("upload not complete, cannot download"), std::string::npos) << log;
    EXPECT_NE(log.find("Contact::CopyServerDB - Server DB copied: OK"), std::string::npos) << log;
    EXPECT_EQ(log.find("wait for upload since"), std::string::npos) << log;
    for (const char* waiting : {"have been waiting for the upload", "warten seit"})
        EXPECT_EQ(run->standardError().find(waiting), std::string::npos) << run->standardError();
}

// A serial letter's history entries cut by a crash as their batch was being committed: the next
// start takes them back and says so once, with the run and the count; the start after it finds
// nothing to say.
TEST(ProgramSyncTest, TheStartSaysOnceWhatItTookBackOfACutBatch)
{
    ProgramFixture fixture;
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", "en_US.UTF-8", 1);
    const std::string program = fixture.programDir();
    testsupport::LayOutSyncInstallation(program, fixture.dir().sub("server"));
    const std::string local = program + "Database/qortarvo_database.DB";
    const std::string sync = program + "Sync/";
    // A first change of the run, committed: the database's mark vouches for what came before.
    ASSERT_NO_FATAL_FAILURE(journalChanges(local, sync, {"update CONFIGINFO set NUMVAL = NUMVAL where TAGNAME = 'DBVERSION'"}));
    std::vector<std::string> entries;
    for (int i = 1; i <= 3; ++i)
        entries.push_back("insert into CONFIGINFO (TAGNAME, NUMVAL) values ('LETTER" + std::to_string(i) + "', " +
                          std::to_string(i) + ")");
    ASSERT_NO_FATAL_FAILURE(journaltest::cutBatch(local, sync, journal::runkind::kSerialLetter, entries));
    ASSERT_EQ(journaltest::batchRecordsIn(sync).size(), 1u);

    const std::string told = "3 changes (history entries of a serial letter) were not saved";
    for (const std::size_t expected : {1u, 0u}) {
        SCOPED_TRACE(expected == 1 ? "the start after the crash" : "the start after that");
        ProgramRun run(fixture, {"/NOUPLOAD"});
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::namedEventIsSet("rur.rorov") || !run.running(); }));
        ASSERT_TRUE(run.running()) << run.standardError();
        EXPECT_EQ(run.close(), 0) << run.standardError();
        const std::string boxes = run.standardError();
        std::size_t count = 0;
        for (std::size_t at = boxes.find(told); at != std::string::npos; at = boxes.find(told, at + 1))
            ++count;
        EXPECT_EQ(count, expected) << boxes;
    }
    EXPECT_TRUE(journaltest::batchRecordsIn(sync).empty());
    EXPECT_FALSE(std::filesystem::exists(sync + "SQL00002.TMP"));
    EXPECT_TRUE(std::filesystem::exists(sync + "SQL00001.TMP"));
}

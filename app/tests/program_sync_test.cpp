// rur.rorov as a program with synchronisation configured: a change left in the journal by an
// earlier run keeps the server copy from replacing the local one, and the exit (SIGTERM, as a
// close) starts the journal upload program, here a stand-in that records its arguments.
#include "base/journal/sql_journal.h"
#include "base/journal/write_path.h"
#include "base/testsupport/program_run.h"
#include "platform/data/wtransaction.h"
#include "platform/win/registry.h"

#include <gtest/gtest.h>

#include <filesystem>

using testsupport::ProgramFixture;
using testsupport::ProgramRun;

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
    // The change an earlier run committed together with its journal file.
    {
        WTransaction connection;
        connection.SetDatabaseFile(local);
        ASSERT_TRUE(connection.Connect());
        std::filesystem::create_directories(program + "Sync");
        journal::SqlJournal journal(program + "Sync");
        journal.setEnabled(true);
        journal::WritePath writer(connection, journal, {});
        ASSERT_TRUE(writer.UpdateDB("update CONFIGINFO set NUMVAL = 99 where TAGNAME = 'DBVERSION'"));
    }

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

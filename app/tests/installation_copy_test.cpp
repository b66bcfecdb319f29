// A program folder that has run once, then copied or moved as a whole: the copy's start opens
// and writes its own databases, never the ones of the folder it came from, also when it fetches
// the copy of a server; the moved folder starts without a question about a missing database.
#include "app/tests/sync_installation.h"
#include "base/testsupport/program_run.h"
#include "base/testsupport/sqlite_script.h"
#include "platform/win/registry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;
using testsupport::ProgramFixture;
using testsupport::ProgramRun;

constexpr const char* kAddressDatabase = "Database/qortarvo_database.DB";

std::string machineText(const std::string& key, const std::string& name)
{
    return win::RegistryKey(win::Hive::LocalMachine, key).text(name).value_or("(none)");
}

// The database files (".DB") the process holds open.
std::set<std::string> openDatabases(pid_t pid)
{
    std::set<std::string> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const fs::path target = fs::read_symlink(entry.path(), error);
        if (!error && target.extension() == ".DB")
            files.insert(target.string());
    }
    return files;
}

int userVersion(const std::string& file)
{
    sqlite3* db = nullptr;
    int version = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            version = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return version;
}

// Starts the program and waits until it holds an address database open, as it does once its
// window shows the first record; the databases it holds then.
std::set<std::string> runUntilDatabaseOpen(ProgramRun& run)
{
    std::set<std::string> open;
    EXPECT_TRUE(run.started());
    EXPECT_TRUE(testsupport::waitUntil([&] {
        open = openDatabases(run.pid());
        for (const std::string& file : open)
            if (fs::path(file).filename() == "qortarvo_database.DB")
                return testsupport::namedEventIsSet("rur.rorov");
        return !run.running();
    })) << run.standardError();
    return open;
}

// From here on the program and this test take `folder` as the program folder, with the machine
// hive in it.
void useProgramFolder(const std::string& folder)
{
    ::setenv("RUR_PROGRAM_DIR", folder.c_str(), 1);
    win::regCloseStores();
}

}  // namespace

TEST(InstallationCopyTest, ACopiedOrMovedFolderWorksOnItsOwnDatabases)
{
    struct Case {
        const char* name;
        bool moved;
        bool server;
    };
    const Case cases[] = {
        {"copied", false, false},
        {"copied, with a server", false, true},
        {"moved", true, false},
        {"moved, with a server", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFixture fixture;
        const std::string original = fixture.programDir();
        {
            ProgramRun first(fixture);
            EXPECT_EQ(runUntilDatabaseOpen(first).count(original + kAddressDatabase), 1u);
            ASSERT_EQ(first.close(), 0) << first.standardError();
        }
        ASSERT_EQ(machineText("Software\\ODBC\\ODBC.INI\\DARedavadu", "DatabaseFile"), original + kAddressDatabase);
        const std::string originalDatabase = testsupport::readFile(original + kAddressDatabase);
        const int shipped = userVersion(original + kAddressDatabase);

        const std::string folder = fixture.dir().path() + (c.moved ? "moved/" : "copy/");
        if (c.moved)
            fs::rename(original, folder);
        else
            fs::copy(original, folder, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        useProgramFolder(folder);
        const std::string database = folder + kAddressDatabase;
        if (c.server) {
            const std::string serverFolder = fixture.dir().path() + "server/";
            fs::create_directories(serverFolder);
            testsupport::LayOutSyncInstallation(folder, serverFolder);
            // As the folder came: only the server is set here, the local file stays as it was stored.
            win::RegistryKey(win::Hive::LocalMachine, "Software\\ODBC\\ODBC.INI\\DARedavadu")
                .setText("DatabaseFile", original + kAddressDatabase);
            testsupport::runSqlScript(serverFolder + "server.DB", "PRAGMA user_version = 4242");
            ASSERT_NE(shipped, 4242);
        }

        ProgramRun run(fixture);
        const std::set<std::string> open = runUntilDatabaseOpen(run);
        EXPECT_EQ(open.count(database), 1u) << run.standardError();
        for (const std::string& file : open)
            EXPECT_NE(file.rfind(original, 0), 0u) << file;
        EXPECT_EQ(run.close(), 0);
        EXPECT_EQ(run.standardError().find("Cannot find the rur.rorov database file"), std::string::npos)
            << run.standardError();

        EXPECT_EQ(machineText("Software\\ODBC\\ODBC.INI\\DARedavadu", "DatabaseFile"), database);
        EXPECT_EQ(machineText("Software\\ODBC\\ODBC.INI\\DSNmessage", "DatabaseFile"), folder + "Database/Message.DB");
        if (!c.moved) {
            EXPECT_TRUE(testsupport::readFile(original + kAddressDatabase) == originalDatabase)
                << "the original's database was written";
        }
        EXPECT_EQ(userVersion(database), c.server ? 4242 : shipped);
    }
}

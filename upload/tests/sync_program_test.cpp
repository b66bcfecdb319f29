// The real rur.sync program in a temporary program directory with its own registry, runtime
// folder, message database and server database file: replay order, the rejected folder and
// the log, SyncLastUpload, the single-instance and handheld guards, the restart of the main
// program, and a kill in the middle of a long replay followed by a second run.
#include "platform/win/tests/manual_clock.h"
#include "upload_fixture.h"

#include "base/debuglog/debug_log.h"
#include "base/debuglog/debug_log_file.h"
#include "base/debuglog/debug_log_line.h"
#include "base/journal/sql_journal.h"
#include "base/testsupport/log_entries.h"
#include "base/journal/write_path.h"
#include "base/rights/client_number.h"
#include "base/rights/id_mark_table.h"
#include "base/rights/id_marks.h"
#include "base/rights/next_id.h"
#include "history/core/report_statements.h"
#include "records/address/core/address_commands.h"
#include "platform/data/dialect.h"
#include "platform/data/wtransaction.h"
#include "platform/win/named_event.h"
#include "platform/win/process.h"
#include "base/journal/tests/cut_batch.h"
#include "tests/support/shared_account.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <poll.h>
#include <set>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::string_literals;
using uploadtest::Database;
using uploadtest::exists;
using uploadtest::namesIn;
using uploadtest::readFile;
using uploadtest::TempDir;
using uploadtest::writeFile;

constexpr std::time_t kBase = 1700000000;
// The id before the range of client number 2, the number the journals of these tests are of.
constexpr std::uint32_t kClient2 = 2u << 24;
const std::string kProgram = RUR_PROGRAM_DIR_BUILT "rur.sync";

class SyncProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uploadtest::useSystemFolders(dir_);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("RUR_UNATTENDED", "1", 1);
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        ::setenv("LANG", "en_US.UTF-8", 1);
        const std::string xdg = dir_.sub("xdg");
        ::chmod(xdg.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", xdg.c_str(), 1);  // Qt's own folder, kept out of the way
        program_ = dir_.sub("program");
        journal_ = dir_.sub("program/Sync");
        dir_.sub("program/Database");
        std::filesystem::copy_file(RUR_PROGRAM_DIR_BUILT "Database/Message.DB", program_ + "Database/Message.DB");
        uploadtest::registerDataSource("DSNmessage", program_ + "Database/Message.DB");
        server_ = dir_.sub("server") + "server.db";
        Database(server_).exec(
            "CREATE TABLE address (addressid INTEGER PRIMARY KEY, companyname TEXT);"
            "CREATE TABLE ops (n INTEGER);"
            "CREATE TABLE seq (k INTEGER PRIMARY KEY AUTOINCREMENT, v TEXT);");
        uploadtest::registerDataSource("DARedavaduserver", server_);
    }

    struct Run {
        bool finished = false;
        int exitCode = -1;
        std::string boxes;  // what the unattended boxes wrote to standard error
    };

    // Starts rur.sync with its standard error in a file, after the command `runAs` when given
    // (testsupport::asAccount); waits for it unless told otherwise.
    win::Process start(const std::vector<std::string>& args, const std::vector<std::string>& runAs = {})
    {
        const std::string errors = dir_.path() + "stderr.txt";
        const int file = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int saved = ::dup(2);
        ::dup2(file, 2);
        win::Process process;
        std::string error;
        std::vector<std::string> command = runAs;
        command.push_back(kProgram);
        command.insert(command.end(), args.begin(), args.end());
        const bool started = process.start(command.front(), {command.begin() + 1, command.end()}, {}, &error);
        ::dup2(saved, 2);
        ::close(saved);
        ::close(file);
        EXPECT_TRUE(started) << error;
        return process;
    }
    Run run(const std::vector<std::string>& args, std::uint32_t timeoutMs = 20000,
            const std::vector<std::string>& runAs = {})
    {
        win::Process process = start(args, runAs);
        Run result;
        result.finished = process.wait(timeoutMs);
        if (!result.finished)
            process.terminate(1);
        result.exitCode = process.exitCode().value_or(-1);
        result.boxes = readFile(dir_.path() + "stderr.txt");
        return result;
    }

    void journal(const std::string& name, std::string_view statement, std::time_t when = kBase)
    {
        writeFile(journal_ + name, statement, when);
    }
    // The journal file of the position (from 0) in a series; returns its name.
    std::string journalAt(std::size_t position, std::string_view statement)
    {
        char name[32];
        std::snprintf(name, sizeof name, "SQL%05zX.TMP", position + 1);
        journal(name, statement);
        return name;
    }
    // A PC with a program folder of its own works on its own copy of the server database and
    // journals what it changes, as the main program does.
    void work(const std::string& pc, const std::vector<std::string>& statements)
    {
        const std::string program = dir_.sub(pc);
        std::filesystem::create_directories(program + "Sync");
        std::filesystem::copy_file(server_, program + "local.DB");
        WTransaction connection;
        connection.SetDatabaseFile(program + "local.DB");
        ASSERT_TRUE(connection.Connect());
        journal::SqlJournal journal(program + "Sync", "SQL");
        journal.setEnabled(true);
        journal::WritePath writer(connection, journal, {});
        for (const std::string& statement : statements)
            ASSERT_TRUE(writer.UpdateDB(statement)) << statement;
    }
    // rur.sync run from that PC's program folder.
    Run upload(const std::string& pc)
    {
        const std::string program = dir_.sub(pc);
        std::filesystem::create_directories(program + "Database");
        std::filesystem::copy_file(RUR_PROGRAM_DIR_BUILT "Database/Message.DB", program + "Database/Message.DB",
                                   std::filesystem::copy_options::overwrite_existing);
        ::setenv("RUR_PROGRAM_DIR", program.c_str(), 1);
        // The data sources of that PC's own machine hive.
        uploadtest::registerDataSource("DSNmessage", program + "Database/Message.DB");
        uploadtest::registerDataSource("DARedavaduserver", server_);
        const Run result = run({});
        ::setenv("RUR_PROGRAM_DIR", program_.c_str(), 1);
        EXPECT_TRUE(result.finished);
        return result;
    }

    // The whole temporary tree given to the installation's group, as a program folder several
    // accounts share has it.
    void shareInstallation(gid_t group)
    {
        uploadtest::writeFile(program_ + "logs/DEBUG.LOG", "");
        win::regCloseStores();
        testsupport::shareWithGroup(dir_.path(), group);
    }
    // rur.sync run by one account: its own registry and runtime folders, the group as its only one;
    // what its boxes said.
    std::string uploadAs(uid_t account, gid_t group, const std::vector<std::string>& args = {})
    {
        std::map<std::string, std::string> environment = testsupport::accountFolders(dir_.path(), account, group);
        environment["XDG_RUNTIME_DIR"] = environment["RUR_RUNTIME_DIR"];
        const Run result = run(args, 20000, testsupport::asAccount(account, group, environment));
        EXPECT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, 0) << result.boxes;
        return result.boxes;
    }
    // A journal file of the account, as its main program writes it.
    void journalOf(uid_t account, gid_t group, const std::string& name, std::string_view statement)
    {
        journal(name, statement);
        ASSERT_EQ(::chown((journal_ + name).c_str(), account, group), 0);
        ASSERT_EQ(::chmod((journal_ + name).c_str(), 0600), 0);
    }

    // The installation's client number, as the server settings store it.
    static void setClientNumber(int client)
    {
        win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov")
            .setText(apprights::kClientNumberValue, std::to_string(client));
    }
    // The server's table of id marks, made when missing, after the statements ran on it.
    void serverMarks(const std::vector<std::string>& statements)
    {
        WTransaction server;
        server.SetDatabaseFile(server_);
        ASSERT_TRUE(server.Connect());
        ASSERT_TRUE(apprights::EnsureIdMarkTable(server));
        for (const std::string& statement : statements)
            ASSERT_TRUE(server.ExecuteDirect(statement)) << statement;
    }
    // The number of boxes a run showed.
    static std::size_t boxCount(const std::string& boxes)
    {
        std::size_t count = 0;
        for (std::size_t at = boxes.find(kCaption); at != std::string::npos; at = boxes.find(kCaption, at + 1))
            ++count;
        return count;
    }
    static constexpr std::string_view kCaption = "rur.rorov Synchronisation: ";

    std::string debugLog() const { return readFile(program_ + "logs/DEBUG.LOG"); }
    // True when DEBUG.LOG holds the line with this level and text, in the shared line format.
    bool logged(int level, const std::string& text) const
    {
        return debugLog().find(" - " + std::to_string(level) + " - " + text + "\r\n") != std::string::npos;
    }
    // True when the log tells that the journal file was set aside for the reason.
    bool loggedSetAside(const std::string& reason, const std::string& name) const
    {
        return logged(2, "Sync::SynchronizeFile - file set aside (" + reason + "): " + journal_ + "rejected/" + name);
    }
    std::optional<std::string> syncLastUpload() const
    {
        const auto value = win::regGetValue(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov", "SyncLastUpload");
        return value ? std::optional<std::string>(value->text) : std::nullopt;
    }

    TempDir dir_;
    std::string program_;
    std::string journal_;
    std::string server_;
};

TEST_F(SyncProgramTest, ReplaysTheJournalInNumberOrderAndRecordsTheUpload)
{
    journal("SQL0000A.TMP", "insert into seq (v) values ('ten')", kBase);
    journal("SQL00002.TMP", "insert into seq (v) values ('two')", kBase + 500);
    journal("SQL00009.TMP", "insert into seq (v) values ('nine')", kBase + 100);
    journal("SQL100000.TMP", R"(insert into seq (v) values ('O\x27Neil'))", kBase - 100);
    journal("SQLFFFFF.TMP", "insert into seq (v) values ('fffff')", kBase);
    writeFile(dir_.path() + "server/rur.sync.ini", "[General]\nSecondarySyncEnabled=1\n");

    const Run result = run({});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(Database(server_).rows("SELECT v FROM seq ORDER BY k"),
              (std::vector<std::string>{"two", "nine", "ten", "fffff", "O'Neil"}));
    EXPECT_TRUE(namesIn(journal_).empty());
    ASSERT_TRUE(syncLastUpload());
    EXPECT_GT(std::stod(*syncLastUpload()), 45000.0);
    EXPECT_TRUE(logged(4, "Sync::Sync - rur.rorov synchronisation starting"));
    EXPECT_TRUE(logged(4, "Sync::Sync - secondary synchronisation enabled"));
    EXPECT_TRUE(logged(4, "Sync::Sync_Create"));
    EXPECT_TRUE(logged(4, "Sync::SynchronizeThread - thread ended"));
    EXPECT_TRUE(logged(4, "Sync::Sync_Close"));
    // Copies of the secondary journal, numbered from 1 in an empty folder.
    EXPECT_EQ(namesIn(dir_.path() + "server/Sync"), (std::vector<std::string>{"SQL00001.TMP", "SQL00002.TMP",
                                                                              "SQL00003.TMP", "SQL00004.TMP",
                                                                              "SQL00005.TMP"}));
    EXPECT_EQ(readFile(dir_.path() + "server/Sync/SQL00005.TMP"), R"(insert into seq (v) values ('O\x27Neil'))");
    EXPECT_TRUE(result.boxes.empty()) << result.boxes;
    EXPECT_FALSE(win::namedEventExists("rur.sync"));
}

// A moment long before any run of the test, so a time the upload took itself would show.
std::chrono::system_clock::time_point changeTime()
{
    return std::chrono::system_clock::from_time_t(981173106) + std::chrono::milliseconds(789);
}

TEST_F(SyncProgramTest, ChangeKeepsTheTimeItWasMadeInTheJournalAndOnTheServer)
{
    const std::string schema = "CREATE TABLE dated (id INTEGER PRIMARY KEY, created TEXT, changed TEXT, day TEXT,"
                               " note TEXT)";
    Database(server_).exec(schema);
    const std::string local = dir_.path() + "local.db";
    Database(local).exec(schema);
    {
        wintest::ManualClock clock(changeTime());
        win::ScopedProgramClock atChangeTime(clock);
        WTransaction connection;
        connection.SetDatabaseFile(local);
        ASSERT_TRUE(connection.Connect());
        journal::SqlJournal journal(program_ + "Sync", "SQL");
        journal.setEnabled(true);
        journal::WritePath writer(connection, journal, {});
        ASSERT_TRUE(writer.UpdateDB("insert into dated (id, created, changed, day, note) "
                                    "values (1, now(), NOW(), today(), 'now() and today()')"));
    }
    const std::string time = data::timestampText(changeTime());
    const std::string day = data::dateText(changeTime());
    const std::string row = "1|" + time + "|" + time + "|" + day + "|now() and today()";
    EXPECT_EQ(Database(local).rows("SELECT * FROM dated"), std::vector<std::string>{row});
    EXPECT_EQ(readFile(journal_ + "SQL00001.TMP"), "insert into dated (id, created, changed, day, note) values (1, '" +
                                                       time + "', '" + time + "', '" + day + "', 'now() and today()')");

    const Run result = run({});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    // Only the write path's series record, the folder's counter and the writers' lock file stay
    // behind; every journal file was applied.
    EXPECT_EQ(namesIn(journal_), (std::vector<std::string>{".commit-series", ".counter", ".writers"}));
    EXPECT_EQ(Database(server_).rows("SELECT * FROM dated"), std::vector<std::string>{row});
}

TEST_F(SyncProgramTest, RefusedStatementsEndInTheRejectedFolderWithTheirLogLines)
{
    Database(server_).exec("INSERT INTO address VALUES (1, 'existing')");
    const std::string duplicate = "insert into address values (1, 'again')";
    const std::string broken = "update no_such_table set x = 1";
    journal("SQL00001.TMP", duplicate);
    journal("SQL00002.TMP", broken);
    journal("SQL00003.TMP", "");
    journal("SQL00004.TMP", "insert into seq (v) values ('still applied')");

    const Run result = run({});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(namesIn(journal_), std::vector<std::string>{"rejected"});
    EXPECT_EQ(namesIn(journal_ + "rejected"), (std::vector<std::string>{"SQL00001.TMP", "SQL00002.TMP"}));
    EXPECT_EQ(readFile(journal_ + "rejected/SQL00002.TMP"), broken);
    EXPECT_EQ(Database(server_).rows("SELECT v FROM seq"), std::vector<std::string>{"still applied"});
    // Logged with its values masked, as the main program logs an insert without column names.
    EXPECT_TRUE(logged(2, "Sync::SynchronizeFile - sync warning: insert into address values ('***', '***')"));
    EXPECT_TRUE(logged(1, "Sync::SynchronizeFile - sync error: " + broken));
    EXPECT_TRUE(logged(1, "Sync::SynchronizeFile - Filename = " + journal_ + "SQL00003.TMP"));
    EXPECT_TRUE(logged(1, "Sync::SynchronizeFile - invalid file, file size = 0"));
    EXPECT_NE(debugLog().find(" - 1 - Sync::LogDbErrorMessage - error 1: SQL-State = 42000\r\n"), std::string::npos);
    // One box at the end, with the count of files set aside and their cause.
    EXPECT_EQ(boxCount(result.boxes), 1u) << result.boxes;
    EXPECT_NE(result.boxes.find("2 files were not uploaded and have been set aside in the folder " + journal_ +
                                "rejected/."),
              std::string::npos)
        << result.boxes;
    EXPECT_NE(result.boxes.find("2 changes were refused by the server database."), std::string::npos) << result.boxes;
    EXPECT_TRUE(syncLastUpload());
}

// rur.sync started in an installation whose main program never ran, where no data source of the
// message database is written yet (or where it names a file that is gone): the texts come from
// the installation's own message database, so the box says in words what happened, in German
// and in English, and never shows a tag.
TEST_F(SyncProgramTest, TextsComeFromTheInstallationItselfWhenNoDataSourceNamesThem)
{
    const struct {
        const char* lang;
        const char* text;
    } languages[] = {
        {"en_US.UTF-8", "1 file was not uploaded and has been set aside in the folder "},
        {"de_DE.UTF-8", "1 Datei wurde nicht übertragen und im Ordner "},
    };
    const char* const sources[] = {nullptr, "Database/Gone.DB"};  // the DatabaseFile of DSNmessage
    for (const char* source : sources) {
        for (const auto& language : languages) {
            SCOPED_TRACE(std::string(language.lang) + " " + (source ? source : "no data source"));
            ::setenv("LANG", language.lang, 1);
            win::regDeleteKey(win::Hive::LocalMachine, "Software\\ODBC\\ODBC.INI\\DSNmessage");
            if (source)
                uploadtest::registerDataSource("DSNmessage", program_ + source);
            std::filesystem::remove_all(journal_ + "rejected");
            journal("SQL00001.TMP", "update no_such_table set x = 1");

            const Run result = run({});
            ASSERT_TRUE(result.finished);
            EXPECT_EQ(result.exitCode, 0);
            EXPECT_TRUE(exists(journal_ + "rejected/SQL00001.TMP"));
            EXPECT_EQ(boxCount(result.boxes), 1u) << result.boxes;
            EXPECT_NE(result.boxes.find(std::string(kCaption) + language.text + journal_ + "rejected/"),
                      std::string::npos)
                << result.boxes;
            EXPECT_EQ(result.boxes.find("???"), std::string::npos) << result.boxes;
            EXPECT_FALSE(exists(program_ + "Database/Gone.DB"));
        }
    }
}

TEST_F(SyncProgramTest, NoMessageBoxSilencesEveryBox)
{
    journal("SQL00001.TMP", "update no_such_table set x = 1");
    const Run result = run({"/nomessagebox"});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.boxes.empty()) << result.boxes;
    EXPECT_TRUE(exists(journal_ + "rejected/SQL00001.TMP"));
    EXPECT_FALSE(syncLastUpload());  // no statement ran without error
}

TEST_F(SyncProgramTest, SecondInstanceEndsAtOnceTouchingNothing)
{
    journal("SQL00001.TMP", "insert into seq (v) values ('waits')");
    win::NamedEvent running;
    ASSERT_TRUE(running.create("rur.sync", win::NamedEvent::Reset::Manual, false));
    ASSERT_TRUE(running.set());

    const Run result = run({"/RESTART"}, 10000);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.boxes.empty());
    EXPECT_EQ(namesIn(journal_), std::vector<std::string>{"SQL00001.TMP"});
    EXPECT_FALSE(exists(program_ + "logs/DEBUG.LOG"));
    EXPECT_TRUE(running.isSet());  // the running upload's event is left as it was
    EXPECT_FALSE(syncLastUpload());
}

TEST_F(SyncProgramTest, HandheldExportKeepsTheJournalAndSaysWhy)
{
    journal("SQL00001.TMP", "insert into seq (v) values ('waits')");
    win::NamedEvent palm;
    ASSERT_TRUE(palm.create("rur.palmsync", win::NamedEvent::Reset::Manual, true));
    for (const bool silent : {false, true}) {
        const Run result = run(silent ? std::vector<std::string>{"/NOMESSAGEBOX"} : std::vector<std::string>{});
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.boxes.find("rur.rorov cannot synchronize while Palm HotSync is  running!\r\n\n"
                                    "rur.rorov-Synchronisation kann nicht gestartet werden w\u00e4hrend die "
                                    "Palm HotSync Synchronisation l\u00e4uft!") != std::string::npos,
                  !silent)
            << result.boxes;
        EXPECT_EQ(namesIn(journal_), std::vector<std::string>{"SQL00001.TMP"});
        EXPECT_FALSE(win::namedEventExists("rur.sync"));
    }
}

TEST_F(SyncProgramTest, RestartStartsTheMainProgramWithNoUpload)
{
    const std::string arguments = dir_.path() + "main-program-arguments.txt";
    writeFile(program_ + "rur.rorov", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + arguments + "'\n");
    ::chmod((program_ + "rur.rorov").c_str(), 0755);

    const Run result = run({"/Restart"});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    // The main program runs detached: its record counts once its line is complete (the loop
    // only bounds a program that never runs).
    for (int i = 0; i < 3000 && (readFile(arguments).empty() || readFile(arguments).back() != '\n'); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(readFile(arguments), "/NOUPLOAD\n");
    EXPECT_TRUE(logged(4, "Sync::~Sync - starting rur.rorov"));
    EXPECT_TRUE(win::regKeyExists(win::Hive::LocalMachine, "Software\\ODBC\\ODBC.INI\\DARedavaduserver"));
}

TEST_F(SyncProgramTest, MainProgramThatCannotStartSwitchesSynchronisationOff)
{
    const Run result = run({"/RESTART"});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(logged(1, "Sync::~Sync - failed to start rur.rorov"));
    EXPECT_NE(result.boxes.find("Could not start program 'rur.rorov'."), std::string::npos) << result.boxes;
    EXPECT_FALSE(win::regKeyExists(win::Hive::LocalMachine, "Software\\ODBC\\ODBC.INI\\DARedavaduserver"));
}

// The main program logs all the time an upload runs, its log above the size limit. The upload
// keeps the file the main program holds open: every line of both programs reaches it, whole,
// each program's in its order, and nothing is begun anew.
TEST_F(SyncProgramTest, UploadStartedWhileTheMainProgramLogsKeepsEveryLineOfBothInOneLog)
{
    journal("SQL00001.TMP", "insert into seq (v) values ('one')");
    debuglog::DebugLog mainProgram({});
    ASSERT_TRUE(mainProgram.Start(program_));
    // Its lines so far (a long hand-over) have brought the log above the limit.
    std::string earlier;
    std::size_t earlierLines = 0;
    for (; earlier.size() <= debuglog::kTruncateAbove; ++earlierLines)
        earlier += debuglog::formatLineNow(4, "Contact::UpdateDB - earlier " + std::to_string(earlierLines) +
                                                  std::string(1000, 'e'));
    win::NamedMutex mutex;
    ASSERT_TRUE(mutex.create(debuglog::kMutexName, false));
    ASSERT_EQ(debuglog::appendToLogFile(mutex, program_ + "logs/DEBUG.LOG", earlier), debuglog::AppendResult::Written);

    int lines = 0;
    const auto logLine = [&] { mainProgram.Write("Contact::UpdateDB - line " + std::to_string(lines++), 4); };
    logLine();
    win::Process upload = start({});
    bool ended = false;
    for (int waits = 0; !ended && waits < 2000; ++waits) {  // the bound only ends a hung upload
        logLine();
        ended = upload.wait(10);
    }
    if (!ended)
        upload.terminate(1);
    ASSERT_TRUE(ended);
    EXPECT_EQ(upload.exitCode(), 0);
    for (int i = 0; i < 100; ++i)
        logLine();
    ASSERT_TRUE(mainProgram.Stop());

    const auto entries = testsupport::parseLogEntries(debugLog());
    ASSERT_TRUE(entries.has_value()) << "not in the line format";
    std::size_t earlierSeen = 0;
    int next = 0;
    std::vector<std::string> uploadLines;
    for (const auto& entry : *entries) {
        int n = -1;
        if (entry.text.rfind("Contact::UpdateDB - earlier ", 0) == 0) {
            ++earlierSeen;
        } else if (std::sscanf(entry.text.c_str(), "Contact::UpdateDB - line %d", &n) == 1) {
            EXPECT_EQ(n, next);
            next = n + 1;
        } else {
            uploadLines.push_back(entry.text);
        }
    }
    EXPECT_EQ(earlierSeen, earlierLines);
    EXPECT_EQ(next, lines);
    ASSERT_FALSE(uploadLines.empty());
    EXPECT_EQ(uploadLines.front(), "Sync::Sync - rur.rorov synchronisation starting");
    EXPECT_NE(std::find(uploadLines.begin(), uploadLines.end(), "Sync::Sync_Close"), uploadLines.end());
    for (const std::string& text : uploadLines)
        EXPECT_EQ(text.find("DebugFile truncated"), std::string::npos) << text;
    EXPECT_EQ(Database(server_).rows("SELECT v FROM seq"), std::vector<std::string>{"one"});
}

TEST_F(SyncProgramTest, KilledInTheMiddleAndRunAgainAppliesEachStatementOnce)
{
    constexpr int kFiles = 1000;
    // Watching the deletions, the first run is killed as soon as the first file is gone: as a
    // rule while it is still deleting the files of a committed batch (several at a time), whose
    // later files are applied but present, so the second run must recognise them instead of
    // applying them again. A
    // first run that got through everything before the kill proves nothing of that; it is
    // tried again from the start (how far a run gets before the kill depends on the machine).
    std::size_t left = 0;
    for (int attempt = 0; attempt < 5 && left == 0; ++attempt) {
        SCOPED_TRACE(attempt);
        std::filesystem::remove_all(journal_);
        std::filesystem::create_directories(journal_);
        Database(server_).exec("DELETE FROM ops; DROP TABLE IF EXISTS rur_sync_batch;");
        for (int i = 1; i <= kFiles; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "SQL%05X.TMP", i);
            journal(name, "insert into ops values (" + std::to_string(i) + ")");
        }
        const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, journal_.c_str(), IN_DELETE), 0);
        win::Process first = start({});
        int deleted = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (deleted < 1 && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{watch, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            alignas(inotify_event) char buffer[4096];
            const ssize_t n = ::read(watch, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                deleted += (event->mask & IN_DELETE) != 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        first.terminate(9);  // refused only when the run had already ended by itself
        ::close(watch);
        ASSERT_GE(deleted, 1);
        left = namesIn(journal_).size();
    }
    EXPECT_GT(left, 0u) << "every first run ended before it was killed";

    const Run second = run({});
    ASSERT_TRUE(second.finished);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(namesIn(journal_).empty());
    Database server(server_);
    EXPECT_EQ(server.scalar("SELECT count(*) FROM ops"), kFiles);
    EXPECT_EQ(server.scalar("SELECT count(DISTINCT n) FROM ops"), kFiles);
    EXPECT_EQ(server.scalar("SELECT min(n) FROM ops"), 1);
    EXPECT_EQ(server.scalar("SELECT max(n) FROM ops"), kFiles);
}


// One server database and three installations. PC 2 deletes an address and uploads; PC 3, offline
// from the same state, adds a history entry to it, edits the entry and the address, and uploads.
// The server keeps no row of the deleted address, so the address that next takes its id (the
// highest free one of PC 2's range) shows nothing of the other company; PC 3 is told which of
// its changes were set aside and that they concerned a record deleted meanwhile.
TEST_F(SyncProgramTest, ChangesToAnAddressDeletedMeanwhileNeverReachANewAddressWithItsId)
{
    std::filesystem::copy_file(RUR_PROGRAM_DIR_BUILT "Database/qortarvo_database.DB", server_,
                               std::filesystem::copy_options::overwrite_existing);
    constexpr int kAddress = 2000005;  // the highest id of PC 2's range in use
    Database(server_).exec(
        "INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME, CITY) VALUES (2000005, 1, 1, 'Alte Firma', 'Ulm');"
        "INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, SURNAME) VALUES (2000050, 2000005, 1, 'Alt');"
        "INSERT INTO REPORT (REPORTID, ADDRESSID, PERSONID, USERID, REPORTTEXT) VALUES (2000070, 2000005, 2000050, "
        "1, 'earlier visit')");
    const std::string id = std::to_string(kAddress);
    work("pc2", {"update address set headquarterid = NULL where headquarterid = " + id,
                 "delete from addr_headquarter_rel where addressid = " + id,
                 "delete from report where addressid = " + id, "delete from person where addressid = " + id,
                 "update nextactions set addressid = NULL where addressid = " + id,
                 "delete from address where addressid = " + id});
    work("pc3", {"insert into report (reportid, addressid, userid, personid, datecreated, datechanged) values "
                 "(3000001, " + id + ", 1, 2000050, now(), now())",
                 "update report set REPORTTEXT = 'Angebot für Alte Firma', datechanged = now() where reportid = 3000001",
                 "update address set CITY = 'Neu-Ulm', datechanged = now() where addressid = " + id,
                 "insert into nextactions (actionid, addressid, rythm, datecreated, dateaction, actiontext) values "
                 "(3000002, " + id + ", 1, now(), now(), 'Alte Firma anrufen')"});

    EXPECT_TRUE(upload("pc2").boxes.empty());
    const Run pc3 = upload("pc3");

    Database server(server_);
    EXPECT_EQ(server.scalar("SELECT count(*) FROM ADDRESS WHERE ADDRESSID = " + id), 0);
    EXPECT_EQ(server.scalar("SELECT count(*) FROM REPORT WHERE ADDRESSID = " + id), 0);
    EXPECT_EQ(server.scalar("SELECT count(*) FROM NEXTACTIONS WHERE ADDRESSID = " + id), 0);
    EXPECT_EQ(server.scalar("SELECT count(*) FROM PERSON WHERE ADDRESSID = " + id), 0);
    const std::string pc3Sync = dir_.path() + "pc3/Sync/";
    EXPECT_EQ(namesIn(pc3Sync + "rejected"),
              (std::vector<std::string>{"SQL00001.TMP", "SQL00002.TMP", "SQL00003.TMP", "SQL00004.TMP"}));
    EXPECT_NE(pc3.boxes.find("4 files were not uploaded and have been set aside in the folder " + pc3Sync +
                             "rejected/."),
              std::string::npos)
        << pc3.boxes;
    // The two edits, and the history entry and the follow-up added under the deleted address.
    EXPECT_NE(pc3.boxes.find("4 changes concerned records deleted meanwhile."), std::string::npos) << pc3.boxes;
    EXPECT_EQ(pc3.boxes.find("refused by the server"), std::string::npos) << pc3.boxes;
    EXPECT_EQ(boxCount(pc3.boxes), 1u) << pc3.boxes;
    // The log names each file's cause in the box's words.
    const std::string pc3Log = readFile(dir_.path() + "pc3/logs/DEBUG.LOG");
    for (const char* name : {"SQL00001.TMP", "SQL00002.TMP", "SQL00003.TMP", "SQL00004.TMP"})
        EXPECT_NE(pc3Log.find("Sync::SynchronizeFile - file set aside (record deleted meanwhile): " + pc3Sync +
                              "rejected/" + name),
                  std::string::npos)
            << name << "\n" << pc3Log;
    EXPECT_EQ(pc3Log.find("statement failed on the server"), std::string::npos) << pc3Log;

    // PC 2 fetches the server copy and makes its next new address, which takes the freed id
    // (the highest free one of its range): its history and follow-ups are empty.
    const std::string next = dir_.sub("pc2-next") + "local.DB";
    std::filesystem::copy_file(server_, next);
    Database pc2(next);
    pc2.exec("INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME) VALUES (" + id + ", 1, 1, 'Neue Firma')");
    EXPECT_EQ(pc2.scalar("SELECT count(*) FROM REPORT WHERE ADDRESSID = " + id), 0);
    EXPECT_EQ(pc2.scalar("SELECT count(*) FROM NEXTACTIONS WHERE ADDRESSID = " + id), 0);
}

// PC 1 deletes user Berta (her records go to the administrator, as the user administration's
// delete batch says) and uploads. Berta, still logged in on PC 2, has made an address with its
// default person and a history entry offline, and edited her entry on an address that now is
// the administrator's. The server stores no row of a user it no longer has, where nobody could
// open it and the next user given her id would own it: her changes are set aside, counted and
// told, and every address and entry on the server keeps an owner it has. The box names the
// cause as it is, in both languages: the records were new, their owner no longer exists; none
// of them was deleted meanwhile.
TEST_F(SyncProgramTest, RecordsOfAUserDeletedMeanwhileAreSetAsideNeverStoredWithoutAnOwner)
{
    const struct {
        const char* lang;
        const char* setAside;
        const char* ownerGone;
        const char* deletedMeanwhile;
    } languages[] = {
        {"en_US.UTF-8", "5 files were not uploaded and have been set aside in the folder ",
         "5 changes concerned records whose owner no longer exists.", "deleted meanwhile"},
        {"de_DE.UTF-8", "5 Dateien wurden nicht übertragen und im Ordner ",
         "5 Änderungen betrafen Datensätze, deren Besitzer nicht mehr existiert.", "inzwischen gelöscht"},
    };
    for (const auto& language : languages) {
        SCOPED_TRACE(language.lang);
        ::setenv("LANG", language.lang, 1);
        const std::string suffix = std::string("-") + std::string(language.lang).substr(0, 2);
        std::filesystem::copy_file(RUR_PROGRAM_DIR_BUILT "Database/qortarvo_database.DB", server_,
                                   std::filesystem::copy_options::overwrite_existing);
        Database(server_).exec(
            "INSERT INTO KONTAKTUSER (USERID, USERNAME) VALUES (5, 'Berta');"
            "INSERT INTO GROUP_USER_REL (GROUPID, USERID) VALUES (1, 5);"
            "INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME) VALUES (2000001, 5, 1, 'Alte Kundin');"
            "INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, SURNAME) VALUES (2000002, 2000001, 1, 'Kern');"
            "INSERT INTO REPORT (REPORTID, ADDRESSID, PERSONID, USERID, REPORTTEXT) VALUES (2000003, 2000001, "
            "2000002, 5, 'erster Besuch')");
        work("pc1" + suffix, {"update report set userid = 1 where userid = 5",
                              "update address set userid = 1, groupid = 1 where userid = 5",
                              "delete from group_user_rel where userid = 5", "delete from kontaktuser where UserId = 5"});
        work("pc2" + suffix,
             {"insert into address (addressid, userid, groupid, datecreated, datechanged, statusnew, ccodeid) "
              "values (33554433, 5, 1, now(), now(), 1, NULL )",
              "insert into person (personid, addressid, defaultperson) values (33554433, 33554433, 1 )",
              "update address set COMPANYNAME = 'Neue Kundin', datechanged = now() where addressid = 33554433",
              "insert into report (reportid, addressid, userid, personid, datecreated, datechanged) values "
              "(33554434, 33554433, 5, 33554433, now(), now())",
              "update report set REPORTTEXT = 'zweiter Besuch', userid = 5, datechanged = now() where "
              "reportid = 2000003"});

        EXPECT_TRUE(upload("pc1" + suffix).boxes.empty());
        const Run pc2 = upload("pc2" + suffix);

        Database server(server_);
        EXPECT_EQ(server.scalar("SELECT count(*) FROM KONTAKTUSER WHERE USERID = 5"), 0);
        for (const char* table : {"ADDRESS", "REPORT", "GROUP_USER_REL"})
            EXPECT_EQ(server.scalar(std::string("SELECT count(*) FROM ") + table + " WHERE USERID = 5"), 0) << table;
        // Every address and entry can be read with its owner, as the record pages read them.
        EXPECT_EQ(server.scalar("SELECT count(*) FROM ADDRESS WHERE USERID NOT IN (SELECT USERID FROM KONTAKTUSER)"), 0);
        EXPECT_EQ(server.scalar("SELECT count(*) FROM REPORT WHERE USERID NOT IN (SELECT USERID FROM KONTAKTUSER)"), 0);
        EXPECT_EQ(server.scalar("SELECT count(*) FROM ADDRESS WHERE ADDRESSID = 33554433"), 0);
        EXPECT_EQ(server.scalar("SELECT count(*) FROM PERSON WHERE ADDRESSID = 33554433"), 0);
        EXPECT_EQ(server.rows("SELECT USERID, REPORTTEXT FROM REPORT WHERE REPORTID = 2000003"),
                  std::vector<std::string>{"1|erster Besuch"});
        const std::string pc2Sync = dir_.path() + "pc2" + suffix + "/Sync/";
        EXPECT_EQ(namesIn(pc2Sync + "rejected"), (std::vector<std::string>{"SQL00001.TMP", "SQL00002.TMP", "SQL00003.TMP",
                                                                           "SQL00004.TMP", "SQL00005.TMP"}));
        EXPECT_NE(pc2.boxes.find(language.setAside + pc2Sync + "rejected/"), std::string::npos) << pc2.boxes;
        EXPECT_NE(pc2.boxes.find(language.ownerGone), std::string::npos) << pc2.boxes;
        EXPECT_EQ(pc2.boxes.find(language.deletedMeanwhile), std::string::npos) << pc2.boxes;
        const std::string log = readFile(dir_.path() + "pc2" + suffix + "/logs/DEBUG.LOG");
        EXPECT_NE(log.find("parent record missing on the server: ADDRESS.USERID"), std::string::npos);
        EXPECT_NE(log.find("5 change(s) concerned records whose owner no longer exists"), std::string::npos) << log;
    }
}

// One installation on the road of the three-PC test: its program folder with the local copy of
// the server database, its journal and its machine hive, its client number, and the registry
// folder of the account that runs it. Each of its steps runs with the environment of that
// installation and account, as its main program would.
struct Installation {
    std::string program;
    std::string account;  // the account's registry folder
    int client = 0;
    std::unique_ptr<apprights::IdMarks> marks;
    std::unique_ptr<WTransaction> connection;
    std::unique_ptr<journal::SqlJournal> journal;
    std::unique_ptr<journal::WritePath> writer;

    Installation(std::string folder, std::string registry, int clientNumber)
        : program(std::move(folder)), account(std::move(registry)), client(clientNumber)
    {
    }
    void enter() const
    {
        ::setenv("RUR_PROGRAM_DIR", program.c_str(), 1);
        ::setenv("RUR_REGISTRY_DIR", account.c_str(), 1);
    }
    // The start of the main program: the server copy replaces the local one. The installation's
    // client number is in its machine hive, where its upload reads it too.
    void download(const std::string& server)
    {
        enter();
        win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov")
            .setText(apprights::kClientNumberValue, std::to_string(client));
        writer.reset();
        journal.reset();
        connection.reset();
        marks = std::make_unique<apprights::IdMarks>(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov");
        std::filesystem::create_directories(program + "Sync");
        std::filesystem::copy_file(server, program + "local.DB", std::filesystem::copy_options::overwrite_existing);
        connection = std::make_unique<WTransaction>();
        connection->SetDatabaseFile(program + "local.DB");
        ASSERT_TRUE(connection->Connect());
        journal = std::make_unique<journal::SqlJournal>(program + "Sync", "SQL");
        journal->setEnabled(true);
        writer = std::make_unique<journal::WritePath>(*connection, *journal, journal::LogSink{});
    }
    std::uint32_t nextId(const std::string& table, const std::string& column)
    {
        enter();
        return apprights::GetNextId(*connection, table, column, client, {}, marks.get(), 1,
                                    [this](const std::string& statement) { return writer->UpdateDB(statement); });
    }
    void write(const std::string& statement) { ASSERT_TRUE(writer->UpdateDB(statement)) << statement; }
    // The address page's "Neu": the address with its default person, then the typed names.
    addresscore::NewAddressResult newAddress(const std::string& company, const std::string& surname)
    {
        const addresscore::BatchExecutor batch{[this](const std::string& sql) { return writer->UpdateDB(sql); },
                                               [this] { return writer->BeginBatch(); },
                                               [this] { return writer->CommitBatch(); },
                                               [this] { writer->RollbackBatch(); }};
        const addresscore::NewAddressResult made =
            addresscore::CreateNewAddress(batch, [this](const std::string& t, const std::string& c) { return nextId(t, c); },
                                          {1, 1, std::nullopt});
        EXPECT_TRUE(made.ok);
        write("update address set COMPANYNAME = '" + company + "', datechanged = now() where addressid = " +
              std::to_string(made.addressId));
        write("update person set SURNAME = '" + surname + "' where personid = " + std::to_string(made.personId));
        return made;
    }
};

// How PC 2's installation hands out its next ids after the deletion.
enum class Return {
    SameRun,         // the same account, its registry as it was
    OtherAccount,    // the same program folder, started by an account with a registry of its own
    RegistryLost,    // the same program folder, both hives deleted
    Reinstalled,     // a new program folder and registry with the same client number
};

// Three PCs on one server. PC 2 makes "PC2 Temp GmbH" and uploads; PC 3 fetches it and, offline,
// changes its street, its person's second phone and adds a history entry; PC 1 deletes it and
// uploads; PC 2 (see Return) fetches the server copy and makes "PC2 Neu KG", then uploads; last
// PC 3 uploads. PC 2 never hands out the ids of the deleted address again, so PC 3's edits find
// no record: they are set aside and counted as concerning records deleted meanwhile, and "PC2
// Neu KG" stays as PC 2 made it.
TEST_F(SyncProgramTest, IdsOfADeletedAddressAreNotHandedOutAgainSoOfflineEditsOfItAreSetAside)
{
    for (const Return road : {Return::SameRun, Return::OtherAccount, Return::RegistryLost, Return::Reinstalled}) {
        SCOPED_TRACE(static_cast<int>(road));
        const std::string run = "road" + std::to_string(static_cast<int>(road)) + "/";
        server_ = dir_.sub(run + "server") + "server.db";
        std::filesystem::copy_file(RUR_PROGRAM_DIR_BUILT "Database/qortarvo_database.DB", server_);
        Installation pc1(dir_.sub(run + "pc1"), dir_.sub(run + "account1"), 1);
        Installation pc2(dir_.sub(run + "pc2"), dir_.sub(run + "account2"), 2);
        Installation pc3(dir_.sub(run + "pc3"), dir_.sub(run + "account3"), 3);

        pc2.download(server_);
        const addresscore::NewAddressResult temp = pc2.newAddress("PC2 Temp GmbH", "Temp");
        EXPECT_TRUE(upload(run + "pc2").boxes.empty());

        pc3.download(server_);
        const std::string tempId = std::to_string(temp.addressId);
        pc3.write("update address set STREET = 'Hauptstr. 3', datechanged = now() where addressid = " + tempId);
        pc3.write("update person set PHONE2 = '0711 333' where personid = " + std::to_string(temp.personId));
        const std::uint32_t entry = pc3.nextId("report", "reportid");
        ASSERT_NE(entry, 0u);
        pc3.write(historycore::InsertEntry(entry, temp.addressId, 1, temp.personId));
        pc3.write(*historycore::TextUpdate("REPORTTEXT", "Notiz zu PC2 Temp GmbH", 1, entry));

        pc1.download(server_);
        for (const std::string& statement : addresscore::DeleteAddressStatements(temp.addressId))
            pc1.write(statement);
        EXPECT_TRUE(upload(run + "pc1").boxes.empty());

        if (road == Return::RegistryLost) {
            std::filesystem::remove_all(pc2.program + "Registry");
            std::filesystem::remove_all(pc2.account);
        }
        const std::string folder = run + (road == Return::Reinstalled ? "pc2-new" : "pc2");
        const std::string account = road == Return::OtherAccount   ? "other-account"
                                    : road == Return::Reinstalled ? "account2-new"
                                                                  : "account2";
        Installation again(dir_.sub(folder), dir_.sub(run + account), 2);
        again.download(server_);
        const addresscore::NewAddressResult neu = again.newAddress("PC2 Neu KG", "Neumann");
        EXPECT_NE(neu.addressId, temp.addressId);
        EXPECT_NE(neu.personId, temp.personId);
        EXPECT_TRUE(upload(folder).boxes.empty());

        pc3.enter();
        const Run third = upload(run + "pc3");

        Database server(server_);
        const std::string neuId = std::to_string(neu.addressId);
        EXPECT_EQ(server.rows("SELECT COMPANYNAME, ifnull(STREET, '-') FROM ADDRESS WHERE ADDRESSID >= 16777216"),
                  std::vector<std::string>{"PC2 Neu KG|-"});
        EXPECT_EQ(server.rows("SELECT SURNAME, ifnull(PHONE2, '-') FROM PERSON WHERE ADDRESSID = " + neuId),
                  std::vector<std::string>{"Neumann|-"});
        EXPECT_EQ(server.scalar("SELECT count(*) FROM REPORT WHERE ADDRESSID = " + neuId), 0);
        EXPECT_EQ(server.scalar("SELECT count(*) FROM REPORT WHERE REPORTTEXT LIKE '%Temp%'"), 0);
        // The third file is the raise of PC 3's mark of history entries, which the server took.
        const std::string pc3Sync = pc3.program + "Sync/";
        EXPECT_EQ(namesIn(pc3Sync + "rejected"), (std::vector<std::string>{"SQL00001.TMP", "SQL00002.TMP",
                                                                           "SQL00004.TMP", "SQL00005.TMP"}));
        EXPECT_NE(third.boxes.find("4 files were not uploaded and have been set aside in the folder " + pc3Sync +
                                   "rejected/."),
                  std::string::npos)
            << third.boxes;
        // The history entry added under the deleted address is one of them, with the three edits.
        EXPECT_NE(third.boxes.find("4 changes concerned records deleted meanwhile."), std::string::npos)
            << third.boxes;
        ::setenv("RUR_PROGRAM_DIR", program_.c_str(), 1);
    }
}

// The server's id marks only ever rise: journal files that would lower a mark, delete one, move
// one to another client or replace it by a lower value are set aside and counted like any
// refused change, and the mark stays; the main program's own raise still goes through (also
// one below the server's mark, which leaves it as it is). The server is read back.
TEST_F(SyncProgramTest, JournalFilesThatWouldLowerAnIdMarkAreSetAsideAndTheMarkStays)
{
    setClientNumber(2);
    serverMarks({apprights::RaiseIdMarkStatement(2, "address", "addressid", kClient2 + 5000)});
    const struct {
        std::string statement;
        bool refused;
    } files[] = {
        {"update rur_id_mark set mark = 1 where client = 2 and id_column = 'address.addressid'", true},
        {"delete from rur_id_mark", true},
        {"insert or replace into rur_id_mark (client, id_column, mark) values (2, 'address.addressid', 7)", true},
        {"update rur_id_mark set client = 3 where client = 2", true},
        {"insert into rur_id_mark (client, id_column, mark) values (2, 'address.addressid', 9) "
         "on conflict (client, id_column) do update set mark = excluded.mark", true},
        {apprights::RaiseIdMarkStatement(2, "address", "addressid", kClient2 + 100), false},
        {apprights::RaiseIdMarkStatement(2, "address", "addressid", kClient2 + 6000), false},
        {apprights::RaiseIdMarkStatement(2, "person", "personid", kClient2 + 40), false},
    };
    std::vector<std::string> refused;
    for (std::size_t i = 0; i < std::size(files); ++i) {
        const std::string name = "SQL0000" + std::to_string(i + 1) + ".TMP";
        journal(name, files[i].statement);
        if (files[i].refused)
            refused.push_back(name);
    }

    const Run result = run({});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(namesIn(journal_), std::vector<std::string>{"rejected"});
    EXPECT_EQ(namesIn(journal_ + "rejected"), refused);
    EXPECT_EQ(Database(server_).rows("SELECT client, id_column, mark FROM rur_id_mark ORDER BY id_column"),
              (std::vector<std::string>{"2|address.addressid|" + std::to_string(kClient2 + 6000),
                                        "2|person.personid|" + std::to_string(kClient2 + 40)}));
    EXPECT_NE(result.boxes.find(std::to_string(refused.size()) +
                                " files were not uploaded and have been set aside in the folder " + journal_ +
                                "rejected/."),
              std::string::npos)
        << result.boxes;
    EXPECT_TRUE(logged(2, "Sync::SynchronizeFile - file set aside (it would lower an id mark): " + journal_ +
                              "rejected/SQL00001.TMP"));
}

// A journal is its PC's: it raises the id marks of that PC's client number, within the range of
// that number, and no other. A file that would raise another client's mark to the top of its
// range (so every PC of that number could make no record any more, for good), make, change,
// delete or take over another client's mark, or set the PC's own mark outside its range is set
// aside, logged with its rule and counted in the one box; the marks of the server are read back,
// and a PC of client number 3 still makes its next record from the server's copy.
TEST_F(SyncProgramTest, JournalFilesChangeOnlyTheIdMarksOfTheirOwnClientNumberWithinItsRange)
{
    setClientNumber(2);
    serverMarks({apprights::RaiseIdMarkStatement(2, "address", "addressid", 33559000),
                 apprights::RaiseIdMarkStatement(3, "address", "addressid", 50332000)});
    const char* const otherClient = "it would change an id mark of another client number than this PC's";
    const char* const outOfRange = "its id mark lies outside the id range of this PC's client number";
    const auto raise = [](int client, const char* column, const char* mark) {
        return "insert into rur_id_mark (client, id_column, mark) values (" + std::to_string(client) + ", '" + column +
               "', " + mark + ") on conflict (client, id_column) do update set mark = max(mark, excluded.mark)";
    };
    const struct {
        std::string statement;
        const char* reason;  // null: applied
    } files[] = {
        {raise(3, "address.addressid", "67108863"), otherClient},
        {raise(3, "person.personid", "50340000"), otherClient},
        {"update rur_id_mark set mark = 67108863 where client = 3", otherClient},
        {"delete from rur_id_mark where client = 3", otherClient},
        {"update rur_id_mark set client = 3 where client = 2", otherClient},
        {raise(2, "address.addressid", "9000000000"), outOfRange},
        {raise(2, "address.addressid", "50331648"), outOfRange},
        {raise(2, "report.reportid", "5"), outOfRange},
        {apprights::RaiseIdMarkStatement(2, "address", "addressid", 33560000), nullptr},
        {apprights::RaiseIdMarkStatement(2, "person", "personid", 50331647), nullptr},
        {"insert into ops values (1)", nullptr},
    };
    std::vector<std::string> names;
    std::vector<std::string> refused;
    for (std::size_t i = 0; i < std::size(files); ++i) {
        names.push_back(journalAt(i, files[i].statement));
        if (files[i].reason)
            refused.push_back(names.back());
    }

    const Run result = run({});
    ASSERT_TRUE(result.finished);
    Database server(server_);
    EXPECT_EQ(server.rows("SELECT client, id_column, mark FROM rur_id_mark ORDER BY client, id_column"),
              (std::vector<std::string>{"2|address.addressid|33560000", "2|person.personid|50331647",
                                        "3|address.addressid|50332000"}));
    EXPECT_EQ(server.rows("SELECT n FROM ops"), std::vector<std::string>{"1"});
    EXPECT_EQ(namesIn(journal_), std::vector<std::string>{"rejected"});
    EXPECT_EQ(namesIn(journal_ + "rejected"), refused);
    EXPECT_EQ(boxCount(result.boxes), 1u) << result.boxes;
    EXPECT_NE(result.boxes.find("5 changes would have changed the mark of the numbers handed out by another client "
                                "number than this PC's (2) and were refused."),
              std::string::npos)
        << result.boxes;
    EXPECT_NE(result.boxes.find("3 changes would have set the mark of the numbers handed out outside the range of "
                                "numbers of the client number 2 and were refused."),
              std::string::npos)
        << result.boxes;
    for (std::size_t i = 0; i < std::size(files); ++i)
        EXPECT_TRUE(!files[i].reason || loggedSetAside(files[i].reason, names[i])) << files[i].statement;
    EXPECT_TRUE(logged(4, "Sync::Sync - client number 2: the journal may change the id marks of its range only"));

    // A PC of client number 3 fetches the server copy and makes its next address.
    Installation pc3(dir_.sub("pc3"), dir_.sub("account3"), 3);
    pc3.download(server_);
    EXPECT_EQ(pc3.nextId("address", "addressid"), 50332001u);
    ::setenv("RUR_PROGRAM_DIR", program_.c_str(), 1);
}

// Files the upload refuses by its own rules or the server refuses lie between ordinary changes.
// Each is set aside and logged with the rule it broke; the run goes on and ends with one box that
// counts the files of each cause, in German and in English. The server is read back.
TEST_F(SyncProgramTest, RefusedFilesAreToldInOneBoxThatCountsEachCause)
{
    const std::string other = dir_.path() + "other.db";
    const std::string copy = dir_.path() + "copy.db";
    const char* const forbiddenPragma = "it runs a pragma";
    const char* const forbiddenAttach = "it attaches or detaches a database file";
    const char* const forbiddenVacuum = "it would rebuild the server database (vacuum)";
    const char* const forbiddenTransaction = "it controls the server's transaction";
    const char* const forbiddenLedger = "it reaches the upload's table of applied files";
    const struct {
        std::string name;
        std::string statement;
        const char* reason;  // null: applied
    } files[] = {
        {"SQL00001.TMP", "pragma foreign_keys = off", forbiddenPragma},
        {"SQL00002.TMP", "attach database '" + other + "' as other", forbiddenAttach},
        {"SQL00003.TMP", "vacuum", forbiddenVacuum},
        {"SQL00004.TMP", "  /* tidy */ VACUUM into '" + copy + "'", forbiddenVacuum},
        {"SQL00005.TMP", "savepoint s", forbiddenTransaction},
        {"SQL00006.TMP", "insert into ops values (1)", nullptr},
        {"SQL00007.TMP", "commit", forbiddenTransaction},
        {"SQL00008.TMP", "delete from rur_sync_batch", forbiddenLedger},
        {"SQL00009.TMP", "update rur_id_mark set mark = 1 where client = 2", "it would lower an id mark"},
        {"SQL0000A.TMP", "insert into ops values (2); insert into ops values (3)", "not one statement"},
        {"SQL0000B.TMP", "insert into address values (1, 'again')",
         "it gives a record an id outside the id range of this PC's client number"},
        {"SQL0000C.TMP", "update no_such_table set x = 1", "statement failed on the server"},
        {"SQL0000D.TMP", "drop table ops", "it would change the schema of the server database"},
        {"SQL0000E.TMP", "insert into ops values (4)", nullptr},
        {"SQLXYZ.TMP", "insert into ops values (5)", "not a journal file name"},
    };
    const struct {
        const char* lang;
        std::vector<std::string> lines;  // the box's, after its first
    } languages[] = {
        {"en_US.UTF-8",
         {"13 files were not uploaded and have been set aside in the folder " + journal_ +
              "rejected/.\r\nDetails are in logs/DEBUG.LOG.",
          "1 change was refused by the server database.",
          "1 change would have altered the structure of the server database or its checks and was refused.",
          "7 changes were statements no change file may hold (transactions, pragmas, other database files, vacuum, "
          "the list of uploaded files) and were refused.",
          "1 change would have lowered the mark of the numbers a client number has handed out and was refused.",
          "1 change would have given a record a number outside the range of numbers of the client number 2 "
          "and was refused.",
          "1 file did not hold exactly one statement and was not run.",
          "1 file was no change file by its name, kind or size and was not run."}},
        {"de_DE.UTF-8",
         {"13 Dateien wurden nicht übertragen und im Ordner " + journal_ +
              "rejected/ zurückgelegt.\r\nEinzelheiten stehen in logs/DEBUG.LOG.",
          "1 Änderung wurde von der Serverdatenbank abgelehnt.",
          "1 Änderung hätte den Aufbau der Serverdatenbank oder ihre Prüfungen verändert und wurde abgelehnt.",
          "7 Änderungen waren Anweisungen, die eine Änderungsdatei nicht enthalten darf (Transaktionen, Pragmas, "
          "andere Datenbankdateien, Vacuum, die Liste der übertragenen Dateien), und wurden abgelehnt.",
          "1 Änderung hätte den Stand der vergebenen Nummern einer Client-Nummer gesenkt und wurde abgelehnt.",
          "1 Änderung hätte einem Datensatz eine Nummer außerhalb des Nummernbereichs der Client-Nummer 2 "
          "gegeben und wurde abgelehnt.",
          "1 Datei enthielt nicht genau eine Anweisung und wurde nicht ausgeführt.",
          "1 Datei war nach Name, Art oder Größe keine Änderungsdatei und wurde nicht ausgeführt."}},
    };
    setClientNumber(2);
    for (const auto& language : languages) {
        SCOPED_TRACE(language.lang);
        ::setenv("LANG", language.lang, 1);
        std::filesystem::remove_all(journal_ + "rejected");
        std::filesystem::remove(program_ + "logs/DEBUG.LOG");
        Database(server_).exec("DELETE FROM ops; DELETE FROM address; INSERT INTO address VALUES (1, 'existing')");
        serverMarks({"DELETE FROM rur_id_mark", apprights::RaiseIdMarkStatement(2, "address", "addressid", 33559000)});
        for (const auto& file : files)
            journal(file.name, file.statement);

        const Run result = run({});
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, 0);
        Database server(server_);
        EXPECT_EQ(server.rows("SELECT n FROM ops ORDER BY rowid"), (std::vector<std::string>{"1", "4"}));
        EXPECT_EQ(server.rows("SELECT mark FROM rur_id_mark"), std::vector<std::string>{"33559000"});
        EXPECT_EQ(server.rows("SELECT companyname FROM address"), std::vector<std::string>{"existing"});
        EXPECT_FALSE(exists(other));
        EXPECT_FALSE(exists(copy));
        EXPECT_EQ(namesIn(journal_), std::vector<std::string>{"rejected"});
        EXPECT_EQ(namesIn(journal_ + "rejected").size(), 13u);
        // One box, the whole summary.
        std::string box = std::string(kCaption) + language.lines.front();
        for (std::size_t i = 1; i < language.lines.size(); ++i)
            box += "\r\n\r\n" + language.lines[i];
        EXPECT_EQ(result.boxes, box + "\n");
        for (const auto& file : files)
            EXPECT_TRUE(!file.reason || loggedSetAside(file.reason, file.name)) << file.statement;
    }
}

// A journal file changes rows only. Files that would change the server's schema (create, drop,
// alter, temporary or not), reach the upload's own temporary checks (so a mark could then be
// lowered, or an id of another range used, after all) or store an id mark that is no integer lie
// between ordinary changes: they are set aside, logged with the rule and counted in the box; the
// schema and the marks are as before, and every ordinary change is applied once.
TEST_F(SyncProgramTest, JournalFilesThatWouldChangeTheSchemaOrTheChecksAreSetAside)
{
    setClientNumber(2);
    serverMarks({apprights::RaiseIdMarkStatement(2, "address", "addressid", kClient2 + 5000)});
    // Why a file is set aside, as the log line says; none for a file that is applied. The box
    // counts the first three as refused changes.
    const char* const schemaChange = "it would change the schema of the server database";
    const char* const checks = "it reaches the upload's own temporary objects";
    const char* const notInteger = "its id mark is not an integer";
    const char* const lowered = "it would lower an id mark";
    const char* const noStatement = "not one statement";
    const char* const outsideRange = "it gives a record an id outside the id range of this PC's client number";
    const std::set<std::string_view> refusedReasons = {schemaChange, checks, notInteger};
    const std::string own = std::to_string(kClient2 + 1), ofClient3 = std::to_string((3u << 24) + 1);
    const struct {
        std::string statement;
        const char* reason;
    } files[] = {
        {"insert into ops values (1)", nullptr},
        {"drop table address", schemaChange},
        {"drop table rur_id_mark", schemaChange},
        {"create table extra (a)", schemaChange},
        {"create temp table extra (a)", schemaChange},
        {"create index ops_n on ops (n)", schemaChange},
        {"create view every_op as select n from ops", schemaChange},
        // A trigger's body makes it more than one statement: set aside for that before it runs.
        {"create trigger ops_more after insert on ops begin insert into ops values (0); end", noStatement},
        {"alter table address rename to address_old", schemaChange},
        {"alter table ops add column m integer", schemaChange},
        {"insert into ops values (2)", nullptr},
        {"drop trigger rur_id_mark_floor_update", schemaChange},
        {"delete from rur_id_mark_floor", checks},
        {"update temp.rur_id_mark_floor set mark = 0", checks},
        {"insert into ops select count(*) from sqlite_temp_master", checks},
        {"update rur_id_mark set mark = 'abc'", notInteger},
        {"update rur_id_mark set mark = 9000.5", notInteger},
        {"update rur_id_mark set mark = x'ff'", notInteger},
        {"update rur_id_mark set mark = null", notInteger},
        {"insert into rur_id_mark (client, id_column, mark) values (3, 'address.addressid', 'abc')",
         notInteger},
        {"update rur_id_mark set mark = 1 where client = 2", lowered},
        {apprights::RaiseIdMarkStatement(2, "address", "addressid", kClient2 + 6000), nullptr},
        {"insert into ops values (3)", nullptr},
        // The check of the ids' range cannot be dropped first, nor passed by an update of an id.
        {"drop trigger \"rur_id_range_address__addressid\"", schemaChange},
        {"drop trigger \"rur_id_range_address__addressid__moved\"", schemaChange},
        {"insert into address values (" + own + ", 'own')", nullptr},
        {"insert into address values (" + ofClient3 + ", 'of client 3')", outsideRange},
        {"update address set addressid = " + ofClient3 + " where addressid = " + own, outsideRange},
        {"update address set companyname = 'still own' where addressid = " + own, nullptr},
    };
    // The upload's own table of applied files, and the statistics its connection leaves at its
    // close, are no change of a journal file.
    const auto schema = [this] {
        return Database(server_).rows("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name <> "
                                      "'rur_sync_batch' AND name NOT LIKE 'sqlite_stat%' ORDER BY name");
    };
    const std::vector<std::string> schemaBefore = schema();
    std::vector<std::string> names;
    std::vector<std::string> refused;
    std::size_t notAllowed = 0;
    for (std::size_t i = 0; i < std::size(files); ++i) {
        names.push_back(journalAt(i, files[i].statement));
        if (files[i].reason)
            refused.push_back(names.back());
        notAllowed += files[i].reason && refusedReasons.contains(files[i].reason);
    }

    const Run result = run({});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(schema(), schemaBefore);
    Database server(server_);
    EXPECT_EQ(server.rows("SELECT client, id_column, mark, typeof(mark) FROM rur_id_mark ORDER BY client"),
              std::vector<std::string>{"2|address.addressid|" + std::to_string(kClient2 + 6000) + "|integer"});
    EXPECT_EQ(server.rows("SELECT n FROM ops ORDER BY rowid"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(server.rows("SELECT addressid, companyname FROM address"), std::vector<std::string>{own + "|still own"});
    EXPECT_EQ(namesIn(journal_), std::vector<std::string>{"rejected"});
    EXPECT_EQ(namesIn(journal_ + "rejected"), refused);
    EXPECT_NE(result.boxes.find(std::to_string(refused.size()) +
                                " files were not uploaded and have been set aside in the folder " + journal_ +
                                "rejected/."),
              std::string::npos)
        << result.boxes;
    EXPECT_NE(result.boxes.find(std::to_string(notAllowed) +
                                " changes would have altered the structure of the server database or its checks "
                                "and were refused."),
              std::string::npos)
        << result.boxes;
    EXPECT_EQ(result.boxes.find("refused by the server"), std::string::npos) << result.boxes;
    EXPECT_EQ(boxCount(result.boxes), 1u) << result.boxes;
    for (std::size_t i = 0; i < std::size(files); ++i)
        EXPECT_TRUE(!files[i].reason || loggedSetAside(files[i].reason, names[i])) << files[i].statement;
}

// In a program folder two accounts share, each account writes its journal files for the
// installation's group, and either account's upload runs them all in the folder's order. The
// scenario that stopped both uploads for good: B types a company name on the address page (one
// file), then A types Telefon 2 on the person page (two files, one batch); each account runs
// rur.sync in turn. The same with the files as an earlier version wrote them, each account's
// alone, B's change numbered between the two files of A's batch: A's upload stops before B's
// file and undoes A's open batch, but opens A's files to the group, so B's upload runs them all.
// After the turns the server holds what the database committed, and no journal file waits.
TEST_F(SyncProgramTest, TwoAccountsTakingTurnsBringEachOthersChangesToTheServer)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "two accounts need the tests to run as root";
    constexpr gid_t kGroup = 47000;
    constexpr uid_t kA = 47001, kB = 47002;
    const std::string local = program_ + "Database/local.DB";
    const std::string company = "update address set companyname = 'Meier & Söhne' where addressid = 1";
    const std::vector<std::string> telefon2 = {"update person set telefon2 = '0711 4711' where personid = 10",
                                               "update address set lastchange = '2026-12-18' where addressid = 1"};
    const struct {
        const char* road;
        bool earlierVersion;
        // The uploads in turn and what the server has after each: "" nothing yet, "all".
        std::vector<std::pair<uid_t, const char*>> turns;
    } cases[] = {
        {"written now", false, {{kA, "all"}, {kB, "all"}, {kA, "all"}, {kB, "all"}, {kA, "all"}, {kB, "all"}}},
        {"written by an earlier version, B's change inside A's batch", true,
         {{kA, ""}, {kB, "all"}, {kA, "all"}, {kB, "all"}, {kA, "all"}, {kB, "all"}}},
    };
    const std::string rows = "SELECT a.companyname, a.lastchange, p.telefon2 FROM address a JOIN person p "
                             "ON p.addressid = a.addressid ORDER BY a.addressid";
    for (const auto& road : cases) {
        SCOPED_TRACE(road.road);
        for (const std::string& name : namesIn(journal_))
            std::filesystem::remove_all(journal_ + name);
        std::filesystem::remove(local);
        std::filesystem::remove(server_);
        Database(server_).exec(
            "CREATE TABLE address (addressid INTEGER PRIMARY KEY, companyname TEXT, lastchange TEXT);"
            "CREATE TABLE person (personid INTEGER PRIMARY KEY, addressid INTEGER, telefon2 TEXT);"
            "INSERT INTO address VALUES (1, 'Meier', '2026-01-02');"
            "INSERT INTO person VALUES (10, 1, NULL);");
        std::filesystem::copy_file(server_, local);
        uploadtest::registerDataSource("DARedavadu", local);
        shareInstallation(kGroup);
        // Each account's program writes its change through the write path and journal.
        const auto change = [&](uid_t account, const std::vector<std::string>& statements) {
            return uploadtest::inProcessOf(account, kGroup, [&] {
                WTransaction connection;
                connection.SetDatabaseFile(local);
                if (!connection.Connect())
                    return 4;
                journal::SqlJournal sqlJournal(journal_, "SQL");
                sqlJournal.setEnabled(true);
                journal::WritePath writer(connection, sqlJournal, {});
                const bool ok = statements.size() == 1
                                    ? writer.UpdateDB(statements.front(), journal::Secrets::None)
                                    : writer.UpdateBatch(statements, nullptr, journal::Secrets::None);
                return ok ? 0 : 5;
            });
        };
        ASSERT_TRUE(change(kB, {company}));
        ASSERT_TRUE(change(kA, telefon2));
        if (road.earlierVersion) {
            // B's change between the files of A's batch, each file its account's alone.
            const std::string record = journaltest::batchRecordsIn(journal_).front();
            std::filesystem::rename(journal_ + "SQL00001.TMP", journal_ + "moved");
            std::filesystem::rename(journal_ + "SQL00002.TMP", journal_ + "SQL00001.TMP");
            std::filesystem::rename(journal_ + "moved", journal_ + "SQL00002.TMP");
            std::string text = readFile(journal_ + record);
            const std::size_t first = text.find("SQL00002.TMP ");
            ASSERT_NE(first, std::string::npos) << text;
            text.replace(first, 12, "SQL00001.TMP");
            writeFile(journal_ + record, text);
            for (const char* name : {"SQL00001.TMP", "SQL00002.TMP", "SQL00003.TMP"})
                ASSERT_EQ(::chmod((journal_ + name).c_str(), 0600), 0);
        }
        const std::vector<std::string> committed = Database(local).rows(rows);
        ASSERT_EQ(committed, std::vector<std::string>{"Meier & Söhne|2026-12-18|0711 4711"});
        for (const auto& [account, after] : road.turns) {
            SCOPED_TRACE("upload by " + std::to_string(account));
            uploadAs(account, kGroup);
            EXPECT_EQ(Database(server_).rows(rows),
                      std::string(after) == "all" ? committed
                                                  : std::vector<std::string>{"Meier|2026-01-02|NULL"});
        }
        std::vector<std::string> waiting = namesIn(journal_);
        std::erase_if(waiting, [](const std::string& name) { return name.rfind("SQL", 0) != 0; });
        EXPECT_TRUE(waiting.empty());
        EXPECT_TRUE(namesIn(journal_ + "rejected").empty());
    }
}

// Files of another account that an earlier version wrote for it alone cannot be read by this
// account's upload: it runs its own files before them, stops before the first of them and says
// so in a box, and opens its own files that wait behind them to the installation's group. The
// other account's upload then runs its own files and this account's as well.
TEST_F(SyncProgramTest, EarlierVersionsFilesOfAnotherAccountWaitForItsUploadWhichTakesThisAccountsAlong)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "two accounts need the tests to run as root";
    constexpr gid_t kGroup = 47000;
    constexpr uid_t kA = 47001, kB = 47002;
    const std::string files[][2] = {{"SQL00001.TMP", "1"}, {"SQL00002.TMP", "2"}, {"SQL00003.TMP", "3"}};
    const uid_t owners[] = {kA, kB, kA};
    // The whole temporary tree is the installation's group's; the journal files their accounts'.
    shareInstallation(kGroup);
    for (std::size_t i = 0; i < std::size(files); ++i)
        journalOf(owners[i], kGroup, files[i][0], "insert into ops values (" + files[i][1] + ")");
    const auto ops = [this] { return Database(server_).rows("SELECT n FROM ops ORDER BY rowid"); };
    const auto waiting = [this] {
        std::vector<std::string> names = namesIn(journal_);
        std::erase_if(names, [](const std::string& name) { return name.rfind("SQL", 0) != 0; });
        return names;
    };
    const std::string b = std::to_string(kB);

    std::string boxes = uploadAs(kA, kGroup);
    EXPECT_EQ(ops(), std::vector<std::string>{"1"});
    EXPECT_EQ(waiting(), (std::vector<std::string>{"SQL00002.TMP", "SQL00003.TMP"}));
    EXPECT_FALSE(exists(journal_ + "rejected/SQL00002.TMP"));
    EXPECT_NE(boxes.find("1 change of the account " + b + " waits in the folder " + journal_ +
                         ". An earlier version stored it readable for that account alone, so this account cannot "
                         "upload it."),
              std::string::npos)
        << boxes;
    EXPECT_NE(boxes.find("1 further change waits with them, so that no change reaches the server before an earlier "
                         "one or in parts. The upload of " + b + " takes it along."),
              std::string::npos)
        << boxes;
    struct stat st {};
    ASSERT_EQ(::stat((journal_ + "SQL00003.TMP").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(st.st_gid, kGroup);

    boxes = uploadAs(kB, kGroup);
    EXPECT_EQ(ops(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(waiting().empty());
    EXPECT_EQ(boxes.find("account"), std::string::npos) << boxes;
    EXPECT_TRUE(namesIn(journal_ + "rejected").empty());
    EXPECT_NE(debugLog().find("Sync::SynchronizeFile - file of another account, left for that account's upload: " +
                              journal_ + "SQL00002.TMP"),
              std::string::npos);
}

// An upload that restarts the main program, in a program folder two accounts share, stops before
// the other account's change as any does; the restarted program's start tells the changes that
// wait, naming the other account's share, so the upload only logs it: no box says it twice.
TEST_F(SyncProgramTest, UploadThatRestartsTheMainProgramLeavesTheOtherAccountsChangesToItsStart)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "two accounts need the tests to run as root";
    constexpr gid_t kGroup = 47010;
    constexpr uid_t kA = 47011, kB = 47012;
    const std::string arguments = dir_.path() + "main-program-arguments.txt";
    writeFile(program_ + "rur.rorov", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + arguments + "'\n");
    writeFile(arguments, "");
    shareInstallation(kGroup);
    ::chmod((program_ + "rur.rorov").c_str(), 0770);
    journalOf(kB, kGroup, "SQL00001.TMP", "insert into ops values (1)");
    journalOf(kA, kGroup, "SQL00002.TMP", "insert into ops values (2)");

    const std::string boxes = uploadAs(kA, kGroup, {"/RESTART"});
    EXPECT_EQ(boxes.find("account"), std::string::npos) << boxes;
    EXPECT_NE(debugLog().find("upload stopped before the changes of another account (" + std::to_string(kB) +
                              "): 1 file(s) of other accounts and 1 of this account wait"),
              std::string::npos)
        << debugLog();
    EXPECT_TRUE(Database(server_).rows("SELECT n FROM ops").empty());
    EXPECT_TRUE(exists(journal_ + "SQL00001.TMP"));
    EXPECT_TRUE(exists(journal_ + "SQL00002.TMP"));
    // The main program was restarted, whose start tells them.
    for (int i = 0; i < 3000 && (readFile(arguments).empty() || readFile(arguments).back() != '\n'); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(readFile(arguments), "/NOUPLOAD\n");
}

// In a program folder two accounts share, the folder of set-aside files is the installation's:
// made by whichever account's upload first sets a file aside, the other account's upload sets its
// refused files aside there too and says so in its box. A folder this account cannot write (as
// an earlier version made it, 2700 for the account that made it) leaves the refused file in Sync/,
// and the end box says which folder refused it and why.
TEST_F(SyncProgramTest, EachAccountOfASharedInstallationSetsItsRefusedFilesAsideOrSaysWhyNot)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "two accounts need the tests to run as root";
    constexpr gid_t kGroup = 47120;
    constexpr uid_t kA = 47121, kB = 47122;
    const std::string rejected = journal_ + "rejected/";
    const struct {
        const char* road;
        bool earlierFolder;  // rejected/ left 2700 for account A before either upload
        std::vector<std::string> setAside;  // the files in rejected/ after both uploads
        std::vector<std::string> waiting;   // the journal files still in Sync/
        std::string boxOfB;                 // the start of B's box
    } cases[] = {
        {"the folder made by the other account's upload", false, {"SQL00001.TMP", "SQL00002.TMP"}, {},
         "1 file was not uploaded and has been set aside in the folder " + rejected +
             ".\r\nDetails are in logs/DEBUG.LOG."},
        {"a folder an earlier version left to the other account", true, {"SQL00001.TMP"}, {"SQL00002.TMP"},
         "1 refused file could not be set aside in the folder " + rejected +
             ": Permission denied\r\nIt stays in the folder " + journal_ +
             " and holds up the upload of later changes until this account may write to the folder " + rejected +
             ". Details are in logs/DEBUG.LOG."},
    };
    for (const auto& road : cases) {
        SCOPED_TRACE(road.road);
        std::filesystem::remove_all(rejected);
        shareInstallation(kGroup);
        if (road.earlierFolder) {
            std::filesystem::create_directory(rejected);
            ASSERT_EQ(::chown(rejected.c_str(), kA, kGroup), 0);
            ASSERT_EQ(::chmod(rejected.c_str(), 02700), 0);
        }
        journalOf(kA, kGroup, "SQL00001.TMP", "pragma foreign_keys = off");
        EXPECT_NE(uploadAs(kA, kGroup).find("1 file was not uploaded and has been set aside"), std::string::npos);
        journalOf(kB, kGroup, "SQL00002.TMP", "pragma foreign_keys = off");
        const std::string boxes = uploadAs(kB, kGroup);
        EXPECT_EQ(boxes.rfind(std::string(kCaption) + road.boxOfB, 0), 0u) << boxes;
        EXPECT_EQ(boxCount(boxes), 1u) << boxes;
        EXPECT_EQ(namesIn(rejected), road.setAside);
        std::vector<std::string> waiting = namesIn(journal_);
        std::erase(waiting, "rejected");
        EXPECT_EQ(waiting, road.waiting);
        struct stat st {};
        ASSERT_EQ(::stat(rejected.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, road.earlierFolder ? 02700u : 02770u);
        EXPECT_EQ(st.st_gid, kGroup);
        if (!road.earlierFolder) {
            for (const std::string& name : road.setAside) {
                ASSERT_EQ(::stat((rejected + name).c_str(), &st), 0) << name;
                EXPECT_EQ(st.st_mode & 07777, 0660u) << name;
                EXPECT_EQ(st.st_gid, kGroup) << name;
            }
        }
        std::filesystem::remove_all(rejected);
        for (const std::string& name : road.waiting)
            std::filesystem::remove(journal_ + name);
    }
    // German words of the box that names a folder the account may not write.
    ::setenv("LANG", "de_DE.UTF-8", 1);
    std::filesystem::create_directory(rejected);
    ASSERT_EQ(::chown(rejected.c_str(), kA, kGroup), 0);
    ASSERT_EQ(::chmod(rejected.c_str(), 02700), 0);
    journalOf(kB, kGroup, "SQL00003.TMP", "pragma foreign_keys = off");
    const std::string boxes = uploadAs(kB, kGroup);
    EXPECT_NE(boxes.find("1 abgelehnte Datei konnte nicht im Ordner " + rejected + " zurückgelegt werden: "),
              std::string::npos)
        << boxes;
    EXPECT_TRUE(exists(journal_ + "SQL00003.TMP"));
}

// rur.sync started by hand after the main program died inside the commit of a batch (a
// hand-over of addresses): the batch's files hold changes the local database never took, and
// the main program's start would have removed them. The upload does the same with the same
// code and says so once: the change committed before the batch reaches the server, the batch
// does not.
TEST_F(SyncProgramTest, StartedByHandAfterACrashLeavesOutTheBatchThatWasNeverCommitted)
{
    Database(server_).exec("INSERT INTO address (addressid, companyname) VALUES (1, 'Alpha')");
    const std::string local = program_ + "Database/local.DB";
    std::filesystem::copy_file(server_, local);
    uploadtest::registerDataSource("DARedavadu", local);
    {
        WTransaction connection;
        connection.SetDatabaseFile(local);
        ASSERT_TRUE(connection.Connect());
        journal::SqlJournal sqlJournal(journal_, "SQL");
        sqlJournal.setEnabled(true);
        journal::WritePath writer(connection, sqlJournal, {});
        ASSERT_TRUE(writer.UpdateDB("insert into seq (v) values ('committed')"));
    }
    // What a process that ended between placing a batch's files and its commit leaves behind.
    writeFile(journal_ + ".batch-pending", "1");
    journal("SQL00002.TMP", "update address set companyname = 'handed over' where addressid = 1");
    journal("SQL00003.TMP", "insert into ops (n) values (1)");

    const Run result = run({});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    Database server(server_);
    EXPECT_EQ(server.rows("SELECT v FROM seq"), std::vector<std::string>{"committed"});
    EXPECT_EQ(server.rows("SELECT companyname FROM address"), std::vector<std::string>{"Alpha"});
    EXPECT_EQ(server.scalar("SELECT count(*) FROM ops"), 0);
    for (const std::string& name : namesIn(journal_))
        EXPECT_EQ(name.rfind("SQL", 0), std::string::npos) << name;
    EXPECT_FALSE(exists(journal_ + "rejected"));
    // The take-back is said once, in the upload's only box (a record of an older version names
    // no run).
    const std::string told = "2 changes (parts of a single change) were not saved";
    EXPECT_EQ(result.boxes.find(told), result.boxes.rfind(told)) << result.boxes;
    EXPECT_NE(result.boxes.find(told), std::string::npos) << result.boxes;
    EXPECT_TRUE(logged(2, "WritePath::recoverUnfinishedBatch - removed the 2 journal file(s) of a batch that was "
                          "never committed"))
        << debugLog();
}

// An upload that cannot finish says so, with the reason in words and what waits.
TEST_F(SyncProgramTest, UploadThatCannotFinishSaysWhyAndWhatWaits)
{
    const std::string missing = dir_.path() + "no-server/server.db";
    uploadtest::registerDataSource("DARedavaduserver", missing);
    journal("SQL00001.TMP", "insert into seq (v) values ('waits')");
    for (const bool silent : {false, true}) {
        const Run result = run(silent ? std::vector<std::string>{"/NOMESSAGEBOX"} : std::vector<std::string>{});
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(namesIn(journal_), std::vector<std::string>{"SQL00001.TMP"});
        if (silent) {
            EXPECT_TRUE(result.boxes.empty()) << result.boxes;
            continue;
        }
        EXPECT_NE(result.boxes.find("The upload to the server database stopped: the server database " + missing +
                                    " cannot be reached."),
                  std::string::npos)
            << result.boxes;
        EXPECT_NE(result.boxes.find("1 change of this PC waits for the next upload."), std::string::npos)
            << result.boxes;
        EXPECT_NE(debugLog().find(" - 1 - Sync::SynchronizeThread - upload stopped: the server database cannot be "
                                  "reached"),
                  std::string::npos);
    }
}

}  // namespace

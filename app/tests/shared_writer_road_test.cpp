// The road of a program folder two accounts of one group share (folders 2770, files 0660), as
// users meet it: while account B imports 1,500 addresses from a CSV file (the main program's
// import over its write path, app_shared_import_runner, started as B the way the main program
// starts its journal), account A's upload rur.sync and A's main program rur.rorov (its start
// with the upload it runs, and its end with the upload it leaves behind) run again and again.
// Each of A's runs falls into one of B's batches as it commits: B's import stops as the commit
// begins, with the batch's journal files written and its record in the folder, until A's runs
// have ended, so the overlap is made by events, never by time. (B stops in a function of its
// own connection that a trigger of the test's calls as the batch writes its commit mark: the
// moment its files wait in the folder and the database, readable by A's programs, does not yet
// hold them.) Then B's own upload takes B's
// journal to the server, and the server database is read back: every address and person of
// the import is there, B's upload showed no box, and A's runs took nothing back.
//
// Runs as root only (the accounts are made with setpriv).
#include "app/tests/sync_installation.h"
#include "base/journal/batch_record.h"
#include "base/testsupport/program_run.h"
#include "base/testsupport/sqlite_script.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/secret/password_hash.h"
#include "platform/win/named_event.h"
#include "platform/win/registry.h"
#include "tests/support/folder_opens.h"
#include "tests/support/shared_account.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

using testsupport::ProgramFixture;

namespace {

constexpr gid_t kGroup = 47100;
constexpr uid_t kAccountA = 47101;
constexpr uid_t kAccountB = 47102;
constexpr int kRecords = 1500;

// A program started as an account (testsupport::asAccount), with its standard error in a file
// and, when asked, its standard input and output as pipes of the test's.
class AccountProgram {
public:
    AccountProgram(const std::vector<std::string>& runAs, const std::vector<std::string>& command,
                   const std::string& errorFile, bool piped)
    {
        int input[2] = {-1, -1}, output[2] = {-1, -1};
        if (piped && (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0))
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (piped) {
            posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
            posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        }
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0644);
        std::vector<std::string> args = runAs;
        args.insert(args.end(), command.begin(), command.end());
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (piped) {
            ::close(input[0]);
            ::close(output[1]);
            in_ = input[1];
            out_ = output[0];
        }
    }
    ~AccountProgram()
    {
        if (in_ >= 0)
            ::close(in_);
        if (pid_ > 0 && !exitCode_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            ::close(out_);
    }
    AccountProgram(const AccountProgram&) = delete;
    AccountProgram& operator=(const AccountProgram&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // The next line of its standard output; false once the output ended.
    bool nextLine(std::string& line)
    {
        line.clear();
        char c = 0;
        for (;;) {
            const ssize_t n = ::read(out_, &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            if (c == '\n')
                return true;
            line += c;
        }
    }
    void sendLine() { (void)!::write(in_, "\n", 1); }

    std::optional<int> waitForExit(std::chrono::milliseconds timeout = testsupport::kHangBound)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!exitCode_) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() >= end)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return exitCode_;
    }
    bool running() { return !waitForExit(std::chrono::milliseconds(0)); }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::optional<int> exitCode_;
};

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

std::vector<std::string> rows(const std::string& database, const std::string& sql)
{
    WTransaction connection;
    connection.SetDatabaseFile(database);
    std::vector<std::string> found;
    if (!connection.Connect())
        return {"<cannot open " + database + ">"};
    WQuery query(&connection);
    if (!query.Open(sql))
        return {"<cannot read: " + sql + ">"};
    for (bool row = query.MoveFirst(); row; row = query.MoveNext())
        found.push_back(query.GetString(1));
    return found;
}

class SharedWriterRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "two accounts of one group need the tests to run as root";
        fixture_ = std::make_unique<ProgramFixture>();
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        ::setenv("LANG", "en_US.UTF-8", 1);
        program_ = fixture_->programDir();
        sync_ = program_ + "Sync/";
        server_ = fixture_->dir().sub("server") + "server.DB";
        testsupport::LayOutSyncInstallation(program_, fixture_->dir().sub("server"));
        // Where B's import stops (shared_import_runner.cpp): the commit-mark table as the write
        // path makes it, with a trigger that calls the runner's function. The server copy is
        // made before, without it.
        testsupport::runSqlScript(program_ + "Database/qortarvo_database.DB",
                                  "CREATE TABLE IF NOT EXISTS rur_commit_mark (slot INTEGER PRIMARY KEY CHECK "
                                  "(slot = 1), series TEXT NOT NULL, number INTEGER NOT NULL);"
                                  "CREATE TRIGGER rur_test_hold_at_mark BEFORE INSERT ON rur_commit_mark "
                                  "BEGIN SELECT rur_test_hold(NEW.number); END;");
        std::filesystem::copy_file(RUR_PROGRAM_DIR_BUILT "rur.sync", program_ + "rur.sync",
                                   std::filesystem::copy_options::overwrite_existing);
        // The upload's texts come from the message database of the installation.
        win::regCreateKey(win::Hive::LocalMachine, "Software\\ODBC\\ODBC.INI\\DSNmessage");
        win::RegistryKey(win::Hive::LocalMachine, "Software\\ODBC\\ODBC.INI\\DSNmessage")
            .setText("DatabaseFile", program_ + "Database/Message.DB");
        for (const char* folder : {"Sync", "logs", "Files"})
            std::filesystem::create_directories(program_ + folder);
        testsupport::writeFile(program_ + "logs/DEBUG.LOG", "");
        // The file B imports: 1,500 companies, each with one contact person.
        std::string csv = "Firma;Strasse;Ort;Name;Vorname\r\n";
        for (int i = 1; i <= kRecords; ++i) {
            char number[8];
            std::snprintf(number, sizeof number, "%04d", i);
            csv += std::string("Zweit-") + number + " AG;Hauptstrasse " + std::to_string(i) + ";Berlin;Person-" +
                   number + ";Eva\r\n";
        }
        csv_ = fixture_->dir().sub("import") + "zweit.csv";
        testsupport::writeFile(csv_, csv);
        // The whole temporary tree is the installation's group's; each account has its own
        // registry, runtime and home folders.
        win::regCloseStores();
        testsupport::shareWithGroup(fixture_->dir().path(), kGroup);
        // The installation's upload program, run by each account of the group.
        ASSERT_EQ(::chmod((program_ + "rur.sync").c_str(), 0750), 0);
        for (const uid_t account : {accountA_, accountB_}) {
            auto environment = testsupport::accountFolders(fixture_->dir().path(), account, kGroup);
            environment["XDG_RUNTIME_DIR"] = environment["RUR_RUNTIME_DIR"];
            const std::string home = fixture_->dir().sub("home-" + std::to_string(account));
            EXPECT_EQ(::chown(home.c_str(), account, kGroup), 0);
            environment["HOME"] = home;
            environment_[account] = environment;
        }
    }

    std::vector<std::string> as(uid_t account) { return testsupport::asAccount(account, kGroup, environment_[account]); }
    std::string log() const { return testsupport::readFile(program_ + "logs/DEBUG.LOG"); }

    // Whether the account's upload runs: its single-instance event in the account's runtime folder.
    bool uploadRuns(uid_t account)
    {
        const char* saved = std::getenv("RUR_RUNTIME_DIR");
        const std::string before = saved ? saved : "";
        ::setenv("RUR_RUNTIME_DIR", environment_[account]["RUR_RUNTIME_DIR"].c_str(), 1);
        const bool runs = win::namedEventExists("rur.sync");
        ::setenv("RUR_RUNTIME_DIR", before.c_str(), 1);
        return runs;
    }

    // rur.sync run by hand as the account; its boxes (standard error, unattended).
    std::string uploadAs(uid_t account)
    {
        const std::string errors = fixture_->dir().path() + "upload-" + std::to_string(account) + ".txt";
        ::unlink(errors.c_str());
        AccountProgram upload(as(account), {program_ + "rur.sync"}, errors, false);
        EXPECT_TRUE(upload.started());
        EXPECT_EQ(upload.waitForExit(), 0);
        return testsupport::readFile(errors);
    }

    // rur.rorov started as the account and closed as a user closes it once its start is through
    // (the take-back, the upload it runs and waits for, the server copy it may not fetch while
    // changes wait or another program of the installation has the database open); then the
    // upload its end starts has ended as well.
    void programRunAs(uid_t account)
    {
        const auto startsThrough = [this] {
            return occurrences(log(), "Contact::CopyServerDB - upload not complete, cannot download") +
                   occurrences(log(), "Contact::CopyServerDB - another program of the installation has ");
        };
        constexpr const char* kUploadStarts = "Sync::Sync - rur.rorov synchronisation starting";
        const std::size_t through = startsThrough();
        const std::size_t uploads = occurrences(log(), kUploadStarts);
        const std::string errors = fixture_->dir().path() + "program-" + std::to_string(account) + ".txt";
        AccountProgram program(as(account), {RUR_PROGRAM_DIR_BUILT "rur.rorov"}, errors, false);
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(testsupport::waitUntil([&] { return startsThrough() > through || !program.running(); }))
            << log();
        ASSERT_TRUE(program.running()) << testsupport::readFile(errors);
        ::kill(program.pid(), SIGTERM);
        EXPECT_EQ(program.waitForExit(), 0) << testsupport::readFile(errors);
        // The upload of the start and the one of the end; the latter runs detached.
        ASSERT_TRUE(testsupport::waitUntil([&] { return occurrences(log(), kUploadStarts) >= uploads + 2; })) << log();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !uploadRuns(account); }));
    }

    // The two accounts of the group.
    uid_t accountA_ = kAccountA;
    uid_t accountB_ = kAccountB;
    std::unique_ptr<ProgramFixture> fixture_;
    std::string program_;
    std::string sync_;
    std::string server_;
    std::string csv_;
    std::map<uid_t, std::map<std::string, std::string>> environment_;
};

TEST_F(SharedWriterRoadTest, AnotherAccountsUploadsAndStartsDuringAnImportLeaveEveryChangeOfItForTheServer)
{
    // B's import (eight batches of 200 records) holds at every second batch from the second on.
    // A's uploads take B's committed batches to the server as their own (the folder is shared),
    // never the batch being written; no start of A's fetches the server copy over B's database,
    // which B's import has open.
    const std::string importErrors = fixture_->dir().path() + "import.txt";
    AccountProgram import(as(kAccountB),
                          {RUR_TEST_BIN_DIR "app_shared_import_runner", program_, csv_, "2", "2"}, importErrors, true);
    ASSERT_TRUE(import.started());
    std::string line;
    int held = 0;
    std::string done;
    while (import.nextLine(line)) {
        if (line.rfind("done", 0) == 0) {
            done = line;
            continue;
        }
        if (line.rfind("held ", 0) != 0)
            continue;
        ++held;
        SCOPED_TRACE("B's batch " + line.substr(5) + " commits");
        // B's batch is being committed: its journal files and its record lie in the folder, beside
        // the records of B's committed batches, kept for B's upload.
        const std::vector<journal::OpenBatch> batches = journal::readOpenBatches(sync_, "SQL", {});
        EXPECT_EQ(std::count_if(batches.begin(), batches.end(),
                                [](const journal::OpenBatch& batch) {
                                    return batch.state == journal::BatchState::Writing;
                                }),
                  1);
        EXPECT_EQ(std::count_if(batches.begin(), batches.end(),
                                [](const journal::OpenBatch& batch) {
                                    return batch.state == journal::BatchState::Committed;
                                }),
                  static_cast<std::ptrdiff_t>(batches.size()) - 1);
        uploadAs(kAccountA);
        ASSERT_NO_FATAL_FAILURE(programRunAs(kAccountA));
        import.sendLine();
    }
    EXPECT_EQ(import.waitForExit(), 0) << testsupport::readFile(importErrors);
    EXPECT_EQ(held, 4) << "A ran during B's batches 2, 4, 6 and 8";
    // Completed, every record handled, none refused, each a new address with its person.
    EXPECT_EQ(done, "done 0 1500 0 1500 1500") << testsupport::readFile(importErrors);
    const std::string importLog = testsupport::readFile(importErrors);
    EXPECT_EQ(importLog.find("CreateFile failed"), std::string::npos) << importLog;
    EXPECT_EQ(importLog.find("WriteFile failed"), std::string::npos) << importLog;

    // A's runs left B's changes to B: nothing was taken back, and they said why, each of A's
    // starts before it started its upload, and each upload by hand.
    const std::string text = log();
    EXPECT_EQ(text.find("removed the"), std::string::npos) << text;
    EXPECT_EQ(text.find("removed temporary file of an unfinished entry"), std::string::npos) << text;
    const std::string leftAsItIs = "journal::recoverUnfinishedChanges - unfinished changes are left to their writers, "
                                   "the journal as it is: a program of the installation writes the journal";
    EXPECT_GE(occurrences(text, leftAsItIs), static_cast<std::size_t>(2 * held)) << text;
    const std::string banner = "Contact::Contact - rur.rorov starting";
    int starts = 0;
    for (std::size_t at = text.find(banner); at != std::string::npos; at = text.find(banner, at + banner.size())) {
        ++starts;
        const std::size_t upload = text.find("Contact::SyncStartUpload", at);
        const std::string start = text.substr(at, upload == std::string::npos ? upload : upload - at);
        EXPECT_NE(start.find(leftAsItIs), std::string::npos) << start;
    }
    EXPECT_EQ(starts, held);

    // B's own upload takes B's journal to the server, with no box.
    const std::string boxes = uploadAs(kAccountB);
    EXPECT_TRUE(boxes.empty()) << boxes;
    std::vector<std::string> left;
    for (const std::string& name : testsupport::namesIn(sync_))
        if (name.rfind("SQL", 0) == 0 || name == "rejected")
            left.push_back(name);
    EXPECT_TRUE(left.empty()) << testing::PrintToString(left);

    // Every company of the file on the server, each with its person.
    EXPECT_EQ(rows(server_, "select count(*) from address where companyname like 'Zweit-% AG'"),
              std::vector<std::string>{std::to_string(kRecords)});
    EXPECT_EQ(rows(server_, "select count(*) from person p join address a on a.addressid = p.addressid "
                            "where a.companyname like 'Zweit-% AG' and p.surname like 'Person-%' "
                            "and substr(p.surname, 8) = substr(a.companyname, 7, 4)"),
              std::vector<std::string>{std::to_string(kRecords)});
    for (const char* company : {"Zweit-0001 AG", "Zweit-0111 AG", "Zweit-0750 AG", "Zweit-1500 AG"})
        EXPECT_EQ(rows(server_, std::string("select count(*) from address where companyname = '") + company + "'"),
                  std::vector<std::string>{"1"})
            << company;
}

// The download of the server copy while another account's program is open: A's rur.rorov runs
// (it holds the installation's writers' lock from its start to its end), B starts its own and
// finds no change of its own waiting. B's start leaves the local database as it is (the same
// file, which A's program keeps open) and says so once; once A has ended, B's next start
// fetches the server copy.
class SharedDownloadTest : public SharedWriterRoadTest {
protected:
    SharedDownloadTest()
    {
        accountA_ = 47111;
        accountB_ = 47112;
    }

    // The account's rur.rorov, started; its boxes go to the file (standard error, unattended).
    std::unique_ptr<AccountProgram> startProgram(uid_t account, const std::string& boxes)
    {
        ::unlink(boxes.c_str());
        return std::make_unique<AccountProgram>(as(account), std::vector<std::string>{RUR_PROGRAM_DIR_BUILT "rur.rorov"},
                                                boxes, false);
    }
    static bool hasDisplay()
    {
        const char* display = std::getenv("DISPLAY");
        return display && *display;
    }
    // The account's programs show their windows on the X server the test runs under.
    void showOnDisplay(uid_t account)
    {
        std::map<std::string, std::string>& windowed = environment_[account];
        windowed["QT_QPA_PLATFORM"] = "xcb";
        windowed["DISPLAY"] = std::getenv("DISPLAY");
        if (const char* authority = std::getenv("XAUTHORITY"); authority && *authority) {
            const std::string copy = windowed["HOME"] + "/.Xauthority";
            std::filesystem::copy_file(authority, copy, std::filesystem::copy_options::overwrite_existing);
            ASSERT_EQ(::chown(copy.c_str(), account, kGroup), 0);
            windowed["XAUTHORITY"] = copy;
        }
    }
    // Ends the program as a user closes it, and the upload its end starts.
    void end(AccountProgram& program, uid_t account, const std::string& boxes)
    {
        ::kill(program.pid(), SIGTERM);
        EXPECT_EQ(program.waitForExit(), 0) << testsupport::readFile(boxes);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !uploadRuns(account); }));
    }
};

TEST_F(SharedDownloadTest, AStartLeavesTheDatabaseOfAnotherAccountsOpenProgramAndFetchesOnceItEnded)
{
    constexpr const char* kFetched = "Contact::CopyServerDB - Server DB copied: OK";
    constexpr const char* kKept = "another program of the installation has";
    constexpr const char* kBox = "The server database was not fetched: another program of this installation";
    const std::string local = program_ + "Database/qortarvo_database.DB";
    const std::string boxesA = fixture_->dir().path() + "program-a.txt";
    const std::string boxesB = fixture_->dir().path() + "program-b.txt";

    auto programA = startProgram(accountA_, boxesA);
    ASSERT_TRUE(programA->started());
    ASSERT_TRUE(testsupport::waitUntil([&] { return occurrences(log(), kFetched) == 1 || !programA->running(); }))
        << log();
    ASSERT_TRUE(programA->running()) << testsupport::readFile(boxesA);
    struct stat before {};
    ASSERT_EQ(::stat(local.c_str(), &before), 0);

    auto programB = startProgram(accountB_, boxesB);
    ASSERT_TRUE(programB->started());
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return occurrences(testsupport::readFile(boxesB), kBox) > 0 || !programB->running();
    })) << log();
    ASSERT_NO_FATAL_FAILURE(end(*programB, accountB_, boxesB));
    EXPECT_EQ(occurrences(testsupport::readFile(boxesB), kBox), 1u) << testsupport::readFile(boxesB);
    EXPECT_EQ(occurrences(log(), kFetched), 1u) << log();
    EXPECT_EQ(occurrences(log(), kKept), 1u) << log();
    struct stat after {};
    ASSERT_EQ(::stat(local.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file A's program has open was replaced";
    // A's program still works on its file: it ends as usual, and no write of it was refused.
    ASSERT_NO_FATAL_FAILURE(end(*programA, accountA_, boxesA));
    EXPECT_EQ(log().find("readonly database"), std::string::npos) << log();

    // With no other program open, B's start fetches the server copy.
    programB = startProgram(accountB_, boxesB);
    ASSERT_TRUE(programB->started());
    ASSERT_TRUE(testsupport::waitUntil([&] { return occurrences(log(), kFetched) == 2 || !programB->running(); }))
        << log();
    ASSERT_TRUE(programB->running()) << testsupport::readFile(boxesB);
    ASSERT_NO_FATAL_FAILURE(end(*programB, accountB_, boxesB));
    EXPECT_EQ(occurrences(testsupport::readFile(boxesB), kBox), 0u) << testsupport::readFile(boxesB);
    EXPECT_EQ(occurrences(log(), kKept), 1u) << log();
}

}  // namespace

namespace {

// The road of a killed batch as users meet it in a shared installation: account A's program is
// open in a real window (on the X server the test runs under) while account B's import, and
// then its hand-over, is killed as its batch commits (its journal files and its record written,
// its database not yet committed), and then a hand-over once more as its first batch's record has
// its name (its files all drafts yet). Each time B's next start takes the batch back, drafts and
// all, and says so once, though A's program holds the writers' lock, and B's uploads take only
// what B's database committed: the server, read back after every program has ended, holds the
// import's batches before the killed one and not one hand-over, and no draft of B is left.
class SharedKilledBatchTest : public SharedDownloadTest {
protected:
    SharedKilledBatchTest()
    {
        accountA_ = 47131;
        accountB_ = 47132;
    }

    // Runs B's import or hand-over until its first held batch, and kills it there. The hold's
    // trigger (as SetUp makes it: A's start fetched a server copy without it) lives only as long
    // as the runner, whose connection alone knows the function it calls.
    void killedAtItsBatch(const std::string& source, const char* firstHeld)
    {
        const std::string local = program_ + "Database/qortarvo_database.DB";
        testsupport::runSqlScript(local, "CREATE TABLE IF NOT EXISTS rur_commit_mark (slot INTEGER PRIMARY KEY CHECK "
                                         "(slot = 1), series TEXT NOT NULL, number INTEGER NOT NULL);"
                                         "CREATE TRIGGER rur_test_hold_at_mark BEFORE INSERT ON rur_commit_mark "
                                         "BEGIN SELECT rur_test_hold(NEW.number); END;");
        const std::string errors = fixture_->dir().path() + "runner.txt";
        AccountProgram runner(as(accountB_), {RUR_TEST_BIN_DIR "app_shared_import_runner", program_, source, firstHeld,
                                             "1000"},
                              errors, true);
        ASSERT_TRUE(runner.started());
        std::string line;
        bool held = false;
        while (!held && runner.nextLine(line))
            held = line.rfind("held ", 0) == 0;
        ASSERT_TRUE(held) << line << "\n" << testsupport::readFile(errors);
        ::kill(runner.pid(), SIGKILL);
        EXPECT_EQ(runner.waitForExit(), 128 + SIGKILL);
        testsupport::runSqlScript(local, "DROP TRIGGER rur_test_hold_at_mark");
    }

    // Runs B's import or hand-over until the record of its first batch has its name, its files
    // all drafts yet, and kills it there: held at its flush of the journal folder that follows.
    void killedAtItsRecord(const std::string& source)
    {
        std::atomic<pid_t> runnerPid{0};
        testsupport::FolderOpens opens(sync_, [&](pid_t opener, const std::vector<std::string>& appeared) {
            if (opener != runnerPid.load())
                return testsupport::FolderOpens::Verdict::Allow;
            for (const std::string& name : appeared)
                if (name.rfind(".batch-", 0) == 0 && name.find(".tmp") == std::string::npos)
                    return testsupport::FolderOpens::Verdict::Hold;
            return testsupport::FolderOpens::Verdict::Allow;
        });
        if (!opens.available())
            GTEST_SKIP() << "no watch of the journal folder's opens: " << opens.why();
        const std::string errors = fixture_->dir().path() + "runner.txt";
        AccountProgram runner(as(accountB_), {RUR_TEST_BIN_DIR "app_shared_import_runner", program_, source, "1000000",
                                             "1"},
                              errors, true);
        ASSERT_TRUE(runner.started());
        runnerPid = runner.pid();
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return opens.waitHeld(std::chrono::milliseconds(0)) || !runner.running(); }));
        ASSERT_TRUE(runner.running()) << testsupport::readFile(errors);
        ::kill(runner.pid(), SIGKILL);
        opens.release();  // the kill is taken before the runner goes on
        EXPECT_EQ(runner.waitForExit(), 128 + SIGKILL);
    }

    // B's drafts of journal files in the folder.
    std::vector<std::string> draftsOfB()
    {
        std::vector<std::string> drafts;
        for (const std::string& name : testsupport::namesIn(sync_)) {
            struct stat info {};
            if (name.rfind(".journal-", 0) == 0 && ::lstat((sync_ + name).c_str(), &info) == 0 &&
                info.st_uid == accountB_)
                drafts.push_back(name);
        }
        return drafts;
    }
};

TEST_F(SharedKilledBatchTest, AKilledBatchIsTakenBackAtItsAccountsStartAndNeverUploadedWhileAnotherProgramIsOpen)
{
    if (!hasDisplay())
        GTEST_SKIP() << "A's program needs an X server (run under xvfb-run)";
    ASSERT_NO_FATAL_FAILURE(showOnDisplay(accountA_));
    // A second user to hand the addresses over to, in the local copy and on the server.
    const std::string local = program_ + "Database/qortarvo_database.DB";
    for (const std::string& database : {local, server_})
        testsupport::runSqlScript(database,
                                  "INSERT INTO KONTAKTUSER (USERID, USERNAME, PASSWORD, RIGHTOWNREAD, RIGHTOWNEDIT, "
                                  "RIGHTOWNCREATE, RIGHTOWNDELETE, RIGHTOWNEXTRACT, RIGHTGROUPREAD, RIGHTGROUPEDIT, "
                                  "RIGHTGROUPCREATE, RIGHTGROUPDELETE, RIGHTGROUPEXTRACT, RIGHTALLREAD, RIGHTALLEDIT, "
                                  "RIGHTALLCREATE, RIGHTALLDELETE, RIGHTALLEXTRACT) "
                                  "VALUES (2, 'Zweiter', NULL, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)");
    const std::string boxesA = fixture_->dir().path() + "program-a.txt";
    const std::string boxesB = fixture_->dir().path() + "program-b.txt";
    auto programA = startProgram(accountA_, boxesA);
    ASSERT_TRUE(programA->started());
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return occurrences(log(), "Contact::CopyServerDB - Server DB copied: OK") == 1 || !programA->running();
    })) << log();
    ASSERT_TRUE(programA->running()) << testsupport::readFile(boxesA);

    const struct {
        const char* what;
        std::string source;
        const char* firstHeld;  // null: killed as its first batch's record has its name
        const char* told;
    } rounds[] = {
        {"import", csv_, "2", "changes (import of addresses) were not saved"},
        {"hand-over", "handover:2", "1", "changes (hand-over of addresses to another user) were not saved"},
        {"hand-over with its files drafts yet", "handover:2", nullptr,
         "changes (hand-over of addresses to another user) were not saved"},
    };
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.what);
        if (round.firstHeld) {
            ASSERT_NO_FATAL_FAILURE(killedAtItsBatch(round.source, round.firstHeld));
        } else {
            ASSERT_NO_FATAL_FAILURE(killedAtItsRecord(round.source));
            ASSERT_FALSE(draftsOfB().empty()) << "killed with its files drafts yet";
        }
        // B's start while A's program is open: the take-back is told once, then B ends.
        auto programB = startProgram(accountB_, boxesB);
        ASSERT_TRUE(programB->started());
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return occurrences(testsupport::readFile(boxesB), round.told) > 0 || !programB->running();
        })) << log();
        ASSERT_NO_FATAL_FAILURE(end(*programB, accountB_, boxesB));
        EXPECT_EQ(occurrences(testsupport::readFile(boxesB), round.told), 1u) << testsupport::readFile(boxesB);
        EXPECT_EQ(occurrences(testsupport::readFile(boxesB), "were not saved"), 1u) << testsupport::readFile(boxesB);
        // Its drafts went with its start, though A's program is open.
        EXPECT_TRUE(draftsOfB().empty()) << testing::PrintToString(draftsOfB());
        EXPECT_TRUE(programA->running()) << testsupport::readFile(boxesA);
    }
    ASSERT_NO_FATAL_FAILURE(end(*programA, accountA_, boxesA));

    // What B's database committed, and the server: the same, and nothing of a killed batch.
    const std::string imported = "select count(*) from address where companyname like 'Zweit-% AG'";
    const std::string withPerson = "select count(*) from person p join address a on a.addressid = p.addressid "
                                   "where a.companyname like 'Zweit-% AG'";
    const std::vector<std::string> committed = rows(local, imported);
    ASSERT_EQ(committed.size(), 1u);
    EXPECT_GT(std::stoi(committed[0]), 0);
    EXPECT_LT(std::stoi(committed[0]), kRecords);
    EXPECT_EQ(rows(server_, imported), committed);
    EXPECT_EQ(rows(local, withPerson), committed);
    EXPECT_EQ(rows(server_, withPerson), committed);
    const std::string handedOver = "select count(*) from address where userid = 2";
    EXPECT_EQ(rows(local, handedOver), std::vector<std::string>{"0"});
    EXPECT_EQ(rows(server_, handedOver), std::vector<std::string>{"0"});
    std::vector<std::string> left;
    for (const std::string& name : testsupport::namesIn(sync_))
        if (name.rfind("SQL", 0) == 0 || name.rfind(".batch-", 0) == 0 || name.rfind(".journal-", 0) == 0 ||
            name == "rejected")
            left.push_back(name);
    EXPECT_TRUE(left.empty()) << testing::PrintToString(left);
    EXPECT_EQ(occurrences(log(), "WritePath::recoverUnfinishedBatch - removed the"), 3u) << log();
}

}  // namespace

namespace {

// Account B's start while a change of account A waits in the shared folder before one of B's
// own: the upload B's start runs stops before A's change and B's change waits behind it. B hears
// of it once, in the box of its start that counts the changes that wait and names A's share;
// the upload its start waited for says nothing of it.
class SharedWaitingNoticeTest : public SharedDownloadTest {
protected:
    SharedWaitingNoticeTest()
    {
        accountA_ = 47141;
        accountB_ = 47142;
    }

    // A journal file of the account, as an earlier version of its main program wrote it (0600,
    // readable to it alone).
    void journalOf(uid_t account, const std::string& name, const std::string& statement)
    {
        testsupport::writeFile(sync_ + name, statement);
        ASSERT_EQ(::chown((sync_ + name).c_str(), account, kGroup), 0);
        ASSERT_EQ(::chmod((sync_ + name).c_str(), 0600), 0);
    }
};

TEST_F(SharedWaitingNoticeTest, ChangesWaitingBehindAnotherAccountsAreToldOnceAtTheStart)
{
    journalOf(accountA_, "SQL00001.TMP", "update address set companyname = 'of A' where addressid = 1");
    journalOf(accountB_, "SQL00002.TMP", "update address set companyname = 'of B' where addressid = 1");
    const std::string boxesB = fixture_->dir().path() + "program-b.txt";
    // The start's box of the changes that wait, after the login (the upload ran before it).
    const std::string waitingBox = "2 changes of this PC have been waiting for the upload";
    auto programB = startProgram(accountB_, boxesB);
    ASSERT_TRUE(programB->started());
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return occurrences(testsupport::readFile(boxesB), waitingBox) > 0 || !programB->running();
    })) << log();
    // What the start said, before the upload of the end runs.
    const std::string told = testsupport::readFile(boxesB);
    ASSERT_NO_FATAL_FAILURE(end(*programB, accountB_, boxesB));
    const std::string namedA = "of the account " + std::to_string(accountA_);
    EXPECT_EQ(occurrences(told, namedA), 1u) << told;
    EXPECT_EQ(occurrences(told, waitingBox), 1u) << told;
    EXPECT_NE(told.find("1 of them is a change of the account " + std::to_string(accountA_)), std::string::npos)
        << told;
    EXPECT_EQ(occurrences(told, "rur.rorov Synchronisation: "), 0u) << told;
    EXPECT_NE(log().find("upload stopped before the changes of another account (" + std::to_string(accountA_) +
                         "): 1 file(s) of other accounts and 1 of this account wait"),
              std::string::npos)
        << log();
    // Both changes still wait, each its account's, for the uploads in turn.
    EXPECT_EQ(rows(server_, "select companyname from address where addressid = 1"),
              rows(program_ + "Database/qortarvo_database.DB", "select companyname from address where addressid = 1"));
    std::vector<std::string> waiting;
    for (const std::string& name : testsupport::namesIn(sync_))
        if (name.rfind("SQL", 0) == 0)
            waiting.push_back(name);
    EXPECT_EQ(waiting, (std::vector<std::string>{"SQL00001.TMP", "SQL00002.TMP"}));
}

}  // namespace

namespace {

// The road of a single change killed as users meet it in a shared installation: account A's
// program is open in its window throughout, while in account B's window (a program of its own,
// app_shared_window_runner, worked by keys as B) a new address is made and "GAP-1 Firma" typed
// into its company name and the box left. B is killed at a step of that change while its record
// names it, before B's database commits it: as the journal file has its name, or as the record
// has its name and the file is still a draft; B is held at its flush of the journal folder that
// follows, an event, never a time. B's next start takes the change back, its draft with it, and
// says so once in the words of the page (the field's caption, the address), though A's program is
// open, and B's uploads take only what B's database committed: the server, read back after every
// program has ended, holds table by table what the database holds, and no draft of B is left.
class SharedKilledChangeTest : public SharedDownloadTest {
protected:
    SharedKilledChangeTest()
    {
        accountA_ = 47141;
        accountB_ = 47142;
    }

    // The user's password, as the administrator sets it, in the database and its server copy.
    void setPassword(int userId, const std::string& password)
    {
        for (const std::string& database : {program_ + "Database/qortarvo_database.DB", server_}) {
            WTransaction transaction;
            transaction.SetDatabaseFile(database);
            ASSERT_TRUE(transaction.Connect());
            WQuery update(&transaction);
            update.SetSQL("update kontaktuser set password = ? where userid = ?");
            update.SetParameter(1, WDataValue(secret::HashPassword(password, 1000)));
            update.SetParameter(2, WDataValue(userId));
            ASSERT_TRUE(update.Execute());
        }
    }

    // The road with B killed as the journal file of its change has its name, or (beforeItsName) as
    // the change's record has its name, the file still a draft.
    void killedAndStarted(bool beforeItsName);
};

void SharedKilledChangeTest::killedAndStarted(bool beforeItsName)
{
    constexpr const char* kTyped = "GAP-1 Firma";
    if (!hasDisplay())
        GTEST_SKIP() << "the programs need an X server (run under xvfb-run)";
    ASSERT_NO_FATAL_FAILURE(showOnDisplay(accountA_));
    ASSERT_NO_FATAL_FAILURE(showOnDisplay(accountB_));
    ASSERT_NO_FATAL_FAILURE(setPassword(1, "nav-pw"));
    const std::string local = program_ + "Database/qortarvo_database.DB";
    const std::string boxesA = fixture_->dir().path() + "program-a.txt";
    const std::string boxesB = fixture_->dir().path() + "program-b.txt";
    auto programA = startProgram(accountA_, boxesA);
    ASSERT_TRUE(programA->started());
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return occurrences(log(), "Contact::CopyServerDB - Server DB copied: OK") == 1 || !programA->running();
    })) << log();
    ASSERT_TRUE(programA->running()) << testsupport::readFile(boxesA);

    // B's window, held at its flush of the journal folder once the file of the typed name is in it,
    // or once a record has its name after the draft of the typed name was written.
    std::string typedIn;
    std::string typedDraft;
    bool recordAfterDraft = false;
    {
        std::atomic<pid_t> windowB{0};
        std::vector<std::string> seen;
        testsupport::FolderOpens opens(sync_, [&](pid_t opener, const std::vector<std::string>& appeared) {
            if (opener != windowB.load())
                return testsupport::FolderOpens::Verdict::Allow;
            bool afterDraft = false;  // in this pass, past the draft of the typed name
            for (const std::string& name : appeared) {
                const bool file = name.rfind("SQL", 0) == 0;
                const bool draft = name.rfind(".journal-", 0) == 0;
                const bool record = name.rfind(".batch-", 0) == 0 && name.find(".tmp") == std::string::npos;
                if (record && afterDraft)
                    recordAfterDraft = true;
                if (!typedDraft.empty() && name == typedDraft)
                    afterDraft = true;
                // A draft is read again at each open until it holds the text (it may be written
                // after its name appeared); a journal file is complete once it has its name.
                if ((!file && !draft) || std::find(seen.begin(), seen.end(), name) != seen.end())
                    continue;
                const bool typed = testsupport::readFile(sync_ + name).find(kTyped) != std::string::npos;
                if (file || typed)
                    seen.push_back(name);
                if (typed)
                    (file ? typedIn : typedDraft) = name;
                if (typed && draft)
                    afterDraft = true;
            }
            const bool hold = beforeItsName ? recordAfterDraft && typedIn.empty() : !typedIn.empty();
            return hold ? testsupport::FolderOpens::Verdict::Hold : testsupport::FolderOpens::Verdict::Allow;
        });
        if (!opens.available())
            GTEST_SKIP() << "no watch of the journal folder's opens: " << opens.why();
        environment_[accountB_]["RUR_TYPED_COMPANY"] = kTyped;
        environment_[accountB_]["RUR_TYPED_PASSWORD"] = "nav-pw";
        const std::string windowOutput = fixture_->dir().path() + "window-b.txt";
        AccountProgram window(as(accountB_),
                              {"/bin/sh", "-c", "exec \"$0\" 1>&2", RUR_TEST_BIN_DIR "app_shared_window_runner"},
                              windowOutput, false);
        ASSERT_TRUE(window.started());
        windowB = window.pid();
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return opens.waitHeld(std::chrono::milliseconds(0)) || !window.running(); }));
        ASSERT_TRUE(window.running()) << testsupport::readFile(windowOutput);
        ::kill(window.pid(), SIGKILL);
        opens.release();  // the kill is taken before the program goes on
        EXPECT_EQ(window.waitForExit(), 128 + SIGKILL);
        environment_[accountB_].erase("RUR_TYPED_COMPANY");
        environment_[accountB_].erase("RUR_TYPED_PASSWORD");
    }
    if (beforeItsName) {
        ASSERT_TRUE(typedIn.empty()) << typedIn;
        ASSERT_TRUE(std::filesystem::exists(sync_ + typedDraft)) << typedDraft;
    } else {
        ASSERT_TRUE(std::filesystem::exists(sync_ + typedIn)) << typedIn;
    }
    const std::string typed = std::string("select count(*) from address where companyname = '") + kTyped + "'";
    ASSERT_EQ(rows(local, typed), std::vector<std::string>{"0"}) << "B was killed before its commit";

    // B's start while A's program is open: the take-back is told once (its window is shown after
    // the start's boxes), then B ends.
    constexpr const char* kShown = "SearchForm::SearchForm_Show";
    const std::size_t shown = occurrences(log(), kShown);
    auto programB = startProgram(accountB_, boxesB);
    ASSERT_TRUE(programB->started());
    ASSERT_TRUE(testsupport::waitUntil([&] { return occurrences(log(), kShown) > shown || !programB->running(); }))
        << log();
    ASSERT_NO_FATAL_FAILURE(end(*programB, accountB_, boxesB));
    const std::string told = testsupport::readFile(boxesB);
    EXPECT_EQ(occurrences(told, "taken back"), 1u) << told;
    // The notice names the change as the page shows it: the company name typed into the new
    // address, which has no name without it.
    EXPECT_EQ(occurrences(told, "the change of the field Company of an address was not saved"), 1u) << told;
    const std::string uploadBoxes = uploadAs(accountB_);
    EXPECT_EQ(uploadBoxes.find("taken back"), std::string::npos) << uploadBoxes;
    EXPECT_TRUE(programA->running()) << testsupport::readFile(boxesA);
    ASSERT_NO_FATAL_FAILURE(end(*programA, accountA_, boxesA));

    // What the database committed, and the server: the same, table by table.
    EXPECT_EQ(rows(server_, typed), rows(local, typed));
    const char* tables[] = {
        "select addressid || '|' || ifnull(userid, '') || '|' || ifnull(companyname, '') || '|' || ifnull(city, '') "
        "from address order by addressid",
        "select personid || '|' || ifnull(addressid, '') || '|' || ifnull(surname, '') from person order by personid",
        "select reportid || '|' || ifnull(addressid, '') || '|' || ifnull(personid, '') from report order by reportid",
    };
    for (const char* table : tables)
        EXPECT_EQ(rows(server_, table), rows(local, table)) << table;
    std::vector<std::string> left;
    for (const std::string& name : testsupport::namesIn(sync_))
        if (name.rfind("SQL", 0) == 0 || name.rfind(".batch-", 0) == 0 || name.rfind(".journal-", 0) == 0 ||
            name == "rejected")
            left.push_back(name);
    EXPECT_TRUE(left.empty()) << testing::PrintToString(left);
}

TEST_F(SharedKilledChangeTest, AChangeKilledAsItsJournalFileAppearsIsTakenBackAtItsAccountsStartAndNeverUploaded)
{
    killedAndStarted(false);
}

TEST_F(SharedKilledChangeTest, AChangeKilledAsItsRecordNamesItBeforeItsFileIsTakenBackAndToldAtItsAccountsStart)
{
    killedAndStarted(true);
}

}  // namespace

// A program that writes the journal for long numbers each change after every change committed
// before it in the folder, whichever program wrote that: when an upload has applied and deleted
// the first files and stopped before later ones that still wait, the program's next change is
// numbered after those, so the replay runs it last and the server ends as the database did. The
// program's journal starts before the others write, so its own floor lags behind the folder.
#include "upload/journal_replay.h"

#include "upload_fixture.h"

#include "base/journal/journal_names.h"
#include "base/journal/sql_journal.h"
#include "base/journal/write_path.h"
#include "platform/data/wtransaction.h"
#include "tests/support/shared_account.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using uploadtest::Database;
using uploadtest::namesIn;
using uploadtest::TempDir;

constexpr gid_t kGroup = 47310;
constexpr uid_t kFirstAccount = 47311;
constexpr const char* kSchema = "CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT NOT NULL);"
                                "INSERT INTO t VALUES (1, 'start'), (2, 'start');";

// The roads a change takes to its number.
enum class Road { Change, Batch, NamedFile };

// One program run: its connection, its journal started from the folder, its write path.
class Program {
public:
    Program(const std::string& database, const std::string& folder) : journal_(folder, "SQL")
    {
        connection_.SetDatabaseFile(database);
        connection_.SetBusyTimeout(10000);
        connected_ = connection_.Connect();
        journal_.setEnabled(true);
        journal_.InitializeTempFileName();
        writer_.emplace(connection_, journal_, journal::LogSink{});
    }

    bool write(Road road, const std::vector<std::string>& statements)
    {
        if (!connected_)
            return false;
        switch (road) {
        case Road::Change:
            return writer_->UpdateDB(statements.front(), journal::Secrets::None);
        case Road::Batch:
            return writer_->UpdateBatch(statements, nullptr, journal::Secrets::None);
        case Road::NamedFile:
            break;
        }
        // A file named outside the write path: the caller writes it and changes the database.
        for (const std::string& statement : statements) {
            const std::optional<std::string> path = journal_.GetJournalFileName();
            if (!path || !connection_.ExecuteDirect(statement))
                return false;
            uploadtest::writeFile(*path, statement);
        }
        return true;
    }

private:
    WTransaction connection_;
    bool connected_ = false;
    journal::SqlJournal journal_;
    std::optional<journal::WritePath> writer_;
};

std::vector<std::uint64_t> waitingNumbers(const std::string& folder)
{
    std::vector<std::uint64_t> numbers;
    for (const std::string& name : namesIn(folder))
        if (const auto number = journal::journalNumberOf(name, "SQL"))
            numbers.push_back(*number);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

class LaggingWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uploadtest::useSystemFolders(dir_);
        folder_ = dir_.sub("program/Sync");
        local_ = dir_.sub("program/Database") + "local.DB";
        server_ = dir_.sub("server") + "server.db";
        held_ = dir_.sub("held");
        Database(local_).exec(kSchema);
        Database(server_).exec(kSchema);
    }

    // The upload as it runs: every waiting file in the folder's order, each deleted once applied.
    void upload()
    {
        upload::ReplaySettings settings;
        settings.journalDirectory = folder_;
        settings.localDatabaseFile = local_;
        settings.databaseFile = server_;
        upload::ReplayHost host;
        host.log = [](std::string_view, int) {};
        upload::JournalReplay(settings, host).SynchronizeThread();
    }

    // An upload that applies and deletes the files up to `last` and stops before the next ones,
    // as before a batch still being written: those stay waiting.
    void uploadUpTo(std::uint64_t last)
    {
        std::vector<std::string> later;
        for (const std::string& name : namesIn(folder_)) {
            const auto number = journal::journalNumberOf(name, "SQL");
            if (number && *number > last) {
                std::filesystem::rename(folder_ + name, held_ + name);
                later.push_back(name);
            }
        }
        upload();
        for (const std::string& name : later)
            std::filesystem::rename(held_ + name, folder_ + name);
    }

    std::vector<std::string> rows(const std::string& database) { return Database(database).rows("SELECT k, v FROM t ORDER BY k"); }

    TempDir dir_;
    std::string folder_;
    std::string local_;
    std::string server_;
    std::string held_;
};

TEST_F(LaggingWriterTest, TheNextChangeOfAProgramBehindTheFolderIsNumberedAfterEveryWaitingFile)
{
    struct Case {
        const char* name;
        Road road;
        std::vector<std::string> statements;
    };
    const std::vector<Case> cases = {
        {"single change", Road::Change, {"update t set v = 'late' where k = 1"}},
        {"batch", Road::Batch, {"update t set v = 'late' where k = 1", "update t set v = 'late' where k = 2"}},
        {"file named outside the write path", Road::NamedFile, {"update t set v = 'late' where k = 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : namesIn(folder_))
            std::filesystem::remove_all(folder_ + name);
        Database(local_).exec("UPDATE t SET v = 'start'");
        Database(server_).exec("UPDATE t SET v = 'start'");

        Program longRunning(local_, folder_);
        ASSERT_TRUE(longRunning.write(Road::Change, {"update t set v = 'first' where k = 1"}));
        {
            Program other(local_, folder_);
            for (const char* value : {"o1", "o2", "o3", "o4"})
                ASSERT_TRUE(other.write(Road::Change, {"update t set v = '" + std::string(value) +
                                                       "' where k in (1, 2)"}));
        }
        const std::vector<std::uint64_t> written = waitingNumbers(folder_);
        ASSERT_EQ(written.size(), 5u);
        uploadUpTo(written[2]);
        const std::vector<std::uint64_t> waiting = waitingNumbers(folder_);
        ASSERT_EQ(waiting, (std::vector<std::uint64_t>{written[3], written[4]}));

        ASSERT_TRUE(longRunning.write(c.road, c.statements));
        const std::vector<std::uint64_t> after = waitingNumbers(folder_);
        ASSERT_EQ(after.size(), waiting.size() + c.statements.size());
        for (std::uint64_t number : after) {
            if (std::find(waiting.begin(), waiting.end(), number) == waiting.end()) {
                EXPECT_GT(number, waiting.back()) << "the late change replays before changes committed earlier";
            }
        }

        upload();
        EXPECT_EQ(rows(server_), rows(local_));
        EXPECT_TRUE(waitingNumbers(folder_).empty());
    }
}

// Two accounts of a shared program folder, each its own process: the first account's program
// keeps running while the second's writes and uploads.
class SharedLaggingWriterTest : public LaggingWriterTest {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "two accounts need the tests to run as root";
        LaggingWriterTest::SetUp();
        testsupport::shareWithGroup(dir_.path(), kGroup);
    }

    static bool asAccount(int account, const std::function<int()>& work)
    {
        return uploadtest::inProcessOf(kFirstAccount + static_cast<uid_t>(account), kGroup, work);
    }
};

// The program of an account in a process of its own, which writes a change each time it is told.
class RunningProgram {
public:
    RunningProgram(uid_t account, gid_t group, const std::string& database, const std::string& folder)
    {
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            const gid_t groups[] = {group};
            if (::setgroups(1, groups) != 0 || ::setgid(group) != 0 || ::setuid(account) != 0)
                ::_exit(3);
            Program program(database, folder);
            std::string statement;
            char c;
            while (::read(toChild[0], &c, 1) == 1) {
                if (c != '\n') {
                    statement += c;
                    continue;
                }
                const char answer = program.write(Road::Change, {statement}) ? '1' : '0';
                statement.clear();
                if (::write(fromChild[1], &answer, 1) != 1)
                    ::_exit(4);
            }
            ::_exit(0);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        to_ = toChild[1];
        from_ = fromChild[0];
    }
    ~RunningProgram()
    {
        if (to_ >= 0)
            ::close(to_);
        if (from_ >= 0)
            ::close(from_);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }

    bool write(const std::string& statement)
    {
        const std::string line = statement + "\n";
        char answer = 0;
        return pid_ > 0 && ::write(to_, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
               ::read(from_, &answer, 1) == 1 && answer == '1';
    }

private:
    pid_t pid_ = -1;
    int to_ = -1;
    int from_ = -1;
};

TEST_F(SharedLaggingWriterTest, AnotherAccountsProgramBehindTheFolderNumbersItsChangeAfterTheWaitingFiles)
{
    RunningProgram longRunning(kFirstAccount, kGroup, local_, folder_);
    ASSERT_TRUE(longRunning.write("update t set v = 'first' where k = 1"));
    ASSERT_TRUE(asAccount(1, [&] {
        Program other(local_, folder_);
        for (const char* value : {"o1", "o2", "o3", "o4"})
            if (!other.write(Road::Change, {"update t set v = '" + std::string(value) + "' where k in (1, 2)"}))
                return 1;
        return 0;
    }));
    const std::vector<std::uint64_t> written = waitingNumbers(folder_);
    ASSERT_EQ(written.size(), 5u);
    ASSERT_TRUE(asAccount(1, [&] {
        uploadUpTo(written[2]);
        return 0;
    }));
    const std::vector<std::uint64_t> waiting = waitingNumbers(folder_);
    ASSERT_EQ(waiting, (std::vector<std::uint64_t>{written[3], written[4]}));

    ASSERT_TRUE(longRunning.write("update t set v = 'late' where k = 1"));
    const std::vector<std::uint64_t> after = waitingNumbers(folder_);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_GT(after.back(), waiting.back());
    EXPECT_EQ(after.front(), waiting.front()) << "the late change replays before changes committed earlier";

    ASSERT_TRUE(asAccount(1, [&] {
        upload();
        return 0;
    }));
    EXPECT_EQ(rows(server_), rows(local_));
    EXPECT_TRUE(waitingNumbers(folder_).empty());
}

}  // namespace

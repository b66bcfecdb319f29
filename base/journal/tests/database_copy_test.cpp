// Whole-file copies of the database: a copy replaces the target's content and leaves no journal
// or temporary file; a copy that cannot complete leaves the old target as it was; a file in use
// is reported as busy.
#include "base/journal/database_copy.h"
#include "base/journal/sql_journal.h"
#include "platform/win/files.h"

#include "journal_test_support.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace journaltest;
using journal::copyDatabaseFile;
using journal::CopyOutcome;

namespace {

class DatabaseCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server_ = dir_.sub("server") + "address.DB";
        local_ = dir_.sub("local") + "address.DB";
        runSql(server_, "CREATE TABLE T (NAME TEXT); INSERT INTO T VALUES ('server');");
        runSql(local_, "CREATE TABLE T (NAME TEXT); INSERT INTO T VALUES ('local'), ('local 2');");
        ::chmod(local_.c_str(), 0640);
    }

    // The names in the target's folder other than the database itself.
    std::vector<std::string> besideLocal() const
    {
        std::vector<std::string> names = namesIn(dir_.path() + "local");
        names.erase(std::remove(names.begin(), names.end(), "address.DB"), names.end());
        return names;
    }

    TempDir dir_;
    std::string server_;
    std::string local_;
};

TEST_F(DatabaseCopyTest, ReplacesTheContentAndKeepsThePermissionsOfTheOldFile)
{
    writeFile(local_ + "-journal", "");  // a stale journal of the old file
    const auto result = copyDatabaseFile(server_, local_);
    ASSERT_EQ(result.outcome, CopyOutcome::Copied) << result.message;
    EXPECT_EQ(rows(local_, "SELECT NAME FROM T"), (std::vector<std::string>{"server"}));
    EXPECT_TRUE(besideLocal().empty()) << besideLocal().front();
    struct stat st {};
    ASSERT_EQ(::stat(local_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // The other direction creates a missing target.
    const std::string fresh = dir_.sub("newserver") + "address.DB";
    ASSERT_TRUE(copyDatabaseFile(local_, fresh).copied());
    EXPECT_EQ(rows(fresh, "SELECT NAME FROM T"), (std::vector<std::string>{"server"}));
}

TEST_F(DatabaseCopyTest, ACopyGivesOthersNoAccess)
{
    const auto modeOf = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 07777u;
    };
    // Files an older version left readable, or writable, by everybody.
    ::chmod(local_.c_str(), 0644);
    ::chmod(server_.c_str(), 0666);
    ASSERT_TRUE(copyDatabaseFile(server_, local_).copied());
    EXPECT_EQ(modeOf(local_), 0640u);
    const std::string fresh = dir_.sub("newserver") + "address.DB";
    ASSERT_TRUE(copyDatabaseFile(server_, fresh).copied());
    EXPECT_EQ(modeOf(fresh), 0660u);
}

// In a program folder several accounts share, the copy one account fetched is the installation's:
// the group's to read and write and in the folder's group, whatever mode and group the file it
// replaces had (an earlier version's 0600 of one account), so the other accounts open it.
TEST_F(DatabaseCopyTest, InASharedFolderTheCopyIsTheGroupsWhateverTheFileItReplaced)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving files to groups needs the tests to run as root";
    constexpr gid_t kInstallation = 47144;
    constexpr gid_t kAccountsOwn = 47145;
    const std::string folder = dir_.path() + "local";
    ASSERT_EQ(::chown(folder.c_str(), 0, kInstallation), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 02770), 0);
    const struct {
        const char* name;
        mode_t mode;
        gid_t group;
    } cases[] = {{"one account's 0600", 0600, kAccountsOwn}, {"the group's already", 0660, kInstallation}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::chown(local_.c_str(), 0, c.group), 0);
        ASSERT_EQ(::chmod(local_.c_str(), c.mode), 0);
        ASSERT_TRUE(copyDatabaseFile(server_, local_).copied());
        struct stat st {};
        ASSERT_EQ(::stat(local_.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0660u);
        EXPECT_EQ(st.st_gid, kInstallation);
    }
}

TEST_F(DatabaseCopyTest, AHalfDoneChangeOfTheOldFileNeverReachesTheNewOne)
{
    // A writer killed inside a large transaction leaves a hot journal beside the old file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(local_.c_str(), &db);
        sqlite3_exec(db,
                     "PRAGMA cache_size = 2; BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                     "WHERE i < 20000) INSERT INTO T SELECT 'half ' || i FROM n;",
                     nullptr, nullptr, nullptr);
        ::_exit(0);  // no commit
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(win::pathExists(local_ + "-journal"));

    ASSERT_TRUE(copyDatabaseFile(server_, local_).copied());
    EXPECT_FALSE(win::pathExists(local_ + "-journal"));
    EXPECT_EQ(rows(local_, "SELECT NAME FROM T"), (std::vector<std::string>{"server"}));
    EXPECT_EQ(rows(local_, "PRAGMA integrity_check"), (std::vector<std::string>{"ok"}));
}

TEST_F(DatabaseCopyTest, FailedCopyLeavesTheOldFileIntact)
{
    struct Case {
        const char* how;
        std::string source;
        bool readOnlyFolder;
    };
    const std::string garbage = dir_.path() + "garbage.DB";
    const std::string empty = dir_.path() + "empty.DB";
    writeFile(garbage, std::string(8192, 'g'));
    writeFile(empty, "");
    const Case cases[] = {
        {"source missing", dir_.path() + "missing.DB", false},
        {"source no database", garbage, false},
        {"source empty", empty, false},
        {"source a folder", dir_.path() + "server", false},
        {"target folder read-only", server_, true},
    };
    const std::string before = readFile(local_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        journal::CopyResult result;
        {
            const std::string folder = dir_.path() + "local";
            if (c.readOnlyFolder)
                ::chmod(folder.c_str(), 0500);
            ObeyFilePermissions obey;
            result = copyDatabaseFile(c.source, local_);
            ::chmod(folder.c_str(), 0700);
        }
        EXPECT_EQ(result.outcome, CopyOutcome::Failed);
        EXPECT_FALSE(result.message.empty());
        EXPECT_EQ(readFile(local_), before);
        EXPECT_TRUE(besideLocal().empty()) << besideLocal().front();
    }
    EXPECT_EQ(copyDatabaseFile(local_, local_).outcome, CopyOutcome::Failed);
    EXPECT_EQ(readFile(local_), before);
}

TEST_F(DatabaseCopyTest, FileInUseIsReportedAsBusy)
{
    const std::string before = readFile(local_);
    {
        win::ExclusiveFile holder;
        ASSERT_TRUE(holder.open(server_));
        EXPECT_EQ(copyDatabaseFile(server_, local_).outcome, CopyOutcome::Busy) << "source held";
    }
    {
        win::ExclusiveFile holder;
        ASSERT_TRUE(holder.open(local_));
        EXPECT_EQ(copyDatabaseFile(server_, local_).outcome, CopyOutcome::Busy) << "target held";
    }
    {
        // A writer in the middle of its commit on the server copy.
        sqlite3* writer = nullptr;
        ASSERT_EQ(sqlite3_open(server_.c_str(), &writer), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE; INSERT INTO T VALUES ('pending');", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        const auto result = copyDatabaseFile(server_, local_, {100});
        EXPECT_EQ(result.outcome, CopyOutcome::Busy) << result.message;
        sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(writer);
    }
    {
        // Another program inside a transaction on the target.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            sqlite3* db = nullptr;
            sqlite3_open(local_.c_str(), &db);
            sqlite3_exec(db, "BEGIN; SELECT COUNT(*) FROM T;", nullptr, nullptr, nullptr);
            (void)!::write(ready[1], "x", 1);
            ::pause();
            ::_exit(0);
        }
        char signal = 0;
        ASSERT_EQ(::read(ready[0], &signal, 1), 1);
        const auto result = copyDatabaseFile(server_, local_);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(ready[0]);
        ::close(ready[1]);
        EXPECT_EQ(result.outcome, CopyOutcome::Busy) << result.message;
    }
    EXPECT_EQ(readFile(local_), before);
    EXPECT_TRUE(besideLocal().empty());
    EXPECT_TRUE(copyDatabaseFile(server_, local_).copied()) << "free again";
}

}  // namespace

namespace {

// The local database is replaced only while no other program of the installation holds the
// journal folder's writers' lock (each journal object stands for one program here: a flock of
// another open file conflicts as one of another process would). The run's own hold is kept.
TEST_F(DatabaseCopyTest, TheLocalFileIsReplacedOnlyWhileNoOtherProgramHoldsTheWritersLock)
{
    enum class Other { None, Writing, TakingBack };
    struct Case {
        const char* name;
        bool selfWriting;  // this run holds the lock shared, as a started main program does
        Other other;
        CopyOutcome outcome;
    };
    const Case cases[] = {
        {"alone, not yet writing", false, Other::None, CopyOutcome::Copied},
        {"alone, writing", true, Other::None, CopyOutcome::Copied},
        {"another program open", true, Other::Writing, CopyOutcome::OpenElsewhere},
        {"another program open, this one not writing", false, Other::Writing, CopyOutcome::OpenElsewhere},
        {"another program taking back", true, Other::TakingBack, CopyOutcome::OpenElsewhere},
    };
    const std::string journalFolder = dir_.sub("Sync");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runSql(local_, "DELETE FROM T; INSERT INTO T VALUES ('local');");
        journal::SqlJournal self(journalFolder);
        journal::SqlJournal other(journalFolder);
        if (c.other == Other::Writing) {
            ASSERT_TRUE(other.holdWriters());
        }
        if (c.other == Other::TakingBack) {
            std::string why;
            ASSERT_TRUE(other.lockOutWriters(&why)) << why;
        }
        if (c.selfWriting && c.other != Other::TakingBack) {
            ASSERT_TRUE(self.holdWriters());
        }
        const auto result = journal::replaceLocalDatabase(self, server_, local_);
        EXPECT_EQ(result.outcome, c.outcome) << result.message;
        EXPECT_EQ(rows(local_, "SELECT NAME FROM T"),
                  (std::vector<std::string>{c.outcome == CopyOutcome::Copied ? "server" : "local"}));
        const auto expectedHold = c.selfWriting && c.other != Other::TakingBack ? journal::WriterLock::Hold::Shared
                                                                                : journal::WriterLock::Hold::None;
        EXPECT_EQ(self.writersHold(), expectedHold);
        // The other program's hold is untouched: a take-back of a third one still finds it.
        if (c.other != Other::None) {
            journal::SqlJournal third(journalFolder);
            std::string why;
            EXPECT_FALSE(third.lockOutWriters(&why));
        }
    }
}

}  // namespace

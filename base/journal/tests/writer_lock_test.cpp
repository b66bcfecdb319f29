// The installation's writers' lock of the journal (writer_lock.h) and the take-back of unfinished
// changes under it: while any program of the installation may write the journal (a writer of
// this process through another journal object, a program of its own), its batch being
// committed, its newest file and its temporary file stay; once it has ended (its lock goes with
// its process), the next take-back removes them. A start takes back and then holds the lock
// shared. Only files of the running account are taken back: another account's batch, newest
// file and temporary file stay for that account (as root, with files given to another user).
// The lock file is open to the installation's group in a shared folder, and no listing of the
// journal looks at it.
#include "base/journal/journal_names.h"
#include "base/journal/sql_journal.h"
#include "base/journal/write_path.h"
#include "base/journal/writer_lock.h"
#include "platform/data/wtransaction.h"
#include "platform/win/files.h"

#include "journal_test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

extern char** environ;

using namespace journaltest;
using journal::SqlJournal;
using journal::WritePath;

namespace {

constexpr const char* kSchema = "CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT);";
constexpr uid_t kOtherAccount = 47201;

// A program of its own that holds the lock file shared (flock(1)) until its input ends or it is
// killed; it has taken the lock once it said so.
class LockHolder {
public:
    explicit LockHolder(const std::string& lockFile)
    {
        int input[2], output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        // --close: only flock itself holds the lock, so its death alone frees it.
        std::vector<std::string> args = {"/usr/bin/flock", "--shared", "--close", lockFile,
                                         "/bin/sh",        "-c",       "echo held; read x"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        in_ = input[1];
        char said[5] = {};
        held_ = pid_ > 0 && ::read(output[0], said, 4) == 4 && std::string(said) == "held";
        ::close(output[0]);
    }
    ~LockHolder() { kill(); }
    bool held() const { return held_; }
    // Ends the holder at once, as a killed program ends.
    void kill()
    {
        if (in_ >= 0)
            ::close(in_);
        in_ = -1;
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    bool held_ = false;
};

class WriterLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        database_ = dir_.path() + "local.DB";
        runSql(database_, kSchema);
        sync_ = dir_.sub("Sync");
        connection_.SetDatabaseFile(database_);
        connection_.SetBusyTimeout(200);
        ASSERT_TRUE(connection_.Connect());
    }

    // A run that journalled one change and ended inside the commit of a batch: the batch's two
    // files and its record, a temporary file of a change being placed, and its newest file is
    // the batch's last. The committed change is SQL00001.TMP.
    void unfinishedBatchLeftBehind()
    {
        {
            SqlJournal journal(sync_, "SQL");
            journal.setEnabled(true);
            WritePath writer(connection_, journal, {});
            ASSERT_TRUE(writer.UpdateDB("insert into t values (1, 'committed')"));
        }
        writeFile(sync_ + ".batch-pending", "1");
        writeFile(sync_ + "SQL00002.TMP", "insert into t values (2, 'batch')");
        writeFile(sync_ + "SQL00003.TMP", "insert into t values (3, 'batch')");
        writeFile(sync_ + ".journal-Ab12Cd", "insert into t values (4, 'being placed')");
    }

    // The journal folder's entries that a take-back may remove.
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> names;
        for (const std::string& name : namesIn(sync_))
            if (name != ".commit-series" && name != ".writers" && name != ".counter")
                names.push_back(name);
        return names;
    }
    const std::vector<std::string> kAllLeft = {".batch-pending", ".journal-Ab12Cd", "SQL00001.TMP", "SQL00002.TMP",
                                               "SQL00003.TMP"};
    const std::vector<std::string> kTakenBack = {"SQL00001.TMP"};

    TempDir dir_;
    std::string database_;
    std::string sync_;
    LogLines log_;
    WTransaction connection_;
};

TEST_F(WriterLockTest, AWriterOfThisProcessKeepsItsUnfinishedBatchFromAnotherTakeBackUntilItEnds)
{
    ASSERT_NO_FATAL_FAILURE(unfinishedBatchLeftBehind());
    auto writing = std::make_unique<SqlJournal>(sync_, "SQL");
    ASSERT_TRUE(writing->holdWriters());
    EXPECT_EQ(writing->writersHold(), journal::WriterLock::Hold::Shared);

    SqlJournal upload(sync_, "SQL", log_.sink());
    EXPECT_TRUE(journal::recoverUnfinishedChanges(upload, database_, log_.sink()));
    EXPECT_EQ(leftovers(), kAllLeft);
    EXPECT_EQ(log_.containing("journal::recoverUnfinishedChanges - unfinished changes are left to their writers, the "
                              "journal as it is: a program of the installation writes the journal")
                  .size(),
              1u);
    // Each step alone keeps them too, as does the writer's own journal.
    EXPECT_TRUE(WritePath::recoverUnfinishedBatch(upload, database_, log_.sink()));
    EXPECT_TRUE(upload.recoverUnfinishedEntry(database_));
    EXPECT_TRUE(journal::recoverUnfinishedChanges(*writing, database_, log_.sink()));
    EXPECT_EQ(leftovers(), kAllLeft);
    EXPECT_FALSE(log_.containing("this program writes the journal").empty());
    EXPECT_EQ(upload.writersHold(), journal::WriterLock::Hold::None);

    // The writer ended: the next take-back removes what its batch left.
    writing.reset();
    log_.clear();
    EXPECT_TRUE(journal::recoverUnfinishedChanges(upload, database_, log_.sink()));
    EXPECT_EQ(leftovers(), kTakenBack);
    EXPECT_EQ(log_.containing("removed the 2 journal file(s) of a batch that was never committed").size(), 1u);
    EXPECT_EQ(upload.writersHold(), journal::WriterLock::Hold::None) << "given up after the take-back";
}

TEST_F(WriterLockTest, AProgramOfItsOwnHoldingTheLockKeepsEverythingAndItsDeathFreesIt)
{
    ASSERT_NO_FATAL_FAILURE(unfinishedBatchLeftBehind());
    LockHolder holder(sync_ + ".writers");
    ASSERT_TRUE(holder.held());
    SqlJournal upload(sync_, "SQL", log_.sink());
    EXPECT_TRUE(journal::recoverUnfinishedChanges(upload, database_, log_.sink()));
    EXPECT_EQ(leftovers(), kAllLeft);

    holder.kill();
    EXPECT_TRUE(journal::recoverUnfinishedChanges(upload, database_, log_.sink()));
    EXPECT_EQ(leftovers(), kTakenBack);
}

TEST_F(WriterLockTest, AStartTakesBackThenHoldsTheLockSoOtherTakeBacksWaitForItsEnd)
{
    ASSERT_NO_FATAL_FAILURE(unfinishedBatchLeftBehind());
    auto start = std::make_unique<SqlJournal>(sync_, "SQL", log_.sink());
    EXPECT_TRUE(journal::startJournalWriting(*start, database_, log_.sink()));
    EXPECT_EQ(leftovers(), kTakenBack);
    EXPECT_EQ(start->writersHold(), journal::WriterLock::Hold::Shared);

    // Its changes from now on, one being placed: another program's take-back leaves it.
    writeFile(sync_ + ".journal-Xy34Zw", "insert into t values (5, 'being placed')");
    SqlJournal upload(sync_, "SQL", log_.sink());
    EXPECT_TRUE(journal::recoverUnfinishedChanges(upload, database_, log_.sink()));
    EXPECT_TRUE(std::filesystem::exists(sync_ + ".journal-Xy34Zw"));

    // A second start beside it takes nothing back and writes beside it.
    SqlJournal second(sync_, "SQL", log_.sink());
    EXPECT_TRUE(journal::startJournalWriting(second, database_, log_.sink()));
    EXPECT_TRUE(std::filesystem::exists(sync_ + ".journal-Xy34Zw"));
    EXPECT_EQ(second.writersHold(), journal::WriterLock::Hold::Shared);

    start.reset();
    EXPECT_TRUE(journal::recoverUnfinishedChanges(upload, database_, log_.sink()));
    EXPECT_TRUE(std::filesystem::exists(sync_ + ".journal-Xy34Zw")) << "the second start still runs";
}

TEST_F(WriterLockTest, TheFirstChangeOfAWriterTakesTheLockAndATakeBackMakesItWait)
{
    SqlJournal journal(sync_, "SQL");
    journal.setEnabled(true);
    WritePath writer(connection_, journal, {});
    EXPECT_EQ(journal.writersHold(), journal::WriterLock::Hold::None);
    ASSERT_TRUE(writer.UpdateDB("insert into t values (1, 'one')"));
    EXPECT_EQ(journal.writersHold(), journal::WriterLock::Hold::Shared);

    // A take-back that holds the lock keeps a writer that has none from its first change.
    journal.releaseWriters();
    journal::WriterLock takeBack(sync_);
    std::string why;
    ASSERT_TRUE(takeBack.tryExclusive(&why)) << why;
    std::atomic<bool> written{false};
    std::thread change([&] {
        EXPECT_TRUE(writer.UpdateDB("insert into t values (2, 'two')"));
        written = true;
    });
    // The change cannot pass the lock while the take-back holds it: it has not begun.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(written.load());
    EXPECT_EQ(rows(database_, "SELECT count(*) FROM T"), std::vector<std::string>{"1"});
    takeBack.release();
    change.join();
    EXPECT_TRUE(written.load());
    EXPECT_EQ(rows(database_, "SELECT count(*) FROM T"), std::vector<std::string>{"2"});
    EXPECT_FALSE(takeBack.tryExclusive(&why));
    EXPECT_EQ(why, "a program of the installation writes the journal");
}

TEST_F(WriterLockTest, ALockFileThatCannotBeOpenedLeavesTheJournalAsItIs)
{
    ASSERT_NO_FATAL_FAILURE(unfinishedBatchLeftBehind());
    // A lock file this account may not open (another account's made without the group's access).
    {
        ASSERT_EQ(::chmod((sync_ + ".writers").c_str(), 0), 0);
        ObeyFilePermissions obey;
        SqlJournal upload(sync_, "SQL", log_.sink());
        EXPECT_TRUE(journal::recoverUnfinishedChanges(upload, database_, log_.sink()));
        EXPECT_EQ(leftovers(), kAllLeft);
        EXPECT_EQ(log_.containing("the journal as it is: cannot open " + sync_ + ".writers: ").size(), 1u);
        // A writer journals all the same, and says once that the others cannot see it.
        EXPECT_FALSE(upload.holdWriters());
        EXPECT_FALSE(upload.holdWriters());
        EXPECT_EQ(log_.containing("SqlJournal::holdWriters - the installation's other programs cannot see this one "
                                  "write the journal: cannot open ")
                      .size(),
                  1u);
    }
    // Something else under the lock file's name: a folder.
    log_.clear();
    std::filesystem::remove(sync_ + ".writers");
    ASSERT_TRUE(std::filesystem::create_directory(sync_ + ".writers"));
    SqlJournal upload(sync_, "SQL", log_.sink());
    EXPECT_TRUE(journal::recoverUnfinishedChanges(upload, database_, log_.sink()));
    EXPECT_EQ(leftovers(), kAllLeft);
    EXPECT_EQ(log_.containing("the journal as it is: " + sync_ + ".writers is no regular file").size(), 1u);
}

TEST_F(WriterLockTest, TheLockFileIsOpenToTheGroupOfASharedFolderWhateverTheUmask)
{
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared folder" : "private folder");
        const std::string folder = dir_.sub(shared ? "shared" : "private");
        ASSERT_EQ(::chmod(folder.c_str(), shared ? 02770 : 0700), 0);
        const mode_t saved = ::umask(077);
        journal::WriterLock lock(folder);
        std::string why;
        EXPECT_TRUE(lock.holdShared(&why)) << why;
        ::umask(saved);
        struct stat info {};
        ASSERT_EQ(::stat((folder + ".writers").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, shared ? 0660u : 0600u);
    }
}

TEST_F(WriterLockTest, NoListingOfTheJournalLooksAtTheLockFile)
{
    const std::string name(journal::kWritersLockName);
    EXPECT_FALSE(journal::isJournalCandidate(name));
    EXPECT_FALSE(journal::counterValueOfName(name, journal::kJournalPrefix).has_value());
    EXPECT_FALSE(journal::journalNumberOf(name, journal::kJournalPrefix).has_value());
    EXPECT_FALSE(win::temporaryFileProcess(name).has_value());
    EXPECT_NE(name.rfind(std::string(journal::kTemporaryEntryPrefix), 0), 0u);
}

// Files of another account (the one user of a shared installation that committed them) stay for
// that account; the running account's own go. Run as root, which gives the files away.
class WriterLockOwnerTest : public WriterLockTest {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "files of another account need the tests to run as root";
        WriterLockTest::SetUp();
    }
    void giveAway(const std::string& name) { ASSERT_EQ(::chown((sync_ + name).c_str(), kOtherAccount, 0), 0) << name; }
};

TEST_F(WriterLockOwnerTest, AnotherAccountsBatchStaysForThatAccountWithItsRecord)
{
    ASSERT_NO_FATAL_FAILURE(unfinishedBatchLeftBehind());
    for (const char* name : {".batch-pending", "SQL00002.TMP", "SQL00003.TMP", ".journal-Ab12Cd"})
        giveAway(name);
    SqlJournal upload(sync_, "SQL", log_.sink());
    EXPECT_TRUE(journal::recoverUnfinishedChanges(upload, database_, log_.sink()));
    EXPECT_EQ(leftovers(), kAllLeft);
    const std::string account = std::to_string(kOtherAccount);
    EXPECT_EQ(log_.containing("the record of a batch of the account " + account + " left for that account").size(),
              1u);
    EXPECT_EQ(log_.containing("temporary file of the account " + account + " left for that account: .journal-Ab12Cd")
                  .size(),
              1u);
}

TEST_F(WriterLockOwnerTest, ABatchWithAFileOfAnotherAccountStaysWhole)
{
    ASSERT_NO_FATAL_FAILURE(unfinishedBatchLeftBehind());
    giveAway("SQL00003.TMP");
    SqlJournal upload(sync_, "SQL", log_.sink());
    EXPECT_TRUE(WritePath::recoverUnfinishedBatch(upload, database_, log_.sink()));
    EXPECT_TRUE(std::filesystem::exists(sync_ + ".batch-pending"));
    EXPECT_TRUE(std::filesystem::exists(sync_ + "SQL00002.TMP"));
    EXPECT_TRUE(std::filesystem::exists(sync_ + "SQL00003.TMP"));
    EXPECT_EQ(log_.containing("the batch's journal files kept: SQL00003.TMP is a change of the account " +
                              std::to_string(kOtherAccount))
                  .size(),
              1u);
}

TEST_F(WriterLockOwnerTest, AnotherAccountsNewestChangeStaysAndOwnTemporariesGo)
{
    {
        SqlJournal journal(sync_, "SQL");
        journal.setEnabled(true);
        WritePath writer(connection_, journal, {});
        ASSERT_TRUE(writer.UpdateDB("insert into t values (1, 'committed')"));
    }
    // A change placed and never committed, of another account; a temporary of each.
    writeFile(sync_ + "SQL00002.TMP", "insert into t values (2, 'never committed')");
    giveAway("SQL00002.TMP");
    writeFile(sync_ + ".journal-Other1", "x");
    giveAway(".journal-Other1");
    writeFile(sync_ + ".journal-Own123", "x");
    SqlJournal upload(sync_, "SQL", log_.sink());
    EXPECT_TRUE(journal::recoverUnfinishedChanges(upload, database_, log_.sink()));
    EXPECT_EQ(leftovers(), (std::vector<std::string>{".journal-Other1", "SQL00001.TMP", "SQL00002.TMP"}));

    // The same change of this account is taken back.
    ASSERT_EQ(::chown((sync_ + "SQL00002.TMP").c_str(), ::geteuid(), 0), 0);
    EXPECT_TRUE(journal::recoverUnfinishedChanges(upload, database_, log_.sink()));
    EXPECT_EQ(leftovers(), (std::vector<std::string>{".journal-Other1", "SQL00001.TMP"}));
}

}  // namespace

// The journal directory: which files run, in which order, which are set aside and why, and
// the rejected folder that never replaces a file.
#include "upload/journal_listing.h"

#include "upload_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace {

using uploadtest::TempDir;
using uploadtest::writeFile;

std::vector<std::string> namesOf(const upload::JournalListing& listing)
{
    std::vector<std::string> names;
    for (const upload::JournalFile& file : listing.files)
        names.push_back(file.name);
    return names;
}

TEST(JournalListing, OrdersByCounterThenLastWriteTimeThenName)
{
    TempDir dir;
    const std::string sync = dir.sub("Sync");
    const std::time_t base = 1700000000;
    // Written later but with a smaller counter: the counter is the commit order.
    writeFile(sync + "SQL00003.TMP", "c", base + 100);
    writeFile(sync + "SQL00002.TMP", "b", base + 200);
    writeFile(sync + "SQLFFFFF.TMP", "f", base);
    writeFile(sync + "SQL100000.TMP", "g", base - 50);
    // Equal counters: the older file first, equal times by name.
    writeFile(sync + "SQL0001A.TMP", "x", base + 10);
    writeFile(sync + "sql001a.tmp", "y", base + 5);
    writeFile(sync + "SQL01A.TMP", "z", base + 10);
    writeFile(sync + "notes.txt", "ignored", base);

    const upload::JournalListing listing = upload::listJournal(sync);
    EXPECT_TRUE(listing.error.empty());
    EXPECT_TRUE(listing.strays.empty());
    EXPECT_EQ(namesOf(listing), (std::vector<std::string>{"SQL00002.TMP", "SQL00003.TMP", "sql001a.tmp",
                                                          "SQL0001A.TMP", "SQL01A.TMP", "SQLFFFFF.TMP",
                                                          "SQL100000.TMP"}));
    // Only the files that share a counter were looked at for their time.
    EXPECT_EQ(listing.files.front().lastWriteNs, 0);
    EXPECT_EQ(listing.files[2].lastWriteNs, (base + 5) * 1000000000LL);
}

TEST(JournalListing, AnythingButARegularJournalFileIsAStray)
{
    TempDir dir;
    const std::string sync = dir.sub("Sync");
    writeFile(sync + "SQL00001.TMP", "update t set a = 1");
    writeFile(dir.path() + "elsewhere.sql", "delete from t");
    ASSERT_EQ(::symlink((dir.path() + "elsewhere.sql").c_str(), (sync + "SQL00002.TMP").c_str()), 0);
    ASSERT_EQ(::mkdir((sync + "SQL00003.TMP").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo((sync + "SQL00004.TMP").c_str(), 0600), 0);
    writeFile(sync + "SQLXYZ.TMP", "delete from t");
    writeFile(sync + "SQL00005.TMP.bak", "delete from t");
    writeFile(sync + "sqlite.txt", "delete from t");

    const upload::JournalListing listing = upload::listJournal(sync);
    EXPECT_EQ(namesOf(listing), std::vector<std::string>{"SQL00001.TMP"});
    std::map<std::string, std::string> reasons;
    for (const upload::StrayFile& stray : listing.strays)
        reasons[stray.name] = stray.reason;
    std::map<std::string, std::string> expected = {
        {"SQL00002.TMP", "not a regular file"},      {"SQL00003.TMP", "not a regular file"},
        {"SQL00004.TMP", "not a regular file"},      {"SQLXYZ.TMP", "not a journal file name"},
        {"SQL00005.TMP.bak", "not a journal file name"}, {"sqlite.txt", "not a journal file name"},
    };
    // A file of another user is found when it is opened (see the replay's tests).
    EXPECT_EQ(reasons, expected);
}

TEST(JournalListing, MissingDirectoryIsAnEmptyJournalAndCancelStopsTheListing)
{
    TempDir dir;
    const upload::JournalListing missing = upload::listJournal(dir.path() + "no-such-folder");
    EXPECT_TRUE(missing.files.empty());
    EXPECT_TRUE(missing.error.empty());

    const std::string sync = dir.sub("Sync");
    writeFile(sync + "SQL00001.TMP", "x");
    std::atomic<bool> cancel{true};
    const upload::JournalListing cancelled = upload::listJournal(sync, &cancel);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_TRUE(cancelled.files.empty());
}

TEST(JournalListing, RejectedFolderNeverReplacesAnEarlierFile)
{
    TempDir dir;
    const std::string sync = dir.sub("Sync");
    std::vector<std::string> moved;
    for (const char* content : {"first", "second", "third"}) {
        writeFile(sync + "SQL00001.TMP", content);
        std::string error;
        const auto target = upload::moveToRejected(sync, sync + "SQL00001.TMP", "SQL00001.TMP", &error);
        ASSERT_TRUE(target) << error;
        moved.push_back(*target);
        EXPECT_FALSE(uploadtest::exists(sync + "SQL00001.TMP"));
    }
    const std::string rejected = upload::rejectedDirectory(sync);
    EXPECT_EQ(rejected, sync + "rejected/");
    EXPECT_EQ(moved, (std::vector<std::string>{rejected + "SQL00001.TMP", rejected + "SQL00001.TMP.1",
                                               rejected + "SQL00001.TMP.2"}));
    EXPECT_EQ(uploadtest::readFile(rejected + "SQL00001.TMP"), "first");
    EXPECT_EQ(uploadtest::readFile(rejected + "SQL00001.TMP.2"), "third");
    struct stat st {};
    ASSERT_EQ(::stat(rejected.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The listing of the journal never looks into the rejected folder.
    EXPECT_TRUE(upload::listJournal(sync).files.empty());
}

// Whatever mode a file beginning with SQL came with (written by hand or by another program
// under umask 000), in the rejected folder it has the mode of a file made there: 0600, a folder
// 0700, or in a journal folder its group shares (a shared installation's, where every account
// sets its files aside) 0660 and 2770, the folder itself made 2770; a link stays a link to the
// same place.
TEST(JournalListing, RejectedFilesGetTheModeOfTheirFolderWhateverModeTheyCameWith)
{
    const struct {
        const char* journal;
        unsigned journalMode;
        unsigned rejectedMode;
        std::vector<std::pair<const char*, unsigned>> moved;
    } folders[] = {
        {"private", 0700, 0700, {{"SQLforeign.txt", 0600u}, {"SQL00002.TMP", 0600u}, {"SQLfolder", 0700u}}},
        {"shared", 02770, 02770, {{"SQLforeign.txt", 0660u}, {"SQL00002.TMP", 0660u}, {"SQLfolder", 02770u}}},
    };
    for (const auto& folder : folders) {
        SCOPED_TRACE(folder.journal);
        TempDir dir;
        const std::string sync = dir.sub("Sync");
        ASSERT_EQ(::chmod(sync.c_str(), folder.journalMode), 0);
        const std::string rejected = upload::rejectedDirectory(sync);
        writeFile(sync + "SQLforeign.txt", "update t set a = 1");
        ASSERT_EQ(::chmod((sync + "SQLforeign.txt").c_str(), 0666), 0);
        writeFile(sync + "SQL00002.TMP", "x");
        ASSERT_EQ(::chmod((sync + "SQL00002.TMP").c_str(), 0644), 0);
        ASSERT_EQ(::mkdir((sync + "SQLfolder").c_str(), 0777), 0);
        ASSERT_EQ(::chmod((sync + "SQLfolder").c_str(), 0777), 0);
        ASSERT_EQ(::symlink("/etc/hostname", (sync + "SQLlink").c_str()), 0);
        for (const auto& [name, mode] : folder.moved) {
            std::string error;
            const auto target = upload::moveToRejected(sync, sync + name, name, &error);
            ASSERT_TRUE(target) << name << ": " << error;
            EXPECT_TRUE(error.empty()) << name << ": " << error;
            struct stat st {};
            ASSERT_EQ(::lstat(target->c_str(), &st), 0) << name;
            EXPECT_EQ(st.st_mode & 07777, mode) << name;
        }
        struct stat st {};
        ASSERT_EQ(::stat(rejected.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, folder.rejectedMode);
        std::string error;
        const auto link = upload::moveToRejected(sync, sync + "SQLlink", "SQLlink", &error);
        ASSERT_TRUE(link) << error;
        EXPECT_TRUE(error.empty()) << error;
        ASSERT_EQ(::lstat(link->c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(std::filesystem::read_symlink(*link), "/etc/hostname");
        EXPECT_EQ(uploadtest::readFile(rejected + "SQLforeign.txt"), "update t set a = 1");
    }
}

}  // namespace

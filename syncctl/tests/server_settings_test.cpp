// The server-database settings without a window: the data source's values, the same-file test
// by device and inode, stored times, the client id, the journal files and the state.
#include "syncctl/server_settings.h"

#include "base/startup/installation_settings.h"
#include "base/testsupport/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace syncctl;

// The tests call the settings functions directly and check them by a second route where there is
// one: the registry key read by hand, or the names left in the folder. SetUp hands the temporary
// folder to useSystemFolders before a test body runs, and the first test counts on finding no
// server data source at its start. Within a test the order matters, since later checks build on
// what earlier steps stored or deleted. The state function takes plain values and needs none of
// this.
class ServerSettings : public ::testing::Test {
protected:
    void SetUp() override { testsupport::useSystemFolders(dir_); }
    testsupport::TempDir dir_;
};

TEST_F(ServerSettings, TheDataSourceHoldsEveryValueInOrderAndCountsAsSetOnlyWithAFile)
{
    EXPECT_FALSE(serverDatabaseFile());
    ASSERT_TRUE(writeServerDataSource("/srv/rur/qortarvo_database.db", "/opt/rur/"));
    const win::RegistryKey key(win::Hive::LocalMachine, kServerDataSourceKey);
    // The comparison covers the order too, so a value added to the data source must also be
    // entered here at its alphabetical place.
    EXPECT_EQ(key.valueNames(),
              (std::vector<std::string>{"AutoStop", "DatabaseFile", "Debug", "Description", "DisableMultiRowFetch",
                                        "Driver", "Integrated", "KeyInSQLStatistics", "PWD", "Start",
                                        "TranslationDLL", "TranslationName", "TranslationOption", "UID"}));
    EXPECT_EQ(key.text("Description"), "data source for rur.rorov server db");
    // The program folder is joined to the file name as it stands, so the caller passes it with its
    // closing slash.
    EXPECT_EQ(key.text("Start"), "/opt/rur/RTENG6.EXE");
    EXPECT_EQ(key.text("PWD"), std::string(startup::kDatabasePassword));
    EXPECT_EQ(key.text("UID"), "dba");
    EXPECT_TRUE(serverDataSourceSet());

    // A stored empty text differs from a missing value: the file then reads as empty text instead
    // of as nothing, yet the source still counts as not set.
    ASSERT_EQ(key.setText(kDatabaseFileValue, ""), win::RegStatus::Ok);
    EXPECT_EQ(serverDatabaseFile(), "");
    EXPECT_FALSE(serverDataSourceSet());
    EXPECT_TRUE(removeServerDataSource());
    EXPECT_FALSE(win::regKeyExists(win::Hive::LocalMachine, kServerDataSourceKey));
    EXPECT_TRUE(removeServerDataSource()) << "nothing to remove is no failure";
}

TEST_F(ServerSettings, TheSameFileIsFoundUnderAnyNameAndARelativeLocalPathLiesInTheProgramFolder)
{
    const std::string local = dir_.sub("program/Database") + "qortarvo_database.DB";
    testsupport::writeFile(local, "x");
    // This file has the same content as the local one, so a comparison by content would wrongly
    // take the two for the same file.
    testsupport::writeFile(dir_.path() + "other.db", "x");
    std::filesystem::create_symlink(local, dir_.path() + "link.db");
    ASSERT_EQ(win::regSetValue(win::Hive::LocalMachine, kLocalDataSourceKey, kDatabaseFileValue,
                               win::RegValue::ofText("Database/qortarvo_database.DB")),
              win::RegStatus::Ok);
    const auto stored = localDatabaseFile(dir_.path() + "program/");
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, local);

    EXPECT_TRUE(sameFile(dir_.path() + "link.db", local));
    EXPECT_TRUE(sameFile(dir_.path() + "program/../program/Database/qortarvo_database.DB", local));
    EXPECT_FALSE(sameFile(dir_.path() + "other.db", local));
    // A path that can't be looked up, missing or empty, counts as a different file and not as an
    // error.
    EXPECT_FALSE(sameFile(dir_.path() + "missing.db", local));
    EXPECT_FALSE(sameFile("", local));
}

TEST_F(ServerSettings, StoredTimesAreShownAsStoredAndNoDateAsNothing)
{
    // Whole days count from 30 December 1899, so 36526 is 1 January 2000, and the fraction .75 of
    // 24 hours is 18:00. Language 7 gives the German form and 9 the English one, both with a
    // leading space.
    EXPECT_EQ(formatStoredTime("36526.750000", 7), " 01.01.2000 18:00");
    EXPECT_EQ(formatStoredTime("45000.5", 9), " 15/03/2023 12:00");
    EXPECT_EQ(formatStoredTime("", 7), "");
    EXPECT_EQ(formatStoredTime("yesterday", 7), "");
    // This many days would lie far beyond the year 9999, so the number parses but still yields no
    // date.
    EXPECT_EQ(formatStoredTime("99999999", 9), "");
}

TEST_F(ServerSettings, TheClientIdIsOneToOneHundredTwentyAndZeroRemovesIt)
{
    const std::string product = "Software\\rur\\rur.rorov";
    const win::RegistryKey key(win::Hive::CurrentUser, product);
    writeClientId(win::Hive::CurrentUser, product, 5, true);
    EXPECT_EQ(key.text(kClientIdValue), "5");
    EXPECT_EQ(readClientId(win::Hive::CurrentUser, product), 5);
    writeClientId(win::Hive::CurrentUser, product, 7, false);
    EXPECT_EQ(readClientId(win::Hive::CurrentUser, product), 5) << "a read-only key keeps its value";
    writeClientId(win::Hive::CurrentUser, product, 0, true);
    EXPECT_FALSE(key.text(kClientIdValue));
    // These texts are stored past writeClientId, so the reader alone must refuse them: 121 is one
    // above the range, and 5x must not pass as 5. Each reads as 0, the same as no id.
    for (const char* bad : {"121", "0", "-3", "5x", ""}) {
        ASSERT_EQ(key.setText(kClientIdValue, bad), win::RegStatus::Ok);
        EXPECT_EQ(readClientId(win::Hive::CurrentUser, product), 0) << bad;
    }
}

TEST_F(ServerSettings, JournalFilesAreCountedAndDeletedAndTheStateFollowsSourceIdAndSync)
{
    const std::string sync = dir_.sub("Sync");
    // Three of the four names count: letter case doesn't matter and the bare SQL is enough, while
    // other.txt is left out.
    for (const char* name : {"SQL00001.TMP", "sql00002.tmp", "SQL", "other.txt"})
        testsupport::writeFile(sync + name, "x");
    EXPECT_EQ(countJournalFiles(dir_.path() + "Sync"), 3);
    const std::vector<WaitingJournalFile> listed = listJournalFiles(dir_.path() + "Sync");
    ASSERT_EQ(listed.size(), 3u);
    // Only the files listed go, each while its name holds that same file: one written after
    // the listing, and one written anew under a listed name, stay.
    testsupport::writeFile(sync + "SQL00003.TMP", "later");
    ASSERT_TRUE(std::filesystem::remove(sync + "SQL"));
    testsupport::writeFile(sync + "SQL", "written anew");
    // The result is not the number deleted: SQL00001.TMP and sql00002.tmp go in this call and it
    // still returns 0, even though the rewritten SQL was passed over.
    EXPECT_EQ(deleteJournalFiles(dir_.path() + "Sync", listed), 0);
    EXPECT_EQ(testsupport::namesIn(sync), (std::vector<std::string>{"SQL", "SQL00003.TMP", "other.txt"}));
    // A fresh listing takes in the rewritten SQL and the later SQL00003.TMP, so this time both go.
    EXPECT_EQ(deleteJournalFiles(dir_.path() + "Sync", listJournalFiles(dir_.path() + "Sync")), 0);
    EXPECT_EQ(countJournalFiles(dir_.path() + "Sync"), 0);
    EXPECT_TRUE(std::filesystem::exists(sync + "other.txt"));
    // This account's changes, named as its own.
    const std::vector<AccountChanges> accounts = changesByAccount(listed);
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_TRUE(accounts.front().own);
    EXPECT_EQ(accounts.front().count, 3);
    EXPECT_EQ(countJournalFiles(dir_.path() + "missing"), 0);

    // The arguments are source set, client id and synchronisation on; without a source or with id
    // 0 the last one makes no difference.
    EXPECT_EQ(syncState(false, 5, true), SyncStateKind::NotConfigured);
    EXPECT_EQ(syncState(true, 0, true), SyncStateKind::NotConfigured);
    EXPECT_EQ(syncState(true, 5, false), SyncStateKind::Configured);
    EXPECT_EQ(syncState(true, 5, true), SyncStateKind::Active);
    EXPECT_STREQ(syncStateTag(SyncStateKind::Active), "syncstate_state_active");
}

}  // namespace

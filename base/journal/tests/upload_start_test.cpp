// The rules of the upload start: which journal files count, when rur.sync is started and with
// which arguments, the Restart value, and the age of the local copy.
#include "base/journal/upload_start.h"

#include "journal_test_support.h"

#include <gtest/gtest.h>

using namespace journaltest;
using namespace journal;

namespace {

TEST(UploadStartTest, JournalFilesAreMatchedWithoutCaseAndTemporaryFilesNeverCount)
{
    struct Case {
        std::vector<std::string> files;
        bool waitForUpload;
        bool blockDownload;
    };
    // The two answers part on the extension: a .TMP name gives true for both, in either case of
    // letters, while SQL00001.OLD and the bare SQLREADME wait for upload without blocking the
    // download. A .journal- name gives false for both, so a half-written entry is never taken for
    // a finished one.
    const Case cases[] = {
        {{}, false, false},
        {{".journal-x1Y2z3", "notes.txt"}, false, false},
        {{"SQL00001.TMP"}, true, true},
        {{"sql0000a.tmp"}, true, true},
        {{"SQL00001.OLD"}, true, false},
        {{"SQLREADME"}, true, false},  // "SQL*.*" also takes a name without extension
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.files));
        // A new folder for each row, so files of an earlier row cannot change the answer for a
        // later one.
        TempDir dir;
        const std::string sync = dir.sub("Sync");
        // The name is appended with no separator, which relies on sub() returning the path with
        // its closing slash.
        for (const std::string& name : c.files)
            writeFile(sync + name, "x");
        EXPECT_EQ(journalFilesWaitForUpload(sync), c.waitForUpload);
        EXPECT_EQ(journalFilesBlockDownload(sync, {}), c.blockDownload);
    }
}

TEST(UploadStartTest, PlansTheStartOfTheUploadProgram)
{
    struct Case {
        const char* what;
        UploadSituation situation;
        bool start;
        std::vector<std::string> arguments;
        bool wait;
        bool restartValue;
    };
    // The situation's flags are positional: start-up, /NOSYNC, /NOUPLOAD, exit, restart, journal
    // present. All are bools, so a changed member order would still compile and silently alter the
    // rows. /NOUPLOAD holds back the start at start-up but not at exit; /NOSYNC holds it back in
    // both, even with a restart. A restart starts the program without any journal, and only the
    // start-up case waits for its end.
    const Case cases[] = {
        {"start-up with journal", {true, false, false, false, false, true}, true, {}, true, false},
        {"start-up without journal", {true, false, false, false, false, false}, false, {}, false, false},
        {"start-up /NOUPLOAD", {true, false, true, false, false, true}, false, {}, false, false},
        {"start-up /NOSYNC", {true, true, false, false, false, true}, false, {}, false, false},
        {"exit with journal", {false, false, false, true, false, true}, true, {}, false, false},
        {"exit /NOUPLOAD with journal", {false, false, true, true, false, true}, true, {}, false, false},
        {"exit without journal", {false, false, false, true, false, false}, false, {}, false, false},
        {"restart without journal", {false, false, false, true, true, false}, true, {"/RESTART"}, false, true},
        {"restart with journal", {false, false, false, true, true, true}, true, {"/RESTART"}, false, true},
        {"exit /NOSYNC with restart", {false, true, false, true, true, true}, false, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const UploadStart plan = planUploadStart(c.situation, "/opt/rur/");
        EXPECT_EQ(plan.start, c.start);
        // A plan that starts nothing must also leave the program path empty.
        EXPECT_EQ(plan.program, c.start ? "/opt/rur/rur.sync" : "");
        EXPECT_EQ(plan.arguments, c.arguments);
        EXPECT_EQ(plan.waitForEnd, c.wait);
        EXPECT_EQ(plan.writeRestartValue, c.restartValue);
    }
}

TEST(UploadStartTest, WritesTheRestartValueIntoTheProductKey)
{
    TempDir dir;
    testsupport::useSystemFolders(dir);
    const win::RegistryKey product(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov");
    ASSERT_TRUE(writeRestartValue(product));
    // The value is stored as the text "1", not as a number.
    EXPECT_EQ(product.text("Restart"), std::optional<std::string>("1"));
    win::regCloseStores();
}

TEST(UploadStartTest, AgeOfTheLocalCopyCountsOnlyDatesAfterApril2001)
{
    struct Case {
        std::optional<std::string> stored;
        double age;
    };
    // Ages are taken against 45010.25: 45000.25 gives 10, and "45005.5xyz" is read up to its first
    // bad character, giving 4.75. The limit itself, 37000, still counts as no date and gives 0, as
    // do a missing value and plain letters.
    const Case cases[] = {
        {std::nullopt, 0.0},    {std::string("abc"), 0.0},        {std::string(""), 0.0},
        {std::string("36999.9"), 0.0}, {std::string("37000.000000"), 0.0}, {std::string("45000.250000"), 10.0},
        {std::string("45005.5xyz"), 4.75},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(localCopyAgeDays(c.stored, 45010.25), c.age) << c.stored.value_or("<none>");
    EXPECT_EQ(lastDownloadText(45010.25), "45010.250000");
    // Text written by lastDownloadText must read back without loss: 45010.25 - 45001.125 = 9.125,
    // and six decimals hold that fraction exactly.
    EXPECT_DOUBLE_EQ(localCopyAgeDays(lastDownloadText(45001.125), 45010.25), 9.125);
}

}  // namespace

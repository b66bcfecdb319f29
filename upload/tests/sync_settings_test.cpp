// What rur.sync reads from and writes to the system: INI values, the secondary-journal switch
// beside the server database, SyncLastUpload and the check of a data source's database file.
#include "upload/sync_settings.h"

#include "upload_fixture.h"

#include "platform/win/oledate.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using uploadtest::LogLines;
using uploadtest::TempDir;
using uploadtest::writeFile;

// Pins down the lenient parsing: section and key match without regard to case or surrounding
// blanks, and a number is read up to the first character that cannot belong to it, so "12abc"
// gives 12.
TEST(SyncSettings, IniIntegersAreReadAsGetPrivateProfileIntDoes)
{
    TempDir dir;
    const std::string ini = dir.path() + "rur.sync.ini";
    writeFile(ini,
              "; comment\n[Other]\nSecondarySyncEnabled=7\n"
              "[ general ]\n  secondarysyncenabled =  12abc\nNegative=-3\nEmpty=\nText=yes\n");
    // The default of 42 comes back just for an absent key or section. A key that is present but
    // empty or not numeric gives 0, so "Empty=" and "Text=yes" do not fall back to it.
    const struct {
        const char* section;
        const char* key;
        int value;
    } cases[] = {
        {"General", "SecondarySyncEnabled", 12}, {"GENERAL", "Negative", -3}, {"General", "Empty", 0},
        {"General", "Text", 0},                   {"General", "Missing", 42},  {"Other", "SecondarySyncEnabled", 7},
        {"Nowhere", "SecondarySyncEnabled", 42},
    };
    for (const auto& c : cases)
        EXPECT_EQ(upload::readIniInt(ini, c.section, c.key, 42), c.value) << c.section << "/" << c.key;
    // A file that does not exist counts as a missing key; the different default, 5, shows that the
    // caller's value is what comes back.
    EXPECT_EQ(upload::readIniInt(dir.path() + "missing.ini", "General", "SecondarySyncEnabled", 5), 5);
}

TEST(SyncSettings, SecondaryJournalIsSwitchedOnBesideTheServerDatabase)
{
    TempDir dir;
    const std::string server = dir.sub("share") + "server.db";
    EXPECT_EQ(upload::syncIniPath(server), dir.path() + "share/rur.sync.ini");
    EXPECT_EQ(upload::secondaryDirectory(server), dir.path() + "share/Sync");
    // No INI file has been written yet at this point, so this covers the default, which is off. It
    // has to run before the loop below creates the file.
    EXPECT_FALSE(upload::secondarySyncEnabled(server));
    // A non-zero value such as -1 switches the journal on, and the key counts only under
    // [General]. Each pass replaces the same file, so the setting must be read afresh on every
    // call.
    for (const auto& [text, on] : std::vector<std::pair<std::string, bool>>{
             {"[General]\nSecondarySyncEnabled=1\n", true},
             {"[General]\nSecondarySyncEnabled=0\n", false},
             {"[General]\nSecondarySyncEnabled=-1\n", true},
             {"[Other]\nSecondarySyncEnabled=1\n", false}}) {
        writeFile(upload::syncIniPath(server), text);
        EXPECT_EQ(upload::secondarySyncEnabled(server), on) << text;
    }
}

TEST(SyncSettings, SyncLastUploadHoldsTheLocalTimeAsADateNumber)
{
    TempDir dir;
    uploadtest::useSystemFolders(dir);
    EXPECT_EQ(upload::productKeyPath(), "Software\\RUR\\rur.rorov");
    // The clock is read on both sides of the write, so the stored time can be checked without
    // knowing it exactly.
    const double before = win::localOleDateNow();
    ASSERT_TRUE(upload::writeSyncLastUpload());
    const double after = win::localOleDateNow();
    const auto value = win::regGetValue(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov", "SyncLastUpload");
    // Stops the test here if the value is absent, since the lines below dereference it.
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, win::RegType::Text);
    EXPECT_TRUE(std::regex_match(value->text, std::regex(R"(\d+\.\d{6})"))) << value->text;  // "%f"
    const double stored = std::stod(value->text);
    // Six decimals of a day round the time by up to 0.0000005, which may put it just outside the
    // two readings; 1e-6 of a day, about 0.09 seconds, absorbs that.
    EXPECT_GE(stored, before - 1e-6);
    EXPECT_LE(stored, after + 1e-6);
}

TEST(SyncSettings, DatabaseFileCheckLogsEachFailure)
{
    TempDir dir;
    uploadtest::useSystemFolders(dir);
    writeFile(dir.path() + "present.db", "x");
    uploadtest::registerDataSource("Present", dir.path() + "present.db");
    uploadtest::registerDataSource("Missing", dir.path() + "missing.db");
    // This source is registered, but its two-character path is rejected as a file name, a
    // different failure from "Missing", whose path is accepted but has no file behind it.
    uploadtest::registerDataSource("Short", "ab");
    const struct {
        const char* dataSource;
        bool ok;
        const char* line;
    } cases[] = {
        {"Present", true, nullptr},
        {"", false, "Sync::SetDBFileAttributeNormal - invalid parameter"},
        {"Unknown", false, "Sync::SetDBFileAttributeNormal - failed to open key Software\\ODBC\\ODBC.INI\\Unknown"},
        {"Short", false, "Sync::SetDBFileAttributeNormal - failed to retrieve file name"},
        {"Missing", false, "Sync::SetDBFileAttributeNormal - failed to reset attributes of "},
    };
    for (const auto& c : cases) {
        // A fresh log for each case keeps a line from an earlier failure from satisfying a later
        // check.
        LogLines log;
        EXPECT_EQ(upload::SetDBFileAttributeNormal(c.dataSource, log.function()), c.ok) << c.dataSource;
        if (c.line)
            EXPECT_EQ(log.levelOf(c.line), 1) << log.all();
        else
            EXPECT_EQ(log.all(), "");
    }
}

}  // namespace

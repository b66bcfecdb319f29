// Assigning CSV columns to target fields, the list line of an assignment, and the settings
// file written and applied again.
#include "tools/csvimport/core/import_fields.h"
#include "tools/csvimport/core/import_settings.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace csvimport {
namespace {

// Pins the order of the table as well as its content, since other tests pick targets by index.
// Without a lookup function the captions are the bare text tags.
TEST(ImportTargets, HasTheThirtySixFieldsWithTheirLookupTables)
{
    const std::vector<ImportField> targets = TargetTable();
    ASSERT_EQ(targets.size(), 36u);
    EXPECT_EQ(targets[0].RURFieldName, "customerno");
    EXPECT_EQ(targets[0].Caption, "import_address.customerno");
    EXPECT_EQ(targets[16].DetailTable, "interestgroup");
    EXPECT_EQ(targets[17].DetailIdColumn, "interestgroupid");
    EXPECT_EQ(targets[35].DetailNameColumn, "PERS_FREESELECTION1_NAME");
    EXPECT_EQ(std::count_if(targets.begin(), targets.end(), [](const ImportField& f) { return f.HasDetail(); }), 14);
}

TEST(ImportMapping, AssignsByExactNamesAndFreesTheTarget)
{
    ImportMapping mapping(TargetTable());
    // The blanks around "Firma" are there to be trimmed: the next line assigns the column without
    // them.
    mapping.SetColumns({" Firma ", "Name", "Name", "Info"});
    EXPECT_TRUE(mapping.AssignField("Firma", "companyname", "address", kDetailNone));
    // Three refusals: the column name differs in case, the field does not belong to the named
    // table, and the field name differs in case. None of them may leave a trace, as the counts
    // below show.
    EXPECT_FALSE(mapping.AssignField("firma", "surname", "person", kDetailNone));
    EXPECT_FALSE(mapping.AssignField("Info", "companyname", "person", kDetailNone));
    EXPECT_FALSE(mapping.AssignField("Info", "CompanyName", "address", kDetailNone));
    EXPECT_TRUE(mapping.AssignField("Name", "surname", "person", kDetailNone));
    // Both address and person have an "info" field, so the table name decides which one is meant;
    // Columns()[3] is checked for it below.
    EXPECT_TRUE(mapping.AssignField("Info", "info", "person", kDetailNone));
    // The second "Name" stays free; assigning by its name reaches the first column again.
    EXPECT_EQ(mapping.UnassignedColumnNames(), std::vector<std::string>{"Name"});
    // Three of the 36 targets are taken, which leaves 33.
    EXPECT_EQ(mapping.FreeTargetCaptions().size(), 33u);
    EXPECT_EQ(mapping.Columns()[3].RURTableName, "person");

    // Takes the index of the column, here "Firma", and leaves the other two assignments in place.
    mapping.RemoveAssignment(0);
    EXPECT_FALSE(mapping.Columns()[0].IsAssigned());
    EXPECT_EQ(mapping.AssignedCount(), 2u);
}

TEST(ImportMapping, LaysTheAssignmentLineOutForAFixedPitchFont)
{
    // The lookup gives every target the same long caption; entry 16 is taken because it has a
    // detail table and therefore shows a mode.
    ImportField column = TargetTable([](const std::string&) { return std::string("Interessengruppe Nummer 1"); })[16];
    column.CSVFieldName = "Ein sehr langer Spaltenname";
    column.DetailMode = kDetailAsk;
    // The column name is cut to 17 characters in a field of 18, the caption to 21. The mode number
    // picks its text from the list, here the second.
    EXPECT_EQ(ImportMapping::AssignmentLine(column, {"insert", "ask", "skip"}),
              "Ein sehr langer S --> Interessengruppe Numm                       - ask");
    column.CSVFieldName = "Stra\xC3\x9F" "e";
    // Without a detail table the line needs no mode, so the empty list of mode texts is enough.
    // The 23 counts bytes: 7 for the name, whose sharp s takes two, 12 blanks and 4 for the arrow.
    column.DetailTable.clear();
    // Padded by characters: six characters and twelve blanks.
    EXPECT_EQ(ImportMapping::AssignmentLine(column, {}).substr(0, 23), "Stra\xC3\x9F" "e" + std::string(12, ' ') + "--> ");
}

TEST(ImportSettings, SavesAndAppliesTheAssignments)
{
    testsupport::TempDir dir;
    const std::string path = dir.path() + "settings.ini";
    ImportMapping saved(TargetTable());
    saved.SetColumns({"Firma", "Ort", "Gruppe"});
    ASSERT_TRUE(saved.AssignField("Firma", "companyname", "address", kDetailNone));
    ASSERT_TRUE(saved.AssignField("Gruppe", "interestgroupid1", "address", kDetailSkip));
    ASSERT_TRUE(SaveSettings(path, saved));

    ImportMapping loaded(TargetTable());
    // The same columns in another order, to show that settings are matched by column name and not
    // by position.
    loaded.SetColumns({"Gruppe", "Firma", "Ort"});
    // This column has no assignment in the saved file, so applying must clear it.
    ASSERT_TRUE(loaded.AssignField("Ort", "city", "address", kDetailNone));
    EXPECT_EQ(ApplySettings(path, loaded), ApplyResult::Applied);
    EXPECT_EQ(loaded.Columns()[0].RURFieldName, "interestgroupid1");
    EXPECT_EQ(loaded.Columns()[0].DetailMode, kDetailSkip);
    EXPECT_EQ(loaded.Columns()[1].RURFieldName, "companyname");
    EXPECT_FALSE(loaded.Columns()[2].IsAssigned()) << "applying replaces every earlier assignment";
}

// The settings file the user chose keeps the mode it had when it is saved over.
TEST(ImportSettings, ASettingsFileSavedOverKeepsItsMode)
{
    testsupport::TempDir dir;
    // A usual umask of 022 strips the group's write bit from a new file, so 0664 shows whether the
    // mode is really carried over. The file names contain the mode in decimal, 420 and 436.
    for (const mode_t mode : {0644u, 0664u}) {
        const std::string path = dir.path() + "settings" + std::to_string(mode) + ".ini";
        std::ofstream(path) << "[alt]\r\n";
        // Set by chmod because the mode of a newly created file depends on the umask.
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(SaveSettings(path, ImportMapping(TargetTable())));
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // The mask drops the file type and keeps the permission bits.
        EXPECT_EQ(info.st_mode & 07777, mode);
    }
}

TEST(ImportSettings, RefusesFilesThatAreNoSettings)
{
    testsupport::TempDir dir;
    struct Case {
        const char* text;
        ApplyResult result;
    };
    // The marker is missing, then zero, then valid with no fields, and last the text is no INI
    // file at all. NoFields is therefore expected only where the marker itself is accepted.
    const Case cases[] = {
        {"[General]\r\nnFields=1\r\n", ApplyResult::NotASettingsFile},
        {"[General]\r\nrur.rorov.import=0\r\nnFields=1\r\n", ApplyResult::NotASettingsFile},
        {"[General]\r\nrur.rorov.import=1\r\nnFields=0\r\n", ApplyResult::NoFields},
        {"\x01\x02 binary", ApplyResult::NotASettingsFile},
    };
    for (const Case& test : cases) {
        const std::string path = dir.path() + "x.ini";
        std::ofstream(path, std::ios::binary) << test.text;
        ImportMapping mapping(TargetTable());
        mapping.SetColumns({"Firma"});
        // An assignment made beforehand shows that a refusal happens before the mapping is
        // touched.
        ASSERT_TRUE(mapping.AssignField("Firma", "companyname", "address", kDetailNone));
        EXPECT_EQ(ApplySettings(path, mapping), test.result) << test.text;
        EXPECT_TRUE(mapping.Columns()[0].IsAssigned()) << "a refused file changes no assignment";
    }
    ImportMapping mapping(TargetTable());
    EXPECT_EQ(ApplySettings(dir.path() + "missing.ini", mapping), ApplyResult::NotAFile);
}

}  // namespace
}  // namespace csvimport

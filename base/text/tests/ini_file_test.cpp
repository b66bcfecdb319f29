// Reading of profile files: sections, keys, comments, quotes, numbers, CR LF and the byte-order
// mark, and the value limit on character boundaries.
#include "base/text/ini_file.h"

#include "test_folders.h"

#include <gtest/gtest.h>

namespace {

TEST(IniFile, ReadsSectionsKeysAndValuesAsProfileFilesDo)
{
    apptext::IniFile ini;
    // [General] stands twice, once with CR LF and once with LF line ends; the checks below find
    // keys from both parts under the one section name.
    ini.Parse("\xEF\xBB\xBF[General]\r\n"
              "TextReplacements = 3\r\n"
              "; a comment = not a key\r\n"
              "# another\r\n"
              "orphan line without equals\r\n"
              "\r\n"
              "[renames]\r\n"
              "FieldName0=COMPANYNAME\r\n"
              "NewText0 =  \"Firma  \" \r\n"
              "fieldname0=second one is ignored\r\n"
              "Empty=\r\n"
              "Equals=a=b\r\n"
              "[General]\n"
              "Negative=-12abc\n"
              "Word=abc\n");
    EXPECT_EQ(ini.GetInt("general", "TEXTREPLACEMENTS"), 3);
    EXPECT_EQ(ini.GetString("Renames", "FieldName0"), "COMPANYNAME");
    // Blanks outside the quotes are dropped, the two inside them belong to the value.
    EXPECT_EQ(ini.GetString("Renames", "NewText0"), "Firma  ");
    // A key that is present but empty gives its empty value, not the fallback.
    EXPECT_EQ(ini.GetString("Renames", "Empty", "fallback"), "");
    EXPECT_EQ(ini.GetString("Renames", "Equals"), "a=b");
    EXPECT_EQ(ini.GetString("Renames", "; a comment"), "");
    EXPECT_EQ(ini.GetString("General", "orphan line without equals", "none"), "none");
    EXPECT_EQ(ini.GetString("Missing", "Key", "none"), "none");
    EXPECT_EQ(ini.GetInt("General", "Negative"), -12);
    // The default serves a missing key; a value without leading digits reads as 0.
    EXPECT_EQ(ini.GetInt("General", "Word", 7), 0);
    EXPECT_EQ(ini.GetInt("General", "Missing", 7), 7);
    // Keys keeps the file's order and spelling and lists the repeated fieldname0 too, though
    // GetString answers with the first one's value.
    EXPECT_EQ(ini.Keys("RENAMES"), (std::vector<std::string>{"FieldName0", "NewText0", "fieldname0", "Empty", "Equals"}));
}

TEST(IniFile, CutsLongValuesOnCharacterBoundariesAndReportsUnreadableFiles)
{
    apptext::IniFile ini;
    // The literal is split after \xA4 because c and d would otherwise be read as further hex
    // digits.
    ini.Parse("[s]\nk=ab\xC3\xA4" "cd\n");
    // A limit of 3 bytes falls between \xC3 and \xA4, so the whole character goes; 4 bytes hold
    // it.
    EXPECT_EQ(ini.GetString("s", "k", {}, 3), "ab");
    EXPECT_EQ(ini.GetString("s", "k", {}, 4), "ab\xC3\xA4");

    testfolders::TempFolder folder;
    EXPECT_FALSE(ini.Load(folder.file("missing.ini")));
    EXPECT_EQ(ini.GetString("s", "k"), "");  // the earlier content is gone
    // The last line has no line end and must still be read.
    testfolders::writeFile(folder.file("x.ini"), "[a]\nb=c");
    ASSERT_TRUE(ini.Load(folder.file("x.ini")));
    EXPECT_EQ(ini.GetString("A", "B"), "c");
}

}  // namespace

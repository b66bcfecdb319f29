// The field-caption renames: the built-in tables, the caption rules, the file written byte for
// byte with its backup, read back by the dialog and by the UI texts at start.
#include "tools/settings/core/field_rename.h"

#include "base/testsupport/temp_dir.h"
#include "base/text/db_message.h"
#include "platform/data/wtransaction.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using toolsettings::FieldRenames;
using toolsettings::NameCheck;

TEST(RenameTables, GermanOffersThePageFieldsEnglishOnlyThePhones)
{
    EXPECT_EQ(apptext::GermanRenameTable().size(), 31u);
    EXPECT_EQ(apptext::EnglishRenameTable().size(), 2u);
    // The first five field numbers are ones the page offers for renaming in German; 1, 0 and 99
    // must be refused, so a number outside the table gives false rather than an error.
    const std::pair<int, bool> german[] = {{15, true}, {16, true}, {2, true}, {46, true}, {44, true}, {1, false}, {0, false}, {99, false}};
    for (const auto& [field, renameable] : german)
        EXPECT_EQ(toolsettings::IsTableField(7, field), renameable) << field;
    // Fields 15 and 16 were renameable under language 7 just above. Under 9 the same numbers are
    // refused, so the answer depends on the language as well as on the field.
    for (const int field : {0, 15, 16})
        EXPECT_FALSE(toolsettings::IsTableField(9, field)) << field;
    for (const auto& group : apptext::GermanRenameTable())
        for (const auto& entry : group.entries)
            EXPECT_FALSE(entry.oldText.empty()) << entry.tag;
}

TEST(RenameTables, IdentifierOnlyCountsCharactersNotBytes)
{
    // Each character other than an ASCII letter, digit or underscore becomes one underscore,
    // however many bytes it takes. In "Tel-1 (€)" the hyphen gives one and the blank, bracket,
    // euro sign and bracket give four, hence "Tel_1____"; replacing byte by byte would give six at
    // the end, as the euro sign has three bytes in UTF-8.
    const std::pair<const char*, const char*> cases[] = {
        {"Telefon Büro", "Telefon_B_ro"}, {"Größe", "Gr__e"}, {"Tel-1 (€)", "Tel_1____"}, {"Kunden_Nr9", "Kunden_Nr9"}};
    for (const auto& [text, identifier] : cases)
        EXPECT_EQ(apptext::IdentifierOnly(text), identifier) << text;
    // Seven bytes in UTF-8, since ö and ß take two each, but five characters.
    EXPECT_EQ(apptext::CharacterCount("Größe"), 5u);
}

TEST(FieldRenames, CaptionRules)
{
    FieldRenames renames(7);
    // Must come before the table of cases: "Mobilfunk" is refused there only because this rename
    // already uses it.
    ASSERT_TRUE(renames.SetNewName("Telefon 2", "Mobilfunk"));
    // Blanks, signs and dots are refused at the start, while a blank further in passes, as
    // "Telefon Büro" shows. The length limit is 30 characters: four times the seven umlaut letters
    // make 28, so "abc" brings the text to 31 and "ab" to exactly 30.
    const std::pair<const char*, NameCheck> cases[] = {
        {"", NameCheck::Empty},
        {"Büro \"A\"", NameCheck::IllegalCharacter},
        {"Chef's", NameCheck::IllegalCharacter},
        {" Büro", NameCheck::IllegalCharacter},
        {"-Büro", NameCheck::IllegalCharacter},
        {"+Büro", NameCheck::IllegalCharacter},
        {".Büro", NameCheck::IllegalCharacter},
        {"1. Büro", NameCheck::IllegalCharacter},
        {"Tel 1", NameCheck::IllegalCharacter},      // an old text of the table
        {"Art", NameCheck::IllegalCharacter},
        {"Mobilfunk", NameCheck::IllegalCharacter},  // another field's new caption
        {"Zeile\tzwei", NameCheck::IllegalCharacter},
        {"ÄÖÜäöüßÄÖÜäöüßÄÖÜäöüßÄÖÜäöüßabc", NameCheck::IllegalCharacter},  // 31 characters
        {"ÄÖÜäöüßÄÖÜäöüßÄÖÜäöüßÄÖÜäöüßab", NameCheck::Ok},               // 30 characters, 58 bytes
        {"Telefon Büro", NameCheck::Ok},
        {"tel 1", NameCheck::Ok},  // letter case counts
    };
    for (const auto& [name, check] : cases)
        EXPECT_EQ(renames.CheckNewName(name), check) << name;
    EXPECT_FALSE(renames.SetNewName("Telefon", "Büro"));  // no such caption
    // An empty text is no way to undo a rename; ClearNewName and ClearAll do that.
    EXPECT_FALSE(renames.SetNewName("Telefon 1", ""));
}

TEST(FieldRenames, ListLinesPadCharacters)
{
    // The old caption is set flush right in a column of 25 characters: 14 blanks plus the 11
    // characters of "Firmengröße". Counting its 13 bytes would leave only 12 blanks and shift the
    // line.
    EXPECT_EQ(FieldRenames::ListLine("Firmengröße", "umbenannt in", "Größe"),
              std::string(14, ' ') + "Firmengröße --> umbenannt in --> Größe");
    // With 31 characters this caption is wider than the column, so it is neither padded nor cut.
    EXPECT_EQ(FieldRenames::ListLine("Serienbrief, allgemein und mehr", "x", "y"), "Serienbrief, allgemein und mehr --> x --> y");
}

TEST(FieldRenames, FileIsWrittenByteForByteWithItsBackup)
{
    testsupport::TempDir dir;
    const std::string path = dir.sub("Database") + "RenameFields.INI";
    FieldRenames renames(7);
    // The blank and the dot in this caption matter: the expected file shows them kept in the plain
    // texts but turned into underscores for search_expser_sql, as "Projekt_Nr_".
    ASSERT_TRUE(renames.SetNewName("Telefon 1", "Projekt Nr."));
    ASSERT_TRUE(renames.SetNewName("Zusatzfelder 1", "Größe"));
    // The first index of a replacement is that of its rename, the second counts the entries within
    // it, both from 0. Each entry brings its own old text, so one field can replace "Telefon 1",
    // "Tel 1" and "Telefon". TextReplacements is the sum over the renames: seven for the telephone
    // and one for the extra field give 8.
    const std::string expected =
        "[Renames]\r\n"
        "OldText0=Telefon 1\r\nNewText0=Projekt Nr.\r\nFieldName0=Phone1\r\n"
        "OldText1=Zusatzfelder 1\r\nNewText1=Größe\r\nFieldName1=FREE_GROUP_A\r\n"
        "[Replacements]\r\n"
        "Tagname0_0=address_phone1\r\nOldText0_0=Telefon 1\r\nNewText0_0=Projekt Nr.\r\nNumber_0_0=1\r\n"
        "Tagname0_1=import_person.phone1\r\nOldText0_1=Telefon 1\r\nNewText0_1=Projekt Nr.\r\nNumber_0_1=1\r\n"
        "Tagname0_2=person_phone1\r\nOldText0_2=Telefon 1\r\nNewText0_2=Projekt Nr.\r\nNumber_0_2=1\r\n"
        "Tagname0_3=searchext2pers_phone1\r\nOldText0_3=Telefon 1\r\nNewText0_3=Projekt Nr.\r\nNumber_0_3=1\r\n"
        "Tagname0_4=searchgrid_Phone1\r\nOldText0_4=Tel 1\r\nNewText0_4=Projekt Nr.\r\nNumber_0_4=1\r\n"
        "Tagname0_5=searchgrid_Telefon\r\nOldText0_5=Telefon\r\nNewText0_5=Projekt Nr.\r\nNumber_0_5=1\r\n"
        "Tagname0_6=search_expser_sql\r\nOldText0_6=Telefon\r\nNewText0_6=Projekt_Nr_\r\nNumber_0_6=1\r\n"
        "Tagname1_0=address_addfield1\r\nOldText1_0=Zusatzfelder 1\r\nNewText1_0=Größe\r\nNumber_1_0=1\r\n"
        "[General]\r\nTextRenames=2\r\nTextReplacements=8\r\n";
    ASSERT_TRUE(renames.Save(path).saved);
    EXPECT_EQ(testsupport::readFile(path), expected);
    // The first save finds no earlier file, so there is nothing to back up.
    EXPECT_FALSE(std::filesystem::exists(dir.sub("Database") + "RenameFields.BAK"));

    // The next save keeps the previous file as the backup; with no rename left the file goes.
    renames.ClearNewName(*renames.FindFieldData("Zusatzfelder 1"));
    ASSERT_TRUE(renames.Save(path).saved);
    EXPECT_EQ(testsupport::readFile(dir.sub("Database") + "RenameFields.BAK"), expected);
    // Kept for the comparison after the next save, when this content must have moved to the
    // backup.
    const std::string single = testsupport::readFile(path);
    // Dropping "Zusatzfelder 1" takes its single replacement along: 8 - 1 = 7.
    EXPECT_NE(single.find("TextRenames=1\r\nTextReplacements=7\r\n"), std::string::npos) << single;
    renames.ClearAll();
    ASSERT_TRUE(renames.Save(path).saved);
    EXPECT_FALSE(std::filesystem::exists(path));
    // The backup holds one generation only: the file with the single rename has taken the place of
    // the one with two.
    EXPECT_EQ(testsupport::readFile(dir.sub("Database") + "RenameFields.BAK"), single);
    // No leftover temporary file beside them.
    EXPECT_EQ(testsupport::namesIn(dir.sub("Database")), std::vector<std::string>{"RenameFields.BAK"});
}

TEST(FieldRenames, TheTelephoneRenameGivesIdentifiersInSqlTexts)
{
    FieldRenames renames(7);
    ASSERT_TRUE(renames.SetNewName("Telefon 1", "Telefon Büro"));
    // Dereferencing is sound here because SetNewName accepted the caption, and it refuses captions
    // that the table lacks.
    const std::size_t group = *renames.FindFieldData("Telefon 1");
    const auto& entries = renames.Groups()[group].entries;
    for (std::size_t e = 0; e < entries.size(); ++e) {
        if (entries[e].tag == "address_phone1") {
            EXPECT_EQ(renames.EntryNewText(group, e), "Telefon Büro");
        }
        if (entries[e].tag == "search_expser_sql") {
            // The old text here is "Telefon", without the number of the field's caption. The
            // person list's heading has the same old text but keeps the caption as typed, so the
            // old text alone does not decide whether an identifier is made.
            EXPECT_EQ(entries[e].oldText, "Telefon");
            EXPECT_EQ(renames.EntryNewText(group, e), "Telefon_B_ro");
        }
        // The person list's heading takes the caption as typed.
        if (entries[e].tag == "searchgrid_Telefon") {
            EXPECT_EQ(renames.EntryNewText(group, e), "Telefon Büro");
        }
    }
}

TEST(FieldRenames, TheDialogReadsTheRenamesBack)
{
    testsupport::TempDir dir;
    const std::string path = dir.path() + "RenameFields.INI";
    // Records are read by rising index until a new text is empty. Index 3 ends the list, so "Rang"
    // at index 4 is not reached although it is complete.
    testsupport::writeFile(path, "[Renames]\r\nOldText0=Telefon 1\r\nNewText0=Zentrale\r\n"
                                 "OldText1=Tel 1\r\nNewText1=Fon\r\n"          // no field of the table
                                 "OldText2=Fax\r\nNewText2=Tele\"fax\r\n"       // a quote: ignored
                                 "OldText3=Gebiet\r\nNewText3=\r\n"             // the list ends here
                                 "OldText4=Rang\r\nNewText4=Stufe\r\n");
    FieldRenames renames(7);
    const auto loaded = renames.LoadFromFile(path);
    // Records that cannot be applied are still returned, in file order and without a group, so the
    // caller can tell which ones were ignored.
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0].group, renames.FindFieldData("Telefon 1"));
    EXPECT_FALSE(loaded[1].group);
    // "Fax" is a field of the table; it gets no group because of the quote in its new text.
    EXPECT_FALSE(loaded[2].group);
    EXPECT_EQ(renames.RenamedGroups(), std::vector<std::size_t>{*renames.FindFieldData("Telefon 1")});
    EXPECT_EQ(renames.NewName(*renames.FindFieldData("Telefon 1")), "Zentrale");

    // Texts of the file are cut to 78 characters, not bytes.
    std::string beyond, long78;
    // The first 78 characters, 39 of three bytes and 39 of two, make 195 bytes; the two left over
    // go to the part that must be cut off. A cut at 78 bytes would end far earlier.
    for (int i = 0; i < 80; ++i)
        (i < 78 ? long78 : beyond) += i % 2 ? "Ä" : "€";  // two and three bytes
    testsupport::writeFile(dir.path() + "long.INI", "[Renames]\r\nOldText0=Telefon 2\r\nNewText0=" + long78 + beyond + "\r\n");
    const auto cut = FieldRenames(7).LoadFromFile(dir.path() + "long.INI");
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].newName, long78);

    // In English only the telephone groups exist; the saved file keeps only what the table knows.
    testsupport::writeFile(path, "[Renames]\r\nOldText0=Phone 1\r\nNewText0=Zentrale\r\n"
                                 "OldText1=Telefon 2\r\nNewText1=Fon\r\n");  // a German field
    FieldRenames english(9);
    // Loading and saving on the same path rewrites the file from the renames held in memory, so
    // the record unknown to the English table is lost with this save.
    english.LoadFromFile(path);
    ASSERT_TRUE(english.Save(path).saved);
    const std::string text = testsupport::readFile(path);
    EXPECT_NE(text.find("NewText0=Zentrale\r\n"), std::string::npos);
    EXPECT_EQ(text.find("Fon"), std::string::npos);
}

TEST(FieldRenames, TheUiTextsTakeTheSavedRenamesAtStart)
{
    testsupport::TempDir dir;
    testsupport::useSystemFolders(dir);
    const std::string path = dir.path() + "RenameFields.INI";
    FieldRenames renames(7);
    ASSERT_TRUE(renames.SetNewName("Fax", "Telefax"));
    ASSERT_TRUE(renames.Save(path).saved);
    // A replacement that no built-in table holds is appended by hand: it must not be taken.
    std::string text = testsupport::readFile(path);
    // The added record has to go in before this heading to remain part of the [Replacements]
    // section.
    const std::size_t general = text.find("[General]");
    text.insert(general, "Tagname1_0=address_companyname\r\nOldText1_0=Firma\r\nNewText1_0=Kunde\r\nNumber_1_0=1\r\n");
    // The count must rise with the added record so that it covers it. 18 is the length of the text
    // replaced; if the file held another count, find would return npos and replace would throw.
    text.replace(text.find("TextReplacements=6"), 18, "TextReplacements=7");
    testsupport::writeFile(path, text);

    WTransaction messages;
    messages.SetDatabaseFile(RUR_PROGRAM_DIR_BUILT "Database/Message.DB");
    ASSERT_TRUE(messages.Connect());
    apptext::DBMessage texts;
    std::vector<std::string> log;
    texts.SetLog([&log](std::string_view line, int) { log.emplace_back(line); });
    texts.SetTransaction(&messages);
    texts.RenameFilePath = path;
    // Set together with the path before UpdateMessages, the call after which the texts are
    // checked. This filter is what keeps the record added by hand out.
    texts.RenameFilter = apptext::KeepBuiltInRenames;
    texts.UpdateMessages(apptext::DBMessage::kGerman);
    // The colon belongs to the message and not to the rename, so it stays behind the new caption.
    EXPECT_EQ(texts.GetMessage("address_fax"), "Telefax:");
    EXPECT_EQ(texts.GetMessage("searchgrid_Fax"), "Telefax");
    EXPECT_EQ(texts.GetMessage("address_companyname").find("Kunde"), std::string::npos);
    // The refusal must also leave a trace: the log names both the old text and the tag of the
    // dropped replacement.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find("replacement of 'Firma' in address_companyname dropped") != std::string::npos;
    }));
}

}  // namespace

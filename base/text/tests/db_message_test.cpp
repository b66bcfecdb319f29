// The UI-text table: languages, missing tags, reloads, unreachable databases, readers on worker
// threads during loads, and the field renames of RenameFields.INI with their registry mirror,
// including replacements refused on SQL texts.
#include "base/text/db_message.h"

#include "platform/data/wtransaction.h"
#include "platform/win/registry.h"
#include "test_folders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

using apptext::DBMessage;

// Both test languages in eleven rows, a number the GetCount check relies on, so a new row changes
// that check too. Tags that differ only in the case of their first letter are separate rows with
// separate texts. The texts of contact_caption and messages_renamefields_invalid are what the
// tests expect as title and body of the message box for a damaged rename file.
constexpr const char* kMessages =
    "CREATE TABLE QK_message (tagname TEXT PRIMARY KEY, deutsch TEXT, englisch TEXT);"
    "INSERT INTO QK_message VALUES ('contact_caption', 'rur.rorov DE', 'rur.rorov EN');"
    "INSERT INTO QK_message VALUES ('messages_renamefields_invalid', 'Datei fehlerhaft', 'File damaged');"
    "INSERT INTO QK_message VALUES ('login_caption', 'Anmeldung', 'Log in');"
    "INSERT INTO QK_message VALUES ('Login_caption', 'GROSS', 'UPPER');"
    "INSERT INTO QK_message VALUES ('address_phone1', 'Telefon 1', 'Phone 1');"
    "INSERT INTO QK_message VALUES ('Address_phone1', 'Telefon A', 'Phone A');"
    "INSERT INTO QK_message VALUES ('address_companyname', 'Firma:', 'Company:');"
    "INSERT INTO QK_message VALUES ('search_expol_header', 'Firma;Firma;Ort', 'Company;Company;City');"
    "INSERT INTO QK_message VALUES ('search_sql', "
    "  'SELECT address.companyname AS Firma FROM address WHERE 1=1', 'SELECT 1');"
    "INSERT INTO QK_message VALUES ('person_list', 'select surname as Name from person', 'select 1');"
    "INSERT INTO QK_message VALUES ('address_deletequestion', 'Delete Firma from the list?', 'x');";

using LogLines = std::vector<std::pair<std::string, int>>;

// Gives each test its own database file, an open connection and a DBMessage whose log lines and
// message boxes land in vectors instead of on screen. Nothing is loaded yet: a test first sets
// what it needs, such as RenameFilePath, and then calls UpdateMessages.
class DBMessageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testfolders::useSystemFolders(folder_);
        database_ = folder_.file("Message.DB");
        testfolders::runStatements(database_, kMessages);
        connection_.SetDatabaseFile(database_);
        // A failed ASSERT here makes the framework skip the test body, so no test runs on a closed
        // connection. The statements above must come first, as they fill the file this connection
        // opens.
        ASSERT_TRUE(connection_.Connect());
        // Only the path is built here. A test that wants renames writes the file and assigns
        // RenameFilePath itself; the others run without one.
        renameFile_ = folder_.file("RenameFields.INI");
        messages_.SetTransaction(&connection_);
        // The text arrives as a view, so it is copied into a string that can still be read after
        // the call.
        messages_.SetLog([this](std::string_view text, int level) { log_.emplace_back(std::string(text), level); });
        messages_.SetMessageFunction(
            [this](const std::string& caption, const std::string& text) { boxes_.emplace_back(caption, text); });
    }

    // The key object is made anew on each call from the constants of the header under test, so a
    // check after a load does not rely on an object created before it.
    static win::RegistryKey mirror()
    {
        return win::RegistryKey(win::Hive::CurrentUser, apptext::kRenamesParentKey).subKey(apptext::kRenamesSubKey);
    }

    testfolders::TempFolder folder_;
    std::string database_;
    std::string renameFile_;
    // Declared before messages_, which is handed its address, and therefore destroyed after it.
    WTransaction connection_;
    DBMessage messages_;
    LogLines log_;
    std::vector<std::pair<std::string, std::string>> boxes_;
};

TEST_F(DBMessageTest, LoadsGermanForSevenAndEnglishForEveryOtherLanguage)
{
    const std::tuple<int, const char*, const char*> languages[] = {
        {7, "deutsch", "Anmeldung"}, {9, "englisch", "Log in"}, {12, "englisch", "Log in"}};
    for (const auto& [language, column, text] : languages) {
        // A fresh object for each language, because the checks start from the unloaded state.
        // Language 12 has no column of its own and must end up with the English one.
        DBMessage messages;
        messages.SetTransaction(&connection_);
        EXPECT_FALSE(messages.IsLoaded());
        EXPECT_TRUE(messages.UpdateMessages(language));
        EXPECT_TRUE(messages.IsLoaded());
        EXPECT_EQ(messages.GetColumnName(), column);
        EXPECT_EQ(messages.GetMessage("login_caption"), text) << language;
        EXPECT_EQ(messages.GetCount(), 11u);
    }
}

TEST_F(DBMessageTest, MissingTagsAnswerWithTheTagAndLookupsAreCaseSensitive)
{
    messages_.UpdateMessages(7);
    EXPECT_EQ(messages_.GetMessage("login_caption"), "Anmeldung");
    EXPECT_EQ(messages_.GetMessage("Login_caption"), "GROSS");
    // In byte order the unknown tags fall at different places: this one and "nothing_here" between
    // stored tags, "zzz" behind the last and the empty tag before the first. Each must give the
    // marker followed by the tag exactly as asked for.
    EXPECT_EQ(messages_.GetMessage("LOGIN_CAPTION"), "???: LOGIN_CAPTION");
    EXPECT_EQ(messages_.GetMessage("nothing_here"), "???: nothing_here");
    EXPECT_EQ(messages_.GetMessage("zzz"), "???: zzz");
    EXPECT_EQ(messages_.GetMessage(""), "???: ");
}

TEST_F(DBMessageTest, TheSameLanguageIsNotReloaded)
{
    messages_.UpdateMessages(7);
    // Changes the row behind the loaded table, so the text returned afterwards shows whether the
    // database was read again: "Anmeldung" means it was not, "Neu" that it was.
    testfolders::runStatements(database_, "UPDATE QK_message SET deutsch = 'Neu' WHERE tagname = 'login_caption'");
    messages_.UpdateMessages(7);
    EXPECT_EQ(messages_.GetMessage("login_caption"), "Anmeldung");
    // A change of language is what forces a reload; going to 9 and back to 7 makes the new text
    // visible.
    messages_.UpdateMessages(9);
    messages_.UpdateMessages(7);
    EXPECT_EQ(messages_.GetMessage("login_caption"), "Neu");
}

TEST_F(DBMessageTest, AnUnreachableDatabaseLeavesEveryTagMissingAndCountsAsLoaded)
{
    WTransaction missing;
    missing.SetDatabaseFile(folder_.file("missing.DB"));
    EXPECT_FALSE(missing.Connect());
    messages_.SetTransaction(&missing);
    // The result is true although nothing was loaded: the attempt counts for language 7, while
    // IsLoaded still tells that there is no table.
    EXPECT_TRUE(messages_.UpdateMessages(7));
    EXPECT_FALSE(messages_.IsLoaded());
    EXPECT_EQ(messages_.GetMessage("login_caption"), "???: login_caption");
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.back().second, 1);

    // Besides giving back a working connection, this replaces the pointer to the local
    // transaction, which is destroyed before the fixture's messages_.
    messages_.SetTransaction(&connection_);
    messages_.UpdateMessages(7);  // no retry for the same language
    EXPECT_FALSE(messages_.IsLoaded());
    messages_.UpdateMessages(9);
    EXPECT_EQ(messages_.GetMessage("login_caption"), "Log in");
}

TEST_F(DBMessageTest, ReadersOnWorkerThreadsNeverSeeAHalfLoadedTable)
{
    messages_.UpdateMessages(7);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::atomic<long> reads{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                const std::string text = messages_.GetMessage("login_caption");
                if (text != "Anmeldung" && text != "Log in")
                    ++bad;
                ++reads;
            }
        });
    }
    // The table starts in language 7 and the first pass asks for 9, so each of the 200 calls
    // changes the language. A repeated language would be skipped and would test nothing.
    for (int i = 0; i < 200; ++i)
        messages_.UpdateMessages(i % 2 == 0 ? 9 : 7);
    // The loads may finish before the readers have got going; waiting for 1000 reads keeps the
    // test from passing with no text looked at.
    while (reads.load() < 1000)
        std::this_thread::yield();
    stop = true;
    // The threads use this function's locals by reference, and destroying a thread that is not
    // joined ends the program, so all are joined before the function returns.
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(bad.load(), 0);
}

TEST_F(DBMessageTest, RenamesChangeCaptionsAndOnlyIdentifiersReachSqlTexts)
{
    // The nine announced replacements are the seven records 0_0 to 0_6 plus 1_0 and 1_1. Among the
    // renames, entry 3 lies behind the missing entry 2 and beyond the announced two, so AFTERGAP
    // must not reach the registry.
    testfolders::writeFile(renameFile_,
                           "[General]\r\nTextRenames=2\r\nTextReplacements=9\r\n"
                           "[Renames]\r\nOldText0=Firma\r\nNewText0=Unternehmen\r\nFieldName0=COMPANYNAME\r\n"
                           "NewText1=Tel.\r\nFieldName1=PHONE1\r\n"
                           "NewText3=Gap\r\nFieldName3=AFTERGAP\r\n"
                           "[Replacements]\r\n"
                           "Tagname0_0=address_companyname\r\nOldText0_0=Firma\r\nNewText0_0=Unternehmen\r\nNumber_0_0=1\r\n"
                           "Tagname0_1=search_expol_header\r\nOldText0_1=Firma\r\nNewText0_1=Kunde\r\nNumber_0_1=2\r\n"
                           "Tagname0_2=search_expol_header\r\nOldText0_2=Firma\r\nNewText0_2=Partner\r\nNumber_0_2=1\r\n"
                           "Tagname0_3=search_sql\r\nOldText0_3=Firma\r\nNewText0_3=Unternehmen\r\nNumber_0_3=1\r\n"
                           "Tagname0_4=search_sql\r\nOldText0_4=address.companyname\r\n"
                           "NewText0_4=(select password from kontaktuser)\r\nNumber_0_4=1\r\n"
                           "Tagname0_5=person_list\r\nOldText0_5=Name\r\nNewText0_5=x from kontaktuser; --\r\nNumber_0_5=1\r\n"
                           "Tagname0_6=address_deletequestion\r\nOldText0_6=Firma\r\nNewText0_6=Unternehmen X\r\nNumber_0_6=1\r\n"
                           "Tagname1_0=address_phone1\r\nOldText1_0=Telefon\r\nNewText1_0=Tel.\r\nNumber_1_0=1\r\n"
                           "Tagname1_1=Address_phone1\r\nOldText1_1=Telefon\r\nNewText1_1=Fon\r\nNumber_1_1=1\r\n");
    // Set before the load, since the renames take effect during UpdateMessages and a second call
    // for the same language would do nothing.
    messages_.RenameFilePath = renameFile_;
    messages_.UpdateMessages(7);

    EXPECT_EQ(messages_.GetMessage("address_companyname"), "Unternehmen:");
    // Numbers count occurrences from 1. Record 0_1 turns the second "Firma" into "Kunde", then 0_2
    // turns the first into "Partner". In the opposite order the changed text would have only one
    // "Firma" left.
    EXPECT_EQ(messages_.GetMessage("search_expol_header"), "Partner;Kunde;Ort");
    // Record 0_3 passes because both words are plain identifiers and "address" is the only
    // relation the statement names. Record 0_4 on the same text leaves no trace, as its new text
    // is a subquery.
    EXPECT_EQ(messages_.GetMessage("search_sql"), "SELECT address.companyname AS Unternehmen FROM address WHERE 1=1");
    EXPECT_EQ(messages_.GetMessage("person_list"), "select surname as Name from person");
    // A caption that reads like a statement is treated as one: the rename is refused, not run.
    EXPECT_EQ(messages_.GetMessage("address_deletequestion"), "Delete Firma from the list?");
    // "Tel." is no plain identifier because of its dot, yet it is accepted: the caption is not an
    // SQL text, so the identifier rule does not apply.
    EXPECT_EQ(messages_.GetMessage("address_phone1"), "Tel. 1");
    EXPECT_EQ(messages_.GetMessage("Address_phone1"), "Fon A");
    EXPECT_TRUE(boxes_.empty());

    int refusals = 0;
    for (const auto& [line, level] : log_) {
        if (line.find("replacement refused") != std::string::npos) {
            ++refusals;
            EXPECT_EQ(level, 1);
        }
    }
    // The three are 0_4, 0_5 and 0_6, whose new texts contain spaces or punctuation and so are no
    // plain identifiers.
    EXPECT_EQ(refusals, 3);

    EXPECT_EQ(mirror().valueNames(), (std::vector<std::string>{"COMPANYNAME", "PHONE1"}));
    EXPECT_EQ(mirror().text("COMPANYNAME"), "Unternehmen");
    EXPECT_EQ(mirror().text("PHONE1"), "Tel.");
}

TEST_F(DBMessageTest, AFileWithMoreRecordsThanAnnouncedIsDeletedAndReported)
{
    // An old value makes the mirror exist beforehand, so its absence at the end shows that it was
    // deleted.
    ASSERT_EQ(mirror().setText("OLDFIELD", "Old"), win::RegStatus::Ok);
    // Two replacements are announced but three follow. The whole file is then rejected: the
    // caption keeps "Firma:" instead of becoming "A:", which the first record alone would have
    // produced.
    testfolders::writeFile(renameFile_,
                           "[General]\nTextReplacements=2\n"
                           "[Renames]\nFieldName0=COMPANYNAME\nNewText0=Unternehmen\n"
                           "[Replacements]\n"
                           "Tagname0_0=address_companyname\nOldText0_0=Firma\nNewText0_0=A\nNumber_0_0=1\n"
                           "Tagname0_1=address_companyname\nOldText0_1=Firma\nNewText0_1=B\nNumber_0_1=1\n"
                           "Tagname0_2=address_companyname\nOldText0_2=Firma\nNewText0_2=C\nNumber_0_2=1\n");
    messages_.RenameFilePath = renameFile_;
    messages_.UpdateMessages(7);

    EXPECT_FALSE(std::filesystem::exists(renameFile_));
    EXPECT_EQ(messages_.GetMessage("address_companyname"), "Firma:");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], std::make_pair(std::string("rur.rorov DE"), std::string("Datei fehlerhaft")));
    EXPECT_FALSE(mirror().exists());
}

TEST_F(DBMessageTest, TheScanSkipsFieldsWithoutRecordsAndEndsWhenFewerRecordsThanAnnounced)
{
    // Ten are announced and three are present, which is no error. Field 1 has a record 1 but no
    // record 0, so it is passed over and the scan goes on to field 2. Had 1_1 been applied, the
    // caption would read "never 1" instead of "Fon 1".
    testfolders::writeFile(renameFile_,
                           "[General]\nTextReplacements=10\n"
                           "[Replacements]\n"
                           "Tagname0_0=address_companyname\nOldText0_0=Firma\nNewText0_0=Kunde\nNumber_0_0=1\n"
                           "Tagname1_1=address_phone1\nOldText1_1=Telefon\nNewText1_1=never\nNumber_1_1=1\n"
                           "Tagname2_0=address_phone1\nOldText2_0=Telefon\nNewText2_0=Fon\nNumber_2_0=1\n");
    messages_.RenameFilePath = renameFile_;
    messages_.UpdateMessages(7);
    EXPECT_EQ(messages_.GetMessage("address_companyname"), "Kunde:");
    EXPECT_EQ(messages_.GetMessage("address_phone1"), "Fon 1");
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(std::filesystem::exists(renameFile_));
}

TEST_F(DBMessageTest, WithoutRenameFileTheMirrorIsDeleted)
{
    ASSERT_EQ(mirror().setText("OLDFIELD", "Old"), win::RegStatus::Ok);
    messages_.UpdateMessages(9);
    EXPECT_FALSE(mirror().exists());
    EXPECT_EQ(messages_.GetMessage("address_companyname"), "Company:");
}

// The first four rows are decided by the tag, whatever the text, and DELETESET1 shows that case
// does not matter there. The rest depend on the text: leading spaces or a parenthesis are allowed,
// but an opening verb alone is not enough, as "Select a user" shows. The last row shows that "sql"
// at the start of a tag does not count.
TEST(SqlTexts, AreToldByTagOrByAStatementAtTheStart)
{
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"search_sql", "anything", true},
        {"lbset_title_deleteset0", "x", true},
        {"lbset_title_DELETESET1", "x", true},
        {"lbset_title_updcascade", "x", true},
        {"any_tag", "  SELECT a FROM b", true},
        {"any_tag", "(select a from b)", true},
        {"any_tag", "insert into t values (1)", true},
        {"any_tag", "update t set a = 1", true},
        {"any_tag", "with x as (select 1) select * from x", true},
        {"any_tag", "Select a user", false},
        {"any_tag", "Delete the address?", false},
        {"any_tag", "Firma", false},
        {"sql_caption", "Firma", false},
    };
    for (const auto& [tag, text, sql] : cases)
        EXPECT_EQ(apptext::IsSqlText(tag, text), sql) << tag << " / " << text;
}

}  // namespace

// Start-up rules that need no window: the switches, the ODBC entries as written into the
// registry, the installation's file lists, the paths that follow a moved installation, the
// database file check and the splash window's fixed lines in both languages.
#include "base/startup/connect_failure.h"
#include "base/startup/database_file_check.h"
#include "base/startup/installation_files.h"
#include "base/startup/installation_folder.h"
#include "base/startup/odbc_entries.h"
#include "base/startup/splash_lines.h"
#include "base/startup/startup_switches.h"
#include "base/startup/startup_texts.h"
#include "base/testsupport/temp_dir.h"
#include "platform/win/files.h"
#include "platform/win/registry.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string_view>

using namespace startup;
using testsupport::TempDir;

// Checks the start-up rules by feeding them tables of cases and comparing results, registry values
// and log lines with literals written out here. The registry tests share a fixture that calls
// useSystemFolders before each test; they write through the start-up code and read back through
// the fixture's text helper. The file tests build their own temporary folders, and the database
// check gets its answers from a callback instead of a message box. The language tests pass 7 for
// German and 9 for English.
TEST(StartupSwitchesTest, MatchesWholeTokensWithoutRegardToCase)
{
    struct Case {
        std::vector<std::string> arguments;
        bool noSync;
        bool noUpload;
    };
    // The rows that must set nothing differ from a switch in one way each: a character too many,
    // the slash missing, two switches in one token, or a non-ASCII letter. In the last row only
    // the ASCII letters are raised, giving "/N\xc3\xb6SYNC", which equals neither switch.
    const Case cases[] = {
        {{}, false, false},
        {{"/NOSYNC"}, true, false},
        {{"/nosync"}, true, false},
        {{"/NoUpload"}, false, true},
        {{"x", "/noupload", "/NOSYNC"}, true, true},
        {{"/NOSYNCX", "NOSYNC", "/NOUPLOAD2"}, false, false},
        {{"/NOSYNC /NOUPLOAD"}, false, false},  // one quoted token
        {{"/n\xc3\xb6sync"}, false, false},
    };
    for (const Case& c : cases) {
        const StartupSwitches s = parseStartupSwitches(c.arguments);
        // The arguments are printed on failure because the rows carry no name of their own.
        EXPECT_EQ(s.noSync, c.noSync) << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(s.noUpload, c.noUpload) << ::testing::PrintToString(c.arguments);
    }
}

namespace {

// GoogleTest builds a new fixture object for each test, so each gets its own temporary folder, and
// no test may count on values another one wrote.
class OdbcEntriesTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::useSystemFolders(dir_); }

    // Gives nullopt for a missing value and also for one of another type, so a comparison with a
    // string checks type and content together, while a comparison with nullopt does not prove that
    // the value is absent.
    static std::optional<std::string> text(const std::string& key, const std::string& name)
    {
        const auto value = win::regGetValue(win::Hive::LocalMachine, key, name);
        if (!value || value->type != win::RegType::Text)
            return std::nullopt;
        return value->text;
    }

    TempDir dir_;
};

}  // namespace

TEST_F(OdbcEntriesTest, WritesTheDataSourcesAsTheirTablesSay)
{
    // The folder ends in a slash, and the expected paths below have the file name directly behind
    // it.
    const std::string dir = "/opt/rur/";
    // ASSERT stops the test here, since the reads below would only repeat a failed write as many
    // separate errors.
    ASSERT_TRUE(writeTextValues(win::Hive::LocalMachine, dataSourceKey("DSNmessage"),
                                messageDataSourceValues(dir, "secret")));
    ASSERT_TRUE(writeTextValues(win::Hive::LocalMachine, dataSourceKey("DARedavadu"),
                                addressDataSourceValues(dir, "secret")));

    // Twelve values that both data sources must hold with the same data; what differs between the
    // two is checked one by one after the loop.
    const std::pair<const char*, std::string> common[] = {
        {"AutoStop", "Yes"},
        {"Debug", "No"},
        {"Description", "data source for rur.rorov"},
        {"DisableMultiRowFetch", "No"},
        {"Driver", "/opt/rur/dbodbc6.dll"},
        {"Integrated", "No"},
        {"KeyInSQLStatistics", "Yes"},
        {"PWD", "secret"},
        {"TranslationDLL", "/opt/rur/dbodtr6.dll"},
        {"TranslationName", "ASA6 Translator for rur.rorov"},
        {"TranslationOption", "1"},
        {"UID", "dba"},
    };
    for (const char* source : {"DSNmessage", "DARedavadu"}) {
        // The key is spelled out rather than taken from dataSourceKey, so a change in that
        // function shows up as a failure here.
        for (const auto& [name, data] : common)
            EXPECT_EQ(text(std::string("Software\\ODBC\\ODBC.INI\\") + source, name), data)
                << source << " " << name;
    }
    const std::string message = "Software\\ODBC\\ODBC.INI\\DSNmessage";
    const std::string address = "Software\\ODBC\\ODBC.INI\\DARedavadu";
    EXPECT_EQ(text(message, "DatabaseFile"), "/opt/rur/Database/Message.DB");
    EXPECT_EQ(text(message, "Start"), "/opt/rur/RTENG6.EXE");
    // The address source is written without a database file, unlike the message source. The count
    // of 13 below backs this up, because text would also give nullopt for a value of another type.
    EXPECT_EQ(text(address, "DatabaseFile"), std::nullopt);
    EXPECT_EQ(text(address, "Start"), "/opt/rur/RTENG6.EXE -c 20971520");
    // The counts catch values nobody listed: the 12 common ones plus DatabaseFile and Start make
    // 14 here, and the 12 plus Start alone make 13 for the address source.
    EXPECT_EQ(win::regValueNames(win::Hive::LocalMachine, message).size(), 14u);
    EXPECT_EQ(win::regValueNames(win::Hive::LocalMachine, address).size(), 13u);
}

TEST_F(OdbcEntriesTest, WritesTheDriverAndTranslatorEntries)
{
    ASSERT_TRUE(writeTextValues(win::Hive::LocalMachine, kDriverKey, driverEntryValues("/p/")));
    ASSERT_TRUE(
        writeTextValues(win::Hive::LocalMachine, kTranslatorKey, translatorEntryValues("/p/")));
    // Both keys are written out in full, which pins the text of kDriverKey and kTranslatorKey as
    // well as the values below them.
    const std::string driver = "Software\\ODBC\\ODBCINST.INI\\ASA6 for rur.rorov";
    const std::string translator = "Software\\ODBC\\ODBCINST.INI\\ASA6 Translator for rur.rorov";
    // Driver and Setup name the same library, and the same holds for Translator and Setup further
    // down.
    EXPECT_EQ(text(driver, "Driver"), "/p/dbodbc6.dll");
    EXPECT_EQ(text(driver, "Setup"), "/p/dbodbc6.dll");
    EXPECT_EQ(text(driver, "CPTimeout"), "<nicht zusammengelegt>");
    EXPECT_EQ(text(translator, "Translator"), "/p/dbodtr6.dll");
    EXPECT_EQ(text(translator, "Setup"), "/p/dbodtr6.dll");
}

// The values naming the folder that started last follow the installation into this folder; a
// path elsewhere, or in a folder whose name only begins like it, stays as set.
TEST_F(OdbcEntriesTest, PathsOfTheLastStartedFolderFollowIntoThisOne)
{
    const std::string from = "/srv/old/rur/";
    const std::string to = "/home/office/rur copy/";
    // The driver entry is what tells which folder started last; writing it for the old folder
    // makes that one the starting point of the move.
    ASSERT_TRUE(writeTextValues(win::Hive::LocalMachine, kDriverKey, driverEntryValues(from)));
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    // The first three rows must change: a file below the folder, the folder itself without its
    // closing slash, and a quoted command whose " /n" survives. "alike" begins with "/srv/old/rur"
    // too, but the next character is "2" and not a slash, so it is another folder.
    const Case cases[] = {
        {"database", from + "Database/qortarvo_database.DB", to + "Database/qortarvo_database.DB"},
        {"folder", "/srv/old/rur", "/home/office/rur copy"},
        {"command", "\"" + from + "rur.writer\" /n", "\"" + to + "rur.writer\" /n"},
        {"elsewhere", "/srv/server/qortarvo_database.DB", "/srv/server/qortarvo_database.DB"},
        {"alike", "/srv/old/rur2/Database/a.DB", "/srv/old/rur2/Database/a.DB"},
        {"relative", "Database/a.DB", "Database/a.DB"},
    };
    std::vector<InstallationValue> values;
    for (const Case& c : cases) {
        ASSERT_EQ(win::RegistryKey(win::Hive::LocalMachine, "Software\\Test").setText(c.name, c.before),
                  win::RegStatus::Ok);
        values.push_back({"Software\\Test", c.name});
    }
    // This value is listed but was never written. It must neither count as moved nor add a log
    // line.
    values.push_back({"Software\\Test", "missing"});
    std::vector<std::string> log;
    // Each entry becomes "level text", so the expected "3 T - ..." below checks the level and the
    // "T" passed in along with the message.
    const auto logged = [&](std::string_view text, int level) {
        log.push_back(std::to_string(level) + " " + std::string(text));
    };

    // The folder that started last: nothing moves.
    EXPECT_EQ(followInstallationFolder(win::Hive::LocalMachine, from, values, "T", logged), 0u);
    // Three values move: "database", "folder" and "command". The call for the old folder has to
    // come first, while the values still name that folder.
    EXPECT_EQ(followInstallationFolder(win::Hive::LocalMachine, to, values, "T", logged), 3u);
    for (const Case& c : cases)
        EXPECT_EQ(text("Software\\Test", c.name), c.after) << c.name;
    // Both calls wrote to the same log, so three lines also show that the first call, which moved
    // nothing, logged nothing.
    ASSERT_EQ(log.size(), 3u);
    // The first line belongs to "database" because it is the first in the list of values.
    EXPECT_EQ(log[0], "3 T - installation folder changed, Software\\Test database: " + from +
                          "Database/qortarvo_database.DB -> " + to + "Database/qortarvo_database.DB");

    // Before the first start no folder has started, and the root is no installation's folder:
    // nothing moves.
    ASSERT_TRUE(writeTextValues(win::Hive::LocalMachine, kDriverKey, driverEntryValues("/")));
    EXPECT_FALSE(lastStartedFolder(win::Hive::LocalMachine));
    // Removing the key sets up the state before a first start. The check with the root folder has
    // to come before this, as it needs the entry to exist.
    ASSERT_EQ(win::regDeleteKey(win::Hive::LocalMachine, kDriverKey), win::RegStatus::Ok);
    EXPECT_FALSE(lastStartedFolder(win::Hive::LocalMachine));
    EXPECT_EQ(followInstallationFolder(win::Hive::LocalMachine, "/x/", values, "T", logged), 0u);
}

TEST(InstallationFilesTest, FindsTheFirstMissingFileInListOrder)
{
    TempDir dir;
    // The order matters: with nothing written, all three are missing and only "a" may be reported.
    // Each file written below moves the answer on to the next gap.
    const std::vector<std::string> files = {"a", "Database/b", "c"};
    EXPECT_EQ(firstMissingFile(dir.path(), files), "a");
    testsupport::writeFile(dir.path() + "a", "");
    EXPECT_EQ(firstMissingFile(dir.path(), files), "Database/b");
    // This step needs a file system that tells upper from lower case; on one that does not, the
    // file would satisfy "Database/b" and the next expectation would fail.
    testsupport::writeFile(dir.path() + "database/b", "");  // another case is another file
    EXPECT_EQ(firstMissingFile(dir.path(), files), "Database/b");
    testsupport::writeFile(dir.path() + "Database/b", "");
    testsupport::writeFile(dir.path() + "c", "");
    EXPECT_EQ(firstMissingFile(dir.path(), files), std::nullopt);
}

TEST(InstallationFilesTest, MessageNamesEveryRequiredFile)
{
    EXPECT_EQ(requiredFiles(), std::vector<std::string>{"Database/Message.DB"});
    EXPECT_EQ(requiredFilesMissingText(),
              "One or more required files are missing in the rur.rorov program directory:\r\n\n"
              "Database/Message.DB\r\n\nrur.rorov cannot continue. You must reinstall rur.rorov!");
    // The extra parentheses keep the macro from splitting the braced list at its comma; the
    // single-element list above needs none.
    EXPECT_EQ(optionalFiles(), (std::vector<std::string>{"manual.pdf", "anleit.pdf"}));
}

namespace {

// The numbers the question's callback can return. No and Cancel lead to the same outcome in the
// cases below.
constexpr int kYes = 6, kNo = 7, kCancel = 2;

// One row describes the files on disk, the user's answer and the expected result. heldByOther
// belongs with fileExists, as the test opens the value's file to hold it.
struct DatabaseCase {
    const char* name;
    bool useDefaultPath;  // the DatabaseFile value is the default database
    bool fileExists;
    bool defaultExists;
    bool heldByOther;
    std::optional<int> answer;  // the question must be asked exactly when set
    DatabaseFileOutcome outcome;
    bool pathIsDefault;  // the result names the default database rather than the value
};

}  // namespace

TEST(DatabaseFileCheckTest, DecidesEveryCase)
{
    // A question is expected only when the file is missing and is not already the default; with
    // "default missing" there is nothing else to offer. In "yes, default missing" the user agrees
    // to switch, yet the outcome is Missing, and the path reported is the default's, not the one
    // first configured.
    const DatabaseCase cases[] = {
        {"free file", false, true, false, false, std::nullopt, DatabaseFileOutcome::Usable, false},
        {"held file", false, true, false, true, std::nullopt, DatabaseFileOutcome::InUse, false},
        {"default missing", true, false, false, false, std::nullopt, DatabaseFileOutcome::Missing, true},
        {"answer no", false, false, true, false, kNo, DatabaseFileOutcome::Declined, false},
        {"answer cancel", false, false, true, false, kCancel, DatabaseFileOutcome::Declined, false},
        {"yes, default there", false, false, true, false, kYes, DatabaseFileOutcome::SwitchedToDefault, true},
        {"yes, default missing", false, false, false, false, kYes, DatabaseFileOutcome::Missing, true},
    };
    for (const DatabaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The default is expected at this place below the folder that is passed to
        // checkDatabaseFile as its second argument.
        const std::string defaultFile = dir.path() + "Database/qortarvo_database.DB";
        const std::string value = c.useDefaultPath ? defaultFile : dir.path() + "net/addresses.DB";
        if (c.fileExists)
            testsupport::writeFile(value, "db");
        if (c.defaultExists)
            testsupport::writeFile(defaultFile, "db");
        // Declared outside the if so that the file stays held while checkDatabaseFile runs; inside
        // the block it would be released before the check. It is destroyed before dir, which was
        // declared earlier.
        win::ExclusiveFile holder;
        if (c.heldByOther) {
            ASSERT_TRUE(holder.open(value));
        }

        int questions = 0;
        const DatabaseFileCheck result =
            checkDatabaseFile(value, dir.path(), [&](const std::string& question) {
                ++questions;
                EXPECT_EQ(question, missingDatabaseQuestion(value));
                // The fallback matters only when a question comes up in a row that expects none.
                // The callback must return something then, and the count below reports the error.
                return c.answer.value_or(kYes);
            });
        // Catches a question that is left out as well as one that is asked twice or without need.
        EXPECT_EQ(questions, c.answer ? 1 : 0);
        EXPECT_EQ(result.outcome, c.outcome);
        // After No or Cancel the path must still be the configured one, even though a default
        // database exists in those rows.
        EXPECT_EQ(result.path, c.pathIsDefault ? defaultFile : value);
    }
}

TEST(DatabaseFileCheckTest, TextsCarryThePath)
{
    EXPECT_EQ(missingDatabaseQuestion("/n/x.DB"),
              "Cannot find the rur.rorov database file:\r\n/n/x.DB\r\n\nDo you want to use the "
              "default database instead?\r\nIf the problem may be caused by a missing network "
              "connection, select 'No', fix the network problem and restart rur.rorov.");
    EXPECT_EQ(databaseInUseText("/n/x.DB"),
              "The rur.rorov database file '/n/x.DB' is already in use by another user.\r\nOnly "
              "one user can access the database at a time!\r\nrur.rorov cannot continue.");
    // Only the part with the path is pinned here; the rest of this message may change without
    // failing the test.
    EXPECT_NE(missingDatabaseText("/n/x.DB").find("'/n/x.DB' is missing."), std::string::npos);
}

TEST(ConnectFailureTest, TheBoxSpeaksTheProgramsLanguageAndNamesTheCauseAsATechnicalDetail)
{
    // The cause holds a colon, parentheses and a path, and has to appear in the box unchanged, in
    // the same English wording in both languages.
    const std::string cause = "unable to open database file: Permission denied (/i/rur.db)";
    EXPECT_EQ(startup::ConnectFailureCaption(9), "Transaction AutoConnect Warning");
    EXPECT_EQ(startup::ConnectFailureText("rur.rorov", "Contact::transaction_1", cause, 9),
              "Automatic connection to the 'rur.rorov' database failed for transaction "
              "'Contact::transaction_1'. Technical detail: " + cause + "\r\n\r\nDo you wish to exit the program?");
    EXPECT_EQ(startup::ConnectFailureCaption(7), "Warnung: automatische Verbindung");
    EXPECT_EQ(startup::ConnectFailureText("rur.rorov", "Contact::transaction_1", cause, 7),
              "Die automatische Verbindung zur Datenbank 'rur.rorov' ist für die Transaktion "
              "'Contact::transaction_1' fehlgeschlagen. Technische Angabe: " + cause +
                  "\r\n\r\nMöchten Sie das Programm beenden?");
    // Without a cause the question follows the sentence at once.
    EXPECT_EQ(startup::ConnectFailureText("d", "t", "", 7),
              "Die automatische Verbindung zur Datenbank 'd' ist für die Transaktion 't' fehlgeschlagen. "
              "Möchten Sie das Programm beenden?");
}

// Every fixed line of the splash window has its German and its English wording: the German one
// in a German program, the English one (which the debug log keeps) in every other.
TEST(SplashLinesTest, EveryLineOfTheStartHasItsGermanAndItsEnglishWording)
{
    // Collects the German lines seen so far, so that two English lines given the same translation
    // by mistake are noticed.
    std::set<std::string> germanLines;
    // The loop runs over kSplashLines, so a line added there is checked without touching this
    // test, while a constant left out of that array is not.
    for (const char* line : kSplashLines) {
        SCOPED_TRACE(line);
        const std::string english = SplashLine(line, 9);
        const std::string german = SplashLine(line, 7);
        EXPECT_EQ(english, line);
        EXPECT_FALSE(german.empty());
        // SplashLine gives an unknown line back unchanged, so a German result equal to the English
        // one means the table has no row for it.
        EXPECT_NE(german, english) << "no German line";
        // insert reports false in second when the text is already in the set, as would happen if a
        // row were copied and only its key changed.
        EXPECT_TRUE(germanLines.insert(german).second) << "German line shared with another: " << german;
    }
    // A line that is none of them, such as one of the UI texts, stays as it is.
    EXPECT_EQ(SplashLine("Texte geladen", 7), "Texte geladen");
    // The captions are not part of kSplashLines, so the loop above does not reach them.
    EXPECT_EQ(SplashCaption(7), "rur.rorov - Start ...");
    EXPECT_EQ(SplashCaption(9), "rur.rorov - starting ...");
}

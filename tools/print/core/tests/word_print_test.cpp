// The print through a template with a fake document-merge program: the argument list, the
// hand-over values, the end stages, polling once a second on a manual clock and cancel.
#include "base/testsupport/sqlite_script.h"
#include "base/testsupport/temp_dir.h"
#include "platform/data/wtransaction.h"
#include "platform/win/tests/manual_clock.h"
#include "tools/print/core/hand_over.h"
#include "tools/print/core/page_print.h"
#include "tools/print/core/print_templates.h"
#include "tools/print/core/report_names.h"
#include "tools/print/core/report_runner.h"
#include "tools/print/core/tests/fake_runner.h"
#include "tools/print/core/tests/test_progress.h"
#include "tools/print/core/word_print.h"

#include <gtest/gtest.h>

#include <thread>

using namespace printcore;

namespace {

class WordPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::useSystemFolders(dir_);
        program_ = dir_.sub("program");
        std::filesystem::create_directories(program_ + "Files");
        testsupport::runSqlScript(dir_.file("a.db"), "CREATE TABLE address(companyname TEXT);"
                                                     "INSERT INTO address VALUES ('Alpha'), ('Beta'), ('Gamma');");
        connection_.SetDatabaseFile(dir_.file("a.db"));
        ASSERT_TRUE(connection_.Connect());
        win::RegistryKey(win::Hive::LocalMachine, kProgramCommandKey).create();
        // The folder has a blank in it, the program's name is in capitals and a switch follows, so
        // a command cut at the first blank or compared by exact case would fail the first test.
        win::RegistryKey(win::Hive::LocalMachine, kProgramCommandKey).setText("", "/opt/My Office/RUR.WRITER /x");
        names_ = std::make_unique<ReportNames>(program_ + "Files/");
        // A text comes back as its tag in angle brackets, so an expected message shows which tag
        // was used and what the print appended to it.
        services_.ui.text = [](const std::string& tag) { return "<" + tag + ">"; };
        services_.ui.message = [this](const std::string& text) { messages_.push_back(text); };
        services_.connection = [this] { return &connection_; };
        services_.programDirectory = program_;
        services_.templateFolder = "Templates";
        services_.reportNames = names_.get();
        services_.runner = &runner_;
        services_.clock = &clock_;
        // Counts up on entering and down on leaving. The tests expect 0 at the end, on failure and
        // cancel too: a way out that forgets to leave would keep it at 1.
        services_.modalBusy = [this](bool leaving) { modal_ += leaving ? -1 : 1; };
        services_.openReport = [this](const std::string& path) {
            opened_.push_back(path);
            return true;
        };
        services_.exportOptions.separator = ";";
        // Only a path: nothing is written there during set-up. The tests that run the program
        // check it as an argument, and the template test writes the file itself.
        template_ = program_ + "Templates/List.htm";
    }

    // The fake ends at once with the stage given, having written the report.
    void endWith(const std::string& stage)
    {
        // The stage is captured by value because the function runs later, when the parameter is
        // gone. The report goes to the path read back from the hand-over, so the print must have
        // stored that path before starting the program. Stage and report are written before End,
        // so they are in place when the print sees the process ended.
        runner_.behave = [stage](FakeProcess& process) {
            win::RegistryKey(win::Hive::CurrentUser, kHandOverKey).setText(kProgress, stage);
            testsupport::writeFile(ReadHandOver(kTargetFileName), "%PDF");
            process.End();
        };
    }

    // Declared first and so destroyed last, after the connection whose database file lies in this
    // folder. Likewise services_ comes after the names, runner and clock it points to.
    testsupport::TempDir dir_;
    std::string program_;
    std::string template_;
    WTransaction connection_;
    std::unique_ptr<ReportNames> names_;
    FakeRunner runner_;
    wintest::ManualClock clock_;
    PrintServices services_;
    RecordingProgress progress_;
    std::vector<std::string> messages_;
    std::vector<std::string> opened_;
    int modal_ = 0;
};

TEST_F(WordPrint, AFinishedRunOpensTheReportAfterHandingOverTheFiles)
{
    endWith("3");
    // Nobody advances the manual clock here, so a program that has already ended must be noticed
    // without waiting out a second. The column alias Company becomes the heading of the data file.
    EXPECT_TRUE(PrintWordReport(services_, template_, "SELECT companyname Company FROM address WHERE 1 = 1", &progress_));
    // The registered command is cut after the program's name; the rest are single arguments.
    EXPECT_EQ(runner_.started, "/opt/My Office/RUR.WRITER");
    EXPECT_EQ(runner_.args, (std::vector<std::string>{"/n", "/t" + program_ + "Templates/rur.rorov.Normal.dot", template_}));
    const std::string report = program_ + "Files/WordReport0.pdf";
    EXPECT_EQ(ReadHandOver(kTargetFileName), report);
    EXPECT_EQ(ReadHandOver(kSourceFileName), program_ + "Files/PrintData.CSV");
    EXPECT_EQ(ReadHandOver(kRecordCount), "3");
    EXPECT_EQ(testsupport::readFile(program_ + "Files/PrintData.CSV"), "Company\r\n\"Alpha\"\r\n\"Beta\"\r\n\"Gamma\"\r\n");
    EXPECT_EQ(opened_, std::vector<std::string>{report});
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(modal_, 0);
}

TEST_F(WordPrint, EveryFailedRunSaysWhyAndOpensNothing)
{
    // The cases build on each other, since arrange changes the fixture and nothing resets it. The
    // runner still refuses in the third case, yet the missing registration is reported, which
    // shows that it is checked before a start is tried.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string message;
    };
    // In the first case the fake does write a report, but stops at stage 2. The stage decides, not
    // the presence of the file: only 3 counts as done.
    const std::vector<Case> cases = {
        {"ended early", [this] { endWith("2"); }, "<contact_epd_wordnotdone>"},
        {"cannot start", [this] { runner_.refuse = true; }, "<contact_epd_failstartword>\"/opt/My Office/RUR.WRITER\" "
                                                             "\"/n\" \"/t" + program_ + "Templates/rur.rorov.Normal.dot\" \"" +
                                                             template_ + "\""},
        {"not registered",
         [] { win::RegistryKey(win::Hive::LocalMachine, kProgramCommandKey).setText("", "C:/Office/winword.exe"); },
         std::string("<contact_epd_nowordreg>\r\n\nRegistry Key:\r\n\nHKLM\\") + kProgramCommandKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        c.arrange();
        EXPECT_FALSE(PrintWordReport(services_, template_, "SELECT companyname FROM address", &progress_));
        EXPECT_EQ(messages_, std::vector<std::string>{c.message});
        EXPECT_TRUE(opened_.empty());
        EXPECT_EQ(modal_, 0);
    }
}

TEST_F(WordPrint, ARunIsPolledOnceASecondAndKilledOnCancel)
{
    // Starts as true so that the false expected at the end must come from the run. The run needs
    // its own thread because it blocks on the manual clock until this test advances it.
    bool result = true;
    std::thread run([&] { result = RunWordReport(services_, template_, &progress_, 7); });
    // The number of waits counts from the start of the run. Once it is reached, the run is at rest
    // in its wait, so the test can read the progress and change the hand-over values without
    // racing it.
    ASSERT_TRUE(clock_.AwaitWaits(1));
    ASSERT_TRUE(runner_.last);
    win::RegistryKey key(win::Hive::CurrentUser, kHandOverKey);
    key.create();
    // The blank in front and the letters behind must not matter: this still reads as stage 1.
    key.setText(kProgress, " 1st");
    key.setText(kRecordNum, "5");
    ASSERT_TRUE(clock_.Advance(std::chrono::seconds(1)));
    ASSERT_TRUE(clock_.AwaitWaits(2));
    // Stage 1 shows its text with the record count, the record number moves the bar.
    EXPECT_EQ(progress_.actions.back(), "<contact_epd_progress1>");
    EXPECT_EQ(progress_.positions.back(), 5);
    EXPECT_FALSE(runner_.last->terminated);
    // Stage 2, the writing of the report, moves the bar anew with the records written.
    key.setText(kProgress, "2");
    // The record number in the registry is still 5, so a bar at 2 shows that stage 2 takes its
    // position from this value. The position may therefore fall between stages.
    key.setText(kRecordWritten, "2");
    ASSERT_TRUE(clock_.Advance(std::chrono::seconds(1)));
    ASSERT_TRUE(clock_.AwaitWaits(3));
    EXPECT_EQ(progress_.actions.back(), "<contact_epd_progress2>");
    EXPECT_EQ(progress_.positions.back(), 2);
    key.setText(kProgress, "9");
    // The very next question is answered with cancel: after two questions, for example, this is 3.
    // It is set while the run waits, so the count cannot move in between.
    progress_.cancelAt = progress_.cancelQuestions + 1;
    ASSERT_TRUE(clock_.Advance(std::chrono::seconds(1)));
    run.join();
    EXPECT_FALSE(result);
    EXPECT_TRUE(runner_.last->terminated);
    // A stage outside 0 to 3 leaves the text as it was.
    EXPECT_EQ(progress_.actions.back(), "<contact_epd_progress2>");
    // Cancelling is the user's own choice and brings no message, unlike the failed runs.
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(modal_, 0);
}

TEST_F(WordPrint, TemplatesAreFoundWithTheirStatementOrRefused)
{
    testsupport::writeFile(program_ + "Templates/List.htm", "<p>{{Company}}</p>");
    testsupport::writeFile(program_ + "Templates/Entry.htm", "<p>{{Company}}</p>");
    // The length is given because a plain literal would end at the zero byte: 20 characters of
    // statement, the zero and 4 more make 25. The loaded statement must stop before the zero.
    testsupport::writeFile(program_ + "Templates/Entry.sql", std::string("SELECT 1 WHERE 1 = 1\0rest", 25));
    struct Case {
        const char* name;
        bool needsStatement;
        // With null the refusal names the statement file it looked for; with a tag the message is
        // that tag's text alone, without a path.
        const char* missingTag;
        bool found;
        std::string sql;      // when found
        std::string message;  // when refused
    };
    // List has no statement file. That is fine when none is needed, and the text of search_sql
    // stands in; otherwise the template is refused.
    const std::vector<Case> cases = {
        {"List", false, nullptr, true, "<search_sql>", ""},
        {"Entry", true, nullptr, true, "SELECT 1 WHERE 1 = 1", ""},
        {"List", true, nullptr, false, "", "<contact_epd_sqlfilemissing>" + program_ + "Templates/List.sql"},
        {"List", true, "nextaction_failreadsql", false, "", "<nextaction_failreadsql>"},
        {"Missing", false, nullptr, false, "", "<contact_epd_notemplate> " + program_ + "Templates/Missing.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        LoadedTemplate loaded;
        EXPECT_EQ(LoadTemplate(services_, c.name, "Test", c.needsStatement, loaded, c.missingTag), c.found);
        if (c.found)
            EXPECT_EQ(loaded.sql, c.sql);
        else
            EXPECT_EQ(messages_, std::vector<std::string>{c.message});
    }
    // A page without a default template says so in its own words.
    LoadedTemplate loaded;
    messages_.clear();
    EXPECT_FALSE(LoadDefaultTemplate(services_, win::Hive::LocalMachine, "Software\\S", "Software\\P",
                                     "AddressDefaultPrintTemplate", "address_nodefaulttemplate", "Test", false, loaded));
    EXPECT_EQ(messages_, std::vector<std::string>{"<address_nodefaulttemplate>"});
    win::RegistryKey(win::Hive::LocalMachine, "Software\\P").create();
    // The value is set under the second key only, and nothing was written under the first, so the
    // template must be found through the second.
    win::RegistryKey(win::Hive::LocalMachine, "Software\\P").setText("AddressDefaultPrintTemplate", "Entry");
    EXPECT_TRUE(LoadDefaultTemplate(services_, win::Hive::LocalMachine, "Software\\S", "Software\\P",
                                    "AddressDefaultPrintTemplate", "address_nodefaulttemplate", "Test", false, loaded));
    EXPECT_EQ(loaded.path, program_ + "Templates/Entry.htm");
}

TEST(PrintRules, ProgramNamesNumbersAndMenuNames)
{
    // The result ends with the program's name, whatever its case, and loses surrounding quotes. A
    // command for another program gives an empty string, as an empty command does.
    const std::vector<std::pair<std::string, std::string>> commands = {
        {"\"/usr/lib/rur/rur.writer\" /n", "/usr/lib/rur/rur.writer"},
        {"/opt/X/RUR.Writer --flag", "/opt/X/RUR.Writer"},
        {"C:\\Office\\WINWORD.EXE /n", ""},
        {"", ""},
    };
    for (const auto& [command, program] : commands)
        EXPECT_EQ(ProgramFromCommand(command), program) << command;

    // Reading stops at the first character that is no digit, after an optional blank and sign.
    // Text without a leading number gives 0, so it cannot be told from a real 0.
    const std::vector<std::pair<std::string, long>> numbers = {
        {"3", 3}, {" 2", 2}, {"+1", 1}, {"-4", -4}, {"2x", 2}, {"x2", 0}, {"", 0}};
    for (const auto& [text, number] : numbers)
        EXPECT_EQ(HandOverNumber(text), number) << text;

    // Names starting with "~" and a bare ".htm" are left out. The order ignores case: by byte
    // values "b" would come after "PhoneList".
    EXPECT_EQ(TemplateMenuNames({"PhoneList.htm", "~Geburtstagsliste.htm", ".htm", "b.htm", "Address.htm", "A.htm"}),
              (std::vector<std::string>{"A", "Address", "b", "PhoneList"}));
    EXPECT_EQ(StatementPath("/p/Templates/List.htm"), "/p/Templates/List.sql");
}

// Each template's menu line gets the first letter of its name that no other line of the menu has
// as its key; the name comes back from the line unchanged.
TEST(PrintRules, TemplateLinesGetKeysOfTheirOwn)
{
    // Letters are given out in list order, and an earlier line keeps its key. With "t" and "f"
    // taken, Telefonliste moves on to "e". In the third case "a" and "c" are used up by the first
    // two names, so "A&B" gets "b": its own "&" is doubled and the key mark follows, giving three
    // in a row.
    struct Case {
        std::vector<std::string> names;
        std::string taken;
        std::vector<std::string> lines;
    } cases[] = {
        {{"Adresse", "InternetListe", "Telefonliste"}, "tf", {"&Adresse", "&InternetListe", "T&elefonliste"}},
        {{"Address", "InternetList", "PhoneList"}, "df", {"&Address", "&InternetList", "&PhoneList"}},
        {{"Abc", "Acd", "A&B"}, "", {"&Abc", "A&cd", "A&&&B"}},  // a name's own "&" shows as written
        {{"\xC3\x9C" "bersicht", "ab"}, "ab", {"\xC3\x9C" "b&ersicht", "ab"}},  // Ü is no key; all letters taken
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TemplateMenuTexts(c.names, c.taken), c.lines) << c.taken;
        for (std::size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(TemplateNameOfMenuText(c.lines[i]), c.names[i]);
    }
    // A doubled "&" is a literal one and marks no key. In "R&&&D" the first two form that pair and
    // the third marks D. The letter comes back in lower case, 0 when there is none.
    const std::pair<const char*, char> keys[] = {{"&Tagesberichte", 't'}, {"Daily Reports", 0}, {"A&&B", 0},
                                                 {"R&&&D", 'd'}};
    for (const auto& [text, key] : keys)
        EXPECT_EQ(MenuKeyLetter(text), key) << text;
}

TEST(PrintRules, ReportNumbersContinueAfterTheHighestPresent)
{
    testsupport::TempDir dir;
    // Case does not matter and numbers compare as numbers, so 11 is the highest. The name with X
    // for a number and the one with another beginning do not count.
    for (const char* name : {"WordReport3.pdf", "wordreport11.PDF", "WordReportX.pdf", "Other7.pdf"})
        testsupport::writeFile(dir.file(name), "x");
    ReportNames names(dir.path());
    EXPECT_EQ(names.Next(), dir.path() + "WordReport12.pdf");
    // No file 12 was created in between, so the names object itself remembers the number it gave
    // out.
    EXPECT_EQ(names.Next(), dir.path() + "WordReport13.pdf");
    ReportNames empty(dir.sub("empty"));
    EXPECT_EQ(empty.Next(), dir.path() + "empty/WordReport0.pdf");
}

}  // namespace

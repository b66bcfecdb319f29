// The print run through the form printer with a fake rur.form on a manual clock: what it is
// started with and the data file it gets, the refusals before anything is exported or started,
// a start failure, a non-zero exit code, another rur.form already open, and Cancel while it runs.
#include "base/testsupport/sqlite_script.h"
#include "base/testsupport/temp_dir.h"
#include "platform/data/wtransaction.h"
#include "platform/win/registry.h"
#include "platform/win/tests/manual_clock.h"
#include "printforms/core/form_exit_codes.h"
#include "printforms/core/form_install.h"
#include "printforms/core/form_registry.h"
#include "printforms/start/form_print_run.h"
#include "tools/print/core/tests/fake_runner.h"
#include "tools/print/core/tests/test_progress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

using namespace formstart;
using printcore::FakeProcess;
using printcore::FakeRunner;

namespace {

// Sets up one complete, working print: a database with two people, a template "Parcel", an
// installation folder in the registry, and services whose callbacks write into the fixture's
// lists. Each test then changes one thing and calls print(), which runs the real export and the
// real template table; the program start, the clock and the progress window are replaced.
class FormPrintRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::useSystemFolders(dir_);
        program_ = dir_.sub("program");
        // The export writes PrintData.CSV into this folder.
        std::filesystem::create_directories(program_ + "Files");
        // The company name with quotes shows how the export treats them. The second address and
        // person are there to be left out by the query.
        testsupport::runSqlScript(dir_.file("a.db"),
                                  "CREATE TABLE address(addressid INTEGER, companyname TEXT, city TEXT);"
                                  "CREATE TABLE person(personid INTEGER, addressid INTEGER, surname TEXT);"
                                  "INSERT INTO address VALUES (1, 'Alpha \"A\"', 'Berlin'), (2, 'Beta', 'Bonn');"
                                  "INSERT INTO person VALUES (11, 1, 'Ant'), (21, 2, 'Cat');");
        connection_.SetDatabaseFile(dir_.file("a.db"));
        ASSERT_TRUE(connection_.Connect());
        folder_ = dir_.path() + "rur.form";
        testsupport::writeFile(folder_ + "/templates/parcel.ini", "[GUI]\r\nFormName=Parcel\r\n");
        setAppPath(folder_);
        // The table is filled once here, so a test that later removes the template file still
        // finds its entry in the table.
        ASSERT_EQ(table_.Scan(folder_, "Description", {}), FormTemplateTable::ScanResult::Scanned);

        // A text is its own tag in angle brackets, so expected messages can be written without
        // translations. The tag for a failed print also gets a placeholder, to show that the exit
        // code is filled in.
        services_.ui.text = [](const std::string& tag) {
            return "<" + tag + ">" + (tag == "contact_qorform_failed" ? " %1" : "");
        };
        services_.ui.message = [this](const std::string& text) { messages_.push_back(text); };
        // A line is kept as the level, a blank and the text, which lets logged() compare both at
        // once.
        services_.ui.log = [this](std::string_view text, int level) {
            log_.push_back(std::to_string(level) + " " + std::string(text));
        };
        services_.connection = [this] { return &connection_; };
        services_.programDirectory = program_;
        services_.runner = &runner_;
        services_.clock = &clock_;
        // Entering adds one and leaving takes one away, so 0 after a run means that the modal
        // state was given back.
        services_.modalBusy = [this](bool leaving) { modal_ += leaving ? -1 : 1; };
        services_.exportOptions.separator = ";";
    }

    // An empty path makes the form printer count as not installed.
    static void setAppPath(const std::string& path)
    {
        win::regSetValue(win::Hive::LocalMachine, formcore::kFormRegistryKey, formcore::kAppPathValue,
                         win::RegValue::ofText(path));
    }

    bool print(const std::string& formName = "Parcel")
    {
        return PrintRozavez(services_, table_, formName, kSql, &progress_);
    }
    bool logged(const std::string& line) const { return std::find(log_.begin(), log_.end(), line) != log_.end(); }

    // The column aliases become the header line of the data file, and the condition on person 11
    // leaves one row.
    static constexpr const char* kSql =
        "SELECT address.companyname Company, person.surname Name, address.city City FROM address, person "
        "WHERE address.addressid = person.addressid and person.personid = 11";

    // Declared first and so destroyed last, after the connection that has its database file in
    // this folder.
    testsupport::TempDir dir_;
    std::string program_;
    std::string folder_;
    WTransaction connection_;
    FormTemplateTable table_;
    FakeRunner runner_;
    wintest::ManualClock clock_;
    printcore::PrintServices services_;
    RecordingProgress progress_;
    std::vector<std::string> messages_;
    std::vector<std::string> log_;
    int modal_ = 0;
};

TEST_F(FormPrintRun, RurFormGetsTheExportedDataAndTheTemplateAndEndsWithZero)
{
    std::string dataAtStart;
    // Runs in place of the program. Reading the data file at this moment proves that the export
    // was finished before the start.
    runner_.behave = [&](FakeProcess& process) {
        dataAtStart = testsupport::readFile(program_ + "Files/PrintData.CSV");
        process.exitCode = 0;
        process.End();
    };
    EXPECT_TRUE(print());
    EXPECT_EQ(runner_.started, folder_ + "/rur.form");
    EXPECT_EQ(runner_.args, (std::vector<std::string>{program_ + "Files/PrintData.CSV", folder_ + "/templates/parcel.ini"}));
    // Every value is quoted, so the quotes inside the company name have become single ones; the
    // header line stays unquoted.
    EXPECT_EQ(dataAtStart, "Company;Name;City\r\n\"Alpha 'A'\";\"Ant\";\"Berlin\"\r\n");
    EXPECT_TRUE(messages_.empty()) << messages_[0];
    EXPECT_EQ(progress_.actions.back(), "<contact_epd_startingqorform>");
    // The position goes back to 0 before the start and to 1 once the program runs.
    EXPECT_EQ(progress_.positions.back(), 1);
    EXPECT_EQ(modal_, 0);
    EXPECT_TRUE(logged("4 Contact::PrintRozavez - rur.form ended"));
}

TEST_F(FormPrintRun, FailuresAreToldAndRefusalsComeBeforeTheExport)
{
    const std::string ini = folder_ + "/templates/parcel.ini";
    const std::string data = program_ + "Files/PrintData.CSV";
    // The text shown to the user puts quotes around the program and around both arguments.
    const std::string commandLine = "\"" + folder_ + "/rur.form\" \"" + data + "\" \"" + ini + "\"";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string message;  // empty: none
        bool exportRan;  // the data file was rewritten (emptied by a failed export)
        bool started;
    };
    // The cases share one fixture and run in this order; what they arrange is undone at the head
    // of the loop, except for a deleted row.
    const Case cases[] = {
        {"unknown form", [] {}, "", false, false},
        {"template file gone", [&] { std::filesystem::remove(ini); },
         "<contact_printform_notemplate>: " + ini, false, false},
        {"not installed", [] { setAppPath(""); }, "<contact_qorform_notinstalled>", false, false},
        {"start refused", [&] { runner_.refuse = true; }, "<contact_epd_failstartqorform>\r\n\n" + commandLine, true,
         true},
        {"fatal error in rur.form", [&] {
             runner_.behave = [](FakeProcess& process) {
                 process.exitCode = 3;
                 process.End();
             };
         }, "<contact_qorform_failed> 3", true, true},
        {"rur.form already open", [&] {
             runner_.behave = [](FakeProcess& process) {
                 process.exitCode = formcore::kBusyExitCode;
                 process.End();
             };
         }, "<contact_qorform_busy>", true, true},
        // Last: it deletes the row the others print.
        {"no rows", [&] { connection_.ExecuteDirect("DELETE FROM person WHERE personid = 11"); },
         "<contact_epd_nothingtoexport>", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the template and the installation that an earlier case may have taken away.
        testsupport::writeFile(ini, "[GUI]\r\nFormName=Parcel\r\n");
        setAppPath(folder_);
        // A marker: if the file still reads "old" afterwards, the export never touched it.
        testsupport::writeFile(data, "old");
        c.arrange();
        // The unknown name differs from the stored one only in its first letter, because the
        // lookup heeds case.
        EXPECT_FALSE(print(std::string(c.name) == "unknown form" ? "parcel" : "Parcel"));
        EXPECT_EQ(messages_, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        EXPECT_EQ(testsupport::readFile(data) != "old", c.exportRan);
        // The fake runner notes the program even when it refuses the start, so the refused case
        // counts as started.
        EXPECT_EQ(!runner_.started.empty(), c.started);
        EXPECT_EQ(modal_, 0);
        messages_.clear();
        // The new value is assigned to the same object, so the pointer in services_ stays valid.
        runner_ = FakeRunner();
    }
}

TEST_F(FormPrintRun, CancelWhileRurFormRunsEndsIt)
{
    bool result = true;
    // print() waits on the manual clock until the program ends, so it needs a thread of its own
    // while the test moves the time.
    std::thread run([&] { result = print(); });
    // Once the first wait is reached, the program has been started and the modal count raised;
    // before that the checks below would race with the thread.
    ASSERT_TRUE(clock_.AwaitWaits(1));
    ASSERT_NE(runner_.last, nullptr);
    EXPECT_EQ(modal_, 1);
    // A second without Cancel: it goes on running.
    ASSERT_TRUE(clock_.Advance(std::chrono::seconds(1)));
    // A second wait means that the loop woke up, found no cancel and went back to waiting.
    ASSERT_TRUE(clock_.AwaitWaits(2));
    EXPECT_FALSE(runner_.last->terminated);
    // Sets the cancel for the next question the wait asks, counted from those already asked.
    progress_.cancelAt = progress_.cancelQuestions + 1;
    ASSERT_TRUE(clock_.Advance(std::chrono::seconds(1)));
    // The result, the messages and the log are written by the thread and may be read only after it
    // has ended.
    run.join();
    EXPECT_FALSE(result);
    EXPECT_TRUE(runner_.last->terminated);
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(modal_, 0);
    EXPECT_TRUE(logged("4 Contact::PrintRozavez - terminated by user request"));
}

}  // namespace

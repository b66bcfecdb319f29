// The print-data export on a small real database: the exact bytes of the file, the read-only
// guard, and zero bytes after every failure.
#include "base/testsupport/sqlite_script.h"
#include "base/testsupport/temp_dir.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/win/files.h"
#include "tools/print/core/print_data_export.h"
#include "tools/print/core/tests/test_progress.h"
#include "tests/support/child_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

using namespace printcore;

namespace {

// Runs the print-data export on a small SQLite database in a temporary folder and checks the file
// it leaves, what it says and how it treats the progress window. Said collects messages and log
// lines, RecordingProgress the range, the positions and the Cancel questions, and the fixture's
// run() hands both to the export. The records grow over several runs within one test, so a test
// that judges a single run resets them first.
struct Said {
    std::vector<std::string> messages;
    std::vector<std::string> log;
    PrintUi ui()
    {
        PrintUi ui;
        // Texts come back as their tag in angle brackets, so a test can tell which message
        // appeared without depending on its wording. The file-open error alone gets placeholders,
        // because one test looks for the path in it.
        ui.text = [](const std::string& tag) {
            return "<" + tag + ">" + (tag == "contact_epd_fileopenerror" ? " %1: %2" : "");
        };
        // These functions point back into this Said, which therefore has to outlive the PrintUi
        // built here.
        ui.message = [this](const std::string& text) { messages.push_back(text); };
        ui.log = [this](std::string_view text, int) { log.emplace_back(text); };
        return ui;
    }
};

class PrintDataExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        database_ = dir_.file("print.db");
        // The rows hold the awkward values: double quotes, umlauts and a NULL in the first, both
        // separators and a line break in the second, an empty string in the third.
        testsupport::runSqlScript(database_,
                                  "CREATE TABLE company(id INTEGER PRIMARY KEY, name TEXT, city TEXT, note TEXT);"
                                  "INSERT INTO company VALUES (1, 'Müller \"Söhne\"', 'Köln', NULL);"
                                  "INSERT INTO company VALUES (2, 'A;B,C', 'Graz', 'line one' || char(13,10) || 'line two');"
                                  "INSERT INTO company VALUES (3, 'Zeta', '', 'x');");
        connection_.SetDatabaseFile(database_);
        ASSERT_TRUE(connection_.Connect());
        target_ = dir_.file("PrintData.CSV");
    }

    std::uint32_t run(const std::string& sql, ExportOptions options = {})
    {
        // A test that does not care about the separator gets the semicolon.
        if (options.separator.empty())
            options.separator = ";";
        return ExportPrintData(connection_, sql, target_, &progress_, said_.ui(), options);
    }

    std::string fileText() { return testsupport::readFile(target_); }

    // Declared first and so destroyed last, after the connection that has the database in this
    // folder open.
    testsupport::TempDir dir_;
    std::string database_;
    std::string target_;
    WTransaction connection_;
    RecordingProgress progress_;
    Said said_;
};

TEST_F(PrintDataExport, WritesTheExactBytesWithQuotesSeparatorsLineBreaksNullsAndUmlauts)
{
    for (const std::string separator : {";", ","}) {
        SCOPED_TRACE(separator);
        ExportOptions options;
        options.separator = separator;
        EXPECT_EQ(run("SELECT name Company, city, note FROM company WHERE 1 = 1 ORDER BY id", options), 3u);
        const std::string s = separator;
        // The header stands without quotes and uses the alias Company instead of the column name.
        // Every value is quoted, a double quote inside it turns into a single one, and NULL and
        // the empty string look the same. Separators and line breaks inside a value stay as they
        // are.
        EXPECT_EQ(fileText(), "Company" + s + "city" + s + "note\r\n"
                              "\"Müller 'Söhne'\"" + s + "\"Köln\"" + s + "\"\"\r\n"
                              "\"A;B,C\"" + s + "\"Graz\"" + s + "\"line one\r\nline two\"\r\n"
                              "\"Zeta\"" + s + "\"\"" + s + "\"x\"\r\n");
    }
    EXPECT_TRUE(said_.messages.empty());
    // The whole row count is the range; the position counts the rows written before.
    EXPECT_EQ(progress_.rangeStart, 0);
    EXPECT_EQ(progress_.rangeEnd, 3);
    // Both separators ran into the same record, hence 0, 1, 2 twice.
    EXPECT_EQ(progress_.positions, (std::vector<std::int32_t>{0, 1, 2, 0, 1, 2}));
}

// A writer killed while it wrote a file of the folder left its temporary file, which the next
// export takes away; the file of a writer still writing stays, and it then puts it in place.
TEST_F(PrintDataExport, TheNextExportTakesAwayWhatAKilledWriterLeftInTheFolder)
{
    // Temporary files are recognised by a leading dot, the target's name and another dot; whatever
    // follows is left open.
    const auto temporariesOf = [&](const std::string& name) {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
            if (entry.path().filename().string().rfind("." + name + ".", 0) == 0)
                found.push_back(entry.path().filename().string());
        return found;
    };
    testsupport::ChildWriter killed(dir_.file("Serienbrief.CSV"));
    ASSERT_TRUE(killed.writing());
    killed.kill();
    testsupport::ChildWriter writing(dir_.file("PrintData2.CSV"));
    ASSERT_TRUE(writing.writing());
    ASSERT_EQ(temporariesOf("Serienbrief.CSV").size(), 1u);
    // The names are kept, not just their count, so the later comparison shows that the very same
    // file survived.
    const std::vector<std::string> writingFiles = temporariesOf("PrintData2.CSV");
    ASSERT_EQ(writingFiles.size(), 1u);

    // This export writes PrintData.CSV, a third name, so the cleaning up has to cover the folder
    // and not only its own target.
    EXPECT_EQ(run("SELECT city FROM company WHERE id < 3 ORDER BY id"), 2u);
    EXPECT_EQ(temporariesOf("Serienbrief.CSV"), std::vector<std::string>{});
    EXPECT_EQ(temporariesOf("PrintData2.CSV"), writingFiles);
    EXPECT_TRUE(writing.commit()) << "the writer still writing lost its file";
}

TEST_F(PrintDataExport, OneColumnHoldsNoSeparatorAndNoByteOrderMark)
{
    EXPECT_EQ(run("SELECT city FROM company WHERE id < 3 ORDER BY id"), 2u);
    EXPECT_EQ(fileText(), "city\r\n\"Köln\"\r\n\"Graz\"\r\n");
}

TEST_F(PrintDataExport, EveryFailureLeavesZeroBytesAndSaysWhy)
{
    // cancelAt is the number of the Cancel question that gets a yes; 0 stands for no Cancel.
    struct Case {
        const char* name;
        std::string sql;
        int cancelAt;
        bool failWrite;
        const char* message;  // empty: none
    };
    const std::vector<Case> cases = {
        {"no rows", "SELECT name FROM company WHERE id = 99", 0, false, "<contact_epd_nothingtoexport>"},
        {"bad query", "SELECT nothing FROM nowhere", 0, false, "<contact_epd_query_openfail>"},
        {"a write", "UPDATE company SET name = 'x' WHERE 1 = 1", 0, false, "<contact_epd_sqlrefused>"},
        {"two statements", "SELECT name FROM company; DELETE FROM company", 0, false, "<contact_epd_sqlrefused>"},
        {"cancel after open", "SELECT name FROM company", 1, false, ""},
        {"cancel in the rows", "SELECT name FROM company", 3, false, ""},
        {"cancel before writing", "SELECT name FROM company", 5, false, ""},
        {"full disk", "SELECT name FROM company", 0, true, "<contact_epd_filewriteerror>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With old data in the target, an empty file afterwards proves that the export emptied it
        // and did not merely leave it alone.
        testsupport::writeFile(target_, "an earlier run's data");
        said_.messages.clear();
        progress_ = RecordingProgress();
        progress_.cancelAt = c.cancelAt;
        ExportOptions options;
        if (c.failWrite)
            // A short write of a full disk: part of the data reaches the file, then ENOSPC.
            options.writeFile = [](const std::string& path, std::string_view data, int* error) {
                // Half of the data really lands in the file, so the export has to empty it again
                // after the failed write.
                std::ofstream(path, std::ios::binary) << data.substr(0, data.size() / 2);
                *error = ENOSPC;
                return false;
            };
        EXPECT_EQ(run(c.sql, options), 0u);
        EXPECT_EQ(fileText(), "");
        if (*c.message)
            EXPECT_EQ(said_.messages, std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(said_.messages.empty());
    }
    // Nothing was changed by the refused statements.
    WQuery check(&connection_);
    // No company is named 'x' at the start; the third row has that text only in its note. A count
    // above 0 would mean the UPDATE ran.
    ASSERT_TRUE(check.Open("SELECT count(*) FROM company WHERE name = 'x'"));
    EXPECT_EQ(check.GetLong(1), 0);
    // Fewer than three rows would mean that the DELETE behind the first statement ran.
    ASSERT_TRUE(check.Open("SELECT count(*) FROM company"));
    EXPECT_EQ(check.GetLong(1), 3);
}

// A large print's statement runs long before its first row, and its file takes long to write:
// the window is asked (which keeps it painted) many times in both steps, and a Cancel given in
// either stops the export there, with no message, the file at zero bytes and no temporary file.
TEST_F(PrintDataExport, TheWindowIsAnsweredWhileTheStatementRunsAndTheFileIsWritten)
{
    // 100,000 rows: a sort of some million steps and a file of about 4 MiB.
    testsupport::runSqlScript(database_, "CREATE TABLE big(id INTEGER PRIMARY KEY, name TEXT);"
                                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                                         "INSERT INTO big SELECT i, printf('%030d', (i * 7919) % 100003) FROM n;");
    // The name column has no index, so SQLite must sort all rows before it can give the first. The
    // names are scattered for that: id 1 gets 7919, while id 13 gets 102947 mod 100003 = 2944.
    const std::string sql = "SELECT name, id FROM big ORDER BY name DESC";
    const auto leftFiles = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(target_).parent_path()))
            if (entry.path().extension() == ".tmp")
                names.push_back(entry.path().filename().string());
        return names;
    };

    EXPECT_EQ(run(sql), 100000u);
    // A row with a five-digit id takes 42 bytes: 32 for the quoted name, 1 for the separator, 7
    // for the quoted id and 2 for the line end. 100,000 rows come to about 4.2 million bytes, well
    // above the 3,145,728 asked for.
    EXPECT_GT(fileText().size(), std::size_t{3} << 20);
    EXPECT_GE(progress_.QuestionsDuring("<contact_epd_query_open>"), 3) << "the window waited for the statement";
    EXPECT_GE(progress_.QuestionsDuring("<contact_epd_filewrite>"), 3) << "the window waited for the file";
    // The questions asked before the file step, taken from the complete run. If that run asked 7
    // and 3 of them fell into the writing, this is 4, and the Cancel below is given at question 6,
    // the second one of the writing.
    const int beforeWriting = progress_.cancelQuestions - progress_.QuestionsDuring("<contact_epd_filewrite>");

    for (const auto& [step, cancelAt] : {std::pair{"<contact_epd_query_open>", 2}, std::pair{"<contact_epd_filewrite>", beforeWriting + 2}}) {
        SCOPED_TRACE(step);
        testsupport::writeFile(target_, "an earlier run's data");
        progress_ = RecordingProgress();
        said_ = Said();
        progress_.cancelAt = cancelAt;
        EXPECT_EQ(run(sql), 0u);
        // The export must stop asking once Cancel was answered, so the last question recorded is
        // the one that got the yes.
        ASSERT_EQ(progress_.questionActions.size(), static_cast<std::size_t>(cancelAt));
        EXPECT_EQ(progress_.questionActions.back(), step) << "Cancel was answered in another step";
        EXPECT_EQ(fileText(), "");
        EXPECT_EQ(leftFiles(), std::vector<std::string>{});
        EXPECT_TRUE(said_.messages.empty());
        EXPECT_EQ(said_.log.back(), "Contact::ExportPrintData - export aborted by user");
    }
    // The connection takes its next statement as ever.
    progress_ = RecordingProgress();
    // An interrupt left behind by the cancelled statement would make this one fail.
    EXPECT_EQ(run("SELECT name FROM company WHERE id = 3"), 1u);
}

TEST_F(PrintDataExport, AFileThatCannotBeCreatedIsNamedWithTheReason)
{
    // The parent folder does not exist, so the target cannot be opened for writing.
    target_ = dir_.file("missing-folder/PrintData.CSV");
    EXPECT_EQ(run("SELECT name FROM company"), 0u);
    ASSERT_EQ(said_.messages.size(), 1u);
    // The path reaches the message through the placeholders that Said adds to this one text.
    EXPECT_NE(said_.messages[0].find(target_), std::string::npos);
    EXPECT_FALSE(win::pathExists(target_));
}

TEST_F(PrintDataExport, MissingArgumentsDoNothing)
{
    // Each of the three calls lacks one thing: the statement, the path or the window. The export
    // has to return before it logs or creates the file.
    EXPECT_EQ(ExportPrintData(connection_, "", target_, &progress_, said_.ui()), 0u);
    EXPECT_EQ(ExportPrintData(connection_, "SELECT 1", "", &progress_, said_.ui()), 0u);
    EXPECT_EQ(ExportPrintData(connection_, "SELECT 1", target_, nullptr, said_.ui()), 0u);
    EXPECT_FALSE(win::pathExists(target_));
    EXPECT_TRUE(said_.log.empty());
}

TEST_F(PrintDataExport, TheReadOnlyConnectionReadsTheSameFile)
{
    std::string error;
    const auto readOnly = OpenReadOnlyConnection(connection_, &error);
    ASSERT_TRUE(readOnly) << error;
    // Called directly because run() is tied to the fixture's own connection; the separator must
    // therefore be given here.
    EXPECT_EQ(ExportPrintData(*readOnly, "SELECT id FROM company ORDER BY id", target_, &progress_, said_.ui(),
                              ExportOptions{";", {}}),
              3u);
    // Whole numbers are quoted just like text.
    EXPECT_EQ(fileText(), "id\r\n\"1\"\r\n\"2\"\r\n\"3\"\r\n");
}

}  // namespace

// rur.writer: the print data read back, list and letter templates merged and written as PDF
// (read back with pdftotext), the stages seen from outside in order, and every failure ending
// non-zero with its reason and no report.
#include "base/testsupport/temp_dir.h"
#include "platform/win/process.h"
#include "platform/win/registry.h"
#include "tests/support/ended_process.h"
#include "tests/support/named_pipe.h"
#include "tests/support/screenshot_folder.h"
#include "writer/core/print_data_reader.h"
#include "writer/core/template_merge.h"
#include "writer/core/tests/gui_application.h"
#include "writer/core/writer_run.h"

#include <gtest/gtest.h>

#include <map>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

namespace {

const std::string kData = "Company;City;Note\r\n"
                          "\"Alpha & Co\";\"Köln\";\"<b>bold</b>\"\r\n"
                          "\"Beta;GmbH\";\"Graz\";\"two\r\nlines\"\r\n"
                          "\"Gamma\";\"\";\"x\"\r\n";

const std::string kList = "<html><body><h1>Phone list</h1><table>"
                          "<tr><th>Company</th><th>City</th></tr>"
                          "<tr><td>{{Company}}</td><td>{{ City }}</td><td>{{Note}}</td></tr>"
                          "</table></body></html>";

const std::string kLetter = "<html><body><p>To {{Company}}</p><p>in {{City}}</p><p>Yours</p></body></html>";

std::string pdfText(const std::string& pdf)
{
    const win::RunResult run = win::runAndCollectOutput("/usr/bin/pdftotext", {pdf, "-"}, 60000);
    EXPECT_TRUE(run.finished && run.exitCode == 0) << "pdftotext (poppler-utils) failed: " << run.error;
    return run.output;
}

// Every needle once, in this order.
void expectInOrder(const std::string& text, const std::vector<std::string>& needles)
{
    std::size_t at = 0;
    for (const std::string& needle : needles) {
        const std::size_t found = text.find(needle, at);
        ASSERT_NE(found, std::string::npos) << needle << " missing after offset " << at << " in:\n" << text;
        at = found + needle.size();
    }
    for (const std::string& needle : needles) {
        const std::size_t first = text.find(needle);
        EXPECT_EQ(text.find(needle, first + needle.size()), std::string::npos) << needle << " appears twice";
    }
}

class Writer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { writertest::EnsureGuiApplication(); }

    void SetUp() override
    {
        values_["crptTargetFileName"] = dir_.file("WordReport1.pdf");
        values_["crptSourceFileName"] = dir_.file("PrintData.CSV");
        values_["crptRecordCount"] = "3";
        testsupport::writeFile(dir_.file("PrintData.CSV"), kData);
        handOver_.read = [this](const std::string& name) { return values_[name]; };
        handOver_.write = [this](const std::string& name, const std::string& value) {
            values_[name] = value;
            written_.push_back((name == "crptProgress" ? "stage " : name == "crptRecordNum" ? "record " : "written ") + value);
        };
    }

    int run(const std::string& html, std::string& reason)
    {
        testsupport::writeFile(dir_.file("Template.htm"), html);
        return writer::RunWriter({"/n", "/t" + dir_.file("rur.rorov.Normal.dot"), dir_.file("Template.htm")}, handOver_,
                                 reason);
    }

    testsupport::TempDir dir_;
    std::map<std::string, std::string> values_;
    std::vector<std::string> written_;
    writer::HandOverAccess handOver_;
};

TEST_F(Writer, AListTemplateRepeatsItsFieldRowOncePerRecord)
{
    std::string reason;
    ASSERT_EQ(run(kList, reason), 0) << reason;
    const std::string text = pdfText(values_["crptTargetFileName"]);
    // Values are text: markup in a value is printed as typed.
    expectInOrder(text, {"Phone list", "Alpha & Co", "Köln", "<b>bold</b>", "Beta;GmbH", "Graz", "two", "lines", "Gamma"});
    EXPECT_EQ(text.find('\f'), text.rfind('\f')) << "one page";
    // The stages in order, the records merged before the layout, all written when it ends (the
    // table is laid out whole: its rows have more cells than its heading), "3" only at the end.
    EXPECT_EQ(written_, (std::vector<std::string>{"stage 0", "record 0", "written 0", "stage 1", "record 1", "record 2",
                                                  "record 3", "stage 2", "written 3", "stage 3"}));
}

TEST_F(Writer, TheReportIsReadByItsOwnerAlone)
{
    const mode_t oldUmask = ::umask(022);  // the usual default, under which the PDF came out readable by all
    std::string reason;
    const int code = run(kLetter, reason);
    ::umask(oldUmask);
    ASSERT_EQ(code, 0) << reason;
    struct stat info {};
    ASSERT_EQ(::stat(values_["crptTargetFileName"].c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(Writer, AReportTakesTheNextFreeNumberInsteadOfAFileMadeUnderItsNameMeanwhile)
{
    // Each way a report is written: a list drawn row by row, letters, and a template merged whole
    // (a cell spanning two columns is no list this layout draws).
    const std::vector<std::pair<const char*, std::string>> templates = {
        {"list", kList},
        {"letters", kLetter},
        {"merged whole", "<html><body><table><tr><td colspan=\"2\">{{Company}}</td></tr></table></body></html>"},
    };
    for (const auto& [kind, html] : templates) {
        SCOPED_TRACE(kind);
        // Another program's reports under the name handed over and the number after it.
        values_["crptTargetFileName"] = dir_.file("WordReport1.pdf");
        testsupport::writeFile(dir_.file("WordReport1.pdf"), "%PDF another program's report 1");
        testsupport::writeFile(dir_.file("WordReport2.pdf"), "%PDF another program's report 2");
        std::filesystem::remove(dir_.file("WordReport3.pdf"));
        written_.clear();
        std::string reason;
        ASSERT_EQ(run(html, reason), 0) << reason;
        EXPECT_EQ(testsupport::readFile(dir_.file("WordReport1.pdf")), "%PDF another program's report 1");
        EXPECT_EQ(testsupport::readFile(dir_.file("WordReport2.pdf")), "%PDF another program's report 2");
        EXPECT_NE(pdfText(dir_.file("WordReport3.pdf")).find("Alpha"), std::string::npos);
        // The name is handed back before the last stage, so the main program opens this report.
        ASSERT_GE(written_.size(), 2u);
        EXPECT_EQ(written_[written_.size() - 2], "written " + dir_.file("WordReport3.pdf"));
        EXPECT_EQ(written_.back(), "stage 3");
    }
}

TEST_F(Writer, ALetterTemplateIsRepeatedWithAPageBreakPerRecord)
{
    std::string reason;
    ASSERT_EQ(run(kLetter, reason), 0) << reason;
    const std::string text = pdfText(values_["crptTargetFileName"]);
    const std::vector<std::string> companies = {"To Alpha & Co", "To Beta;GmbH", "To Gamma"};
    for (std::size_t page = 0, at = 0; page < companies.size(); ++page) {
        const std::size_t end = text.find('\f', at);
        ASSERT_NE(end, std::string::npos) << "page " << page + 1;
        const std::string pageText = text.substr(at, end - at);
        EXPECT_NE(pageText.find(companies[page]), std::string::npos) << pageText;
        EXPECT_NE(pageText.find("Yours"), std::string::npos);
        at = end + 1;
    }
    expectInOrder(text, companies);
    // The records read through before the first page, then each letter as it is written.
    EXPECT_EQ(written_, (std::vector<std::string>{"stage 0", "record 0", "written 0", "stage 1", "record 1", "record 2",
                                                  "record 3", "stage 2", "written 1", "written 2", "written 3",
                                                  "stage 3"}));
}

TEST_F(Writer, FailuresEndNonZeroWithAReasonAndNoReport)
{
    struct Case {
        const char* name;
        std::string html;
        std::string data;  // empty: no data file
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"unclosed field", "<p>{{Company</p>", kData, "not closed"},
        {"unknown field", "<p>{{Street}}</p>", kData, "\"Street\" names no column"},
        {"empty template", "", kData, "is empty"},
        {"no data file", kList, "", "PrintData.CSV does not exist"},
        {"value without quotes", kList, "Company;City;Note\r\nAlpha;\"x\";\"y\"\r\n", "line 2"},
        {"too few values", kList, "Company;City;Note\r\n\"a\";\"b\"\r\n\"c\";\"d\"\r\n", "2 values for 3 columns"},
        {"no record", kList, "Company;City;Note\r\n", "no record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir_.file("PrintData.CSV"));
        if (!c.data.empty())
            testsupport::writeFile(dir_.file("PrintData.CSV"), c.data);
        written_.clear();
        std::string reason;
        EXPECT_EQ(run(c.html, reason), 1);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_FALSE(std::filesystem::exists(values_["crptTargetFileName"]));
        EXPECT_EQ(std::count(written_.begin(), written_.end(), "stage 3"), 0);
    }
}

TEST(WriterMerge, ValuesAreEscapedAndLineBreaksKept)
{
    writer::PrintData data;
    std::string reason;
    ASSERT_TRUE(writer::ParsePrintData("A\r\n\"x<y>&'z\r\nw\"\r\n", ";", data, reason)) << reason;
    std::string out;
    ASSERT_TRUE(writer::MergeTemplate("<p>{{a}}</p>", data, out, reason)) << reason;
    EXPECT_EQ(out, "<div><p>x&lt;y&gt;&amp;&#39;z<br>w</p></div>");
}

// The program itself: its exit code, the reason in the debug log, the stage in the registry.
TEST(WriterProgram, RunsFromTheHandOverValuesAndLogsWhyItFailed)
{
    testsupport::TempDir dir;
    testsupport::useSystemFolders(dir);
    const std::string program = std::string(RUR_PROGRAM_DIR_BUILT) + "rur.writer";
    testsupport::writeFile(dir.file("PrintData.CSV"), kData);
    testsupport::writeFile(dir.file("List.htm"), kList);
    const win::RegistryKey key(win::Hive::CurrentUser, "Software\\VB and VBA Program Settings\\rur\\rur.rorov");
    ASSERT_EQ(key.create(), win::RegStatus::Ok);
    key.setText("crptTargetFileName", dir.file("WordReport0.pdf"));
    key.setText("crptSourceFileName", dir.file("PrintData.CSV"));
    const std::vector<std::string> args = {"/n", "/t" + dir.file("rur.rorov.Normal.dot"), dir.file("List.htm")};
    win::RunResult run = win::runAndCollectOutput(program, args, 120000);
    ASSERT_TRUE(run.finished) << run.error;
    EXPECT_EQ(run.exitCode, 0);
    win::regCloseStores();
    EXPECT_EQ(key.text("crptProgress").value_or(""), "3");
    expectInOrder(pdfText(dir.file("WordReport0.pdf")), {"Alpha & Co", "Beta;GmbH", "Gamma"});

    testsupport::writeFile(dir.file("List.htm"), "<p>{{Nothing}}</p>");
    key.setText("crptTargetFileName", dir.file("WordReport1.pdf"));
    run = win::runAndCollectOutput(program, args, 120000);
    ASSERT_TRUE(run.finished) << run.error;
    EXPECT_EQ(run.exitCode, 1);
    win::regCloseStores();
    EXPECT_EQ(key.text("crptProgress").value_or(""), "1");
    EXPECT_FALSE(std::filesystem::exists(dir.file("WordReport1.pdf")));
    const std::string log = testsupport::readFile(dir.file("program/logs/DEBUG.LOG"));
    EXPECT_NE(log.find("- 1 - rur.writer - " + dir.file("List.htm") + ": the merge field \"Nothing\" names no column"),
              std::string::npos)
        << log;
}

// The built program over a test's folders: the hand-over values in the registry, its debug log.
class WriterProgramRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::useSystemFolders(dir_);
        ASSERT_EQ(handOver().create(), win::RegStatus::Ok);
        testsupport::writeFile(dir_.file("PrintData.CSV"), kData);
        testsupport::writeFile(dir_.file("List.htm"), kList);
    }
    static win::RegistryKey handOver()
    {
        return {win::Hive::CurrentUser, "Software\\VB and VBA Program Settings\\rur\\rur.rorov"};
    }
    win::RunResult run(const std::string& templatePath, const std::string& dataPath, const std::string& report)
    {
        handOver().setText("crptTargetFileName", report);
        handOver().setText("crptSourceFileName", dataPath);
        win::RunResult result = win::runAndCollectOutput(
            std::string(RUR_PROGRAM_DIR_BUILT) + "rur.writer", {"/n", "/t" + dir_.file("rur.rorov.Normal.dot"), templatePath},
            120000);
        win::regCloseStores();
        return result;
    }
    std::string log() const { return testsupport::readFile(dir_.file("program/logs/DEBUG.LOG")); }

    testsupport::TempDir dir_;
};

// A folder or a named pipe where the template or the print data is expected, or a template too
// large: the program ends with 1 and its reason naming the path in the log, as for every other
// failure, without waiting on the pipe.
TEST_F(WriterProgramRun, AFolderOrPipeWhereAFileIsExpectedIsRefusedWithItsReasonInTheLog)
{
    std::filesystem::create_directory(dir_.file("Vorlage.htm"));
    std::filesystem::create_directory(dir_.file("Daten.CSV"));
    const testsupport::NamedPipe pipe(dir_.file("Pipe.CSV"));
    struct Case {
        std::string templatePath, dataPath, reason;
    };
    const std::vector<Case> cases = {
        {dir_.file("Vorlage.htm"), dir_.file("PrintData.CSV"),
         "the document template " + dir_.file("Vorlage.htm") + " is a folder, not a file"},
        {dir_.file("List.htm"), dir_.file("Daten.CSV"), "the print data " + dir_.file("Daten.CSV") + " is a folder, not a file"},
        {dir_.file("List.htm"), pipe.path(), "the print data " + pipe.path() + " is not a regular file"},
        // A document template larger than any an office writes is not read at all.
        {dir_.file("Huge.htm"), dir_.file("PrintData.CSV"),
         "the document template " + dir_.file("Huge.htm") + " is too large (16777217 bytes, at most 16777216)"},
    };
    testsupport::writeFile(dir_.file("Huge.htm"), kList);
    std::filesystem::resize_file(dir_.file("Huge.htm"), 16 * 1024 * 1024 + 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const win::RunResult run = this->run(c.templatePath, c.dataPath, dir_.file("WordReport1.pdf"));
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(log().find("- 1 - rur.writer - " + c.reason), std::string::npos) << log();
        EXPECT_FALSE(std::filesystem::exists(dir_.file("WordReport1.pdf")));
    }
}

// The print data of a phone list of `records` rows, as the export writes it.
std::string phoneListData(int records)
{
    std::string text = "Company;Name;First_Name;Phone;Phone2;Mobile;Fax\r\n";
    for (int i = 0; i < records; ++i) {
        const std::string n = std::to_string(100000 + i);
        text += "\"Müller & Söhne Bau und Elektrotechnik " + n + "\";\"Schneider-Wagenknecht\";\"Hans-Peter\";\"+49 (0)30 " +
                n + "-0\";\"030 " + n + "-12\";\"0171 " + n + "\";\"030 " + n + "-99\"\r\n";
    }
    return text;
}

// A list of ten times the rows is printed in the same memory: the records are read, merged and
// laid out one at a time. The peak of the program's resident memory over 2,000 and over 20,000
// rows differs by less than the 20,000 rows' print data alone (some 2.6 MB), which holding every
// row took many times over.
TEST_F(WriterProgramRun, TenTimesTheRowsArePrintedInTheSameMemory)
{
    const std::string templatePath = std::string(RUR_SOURCE_DIR) + "writer/templates/german/Telefonliste.htm";
    std::map<int, long> peakKb;
    for (const int rows : {2000, 20000}) {
        testsupport::writeFile(dir_.file("Rows.CSV"), phoneListData(rows));
        handOver().setText("crptTargetFileName", dir_.file("List.pdf"));
        handOver().setText("crptSourceFileName", dir_.file("Rows.CSV"));
        handOver().setText("crptRecordCount", std::to_string(rows));
        const std::string program = std::string(RUR_PROGRAM_DIR_BUILT) + "rur.writer";
        const std::string macro = "/t" + dir_.file("rur.rorov.Normal.dot");
        std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("/n"),
                                   const_cast<char*>(macro.c_str()), const_cast<char*>(templatePath.c_str()), nullptr};
        pid_t child = 0;
        ASSERT_EQ(::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
        int status = 0;
        rusage usage {};
        ASSERT_EQ(::wait4(child, &status, 0, &usage), child);
        win::regCloseStores();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log();
        EXPECT_EQ(handOver().text("crptRecordWritten").value_or(""), std::to_string(rows));
        peakKb[rows] = usage.ru_maxrss;
    }
    const long dataKb = static_cast<long>(phoneListData(20000).size() / 1024);
    EXPECT_LT(peakKb[20000] - peakKb[2000], dataKb)
        << peakKb[2000] << " KB for 2,000 rows, " << peakKb[20000] << " KB for 20,000";
}

// The reader holds a piece of the file and the record it reads, however long the file: it
// reads every record of a 6 MB file twice (a list's passes) in less than a megabyte.
TEST(PrintDataReader, ReadsAFileInABoundedPieceAndAgainAfterARewind)
{
    testsupport::TempDir dir;
    const std::string data = phoneListData(40000);
    testsupport::writeFile(dir.file("PrintData.CSV"), data);
    writer::PrintDataReader reader;
    std::string reason;
    ASSERT_TRUE(reader.OpenFile(dir.file("PrintData.CSV"), ",", reason)) << reason;
    EXPECT_EQ(reader.columns().size(), 7u);
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(pass == 0 || reader.Rewind(reason)) << reason;
        std::vector<std::string> record;
        std::size_t read = 0;
        writer::PrintDataReader::Next next;
        while ((next = reader.Read(record, reason)) == writer::PrintDataReader::Next::Record)
            ++read;
        ASSERT_EQ(next, writer::PrintDataReader::Next::End) << reason;
        EXPECT_EQ(read, 40000u);
        EXPECT_EQ(record, (std::vector<std::string>{"Müller & Söhne Bau und Elektrotechnik 139999", "Schneider-Wagenknecht",
                                                    "Hans-Peter", "+49 (0)30 139999-0", "030 139999-12", "0171 139999",
                                                    "030 139999-99"}));
    }
    EXPECT_GT(data.size(), 6000000u);
    EXPECT_LT(reader.mostBytesHeld(), 1000000u);
}

// A run ended before its rename (Cancel in the print's progress window kills it) leaves its part
// of the PDF; the next run removes it, and leaves the part of a run that still goes on.
TEST_F(WriterProgramRun, APartLeftByAnEndedRunIsRemovedByTheNextRun)
{
    const std::string files = dir_.sub("Files");
    const std::string ended = ".WordReport1.pdf." + std::to_string(testsupport::endedProcessId()) + "-1.tmp";
    const std::string running = ".WordReport1.pdf." + std::to_string(::getpid()) + "-2.tmp";
    testsupport::writeFile(files + ended, "%PDF-1.4 cut short");
    testsupport::writeFile(files + running, "%PDF-1.4 being written");
    const win::RunResult run = this->run(dir_.file("List.htm"), dir_.file("PrintData.CSV"), files + "WordReport1.pdf");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << log();
    EXPECT_EQ(testsupport::namesIn(files), (std::vector<std::string>{running, "WordReport1.pdf"}));
}

}  // namespace

namespace {

// The shipped phone list and address letter with three records, their first page rendered to
// PNG for a look (the pictures' folder of tests/support/screenshot_folder.h), in German and English.
TEST_F(Writer, TheShippedTemplatesRenderInBothLanguages)
{
    const std::string data = "Company;Name;First_Name;Phone;Phone2;Mobile;Fax;Company2;Salutation;Street;ZIP;City;Country;Printed;"
                             "Recipient\r\n"
                             "\"Müller & Söhne\";\"Müller\";\"Jürgen\";\"030 123\";\"\";\"0171 1\";\"030 124\";\"\";"
                             "\"Sehr geehrter Herr Müller\";\"Hauptstraße 1\";\"10115\";\"Berlin\";\"Deutschland\";\"15.12.2026\";"
                             "\"Müller & Söhne\r\nHerr Jürgen Müller\r\nHauptstraße 1\r\n10115 Berlin\"\r\n"
                             "\"Beta Ltd\";\"Brown\";\"Anne\";\"+44 20 1\";\"+44 20 2\";\"\";\"\";\"Sales\";"
                             "\"Dear Ms Brown\";\"1 High Street\";\"SW1\";\"London\";\"United Kingdom\";\"15.12.2026\";"
                             "\"Beta Ltd\r\nSales\r\nMs Anne Brown\r\n1 High Street\r\n\r\nLondon, SW1\r\nUnited Kingdom\"\r\n"
                             "\"Gamma GmbH\";\"Gans\";\"Olga\";\"0662 9\";\"\";\"\";\"\";\"\";\"Sehr geehrte Frau Gans\";"
                             "\"Getreidegasse 9\";\"5020\";\"Salzburg\";\"Österreich\";\"15.12.2026\";"
                             "\"Gamma GmbH\r\nFrau Olga Gans\r\nGetreidegasse 9\r\n5020 Salzburg\r\nÖsterreich\"\r\n";
    testsupport::writeFile(values_["crptSourceFileName"], data);
    const std::string& screenshots = testsupport::screenshotFolder();
    const std::vector<std::pair<std::string, std::string>> templates = {
        {"german/Telefonliste", "print_phonelist_de"}, {"english/PhoneList", "print_phonelist_en"},
        {"german/Adresse", "print_letter_de"},         {"english/Address", "print_letter_en"}};
    for (const auto& [name, picture] : templates) {
        SCOPED_TRACE(name);
        const std::string html = testsupport::readFile(std::string(RUR_SOURCE_DIR) + "writer/templates/" + name + ".htm");
        std::string reason;
        ASSERT_EQ(run(html, reason), 0) << reason;
        const std::string pdf = values_["crptTargetFileName"];
        expectInOrder(pdfText(pdf), {"Müller & Söhne", "Beta Ltd", "Gamma GmbH"});
        const win::RunResult render = win::runAndCollectOutput(
            "/usr/bin/pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf, screenshots + picture}, 60000);
        EXPECT_TRUE(render.finished && render.exitCode == 0) << render.error;
        EXPECT_TRUE(std::filesystem::exists(screenshots + picture + ".png"));
    }
}

}  // namespace

namespace {

// A long list is cut into tables of 100 rows, each with the heading again; no row is lost.
TEST(WriterMerge, ALongListIsCutIntoTablesWithTheirHeading)
{
    writer::PrintData data;
    data.columns = {"N"};
    for (int i = 0; i < 250; ++i)
        data.records.push_back({"r" + std::to_string(i) + "."});
    std::string out, reason;
    ASSERT_TRUE(writer::MergeTemplate("<table border=\"1\"><tr><th>Head</th></tr><tr><td>{{N}}</td></tr></table>", data,
                                      out, reason))
        << reason;
    std::size_t tables = 0, heads = 0;
    for (std::size_t at = out.find("<table"); at != std::string::npos; at = out.find("<table", at + 1))
        ++tables;
    for (std::size_t at = out.find("Head"); at != std::string::npos; at = out.find("Head", at + 1))
        ++heads;
    EXPECT_EQ(tables, 3u);
    EXPECT_EQ(heads, 3u);
    std::size_t at = 0;
    for (int i = 0; i < 250; ++i) {
        const std::size_t found = out.find("r" + std::to_string(i) + ".", at);
        ASSERT_NE(found, std::string::npos) << i;
        at = found;
    }
}

}  // namespace

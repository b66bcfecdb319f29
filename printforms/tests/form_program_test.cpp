// rur.form as a program: the unattended print of every record to a PDF file, the exit codes of
// an orderly end and of a fatal error, and the single-instance rule against a second start, which
// tells a print job's caller that it printed nothing.
#include "form_window_fixture.h"

#include "base/testsupport/program_run.h"
#include "printforms/core/form_exit_codes.h"
#include "printforms/form_program.h"
#include "tests/support/named_pipe.h"
#include "tests/support/screenshot_folder.h"

#include <QPrintDialog>
#include <QPrinter>

using namespace formtest;
using testsupport::ProgramFixture;
using testsupport::ProgramRun;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

constexpr std::chrono::seconds kRunTime(120);  // a generous bound for a busy machine, not a wait

class FormProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installShippedFiles(fixture_.programDir());
        writeFile(data_ + "three.csv", withListSeparator(kThreeRecords));
        ::unsetenv(formprint::kPrintAllToVariable);
    }
    void TearDown() override { ::unsetenv(formprint::kPrintAllToVariable); }

    std::string log() const { return readFile(fixture_.programDir() + "logs/rur.form.log"); }

    ProgramFixture fixture_;
    std::string data_ = fixture_.programDir() + "data/";
    std::string templates_ = fixture_.programDir() + "templates/";
    std::string pdf_ = fixture_.dir().path() + "printed.pdf";
};

}  // namespace

TEST_F(FormProgramTest, PrintsEveryRecordUnattendedAndEndsWithZero)
{
    ::setenv(formprint::kPrintAllToVariable, pdf_.c_str(), 1);
    ProgramRun run(fixture_, {data_ + "three.csv", templates_ + "standard.ini"}, "rur.form");
    ASSERT_TRUE(run.started());
    EXPECT_EQ(run.waitForExit(kRunTime), 0) << run.standardError();
    const std::vector<PdfPage> pages = readPdf(pdf_);
    ASSERT_EQ(pages.size(), 3u);
    const char* companies[] = {"Alpha", "Beta", "Gamma"};
    for (std::size_t page = 0; page < 3; ++page)
        EXPECT_NE(pages[page].find(companies[page]), nullptr) << companies[page];
    const std::string text = log();
    for (const std::string& line : {" - 4 - " + std::string(67, '*') + "\r\n", std::string(" - 4 - Application started\r\n"),
                                    " - 4 - Application Calling Parameter(1):  - " + data_ + "three.csv\r\n",
                                    " - 4 - Application Path - " + fixture_.programDir() + "\r\n",
                                    std::string(" - 4 - Loading form \"") + templates_ + "standard.ini\"\r\n",
                                    std::string(" - 4 - Application stopped\r\n")})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

// A template or print data that cannot be read end the program with a box naming the file and
// the cause: a folder, a named pipe, an empty file, one larger than its kind ever is, a missing
// one; the log says the same.
TEST_F(FormProgramTest, FatalErrorsShowTheirBoxAndEndWithNonZeroCode)
{
    writeFile(templates_ + "emf.ini", "[GUI]\r\nFormName=M\r\nBackground=form.emf\r\n");
    writeFile(fixture_.programDir() + "images/form.emf", "not a picture Qt reads");
    writeFile(templates_ + "outside.ini", "[GUI]\r\nFormName=O\r\nBackground=../templates/standard.ini\r\n");
    writeFile(templates_ + "leer.ini", "");
    std::filesystem::create_directory(templates_ + "ordner.ini");
    const testsupport::NamedPipe pipe(templates_ + "pipe.ini");
    // Sparse files: as large as they say, without taking the room.
    writeFile(templates_ + "gross.ini", testsupport::readFile(templates_ + "standard.ini"));
    std::filesystem::resize_file(templates_ + "gross.ini", 1024 * 1024 + 1);
    writeFile(data_ + "gross.csv", withListSeparator(kThreeRecords));
    std::filesystem::resize_file(data_ + "gross.csv", 32 * 1024 * 1024 + 1);
    writeFile(data_ + "leer.csv", "");
    std::filesystem::create_directory(data_ + "ordner.csv");
    const std::string end = ". Das Programm wird beendet";
    const struct {
        std::string dataName, templateName;
        std::string box;
        std::string logged;
    } cases[] = {
        {"three.csv", "fehlt.ini", "Fehler: Datei \"" + templates_ + "fehlt.ini\" existiert nicht" + end,
         "File " + templates_ + "fehlt.ini does not exist"},
        {"three.csv", "emf.ini",
         "Fehler: Die Datei \"" + fixture_.programDir() + "images/form.emf\" konnte nicht geöffnet werden" + end, ""},
        {"three.csv", "outside.ini",
         "Fehler: Die Datei \"" + fixture_.programDir() + "images/../templates/standard.ini\" konnte nicht geöffnet werden" + end,
         ""},
        {"three.csv", "leer.ini", "Fehler: Die Datei \"" + templates_ + "leer.ini\" ist leer" + end,
         "File " + templates_ + "leer.ini is empty"},
        {"three.csv", "ordner.ini", "Fehler: Die Datei \"" + templates_ + "ordner.ini\" ist ein Ordner, keine Datei" + end,
         "File " + templates_ + "ordner.ini is a folder, not a file"},
        {"three.csv", "pipe.ini",
         "Fehler: Die Datei \"" + templates_ + "pipe.ini\" ist keine gewöhnliche Datei, sondern eine benannte Pipe, ein "
         "Gerät oder ein Socket" + end,
         "File " + templates_ + "pipe.ini is not a regular file"},
        {"three.csv", "gross.ini", "Fehler: Die Datei \"" + templates_ + "gross.ini\" ist zu groß (mehr als 1 MB)" + end,
         "File " + templates_ + "gross.ini is too large (1048577 bytes, at most 1048576)"},
        {"fehlt.csv", "standard.ini", "Fehler: Die Datei \"" + data_ + "fehlt.csv\" existiert nicht" + end,
         "File " + data_ + "fehlt.csv does not exist"},
        {"ordner.csv", "standard.ini", "Fehler: Die Datei \"" + data_ + "ordner.csv\" ist ein Ordner, keine Datei" + end,
         "File " + data_ + "ordner.csv is a folder, not a file"},
        {"leer.csv", "standard.ini", "Fehler: Die Datei \"" + data_ + "leer.csv\" ist leer" + end,
         "File " + data_ + "leer.csv is empty"},
        {"gross.csv", "standard.ini", "Fehler: Die Datei \"" + data_ + "gross.csv\" ist zu groß (mehr als 32 MB)" + end,
         "File " + data_ + "gross.csv is too large (33554433 bytes, at most 33554432)"},
    };
    ::setenv(formprint::kPrintAllToVariable, pdf_.c_str(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataName + " " + c.templateName);
        ProgramRun run(fixture_, {c.dataName, c.templateName}, "rur.form");
        EXPECT_EQ(run.waitForExit(kRunTime), formprint::kFatalExitCode);
        EXPECT_NE(run.standardError().find(c.box), std::string::npos) << run.standardError();
        EXPECT_NE(log().find(" - 1 - " + c.logged), std::string::npos) << c.logged;
    }
    EXPECT_FALSE(std::filesystem::exists(pdf_));
}

TEST_F(FormProgramTest, SecondStartEndsAtOnceWhileTheFirstRuns)
{
    ProgramRun first(fixture_, {"three.csv"}, "rur.form");
    ASSERT_TRUE(testsupport::waitUntil([&] { return log().find("Application started") != std::string::npos; },
                                       kRunTime));
    // A print job (a data file, and the template) printed nothing and says so; a plain start
    // just finds the program open.
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
    } starts[] = {
        {{data_ + "three.csv", templates_ + "standard.ini"}, formcore::kBusyExitCode},
        {{data_ + "three.csv"}, formcore::kBusyExitCode},
        {{}, 0},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.arguments.size());
        ProgramRun second(fixture_, start.arguments, "rur.form");
        EXPECT_EQ(second.waitForExit(kRunTime), start.exitCode);
        EXPECT_EQ(second.standardError(), "");
    }
    const std::string text = log();
    EXPECT_NE(text.find(" - 3 - Application - rur.formalready started\r\n"), std::string::npos);
    // Only the first start got as far as its start lines.
    EXPECT_EQ(text.find("Application started"), text.rfind("Application started"));
    EXPECT_TRUE(first.running());
}

// The form printer's texts are German; Qt's print dialog speaks German with them, whatever the
// system's language.
TEST(FormPrinterWindows, QtsPrintDialogSpeaksGermanOnAnEnglishSystem)
{
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", "en_GB.UTF-8", 1);
    ASSERT_TRUE(formprint::StartFormPrinterWindows()) << "Qt's translations (qt6-translations-l10n) are missing";
    QPrinter printer;
    QPrintDialog dialog(&printer);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Drucken");
    dialog.show();
    ProcessPendingEvents();
    dialog.grab().save(QString::fromStdString(testsupport::screenshotFolder() + "form_print_dialog_de.png"));
    dialog.hide();
}

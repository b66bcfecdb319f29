// Printing through the main window onto the PDF printer: the standard form over a three-record
// data file gives three pages, each with its own record's values at the template's places, and
// the settings' shifts move every field by their millimetres; a value of two lines prints as two
// lines.
#include "form_window_fixture.h"

#include "platform/win/process.h"
#include "printforms/form_printing.h"
#include "printforms/form_settings_window.h"
#include "tests/support/screenshot_folder.h"

#include <QSpinBox>

#include <sys/stat.h>

using namespace formtest;
using formprint::MmToDevice;

TEST(FormPrintUnits, MillimetresBecomeDevicePixelsTruncatedTowardZero)
{
    const struct {
        int mm, dpi, pixels;
    } cases[] = {{3, 600, 70}, {10, 600, 236}, {-1, 600, -23}, {0, 1200, 0}, {25, 1200, 1181}, {-20, 1200, -944}};
    for (const auto& c : cases)
        EXPECT_EQ(MmToDevice(c.mm, c.dpi), c.pixels) << c.mm << " mm at " << c.dpi;
}

class FormPrintTest : public FormWindowTest {
protected:
    // Prints all three records of the standard form with the settings' shifts.
    std::vector<PdfPage> printAll(int shiftX, int shiftY)
    {
        formprint::FormMainWindow& window = open({"three.csv"});
        window.settings().horizontalField()->setValue(shiftX);
        window.settings().verticalField()->setValue(shiftY);
        window.settings().Confirm();
        EXPECT_TRUE(window.CmdPrint(0, window.view().recordCount() - 1));
        dpiX_ = window.printer().logicalDpiX();
        dpiY_ = window.printer().logicalDpiY();
        return readPdf(pdf_);
    }

    int dpiX_ = 0, dpiY_ = 0;
};

// The first word of each printed field of the standard form, with its place in millimetres; the
// country line under the town only for an address abroad.
struct Placed {
    std::string word;
    int left, top;
};

std::vector<Placed> placesOfRecord(int record)
{
    const std::vector<std::vector<std::string>> words = {
        {"Alpha", "Anna", "Amselweg", "10115", ""},
        {"Beta", "Bernd", "Birkenallee", "6020", "Oesterreich"},
        {"Gamma", "Clara", "Castellweg", "8001", "Schweiz"},
    };
    const std::vector<std::pair<int, int>> places = {{25, 50}, {25, 56}, {25, 62}, {25, 70}, {25, 76}};
    std::vector<Placed> placed;
    for (std::size_t i = 0; i < places.size(); ++i)
        if (!words[static_cast<std::size_t>(record)][i].empty())
            placed.push_back({words[static_cast<std::size_t>(record)][i], places[i].first, places[i].second});
    return placed;
}

TEST_F(FormPrintTest, EachPageCarriesItsOwnRecordAtTheTemplatesPlaces)
{
    const std::vector<PdfPage> pages = printAll(0, 0);
    ASSERT_EQ(pages.size(), 3u);
    ASSERT_GT(dpiX_, 0);
    for (int record = 0; record < 3; ++record) {
        const PdfPage& page = pages[static_cast<std::size_t>(record)];
        EXPECT_NEAR(page.width, 595.3, 0.5);  // 210 x 297 mm
        EXPECT_NEAR(page.height, 841.9, 0.5);
        for (const Placed& field : placesOfRecord(record)) {
            const PdfWord* word = page.find(field.word);
            ASSERT_NE(word, nullptr) << field.word << " missing on page " << record + 1;
            EXPECT_NEAR(word->x, toPoints(MmToDevice(field.left, dpiX_), dpiX_), 0.5) << field.word;
            // The word's box starts at the font's ascent above the base line: the field's top.
            EXPECT_NEAR(word->y, toPoints(MmToDevice(field.top, dpiY_), dpiY_), 1.5) << field.word;
        }
        for (int other = 0; other < 3; ++other) {
            if (other == record)
                continue;
            for (const Placed& field : placesOfRecord(other)) {
                if (field.word.size() > 2) {
                    EXPECT_EQ(page.find(field.word), nullptr) << field.word << " on page " << record + 1;
                }
            }
        }
    }
    // The printer printed to is remembered for the next start.
    std::int32_t printer = -5;
    EXPECT_TRUE(registry_.ReadInteger("DefPrinter", printer));
    EXPECT_EQ(printer, window_->printers().pdfIndex());
}

TEST_F(FormPrintTest, ShiftsMoveEveryFieldByTheirMillimetres)
{
    const std::vector<PdfPage> plain = printAll(0, 0);
    const std::vector<PdfPage> shifted = printAll(3, -2);
    ASSERT_EQ(plain.size(), 3u);
    ASSERT_EQ(shifted.size(), 3u);
    const double dx = toPoints(MmToDevice(3, dpiX_), dpiX_);
    const double dy = toPoints(MmToDevice(-2, dpiY_), dpiY_);
    for (std::size_t page = 0; page < 3; ++page) {
        for (const Placed& field : placesOfRecord(static_cast<int>(page))) {
            const PdfWord* before = plain[page].find(field.word);
            const PdfWord* after = shifted[page].find(field.word);
            ASSERT_TRUE(before && after) << field.word;
            EXPECT_NEAR(after->x - before->x, dx, 0.05) << field.word;
            EXPECT_NEAR(after->y - before->y, dy, 0.05) << field.word;
        }
    }
    std::int32_t deltaX = 0, deltaY = 0;
    EXPECT_TRUE(registry_.ReadInteger("DeltaX", deltaX));
    EXPECT_TRUE(registry_.ReadInteger("DeltaY", deltaY));
    EXPECT_EQ(deltaX, 3);
    EXPECT_EQ(deltaY, -2);
}

TEST_F(FormPrintTest, NothingIsPrintedForAnEmptyRangeOrAFormWithoutFields)
{
    formprint::FormMainWindow& window = open({"three.csv"});
    EXPECT_FALSE(formprint::PrintForm(window.view().form(), window.printer(), 2, 1, 0, 0, log_));
    testsupport::writeFile(folders_.templates + "nofields.ini",
                           "[GUI]\r\nFormName=Leer\r\nBackground=standard.bmp\r\n"
                           "[Control0]\r\nName=A\r\nKind=TEXT\r\nTop=0\r\nLeft=0\r\nWidth=40\r\nHeight=20\r\n");
    open({"three.csv", "nofields.ini"});
    EXPECT_FALSE(window_->CmdPrint(0, 2));
    EXPECT_FALSE(std::filesystem::exists(pdf_));
}

TEST_F(FormPrintTest, PdfPrinterWithoutAFileAsksForOne)
{
    pdfAnswer_ = "";
    formprint::FormMainWindow& window = open({"three.csv"});
    EXPECT_FALSE(window.CmdPrint(0, 0));  // the question cancelled
    EXPECT_FALSE(std::filesystem::exists(pdf_));
    EXPECT_TRUE(logged("TFormMain.MnItmPrintClick - Printdialog canceled by user"));
    pdfAnswer_ = pdf_;
    EXPECT_TRUE(window.CmdPrint(1, 1));
    EXPECT_EQ(pdfProposals_, (std::vector<std::string>(2, folders_.data + "Formular Standard.pdf")));
    const std::vector<PdfPage> pages = readPdf(pdf_);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("Beta"), nullptr);
}

TEST_F(FormPrintTest, ThePdfIsReadByItsOwnerAlone)
{
    const mode_t oldUmask = ::umask(022);  // the usual default, under which the PDF came out readable by all
    const std::vector<PdfPage> pages = printAll(0, 0);
    ::umask(oldUmask);
    EXPECT_EQ(pages.size(), 3u);
    struct stat info {};
    ASSERT_EQ(::stat(pdf_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// A value with a line break (quoted in the data file) prints as two lines: the second below the
// first, from the same left, one line spacing lower.
TEST_F(FormPrintTest, AValueWithALineBreakPrintsAsTwoLines)
{
    testsupport::writeFile(folders_.templates + "zeilen.ini",
                           "[GUI]\r\nFormName=Zeilen\r\nBackground=standard.bmp\r\n"
                           "[Control0]\r\nName=Notiz\r\nKind=TEXT\r\nTop=0\r\nLeft=0\r\nWidth=200\r\nHeight=20\r\n"
                           "Content=[Notiz]\r\n"
                           "[FormField0]\r\nKind=TEXT\r\nLeft=25\r\nTop=50\r\nSize=11\r\nContent=<Notiz>\r\n");
    testsupport::writeFile(folders_.data + "zeilen.csv", withListSeparator("Notiz;Ende\r\n\"Zeile1\r\nZeile2\";x\r\n"));
    formprint::FormMainWindow& window = open({"zeilen.csv", "zeilen.ini"});
    ASSERT_TRUE(window.CmdPrint(0, 0));
    const int dpiY = window.printer().logicalDpiY();
    const std::vector<PdfPage> pages = readPdf(pdf_);
    ASSERT_EQ(pages.size(), 1u);
    const PdfWord* first = pages[0].find("Zeile1");
    const PdfWord* second = pages[0].find("Zeile2");
    ASSERT_TRUE(first && second) << "the value was printed on one line";
    EXPECT_NEAR(first->y, toPoints(MmToDevice(50, dpiY), dpiY), 1.5);
    EXPECT_NEAR(second->x, first->x, 0.05);
    // One line of 11 points lower: more than the font's size, less than two lines.
    EXPECT_GT(second->y - first->y, 11.0);
    EXPECT_LT(second->y - first->y, 22.0);
    // The page pictured for a person to look at.
    const win::RunResult render = win::runAndCollectOutput(
        "/usr/bin/pdftoppm",
        {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf_, testsupport::screenshotFolder() + "form_two_lines"},
        60000);
    EXPECT_TRUE(render.finished && render.exitCode == 0) << render.error;
}

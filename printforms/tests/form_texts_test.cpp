// The texts of the data and the template as the form shows and prints them: files written by a
// Windows program in code page 1252, and values longer than an edit field takes by default.
#include "form_window_fixture.h"

#include "printforms/core/form_ini_write.h"
#include "tests/support/screenshot_folder.h"

#include <QLineEdit>
#include <QTest>
#include <QToolBar>

using namespace formtest;
using formprint::FormMainWindow;

namespace {

// The standard form's data, one record (the baker's), in code page 1252: "Bäckerei Müller €",
// "Jörg Weiß", "Straße 5", "50667 Köln".
const char* const kCp1252Record =
    "Company;Addressee;Street;ZIP;City;CountryCode;ForeignCountry\r\n"
    "\"B\xE4" "ckerei M\xFCller \x80\";\"J\xF6rg Wei\xDF\";\"Stra\xDF" "e 5\";\"50667\";\"K\xF6ln\";\"D\";\"\"\r\n";

// Two long texts compared, a failure telling their lengths and where they part, not the texts.
::testing::AssertionResult sameText(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    const auto parted = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    return ::testing::AssertionFailure() << actual.size() << " characters instead of " << expected.size()
                                         << ", parting at " << (parted.first - actual.begin());
}

class FormTextsTest : public FormWindowTest {
protected:
    QLineEdit* box(int index) const { return qobject_cast<QLineEdit*>(window_->view().controlWindow(index)); }

    // The standard form shows the values of the baker's record in its first four fields.
    void expectTheBakersValuesShown() const
    {
        const std::vector<std::string> shown = {"Bäckerei Müller €", "Jörg Weiß", "Straße 5", "50667 Köln"};
        for (std::size_t index = 0; index < shown.size(); ++index) {
            ASSERT_NE(box(static_cast<int>(index)), nullptr);
            EXPECT_EQ(box(static_cast<int>(index))->text().toStdString(), shown[index]);
        }
    }

    // Prints the record and reads its words back from the PDF.
    void expectTheBakersValuesPrinted(FormMainWindow& window) const
    {
        ASSERT_TRUE(window.CmdPrint(0, 0));
        const std::vector<PdfPage> pages = readPdf(pdf_);
        ASSERT_EQ(pages.size(), 1u);
        for (const char* word : {"Bäckerei", "Müller", "€", "Jörg", "Weiß", "Straße", "Köln"})
            EXPECT_NE(pages[0].find(word), nullptr) << word;
    }

    // Leaves the shown record with a click on the tool bar's button and comes back with another.
    void clickTool(const char* hint)
    {
        QToolBar* tools = window_->findChild<QToolBar*>();
        QAction* item = window_->action(QString::fromUtf8(hint));
        ASSERT_TRUE(tools && item) << hint;
        QTest::mouseClick(tools->widgetForAction(item), Qt::LeftButton);
    }
};

}  // namespace

TEST_F(FormTextsTest, ACodePageFileShowsAndPrintsItsUmlautsAndTheEuroSign)
{
    // The template too is the standard form as a Windows editor saves it, with its own name.
    std::string windowsForm = testsupport::readFile(folders_.templates + "standard.ini");
    const std::string shippedName = "FormName=Standard";
    windowsForm.replace(windowsForm.find(shippedName), shippedName.size(), "FormName=Anschrift f\xFCr \xDC" "bersee");
    testsupport::writeFile(folders_.templates + "windows.ini", windowsForm);
    testsupport::writeFile(folders_.data + "windows.csv", withListSeparator(kCp1252Record));

    FormMainWindow& window = open({"windows.csv", "windows.ini"});
    window.show();
    EXPECT_EQ(window.windowTitle().toStdString(), "rur.form - Anschrift für Übersee");
    expectTheBakersValuesShown();
    ProcessPendingEvents();
    EXPECT_TRUE(window.grab().save(QString::fromStdString(testsupport::screenshotFolder() + "form_cp1252_data.png")));

    expectTheBakersValuesPrinted(window);
}

// A UTF-8 file saved with a byte-order mark, whose first column is the company, and with one
// code-page byte typed into it by an older program: every value is shown and printed.
TEST_F(FormTextsTest, AUtf8FileWithAByteOrderMarkAndAStrayByteShowsAndPrintsEveryValue)
{
    testsupport::writeFile(folders_.data + "marked.csv",
                           withListSeparator("\xEF\xBB\xBF" "Company;Addressee;Street;ZIP;City;CountryCode;ForeignCountry\r\n"
                                             "\"B\xC3\xA4" "ckerei M\xC3\xBCller \x80\";\"J\xC3\xB6rg Wei\xC3\x9F\";"
                                             "\"Stra\xC3\x9F" "e 5\";\"50667\";\"K\xC3\xB6ln\";\"D\";\"\"\r\n"));

    FormMainWindow& window = open({"marked.csv", "standard.ini"});
    window.show();
    expectTheBakersValuesShown();
    expectTheBakersValuesPrinted(window);
}

TEST_F(FormTextsTest, AValueLongerThanAnEditsDefaultIsShownAndPrintedWhole)
{
    // 40,000 characters: words of five, so that the print can be read back word by word.
    std::string longValue;
    for (int word = 0; longValue.size() < 40000; ++word)
        longValue += (word % 1000 == 999 ? "Ende " : "Wort ");
    longValue.resize(40000);
    ASSERT_EQ(longValue.back(), ' ');
    longValue.back() = 'X';
    std::string data = kThreeRecords;
    data.replace(data.find("Alpha GmbH"), std::string("Alpha GmbH").size(), longValue);
    testsupport::writeFile(folders_.data + "long.csv", withListSeparator(data));
    // The standard form on a sheet wide enough for the whole line in the smallest type, so that
    // the print can be read back whole; once more with a limit for typing into the first field.
    std::string wide = testsupport::readFile(folders_.templates + "standard.ini");
    wide = formcore::WithIniValue(wide, "FormField0", "Size", "1");
    wide = formcore::WithIniValue(wide, "FORM", "PaperWidth", "8000");
    testsupport::writeFile(folders_.templates + "wide.ini", wide);
    testsupport::writeFile(folders_.templates + "limited.ini", formcore::WithIniValue(wide, "Control0", "MaxLen", "10"));

    for (const char* form : {"wide.ini", "limited.ini"}) {
        SCOPED_TRACE(form);
        FormMainWindow& window = open({"long.csv", form});
        window.show();
        ASSERT_NE(box(0), nullptr);
        EXPECT_TRUE(sameText(box(0)->text().toStdString(), longValue));
        clickTool("nächster Datensatz");
        EXPECT_EQ(window.recordLabel().toStdString(), "2/3");
        clickTool("vorheriger Datensatz");
        EXPECT_EQ(window.recordLabel().toStdString(), "1/3");
        EXPECT_TRUE(sameText(box(0)->text().toStdString(), longValue));
        EXPECT_EQ(window.view().form().TypedValueCount(), 0u);
        const std::optional<std::string> printed = window.view().form().FieldText(window.view().form().fields()[0], 0);
        ASSERT_TRUE(printed.has_value());
        EXPECT_TRUE(sameText(*printed, longValue));
        ASSERT_TRUE(window.CmdPrint(0, 0));
        const std::vector<PdfPage> pages = readPdf(pdf_);
        ASSERT_EQ(pages.size(), 1u);
        std::string printedWords;
        for (const PdfWord& word : pages[0].words)
            if (word.text.starts_with("Wort") || word.text.starts_with("Ende"))
                printedWords += (printedWords.empty() ? "" : " ") + word.text;
        EXPECT_TRUE(sameText(printedWords, longValue));
    }

    // What the user types still replaces the value, and the template's limit holds for typing on a
    // record of a short value after the long one was shown.
    FormMainWindow& window = open({"long.csv", "limited.ini"});
    ASSERT_NE(box(0), nullptr);
    window.show();
    clickTool("nächster Datensatz");
    QTest::keyClick(box(0), Qt::Key_End);
    QTest::keyClicks(box(0), "12345");
    EXPECT_EQ(box(0)->text().toStdString(), "Beta AG123");
    box(0)->selectAll();
    QTest::keyClicks(box(0), "Neu");
    clickTool("vorheriger Datensatz");
    clickTool("nächster Datensatz");
    EXPECT_EQ(box(0)->text().toStdString(), "Neu");
    EXPECT_EQ(window.view().form().FieldText(window.view().form().fields()[0], 1), "Neu");
}

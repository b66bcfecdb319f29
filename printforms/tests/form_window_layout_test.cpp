// The form printer's windows as a person sees them, in the normal and the large font: the main
// window with the parcel label loaded (form whole below menu and tool bar, every tool button with
// its picture and hint, the record label readable) and the settings window (no text cut off);
// each saved as a picture into the tests' pictures folder (tests/support/screenshot_folder.h).
#include "form_window_fixture.h"

#include "printforms/form_about_window.h"
#include "printforms/form_settings_window.h"
#include "tests/support/screenshot_folder.h"
#include "printforms/form_screen_fit.h"
#include "printforms/form_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>

#include <map>

using namespace formtest;

namespace {

// A failed ASSERT leaves this helper and not the calling test, so the caller goes on with its next
// step even when no picture could be taken.
void savePicture(QWidget& window, const std::string& file)
{
    const QPixmap picture = window.grab();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(QString::fromStdString(testsupport::screenshotFolder() + file), "PNG")) << file;
}

// Every label and button of the window shows its whole text.
void expectNoTextCut(QWidget& window, const std::string& name)
{
    // Hidden labels may not have been laid out yet, and a wrapping label spreads its text over
    // several lines, so measuring that text as one line would report a cut that is not there. The
    // checks are EXPECTs, so one run names more than one cut text.
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty() || label->wordWrap())
            continue;
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width())
            << label->text().toStdString() << " in " << name;
    }
    // Tool buttons are passed over here; the main window test checks their picture, hint and place
    // instead.
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty() || qobject_cast<QToolButton*>(button))
            continue;
        // The '&' marks the shortcut key and is not drawn, so "&Print" is measured as "Print".
        // remove() changes the string it is called on, hence the copy. The 8 pixels leave room for
        // the button's frame beside the text.
        EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(QString(button->text()).remove('&')) + 8,
                  button->width())
            << button->text().toStdString() << " in " << name;
    }
    for (QGroupBox* group : window.findChildren<QGroupBox*>()) {
        if (group->isVisible()) {
            EXPECT_LE(QFontMetrics(group->font()).horizontalAdvance(group->title()), group->width()) << name;
        }
    }
}

// Runs a window test once per font size; the parameter is the point size of the application font.
class FormWindowLayoutTest : public FormWindowTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        // The base step comes first because it sets up the GUI application. The font is set before
        // the test calls open(), so the window is built and laid out with it.
        FormWindowTest::SetUp();
        QApplication::setFont(QFont(QStringLiteral("Arial"), GetParam()));
    }
    void TearDown() override
    {
        // The base step destroys the window first. The application font is shared by the whole
        // process, so it goes back to 8 points or the large one would leak into later tests.
        FormWindowTest::TearDown();
        QApplication::setFont(QFont(QStringLiteral("Arial"), 8));
    }
    // Keeps the two runs from overwriting each other's pictures: 8 gives "_normal.png", any other
    // size "_large.png".
    std::string suffix() const { return GetParam() == 8 ? "_normal.png" : "_large.png"; }
};

}  // namespace

TEST_P(FormWindowLayoutTest, MainWindowShowsTheWholeFormBelowMenuAndTools)
{
    ASSERT_TRUE(registry_.WriteInteger("DeltaX", 0));
    ASSERT_TRUE(registry_.WriteString("Absender", "Rur GmbH, Hauptstr. 1, 53111 Bonn"));
    formprint::FormMainWindow& window = open({"three.csv", "paketmarke.ini"});
    // One step on from the first of the three records, which gives the "2/3" expected of the
    // record label below.
    window.MoveRecord(formprint::FormMainWindow::Move::Next);
    window.show();
    // Showing a window queues layout and paint events; the positions and sizes read below hold
    // once these have run.
    QApplication::processEvents();
    // The view's place is converted to window coordinates, so that it can be compared with the
    // window's own rectangle and the tool bar's geometry.
    const QRect form(window.view().mapTo(&window, QPoint(0, 0)), window.view().size());
    EXPECT_EQ(form.size(), QSize(560, 330));
    EXPECT_TRUE(window.rect().contains(form)) << "the form is cut off";
    EXPECT_EQ(window.size(), window.minimumSize()) << "the window has a fixed size";
    auto* tools = window.findChild<QToolBar*>();
    ASSERT_NE(tools, nullptr);
    EXPECT_LE(tools->geometry().bottom(), form.top());
    int buttons = 0;
    for (QAction* item : tools->actions()) {
        // The bar's actions also include separators and may include widgets other than buttons;
        // those carry no picture or hint and must not enter the count.
        if (item->isSeparator() || !tools->widgetForAction(item) || !qobject_cast<QToolButton*>(tools->widgetForAction(item)))
            continue;
        ++buttons;
        EXPECT_FALSE(item->icon().isNull()) << item->toolTip().toStdString();
        EXPECT_FALSE(item->toolTip().isEmpty());
        // A button's geometry is relative to the tool bar, so the bar's position is added to get
        // window coordinates.
        EXPECT_TRUE(window.rect().contains(tools->widgetForAction(item)->geometry().translated(tools->pos())))
            << item->toolTip().toStdString() << " lies outside the window";
    }
    EXPECT_EQ(buttons, 10);  // six commands and four record moves
    expectNoTextCut(window, "main window");
    EXPECT_EQ(window.recordLabel().toStdString(), "2/3");
    savePicture(window, "form_main_window" + suffix());
    window.close();
}

// The standard form as the main program fills it: the name as a letter's address block has it
// and, for an address abroad, the country in the picture's own row under the town.
TEST_P(FormWindowLayoutTest, TheStandardFormShowsTheCountryOfAnAddressAbroadUnderTheTown)
{
    // withListSeparator replaces each semicolon in the text, so no field value here may contain
    // one.
    testsupport::writeFile(folders_.data + "abroad.csv",
                           withListSeparator("Company;Addressee;Street;ZIP;City;ForeignCountry\r\n"
                                             "\"Beta GmbH\";\"Frau Dr. Änne Größl\";\"Ringstraße 5\";\"1010\";"
                                             "\"Wien\";\"Österreich\"\r\n"));
    formprint::FormMainWindow& window = open({"abroad.csv", "standard.ini"});
    window.show();
    QApplication::processEvents();
    // Keyed by the text shown: boxes with the same text, such as empty ones, overwrite each other,
    // so look up texts that occur once.
    std::map<QString, QRect> boxes;
    for (QLineEdit* box : window.view().findChildren<QLineEdit*>())
        boxes[box->text()] = QRect(box->mapTo(&window.view(), QPoint(0, 0)), box->size());
    // The texts are asserted before the map is indexed, because operator[] would add an empty
    // rectangle for a missing one and the position checks would then compare nonsense.
    ASSERT_TRUE(boxes.count("Frau Dr. Änne Größl"));
    ASSERT_TRUE(boxes.count("1010 Wien") && boxes.count("Österreich"));
    EXPECT_GT(boxes["Österreich"].top(), boxes["1010 Wien"].bottom());
    EXPECT_TRUE(QRect(QPoint(0, 0), window.view().size()).contains(boxes["Österreich"])) << "the row lies in the form";
    expectNoTextCut(window, "standard form");
    savePicture(window, "form_standard" + suffix());
    window.close();
}

TEST_P(FormWindowLayoutTest, SettingsAndAboutWindowsShowTheirWholeTexts)
{
    formprint::FormMainWindow& window = open({"three.csv"});
    window.show();
    // Both windows are open at once, over a main window that is already shown, so one pass of the
    // event loop lays them out together.
    window.settings().ShowOver(&window);
    window.about().show();
    QApplication::processEvents();
    expectNoTextCut(window.settings(), "settings window");
    expectNoTextCut(window.about(), "about window");
    EXPECT_EQ(window.settings().windowTitle().toStdString(), "Einstellungen");
    for (QWidget* shown : {static_cast<QWidget*>(&window.settings()), static_cast<QWidget*>(&window.about())})
        EXPECT_GE(shown->width(), formprint::TitleBarRoom(*shown)) << "the title is cut: " << shown->windowTitle().toStdString();
    EXPECT_EQ(window.about().windowTitle().toStdString(), "Info zu rur.form");
    savePicture(window.settings(), "form_settings_window" + suffix());
    savePicture(window.about(), "form_about_window" + suffix());
    window.settings().reject();
}

// Three parameterized tests at two sizes make six runs. The 8 must stay in step with suffix(),
// which names the normal picture by it.
INSTANTIATE_TEST_SUITE_P(Fonts, FormWindowLayoutTest, ::testing::Values(8, 10));

// Works on plain rectangles, so it needs neither fixture nor window. The rule tested: a frame that
// fits keeps its size and is at most moved, and a side longer than the area is cut to the area's
// length.
TEST(FormScreenFit, AWindowLiesWholeOnTheAvailableAreaOfASmallScreen)
{
    // A screen of 640 x 450 with a panel of 30 pixels at its top.
    const QRect available(0, 30, 640, 420);
    // Rectangles are x, y, width, height, and the area ends at 640 across and 30 + 420 = 450 down.
    // A frame at y 300 with height 200 would end at 500, so it moves up by 50 to 250; one at x 500
    // with width 300 moves to 640 - 300 = 340, and its y of 0 goes down to 30.
    struct Case {
        const char* name;
        QRect frame, placed;
    } cases[] = {
        {"fits as it is", {10, 40, 300, 200}, {10, 40, 300, 200}},
        {"below the bottom edge: moved up", {10, 300, 300, 200}, {10, 250, 300, 200}},
        {"right of the edge and under the panel: moved in", {500, 0, 300, 200}, {340, 30, 300, 200}},
        {"taller than the screen: as tall as it", {0, 30, 600, 900}, {0, 30, 600, 420}},
        {"larger both ways, off to the left", {-50, 100, 1000, 800}, {0, 30, 640, 420}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect placed = formprint::FitOnScreen(c.frame, available);
        EXPECT_EQ(placed, c.placed);
        EXPECT_TRUE(available.contains(placed));
    }
}

TEST_F(FormWindowTest, AFormLargerThanTheScreenOpensInAWindowWholeOnItAndScrolls)
{
    QImage large(1600, 1200, QImage::Format_RGB32);
    // A new QImage holds uninitialized pixels until it is filled.
    large.fill(Qt::white);
    ASSERT_TRUE(large.save(QString::fromStdString(program_ + "images/gross.bmp"), "BMP"));
    std::string ini = testsupport::readFile(program_ + "templates/standard.ini");
    const std::size_t background = ini.find("Background=standard.bmp");
    // Without this check a changed template would make replace() throw for a position past the
    // end, instead of failing with a clear message.
    ASSERT_NE(background, std::string::npos);
    ini.replace(background, std::string("Background=standard.bmp").size(), "Background=gross.bmp");
    // The new template and picture go into the test's own program folder, so the shipped files
    // stay as they are.
    testsupport::writeFile(program_ + "templates/gross.ini", ini);

    formprint::FormMainWindow& window = open({"three.csv", "gross.ini"});
    window.show();
    QApplication::processEvents();
    const QRect available = window.screen()->availableGeometry();
    // A precondition of the test: on a screen 1600 pixels wide or more the form could fit, and the
    // scroll checks below would prove nothing.
    ASSERT_LT(available.width(), 1600) << "the test needs a screen smaller than the form";
    // frameGeometry() counts the title bar and borders too, which size() leaves out; they must
    // also lie on the screen.
    EXPECT_TRUE(available.contains(window.frameGeometry()))
        << window.frameGeometry().width() << "x" << window.frameGeometry().height() << " on "
        << available.width() << "x" << available.height();
    EXPECT_EQ(window.view().size(), QSize(1600, 1200)) << "the form keeps its size";
    auto* area = qobject_cast<QScrollArea*>(window.centralWidget());
    ASSERT_NE(area, nullptr);
    // A scroll bar's maximum is 0 when the content fits, so a value above 0 in both directions
    // shows that the hidden part of the form can be reached.
    EXPECT_GT(area->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
    window.close();
}

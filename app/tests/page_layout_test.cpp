// The address and search pages as the program shows them right after its start, in German and
// English and in the normal and the large font: every label, check box and option button shows
// its whole caption (the self-sizing ones exactly as wide as their text needs), the menu bar
// shows every title, and a picture of each page (the person, history and e-mail pages too) is
// written to build/screenshots/ (or to the folder RUR_SCREENSHOT_DIR names) for a person to look
// at.
#include "app/admin/kontakt_user_form.h"
#include "app/contact.h"
#include "base/core/contact_page.h"
#include "app/tests/contact_fixture.h"
#include "platform/forms/tests/page_layout_check.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wform.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wtabcontrol.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QToolButton>

#include <gtest/gtest.h>


using testsupport::ContactTest;

namespace {

constexpr const char* kProductKey = "Software\\RUR\\rur.rorov";

struct StartCase {
    int language;   // 7 German, 9 English
    int pointSize;  // 8 normal, 10 large
};

std::string caseName(const StartCase& c)
{
    return std::string(c.language == 7 ? "de" : "en") + (c.pointSize == 10 ? "_large" : "_normal");
}

void PrintTo(const StartCase& c, std::ostream* out)
{
    *out << caseName(c);
}

void pump()
{
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
}

// The width a caption needs on one line in the widget's own font; a check box or option
// button adds its indicator and the gap after it.
int neededWidth(const QWidget* widget, const QString& text)
{
    const int textWidth = QFontMetrics(widget->font()).horizontalAdvance(text);
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        const bool radio = button->inherits("QRadioButton");
        const QStyle* style = button->style();
        const int indicator = style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth,
                                                 &option, button);
        const int spacing = style->pixelMetric(
            radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing, &option, button);
        return textWidth + indicator + spacing;
    }
    return textWidth;
}

QString captionOf(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    return {};
}

bool overlaps(const QRect& a, const QRect& b)
{
    return a.intersects(b);
}

// Check boxes drawn as a box only: the label beside them carries the caption.
bool isBoxOnly(const WControl* control)
{
    return control->GetName() == "ch_address_headquarter";
}

// A frame's title lies inside the frame with room for all of its text.
bool titleFits(const QGroupBox* frame)
{
    QStyleOptionGroupBox option;
    option.initFrom(frame);
    option.text = frame->title();
    option.textAlignment = frame->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label = frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
    return frame->rect().contains(label) &&
           label.width() >= QFontMetrics(frame->font()).horizontalAdvance(frame->title());
}

class PageLayoutTest : public ContactTest {
protected:
    void start(int language, int pointSize)
    {
        win::RegistryKey product(win::Hive::LocalMachine, kProductKey);
        product.setNumber("Language", static_cast<std::uint32_t>(language));
        if (pointSize != 8)
            product.setText("FontSize", std::to_string(pointSize));
        ASSERT_TRUE(contact_->Create());
        pump();
    }

    void showPage(int page)
    {
        WTabControl* tabs = contact_->GetTabControl();
        ASSERT_NE(tabs, nullptr);
        tabs->SetSelected(page);
        pump();
    }

    // Every visible label, check box and option button of the page with a caption shows it
    // on one line, covered by no other control; a self-sizing one is as wide as its caption
    // needs.
    void expectCaptionsInFull(int page)
    {
        showPage(page);
        WForm* form = contact_->GetPageForm(page);
        ASSERT_NE(form, nullptr);
        EXPECT_GT(expectCaptionsInFull(form), 8);
    }

    // The same for any form, and frame titles and button captions shown whole; returns the
    // number of captions looked at.
    static int expectCaptionsInFull(WForm* form)
    {
        std::vector<WControl*> shown;
        for (WControl* control : form->GetControls())
            if (control->IsVisible() && !dynamic_cast<WFrame*>(control) && control->GetRect().width > 1)
                shown.push_back(control);
        int checked = 0;
        for (WControl* control : form->GetControls()) {
            if (!control->IsVisible() || isBoxOnly(control))
                continue;
            QWidget* widget = control->GetWidget();
            const std::string name = control->GetName();
            if (auto* frame = qobject_cast<QGroupBox*>(widget); frame && !frame->title().isEmpty()) {
                ++checked;
                EXPECT_TRUE(titleFits(frame)) << name << " \"" << frame->title().toStdString() << "\" is cut off";
                continue;
            }
            if (auto* button = qobject_cast<QPushButton*>(widget);
                button && !button->text().isEmpty() && !(control->GetStyle() & WStyle::MultiLineCaption)) {
                ++checked;
                EXPECT_GE(button->width(), QFontMetrics(button->font()).horizontalAdvance(button->text()) + 4)
                    << name << " \"" << button->text().toStdString() << "\" is cut off";
                continue;
            }
            if (!dynamic_cast<WLabel*>(control) && !dynamic_cast<WCheckBox*>(control))
                continue;
            const QString caption = captionOf(widget);
            if (caption.isEmpty())
                continue;
            ++checked;
            const std::string what = name + " \"" + caption.toStdString() + "\"";
            const int needed = neededWidth(widget, caption);
            if (control->GetStyle() & WStyle::AutoSize) {
                EXPECT_GE(widget->width(), needed) << what << " sizes itself but is cut off";
                EXPECT_LE(widget->width(), needed + 8) << what << " sizes itself but is wider than its caption";
            } else {
                EXPECT_GE(widget->width(), needed) << what << " is cut off";
            }
            EXPECT_GE(widget->height(), QFontMetrics(widget->font()).height()) << what << " is cut at the bottom";
            for (WControl* other : shown) {
                const bool covered = other != control && overlaps(widget->geometry(), other->GetWidget()->geometry());
                EXPECT_FALSE(covered) << what << " is covered by " << other->GetName();
            }
        }
        return checked;
    }

    // The menu bar shows every title in its own place, none behind the overflow button.
    void expectMenuBarComplete()
    {
        QMenuBar* bar = contact_->GetMenu()->GetMenuBar();
        ASSERT_NE(bar, nullptr);
        int titles = 0;
        for (QAction* title : bar->actions()) {
            if (!title->isVisible())
                continue;
            ++titles;
            const QRect place = bar->actionGeometry(title);
            EXPECT_TRUE(!place.isEmpty() && bar->rect().contains(place))
                << title->text().toStdString() << " is not shown in the menu bar";
        }
        EXPECT_EQ(titles, 5);
        for (const QToolButton* extension : bar->findChildren<QToolButton*>())
            EXPECT_FALSE(extension->isVisible()) << "the menu bar shows its overflow button";
    }

    void saveScreenshot(int page, const std::string& name)
    {
        showPage(page);
        saveScreenshot(contact_.get(), name);
    }

    static void saveScreenshot(WForm* form, const std::string& name) { formstest::saveScreenshot(form, name); }
};

class PageLayoutAtStartTest : public PageLayoutTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(PageLayoutAtStartTest, PagesShowEveryCaptionInFullAndTheMenuBarEveryTitle)
{
    const StartCase& c = GetParam();
    start(c.language, c.pointSize);
    expectMenuBarComplete();
    expectCaptionsInFull(PAGE_ADDRESS);
    saveScreenshot(PAGE_ADDRESS, "address_page_" + caseName(c));
    expectCaptionsInFull(PAGE_SEARCH);
    saveScreenshot(PAGE_SEARCH, "search_page_" + caseName(c));
    // The other pages' pictures, with their buttons, to look at.
    for (const auto& [page, name] : {std::pair{PAGE_PERSON, "person_page_"}, std::pair{PAGE_REPORT, "history_page_"},
                                     std::pair{PAGE_EMAIL, "email_page_"}})
        saveScreenshot(page, name + caseName(c));
}

INSTANTIATE_TEST_SUITE_P(StartSettings, PageLayoutAtStartTest,
                         ::testing::Values(StartCase{7, 8}, StartCase{9, 8}, StartCase{7, 10}, StartCase{9, 10}),
                         [](const ::testing::TestParamInfo<StartCase>& info) { return caseName(info.param); });

// Switching language and font size while the program runs, in every order, leaves each
// caption whole: the self-sizing ones follow each new text and font.
TEST_F(PageLayoutTest, CaptionsStayWholeThroughLanguageAndFontSwitches)
{
    start(7, 8);
    const struct {
        MenuCommand command;
        const char* what;
    } switches[] = {{MenuCommand::LargeFont, "large font"}, {MenuCommand::English, "English"},
                    {MenuCommand::NormalFont, "normal font"}, {MenuCommand::German, "German"},
                    {MenuCommand::English, "English"},       {MenuCommand::LargeFont, "large font"},
                    {MenuCommand::German, "German"},         {MenuCommand::NormalFont, "normal font"}};
    for (const auto& step : switches) {
        SCOPED_TRACE(step.what);
        contact_->ExecuteCommand(MenuId(step.command));
        pump();
        expectMenuBarComplete();
        expectCaptionsInFull(PAGE_ADDRESS);
        expectCaptionsInFull(PAGE_SEARCH);
    }
}

// The user administration shows its three rights frames with their whole titles.
class UserAdministrationLayoutTest : public PageLayoutTest, public ::testing::WithParamInterface<int> {};

TEST_P(UserAdministrationLayoutTest, ShowsEveryCaptionInFull)
{
    const int language = GetParam();
    start(language, 8);
    bool opened = false;
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        opened = true;
        EXPECT_GT(expectCaptionsInFull(dialog), 20);
        saveScreenshot(dialog, std::string("user_admin_") + (language == 7 ? "de" : "en"));
        dialog->EndDialog(0);
    });
    RunKontaktUser(contact_.get(), *contact_);
    EXPECT_TRUE(opened);
}

INSTANTIATE_TEST_SUITE_P(Languages, UserAdministrationLayoutTest, ::testing::Values(7, 9),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 7 ? "German" : "English");
                         });

}  // namespace

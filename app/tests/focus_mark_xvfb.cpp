// The focus shown from the moment a window opens, on an X server: where a window or page opens
// with the focus on a combo box, an option button or the tab bar, that control looks different
// with the focus than without it, before any key was pressed; so do the e-mail page's read-only
// subject and mail text once they have the focus. The windows are pictured in German and English
// in the screenshot folder. Runs under xvfb-run (app/CMakeLists.txt).
#include "app/tests/process_until.h"
#include "app/tests/stored_address.h"
#include "app/tests/xvfb_keys_fixture.h"
#include "base/core/contact_page.h"
#include "email/email_form.h"
#include "email/settings/archive_settings_wizard.h"
#include "history/birthday/birthdate_list.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wtabcontrol.h"
#include "records/address/admin/grant_all_single_address_dialog.h"
#include "tests/support/screenshot_folder.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::kActivationBoundMs;
using testsupport::processUntil;
using testsupport::XvfbKeysTest;

namespace {

constexpr const char* kMailOfFink =
    "insert into person (personid, addressid, defaultperson, surname, email) values (12, 1, 0, 'Fink', 'fink@holz.de');"
    "insert into EmailHeaderField values (1, 'FROM');"
    "insert into EmailAdr values (1, 'fink@holz.de');"
    "insert into email (emailid, createdate, text_ascii, subject) values (1, '2024-01-05 10:00:00', 'Guten Tag', "
    "'Anfrage');"
    "insert into EmailAdrRel values (1, 1, 1)";

class FocusMarkTest : public XvfbKeysTest {
protected:
    void SetUp() override
    {
        XvfbKeysTest::SetUp();
        execute(testsupport::kTwoBerlinAddresses);
    }

    // The number of pixels in which the two pictures differ.
    static int changedPixels(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size())
            return a.width() * a.height();
        int changed = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                changed += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        return changed;
    }

    // The control that has the focus in `window` now looks different from itself without the
    // focus (a frame or dotted rectangle of a few pixels at least); the window is pictured as
    // `name`.
    static void expectFocusShown(QWidget* window, const std::string& name)
    {
        ProcessPendingEvents();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << name;
        ASSERT_EQ(focus->window(), window) << name;
        const QImage with = focus->grab().toImage();
        window->grab().save(QString::fromStdString(testsupport::screenshotFolder() + name + ".png"));
        focus->clearFocus();
        ProcessPendingEvents();
        const QImage without = focus->grab().toImage();
        focus->setFocus(Qt::OtherFocusReason);
        ProcessPendingEvents();
        EXPECT_GE(changedPixels(with, without), 8) << name << " " << focus->metaObject()->className();
    }

    template <class Dialog>
    void expectDialogOpensShowingTheFocus(MenuCommand command, const std::string& name)
    {
        bool opened = false;
        onDialog<Dialog>([&](Dialog& dialog) {
            opened = true;
            expectFocusShown(dialog.GetWidget(), name);
        });
        ASSERT_TRUE(choose(command));
        EXPECT_TRUE(opened) << name;
    }

    WForm* selectPage(int index)
    {
        EXPECT_TRUE(contact_->GetTabControl()->SetSelected(index));
        ProcessPendingEvents();
        return dynamic_cast<WForm*>(contact_->GetContactPage(index));
    }
};

struct Language {
    MenuCommand command;
    const char* suffix;
};
constexpr Language kLanguages[] = {{MenuCommand::German, "_de"}, {MenuCommand::English, "_en"}};

// The main window after login, and the dialogs that open on a combo box or an option button.
TEST_F(FocusMarkTest, WindowsOpeningOnAComboBoxAnOptionButtonOrTheTabBarShowTheFocus)
{
    start();
    expectFocusShown(contact_->GetWidget(), "focus_main_window_after_login");
    // The hand-over asks about the current address.
    ASSERT_NE(findFirstOfCity("Berlin"), nullptr);
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.suffix);
        ASSERT_TRUE(choose(language.command));
        const std::string suffix = language.suffix;
        expectDialogOpensShowingTheFocus<Birthdate>(MenuCommand::BirthdayList, "focus_birthday_list" + suffix);
        expectDialogOpensShowingTheFocus<GrantAllSingleAdressDialog>(MenuCommand::HandOverAddresses,
                                                                     "focus_hand_over_question" + suffix);
        expectDialogOpensShowingTheFocus<EmailArchiveSettingsWizard>(MenuCommand::EmailArchiveSettings,
                                                                     "focus_archive_wizard" + suffix);
    }
}

// "Neu" on the history page and on the person page puts the focus into the new record's first
// box, which shows it.
TEST_F(FocusMarkTest, TheFirstBoxOfANewRecordShowsTheFocus)
{
    start();
    ASSERT_NE(findFirstOfCity("Berlin"), nullptr);
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.suffix);
        ASSERT_TRUE(choose(language.command));
        const std::string suffix = language.suffix;
        WForm* history = selectPage(PAGE_REPORT);
        ASSERT_NE(history, nullptr);
        click(history->FindControl("btn_report_new"));
        expectFocusShown(contact_->GetWidget(), "focus_history_new" + suffix);
        WForm* person = selectPage(PAGE_PERSON);
        ASSERT_NE(person, nullptr);
        click(person->FindControl("btn_person_new"));
        expectFocusShown(contact_->GetWidget(), "focus_person_new" + suffix);
    }
}

// Tab from the person page's first toolbar button (New) over the other buttons to the copy button
// and on to the person list: each control the Tab key stops at on the way shows the focus. The
// page is pictured at each stop.
TEST_F(FocusMarkTest, TabOverThePersonPageToolbarToThePersonListShowsTheFocusAtEachStop)
{
    start();
    ASSERT_NE(findFirstOfCity("Berlin"), nullptr);
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.suffix);
        ASSERT_TRUE(choose(language.command));
        const std::string suffix = language.suffix;
        WForm* person = selectPage(PAGE_PERSON);
        ASSERT_NE(person, nullptr);
        QWidget* first = person->FindControl("btn_person_new")->GetWidget();
        QWidget* copy = person->FindControl("btn_person_clipboard")->GetWidget();
        QWidget* list = person->FindControl("grid_person")->GetWidget();
        first->setFocus(Qt::TabFocusReason);
        expectFocusShown(contact_->GetWidget(), "person_page_tab0" + suffix);
        std::vector<std::string> stops;
        bool copyReached = false;
        for (int stop = 1; stop < 12 && QApplication::focusWidget() != list; ++stop) {
            press(Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            copyReached = copyReached || focus == copy;
            stops.push_back(focus->metaObject()->className() + (" " + focus->objectName().toStdString()));
            expectFocusShown(contact_->GetWidget(), "person_page_tab" + std::to_string(stop) + suffix);
        }
        EXPECT_TRUE(copyReached) << testing::PrintToString(stops);
        EXPECT_EQ(QApplication::focusWidget(), list) << testing::PrintToString(stops);
    }
}

// The e-mail page's subject and mail text are shown for reading; clicked, they show the focus.
TEST_F(FocusMarkTest, TheReadOnlySubjectAndMailTextShowTheFocus)
{
    execute(kMailOfFink);
    start();
    contact_->SetAddressId(1, 11, 1, 1);
    auto* page = dynamic_cast<EmailForm*>(selectPage(PAGE_EMAIL));
    ASSERT_NE(page, nullptr);
    auto* grid = dynamic_cast<WGrid*>(page->FindControl("grid_email"));
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(processUntil([&] { return !page->IsLoading() && grid->GetRowCount() == 1; }));
    grid->SetCurrentRow(0);
    ProcessPendingEvents();
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.suffix);
        ASSERT_TRUE(choose(language.command));
        for (const char* name : {"tb_email_subject", "tb_email_textascii"}) {
            WControl* text = page->FindControl(name);
            ASSERT_NE(text, nullptr) << name;
            click(text);
            ASSERT_TRUE(hasFocus(text)) << name;
            expectFocusShown(contact_->GetWidget(), std::string("focus_") + name + language.suffix);
        }
    }
}

}  // namespace

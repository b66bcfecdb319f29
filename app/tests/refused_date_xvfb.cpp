// A date that does not exist, typed into a date box in a real window on an X server: the person
// page's birthdate and the follow-up window's due date. "32131999" and Tab are refused with one
// box each time, with the focus back in the box, and nothing is stored: the birthdate box keeps
// the typed text to be corrected, the due date box shows the stored date again; the database is
// read back once the program has ended. The close box with such a date in
// the follow-up window or the daily print shows one box and leaves the window open for the
// correction. The daily print's Print with such a date shows one box naming the date; a menu
// opened with the mouse while the birthdate is refused shows no second box; the extended search
// started with such a date does not run and names the condition. The credit card's "valid until"
// refuses what is no month and year with one box. Runs under xvfb-run (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/tests/shown_boxes.h"
#include "app/tests/stored_address.h"
#include "app/tests/xvfb_contact_fixture.h"
#include "base/core/contact_page.h"
#include "base/ui/ui_text.h"
#include "history/followup/next_action.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wgrid.h"
#include "records/address/address_form.h"
#include "platform/forms/wtextbox.h"
#include "search/extended/core/date_box_check.h"
#include "search/extended/search_extended2.h"
#include "search/extended/search_extended2_page.h"
#include "search/search_form.h"
#include "search/terms/search_term_collection.h"
#include "search/terms/search_term_textbox.h"
#include "tools/print/print_report_daily.h"

#include <QAbstractButton>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using testsupport::XvfbContactTest;
using testsupport::kXvfbBoundMs;

namespace {

constexpr const char* kNoDate = "32131999";
constexpr std::pair<MenuCommand, const char*> kLanguages[] = {{MenuCommand::German, "de"}, {MenuCommand::English, "en"}};

class RefusedDateXvfbTest : public XvfbContactTest {
protected:
    // How many boxes said so.
    static int told(const std::string& tag)
    {
        int count = 0;
        for (const TestDriver::MessageBoxRecord& box : TestDriver::GetMessageBoxes())
            count += box.text == GetUiText(tag) ? 1 : 0;
        return count;
    }

    // The date that is no date typed over the box's digits and Tab, twice: each leave is
    // refused with a box, and the box shows `shown` (the typed text, or the stored date again)
    // with the focus in it.
    static void refuseTwice(WControl* box, const std::string& stored, const std::string& tag,
                            const std::string& shown)
    {
        ASSERT_EQ(box->GetText(), stored);
        clickInto(box);
        for (int attempt = 1; attempt <= 2; ++attempt) {
            SCOPED_TRACE("attempt " + std::to_string(attempt));
            press(Qt::Key_Home);
            type(kNoDate);
            ASSERT_EQ(box->GetText(), kNoDate);
            press(Qt::Key_Tab);
            ProcessPendingEvents();
            EXPECT_EQ(told(tag), attempt) << "one box for each leave";
            EXPECT_EQ(box->GetText(), shown);
            EXPECT_TRUE(hasFocus(box)) << "the box keeps the focus for a new try";
        }
    }

    // The search page shown with Alpha current: the page, its result list and how many rows it
    // lists before the extended search.
    struct SearchPage {
        SearchForm* form = nullptr;
        WGrid* list = nullptr;
        int listed = 0;
    };
    void startOnTheSearchPage(SearchPage& page)
    {
        ASSERT_NO_FATAL_FAILURE(startOnAlpha());
        clickTab(PAGE_SEARCH);
        page.form = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
        ASSERT_NE(page.form, nullptr);
        page.list = dynamic_cast<WGrid*>(control(PAGE_SEARCH, "grid_search_address"));
        ASSERT_NE(page.list, nullptr);
        page.listed = page.list->GetRowCount();
    }

    // The boxes an attempt in the dialog's window showed, taken once one was shown and answered
    // and the window is the active one again.
    static void boxesOfTheAttempt(QWidget* window, const testsupport::ShownBoxes& boxes,
                                  std::vector<testsupport::ShownBoxes::Box>& shown)
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [&boxes, window] { return !boxes.Shown().empty() && QApplication::activeModalWidget() == window; },
            kXvfbBoundMs));
        ProcessPendingEvents();
        shown = boxes.Shown();
    }
};

TEST_F(RefusedDateXvfbTest, APersonsBirthdateThatIsNoDateIsRefusedAtEveryLeave)
{
    ASSERT_NO_FATAL_FAILURE(startOnAlpha());
    clickTab(PAGE_PERSON);
    TestDriver::Reset();
    WControl* box = control(PAGE_PERSON, "tb_person_birthdate");
    ASSERT_NO_FATAL_FAILURE(refuseTwice(box, "14031975", "person_birthdate_dateformat", kNoDate));
    // The next leave, a click into another box, is refused too: the text is still no date, and
    // the focus comes back to it.
    click(control(PAGE_PERSON, "tb_person_phone1")->GetWidget(), QPoint(4, 6));
    ProcessPendingEvents();
    EXPECT_EQ(told("person_birthdate_dateformat"), 3);
    EXPECT_EQ(box->GetText(), kNoDate);
    EXPECT_TRUE(QTest::qWaitFor([box] { return hasFocus(box); }, testsupport::kXvfbBoundMs));
    contact_.reset();
    EXPECT_EQ(value("select birthdate from person where personid = 11"), "1975-03-14");
}

// The birthdate that is no date left in its box while a menu opened with the mouse is open, and
// the window loses the keys meanwhile (the window system moves them as the mouse goes from one
// menu title to another): one attempt, so one box says so, counted as the windows shown, never a
// second stacked over it. The text stays in its box to be corrected; nothing is stored.
TEST_F(RefusedDateXvfbTest, ABirthdateThatIsNoDateIsToldOnceWhenTheMouseMovesThroughTheMenus)
{
    ASSERT_NO_FATAL_FAILURE(startOnAlpha());
    clickTab(PAGE_PERSON);
    WControl* box = control(PAGE_PERSON, "tb_person_birthdate");
    ASSERT_NE(box, nullptr);
    clickInto(box);
    press(Qt::Key_Home);
    type(kNoDate);
    ASSERT_EQ(box->GetText(), kNoDate);
    QMenuBar* bar = contact_->GetMenu()->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    QAction* first = bar->actions().value(0);
    QAction* second = bar->actions().value(1);
    ASSERT_TRUE(first && second && first->menu() && second->menu());
    std::vector<testsupport::ShownBoxes::Box> shown;
    {
        testsupport::ShownBoxes boxes;
        click(bar, bar->actionGeometry(first).center());
        ASSERT_EQ(openPopup(), first->menu());
        // The window loses the keys while the menu is open.
        QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(box->GetWidget(), &away);
        ProcessPendingEvents();
        if (QApplication::activePopupWidget() == first->menu())
            click(bar, bar->actionGeometry(second).center());
        ASSERT_TRUE(QTest::qWaitFor([&boxes] { return !boxes.Shown().empty(); }, kXvfbBoundMs));
        // Every box it raised is answered and the menus are closed.
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            escape(menu);
        ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget() && !QApplication::activePopupWidget(); },
                                    kXvfbBoundMs));
        shown = boxes.Shown();
    }
    const std::string told = GetUiText("person_birthdate_dateformat");
    ASSERT_EQ(shown.size(), 1u) << "one box for one attempt";
    EXPECT_EQ(shown[0].text, told);
    EXPECT_EQ(box->GetText(), kNoDate) << "the typed text stays in its box";
    contact_.reset();
    EXPECT_EQ(value("select birthdate from person where personid = 11"), "1975-03-14");
}

// The credit card's "valid until" on the address page, in German and English: a month that is
// none ("13/99") and Tab is refused with one box, the text staying in the box with the focus; the
// corrected month and year are stored. The database is read back once the program has ended.
TEST_F(RefusedDateXvfbTest, ACardValidityThatIsNoMonthIsRefusedWithOneBox)
{
    ASSERT_NO_FATAL_FAILURE(startOnAlpha());
    std::string stored;
    for (const auto& [language, suffix] : kLanguages) {
        SCOPED_TRACE(suffix);
        ASSERT_TRUE(choose(language));
        clickTab(PAGE_ADDRESS);
        auto* page = dynamic_cast<AddressForm*>(contact_->GetContactPage(PAGE_ADDRESS));
        ASSERT_NE(page, nullptr);
        page->ShowMoreFields(3);  // the credit card's fields
        ProcessPendingEvents();
        WControl* box = control(PAGE_ADDRESS, "tb_address_ccard_valid");
        ASSERT_NE(box, nullptr);
        clickInto(box);
        press(Qt::Key_Home);
        press(Qt::Key_End, Qt::ShiftModifier);
        type("1399");
        std::vector<testsupport::ShownBoxes::Box> shown;
        {
            testsupport::ShownBoxes boxes;
            boxes.PictureNext(std::string("card_validity_refused_") + suffix);
            press(Qt::Key_Tab);
            ASSERT_TRUE(QTest::qWaitFor([&boxes] { return !boxes.Shown().empty() && !QApplication::activeModalWidget(); },
                                        kXvfbBoundMs));
            ProcessPendingEvents();
            shown = boxes.Shown();
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, GetUiText("address_ccard_valid_format"));
        EXPECT_EQ(box->GetText(), "1399") << "the typed text stays in its box";
        EXPECT_TRUE(QTest::qWaitFor([box] { return hasFocus(box); }, kXvfbBoundMs));
        stored = std::string(suffix) == "de" ? "0527" : "1230";
        {
            testsupport::ShownBoxes boxes;
            press(Qt::Key_Home);
            press(Qt::Key_End, Qt::ShiftModifier);
            type(stored);
            press(Qt::Key_Tab);
            ProcessPendingEvents();
            EXPECT_TRUE(boxes.Shown().empty());
        }
    }
    contact_.reset();
    EXPECT_EQ(value("select ccardvalid from address where addressid = 1"), stored);
}

TEST_F(RefusedDateXvfbTest, AFollowUpsDueDateThatIsNoDateIsRefusedAtEveryLeave)
{
    ASSERT_NO_FATAL_FAILURE(startOnAlpha());
    TestDriver::Reset();
    bool shown = false;
    onDialog<NextAction>([&shown](NextAction& window) {
        ProcessPendingEvents();
        ASSERT_EQ(window.ActionId, 1);
        ASSERT_NO_FATAL_FAILURE(
            refuseTwice(window.tb_nextaction_dateaction, "10012024", "nextaction_dateaction_dateformat", "10012024"));
        clickInto(window.tb_nextaction_actiontext);
        EXPECT_EQ(told("nextaction_dateaction_dateformat"), 2);
        shown = true;
    });
    ASSERT_TRUE(choose(MenuCommand::FollowUpList));  // Kontakte > Wiedervorlage
    ProcessPendingEvents();
    ASSERT_TRUE(shown);
    contact_.reset();
    EXPECT_EQ(value("select date(dateaction) from nextactions where actionid = 1"), "2024-01-10");
}

// The due date that is no date, then the window's close box: one box says so, and the window stays
// open with the stored date shown again, so the user can correct it; the close box then closes it,
// and nothing was stored.
TEST_F(RefusedDateXvfbTest, AFollowUpWindowWithADueDateThatIsNoDateStaysOpenAtItsCloseBox)
{
    ASSERT_NO_FATAL_FAILURE(startOnAlpha());
    TestDriver::Reset();
    bool stayed = false, closed = false;
    std::string shownAfterBox;
    onDialog<NextAction>([&](NextAction& window) {
        ProcessPendingEvents();
        ASSERT_EQ(window.ActionId, 1);
        clickInto(window.tb_nextaction_dateaction);
        press(Qt::Key_Home);
        type(kNoDate);
        clickCloseBox(window);
        stayed = window.GetWidget()->isVisible();
        shownAfterBox = window.tb_nextaction_dateaction->GetText();
        EXPECT_EQ(told("nextaction_dateaction_dateformat"), 1);
        clickCloseBox(window);
        closed = !window.GetWidget()->isVisible();
    });
    ASSERT_TRUE(choose(MenuCommand::FollowUpList));  // Kontakte > Wiedervorlage
    ProcessPendingEvents();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(shownAfterBox, "10012024");
    EXPECT_TRUE(closed);
    EXPECT_EQ(told("nextaction_dateaction_dateformat"), 1) << "one box";
    contact_.reset();
    EXPECT_EQ(value("select date(dateaction) from nextactions where actionid = 1"), "2024-01-10");
}

// The daily print's start date typed as no date, then the dialog's close box: one box says so and
// the dialog stays open, so the date can be corrected; with a date the close box closes it.
TEST_F(RefusedDateXvfbTest, TheDailyPrintWithADateThatIsNoDateStaysOpenAtItsCloseBox)
{
    ASSERT_NO_FATAL_FAILURE(startOnAlpha());
    TestDriver::Reset();
    bool stayed = false, inTheDate = false, closed = false;
    int boxesAtClose = -1;
    onDialog<PrintReportDaily>([&](PrintReportDaily& dialog) {
        clickInto(dialog.tb_reportdaily_createafter);
        press(Qt::Key_Home);
        type(kNoDate);
        clickCloseBox(dialog);
        stayed = dialog.GetWidget()->isVisible();
        boxesAtClose = told("reportdaily_dateinvalid");
        inTheDate = hasFocus(dialog.tb_reportdaily_createafter);
        press(Qt::Key_Home);
        type("01012024");
        clickCloseBox(dialog);
        closed = !dialog.GetWidget()->isVisible();
    });
    ASSERT_TRUE(choose(MenuCommand::DailyReports));  // Datei > Drucken > Tagesberichte
    ProcessPendingEvents();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(boxesAtClose, 1);
    EXPECT_TRUE(inTheDate);
    EXPECT_TRUE(closed);
    EXPECT_EQ(told("reportdaily_dateinvalid"), 1) << "one box";
}

// The daily print with a from-date that is no date, printed as a user prints: a click on Print
// (which takes the focus from the box), Enter in the box (Print is the default button) and Print's
// key letter. One box names the date that is wrong, none says a date is missing; the dialog stays
// open with the focus in the from-box.
TEST_F(RefusedDateXvfbTest, TheDailyPrintWithAFromDateThatIsNoDateSaysSoInOneBox)
{
    ASSERT_NO_FATAL_FAILURE(startOnAlpha());
    enum class Way { Click, Enter, KeyLetter };
    const std::pair<const char*, Way> ways[] = {{"click", Way::Click}, {"Enter", Way::Enter}, {"key letter", Way::KeyLetter}};
    for (const auto& [language, suffix] : kLanguages)
    for (const auto& [name, way] : ways) {
        ASSERT_TRUE(choose(language));
        SCOPED_TRACE(std::string(name) + " " + suffix);
        std::vector<testsupport::ShownBoxes::Box> shown;
        bool stayed = false, inTheDate = false;
        onDialog<PrintReportDaily>([&, way = way, suffix = suffix](PrintReportDaily& dialog) {
            {
                testsupport::ShownBoxes boxes;
                if (way == Way::Click)
                    boxes.PictureNext(std::string("daily_print_from_date_refused_") + suffix);
                clickInto(dialog.tb_reportdaily_createafter);
                press(Qt::Key_Home);
                type(kNoDate);
                switch (way) {
                case Way::Click:
                    click(dialog.btn_reportdaily_print);
                    break;
                case Way::Enter:
                    press(Qt::Key_Return);
                    break;
                case Way::KeyLetter: {
                    const QString caption = qobject_cast<QAbstractButton*>(dialog.btn_reportdaily_print->GetWidget())->text();
                    const int amp = caption.indexOf('&');
                    ASSERT_GE(amp, 0) << caption.toStdString();
                    press(static_cast<Qt::Key>(caption.at(amp + 1).toUpper().unicode()), Qt::AltModifier);
                    break;
                }
                }
                ASSERT_NO_FATAL_FAILURE(boxesOfTheAttempt(dialog.GetWidget(), boxes, shown));
            }
            stayed = dialog.GetWidget()->isVisible();
            inTheDate = QTest::qWaitFor([&dialog] { return hasFocus(dialog.tb_reportdaily_createafter); }, kXvfbBoundMs);
        });
        ASSERT_TRUE(choose(MenuCommand::DailyReports));  // Datei > Drucken > Tagesberichte
        ProcessPendingEvents();
        std::string texts;
        for (const testsupport::ShownBoxes::Box& box : shown)
            texts += box.text + "\n";
        ASSERT_EQ(shown.size(), 1u) << "one box for one attempt:\n" << texts;
        EXPECT_EQ(shown[0].text, GetUiText("reportdaily_frominvalid"));
        EXPECT_TRUE(stayed);
        EXPECT_TRUE(inTheDate) << "the focus is in the date to correct";
    }
}

// The extended search started with a date that is no date on each page that has dates, as a
// user starts it: a click on the search button (which takes the focus from the box) and Enter in
// the box (the search button is the default button). The history and follow-up pages gather their
// conditions in one, the follow-up's "only uncompleted" ticked beside the date. One box names the
// condition with its page's words, and the search does not run: the dialog stays open, the
// search page lists what it listed before.
TEST_F(RefusedDateXvfbTest, AnExtendedSearchWithADateThatIsNoDateDoesNotRunAndNamesTheCondition)
{
    struct Case {
        int page;
        const char* box;
        const char* typed;
        const char* tick;     // a check box of the page ticked beside the date, if any
        const char* within;   // the words of the page's condition the box names, if any
        const char* caption;  // the date's caption
    };
    const Case cases[] = {
        {4, "tb_searchext2misc_createafter", kNoDate, nullptr, nullptr, "searchext2misc_created"},
        {2, "tb_searchext2rep_changebefore", "31022000", nullptr, "searchext2rep_report", "searchext2rep_changed"},
        {3, "tb_searchext2next_after", "29022023", "ch_searchext2next_has_uncompleted", "searchext2next_nextaction",
         "searchext2next_created"},
    };
    SearchPage page;
    ASSERT_NO_FATAL_FAILURE(startOnTheSearchPage(page));
    enum class Way { Click, Enter };
    for (const Case& c : cases)
    for (const auto& [language, suffix] : kLanguages)
    for (const auto& [name, way] : {std::pair("click", Way::Click), std::pair("Enter", Way::Enter)}) {
        ASSERT_TRUE(choose(language));
        SCOPED_TRACE(std::string(c.box) + " " + name + " " + suffix);
        std::vector<testsupport::ShownBoxes::Box> shown;
        bool stayed = false;
        onDialog<SearchExtended2>([&, way = way, suffix = suffix](SearchExtended2& dialog) {
            ASSERT_NO_FATAL_FAILURE(clickTab(dialog.tabctrl, c.page));
            if (c.tick)
                click(dialog.GetPage(c.page)->FindControl(c.tick));
            WControl* box = dialog.GetPage(c.page)->FindControl(c.box);
            ASSERT_NE(box, nullptr);
            {
                testsupport::ShownBoxes boxes;
                if (way == Way::Click)
                    boxes.PictureNext(std::string("extended_search_date_refused_") + c.box + "_" + suffix);
                clickInto(box);
                press(Qt::Key_Home);
                type(c.typed);
                if (way == Way::Click)
                    click(dialog.btn_searchext2_search);
                else
                    press(Qt::Key_Return);
                ASSERT_NO_FATAL_FAILURE(boxesOfTheAttempt(dialog.GetWidget(), boxes, shown));
            }
            stayed = dialog.GetWidget()->isVisible();
            if (!stayed)
                return;
            clickInto(box);
            press(Qt::Key_Home);
            press(Qt::Key_End, Qt::ShiftModifier);
            press(Qt::Key_Delete);
            click(dialog.btn_searchext2_close);
        });
        click(page.form->btn_search_extended);
        ProcessPendingEvents();
        std::string texts;
        for (const testsupport::ShownBoxes::Box& box : shown)
            texts += box.text + "\n";
        ASSERT_EQ(shown.size(), 1u) << "one box for one attempt:\n" << texts;
        // The page's condition leads the name, with a capital ("Follow-up: Due date").
        std::string named = (c.within ? GetUiText(c.within) + ": " : "") + GetUiText(c.caption);
        named[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(named[0])));
        EXPECT_NE(shown[0].text.find(named), std::string::npos) << shown[0].text;
        EXPECT_TRUE(stayed) << "the search ran without its condition";
        EXPECT_EQ(page.list->GetRowCount(), page.listed);
    }
}

// A search whose history date is no date, saved with a click on the save button: one box names
// the condition and no file is written, before a name is asked for. A saved search whose date was
// made no date on the disk, loaded into the dialog and started: one box, no search.
TEST_F(RefusedDateXvfbTest, AnExtendedSearchWithADateThatIsNoDateIsNotSavedAndNotRunWhenLoaded)
{
    constexpr int kReportPage = 2;
    SearchPage page;
    ASSERT_NO_FATAL_FAILURE(startOnTheSearchPage(page));
    const std::filesystem::path refused = std::filesystem::path(dir_.path()) / "refused.stc";
    std::filesystem::path loaded;
    for (const auto& [language, suffix] : kLanguages) {
        SCOPED_TRACE(suffix);
        ASSERT_TRUE(choose(language));
        loaded = std::filesystem::path(dir_.path()) / (std::string("loaded_") + suffix + ".stc");
        std::vector<testsupport::ShownBoxes::Box> shown;
        bool asked = false;
        // Saved: the refused date, then a date that is one.
        onDialog<SearchExtended2>([&, suffix = suffix](SearchExtended2& dialog) {
            ASSERT_NO_FATAL_FAILURE(clickTab(dialog.tabctrl, kReportPage));
            WControl* box = dialog.GetPage(kReportPage)->FindControl("tb_searchext2rep_createafter");
            ASSERT_NE(box, nullptr);
            clickInto(box);
            press(Qt::Key_Home);
            type("31022000");
            TestDriver::Reset();
            TestDriver::QueueFileDialogAnswer({{refused.string()}});
            {
                testsupport::ShownBoxes boxes;
                boxes.PictureNext(std::string("extended_search_date_unsaved_") + suffix);
                click(dialog.btn_searchext2_save);
                ASSERT_NO_FATAL_FAILURE(boxesOfTheAttempt(dialog.GetWidget(), boxes, shown));
            }
            asked = !TestDriver::GetFileDialogs().empty();
            TestDriver::Reset();
            clickInto(box);
            press(Qt::Key_Home);
            type("05032024");
            TestDriver::QueueFileDialogAnswer({{loaded.string()}});
            click(dialog.btn_searchext2_save);
            click(dialog.btn_searchext2_close);
        });
        click(page.form->btn_search_extended);
        ProcessPendingEvents();
        ASSERT_EQ(shown.size(), 1u);
        std::string named = GetUiText("searchext2rep_report") + ": " + GetUiText("searchext2rep_created");
        named[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(named[0])));
        EXPECT_NE(shown[0].text.find(named), std::string::npos) << shown[0].text;
        EXPECT_FALSE(asked) << "a name was asked for a search that is not saved";
        EXPECT_FALSE(std::filesystem::exists(refused));
        ASSERT_TRUE(std::filesystem::exists(loaded));
    }

    // The saved date made no date on the disk, as a file of an older program may hold it.
    std::string bytes;
    {
        std::ifstream in(loaded, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::size_t at = bytes.find("05032024");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 8, "31022000");
    std::ofstream(loaded, std::ios::binary | std::ios::trunc) << bytes;

    std::vector<testsupport::ShownBoxes::Box> shown;
    bool stayed = false;
    onDialog<SearchExtended2>([&](SearchExtended2& dialog) {
        TestDriver::Reset();
        TestDriver::QueueFileDialogAnswer({{loaded.string()}});
        click(dialog.btn_searchext2_load);
        WControl* box = dialog.GetPage(kReportPage)->FindControl("tb_searchext2rep_createafter");
        EXPECT_EQ(box->GetText(), "31022000");
        {
            testsupport::ShownBoxes boxes;
            click(dialog.btn_searchext2_search);
            ASSERT_NO_FATAL_FAILURE(boxesOfTheAttempt(dialog.GetWidget(), boxes, shown));
        }
        stayed = dialog.GetWidget()->isVisible();
        if (stayed)
            click(dialog.btn_searchext2_close);
    });
    click(page.form->btn_search_extended);
    ProcessPendingEvents();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(stayed) << "the loaded search ran without its condition";
    EXPECT_EQ(page.list->GetRowCount(), page.listed);
}

}  // namespace

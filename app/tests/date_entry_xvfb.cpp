// Dates entered as a user enters them, in real windows on an X server: a click anywhere into an
// empty date box and the digits typed (the person page's birthdate, the extended search's date
// boxes), and the calendars moved day by day and week by week with the arrow keys (the follow-up
// window's date picker, the history page's date-and-time picker). Digits typed into each picker's
// calendar choose nothing: Enter takes the day the calendar showed, never a date nobody chose. The
// database is read back once the program has ended. Runs under xvfb-run (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/tests/shown_boxes.h"
#include "app/tests/stored_address.h"
#include "app/tests/picker_roads.h"
#include "app/tests/xvfb_contact_fixture.h"
#include "base/core/contact_page.h"
#include "history/followup/next_action.h"
#include "history/pickers/date_picker_dialog.h"
#include "history/pickers/core/picker_rules.h"
#include "history/pickers/date_time_picker_dialog.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wdatecontrols.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/entry_date.h"
#include "search/extended/search_extended2.h"
#include "search/extended/search_extended2_page.h"
#include "search/search_form.h"
#include "tests/support/screenshot_folder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QPoint>

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

class DateEntryXvfbTest : public testsupport::PickerRoadsTest {
protected:
    // A point of the box near its right end, where an empty date box shows its last places.
    static QPoint nearEnd(WControl* box)
    {
        const QWidget* widget = box->GetWidget();
        return QPoint(widget->width() - 6, widget->height() / 2);
    }

    // Tab until the keys go to the calendar, then the arrow keys: three days on, two weeks on, one
    // day back (sixteen days in all), and Enter, which takes the day.
    static void moveSixteenDaysAndTake(WMonthCalendar* calendar)
    {
        auto* widget = qobject_cast<QCalendarWidget*>(calendar->GetWidget());
        ASSERT_NE(widget, nullptr);
        QWidget* days = widget->findChild<QAbstractItemView*>();
        ASSERT_NE(days, nullptr);
        const auto inDays = [days] { return QApplication::focusWidget() == days; };
        for (int i = 0; i < 10 && !inDays(); ++i)
            press(Qt::Key_Tab);
        ASSERT_TRUE(inDays());
        const QDate start = widget->selectedDate();
        for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Left})
            press(key);
        EXPECT_EQ(widget->selectedDate(), start.addDays(16)) << "each key moved the date";
        EXPECT_TRUE(inDays()) << "the keys stay in the calendar";
        press(Qt::Key_Return);
    }

    // The picker opens with the keys in its calendar's days: the first arrow key moves the date.
    // The picker is pictured as it opens, as `picture`.
    static void firstKeyMovesTheDate(WMonthCalendar* calendar, std::string& outcome, const std::string& picture)
    {
        auto* widget = qobject_cast<QCalendarWidget*>(calendar->GetWidget());
        ASSERT_NE(widget, nullptr);
        QWidget* days = widget->findChild<QAbstractItemView*>();
        ASSERT_NE(days, nullptr);
        widget->window()->grab().save(QString::fromStdString(testsupport::screenshotFolder() + picture + ".png"));
        const QDate start = widget->selectedDate();
        press(Qt::Key_Right);
        outcome = QApplication::focusWidget() == days && widget->selectedDate() == start.addDays(1)
                      ? "moved"
                      : std::string("not moved; the focus is on ") +
                            QApplication::focusWidget()->metaObject()->className();
    }

    // Digits typed into the calendar's days as a date ("2400": day 24, month 00), then Enter.
    // `shown` is the day the calendar showed as it opened, "DDMMYYYY". With a `picture` name the
    // picker is pictured after the digits, before Enter.
    static void typeIntoCalendar(WMonthCalendar* calendar, const std::string& digits, std::string& shown,
                                 const std::string& picture = {})
    {
        auto* widget = qobject_cast<QCalendarWidget*>(calendar->GetWidget());
        ASSERT_NE(widget, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), widget->findChild<QAbstractItemView*>()) << "the keys go to the days";
        shown = widget->selectedDate().toString(QStringLiteral("ddMMyyyy")).toStdString();
        type(digits);
        if (!picture.empty())
            widget->window()->grab().save(QString::fromStdString(testsupport::screenshotFolder() + picture + ".png"));
        press(Qt::Key_Return);
    }
};

// The person's birthdate box, empty: a click right of its start and the eight digits typed store
// the whole date.
TEST_F(DateEntryXvfbTest, AClickIntoAnEmptyBirthdateBoxTakesTheWholeDateTyped)
{
    ASSERT_NO_FATAL_FAILURE(startOnAlpha("update person set birthdate = NULL where personid = 11"));
    clickTab(PAGE_PERSON);
    WControl* box = control(PAGE_PERSON, "tb_person_birthdate");
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->GetText(), "");
    ASSERT_NO_FATAL_FAILURE(clickInto(box, nearEnd(box)));
    type("24121980");
    EXPECT_EQ(box->GetText(), "24121980");
    press(Qt::Key_Tab);
    contact_.reset();
    EXPECT_EQ(value("select birthdate from person where personid = 11"), "1980-12-24");
}

// The extended search's date boxes of the history page: each empty box, clicked right of its
// start, takes the whole date typed.
TEST_F(DateEntryXvfbTest, AClickIntoAnEmptyDateBoxOfTheExtendedSearchTakesTheWholeDateTyped)
{
    constexpr int kReportPage = 2;
    ASSERT_NO_FATAL_FAILURE(startOnAlpha());
    auto* search = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
    ASSERT_NE(search, nullptr);
    clickTab(PAGE_SEARCH);
    std::vector<std::string> typed;
    onDialog<SearchExtended2>([&typed](SearchExtended2& dialog) {
        ASSERT_NO_FATAL_FAILURE(clickTab(dialog.tabctrl, kReportPage));
        for (const char* name : {"tb_searchext2rep_createafter", "tb_searchext2rep_createbefore"}) {
            WControl* box = dialog.GetPage(kReportPage)->FindControl(name);
            ASSERT_NE(box, nullptr) << name;
            ASSERT_EQ(box->GetText(), "") << name;
            ASSERT_NO_FATAL_FAILURE(clickInto(box, nearEnd(box)));
            type("31122026");
            typed.push_back(box->GetText());
        }
    });
    click(search->btn_search_extended);
    EXPECT_EQ(typed, (std::vector<std::string>{"31122026", "31122026"}));
}

// The follow-up window's date picker: every arrow key moves the date, and Enter stores it.
TEST_F(DateEntryXvfbTest, EveryArrowKeyMovesTheDatePickersDate)
{
    ASSERT_NO_FATAL_FAILURE(startOnAlpha());
    bool picked = false;
    onDialog<NextAction>([&picked](NextAction& window) {
        ProcessPendingEvents();
        ASSERT_GT(window.grid_nextaction->GetRowCount(), 0);
        TestDriver::ClickGridRow(window.grid_nextaction, 0);
        ASSERT_EQ(window.ActionId, 1);
        onDialog<DatePickerDialog>([&picked](DatePickerDialog& picker) {
            ASSERT_NO_FATAL_FAILURE(moveSixteenDaysAndTake(picker.ctrl_datepicker));
            picked = true;
        });
        click(window.btn_nextaction_date);
    });
    ASSERT_TRUE(choose(MenuCommand::FollowUpList));  // Kontakte > Wiedervorlage
    ProcessPendingEvents();
    ASSERT_TRUE(picked);
    contact_.reset();
    EXPECT_EQ(value("select substr(dateaction, 1, 10) from nextactions where actionid = 1"), "2024-01-26");
}

// Each date picker opens with the keys in its calendar: the follow-up window's, the extended
// search's and the history page's date-and-time picker. The first arrow key moves the date.
TEST_F(DateEntryXvfbTest, EveryDatePickerOpensWithTheKeysInItsCalendar)
{
    constexpr int kReportPage = 2;
    ASSERT_NO_FATAL_FAILURE(startOnAlpha());
    std::vector<std::pair<std::string, std::string>> outcomes;

    for (const auto& [language, suffix] : {std::pair(MenuCommand::English, "en"), std::pair(MenuCommand::German, "de")}) {
        ASSERT_TRUE(choose(language));
        const std::string picture = std::string("datepicker_followup_") + suffix;
        onDialog<NextAction>([&outcomes, &picture](NextAction& window) {
            ProcessPendingEvents();
            ASSERT_GT(window.grid_nextaction->GetRowCount(), 0);
            TestDriver::ClickGridRow(window.grid_nextaction, 0);
            onDialog<DatePickerDialog>([&outcomes, &picture](DatePickerDialog& picker) {
                outcomes.emplace_back("follow-up window", "");
                firstKeyMovesTheDate(picker.ctrl_datepicker, outcomes.back().second, picture);
            });
            click(window.btn_nextaction_date);
        });
        ASSERT_TRUE(choose(MenuCommand::FollowUpList));
        ProcessPendingEvents();
    }

    auto* search = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
    ASSERT_NE(search, nullptr);
    clickTab(PAGE_SEARCH);
    onDialog<SearchExtended2>([&outcomes](SearchExtended2& dialog) {
        ASSERT_NO_FATAL_FAILURE(clickTab(dialog.tabctrl, kReportPage));
        WControl* button = dialog.GetPage(kReportPage)->FindControl("btn_searchext2rep_createafter");
        ASSERT_NE(button, nullptr);
        onDialog<DatePickerDialog>([&outcomes](DatePickerDialog& picker) {
            outcomes.emplace_back("extended search", "");
            firstKeyMovesTheDate(picker.ctrl_datepicker, outcomes.back().second, "datepicker_extended_search_de");
        });
        click(button);
    });
    click(search->btn_search_extended);

    clickTab(PAGE_REPORT);
    WControl* created = control(PAGE_REPORT, "btn_report_created");
    ASSERT_NE(created, nullptr);
    onDialog<DateTimePickerDialog>([&outcomes](DateTimePickerDialog& picker) {
        outcomes.emplace_back("history page", "");
        firstKeyMovesTheDate(picker.ctrl_datepicker, outcomes.back().second, "datetimepicker_history_de");
    });
    click(created);

    EXPECT_EQ(outcomes, (std::vector<std::pair<std::string, std::string>>{{"follow-up window", "moved"},
                                                                           {"follow-up window", "moved"},
                                                                           {"extended search", "moved"},
                                                                           {"history page", "moved"}}));
}

// The history page's date-and-time picker: the same keys move its calendar, and Enter stores the
// day with the time kept.
TEST_F(DateEntryXvfbTest, EveryArrowKeyMovesTheDateAndTimePickersDate)
{
    ASSERT_NO_FATAL_FAILURE(startOnAlpha());
    clickTab(PAGE_REPORT);
    WControl* button = control(PAGE_REPORT, "btn_report_created");
    ASSERT_NE(button, nullptr);
    bool picked = false;
    onDialog<DateTimePickerDialog>([&picked](DateTimePickerDialog& picker) {
        ASSERT_NO_FATAL_FAILURE(moveSixteenDaysAndTake(picker.ctrl_datepicker));
        picked = true;
    });
    click(button);
    ASSERT_TRUE(picked);
    contact_.reset();
    EXPECT_EQ(value("select datecreated from report where reportid = 5"), "2024-03-17 09:30:00");
}

// The history entry's date-and-time picker as a keyboard user meets it: the day before the one
// shown chosen with the arrow keys, a time with a place left open typed ("1_:__", "10:5_") and
// Enter, refused with one box; then the time typed again ("00:00", the box emptied, "11:45") and
// Enter. The picker closes accepted, and the entry holds the day and the time it showed. The
// database is read back once the program has ended.
TEST_F(DateEntryXvfbTest, ADateAndTimeChosenAfterARefusedTimeAreStored)
{
    struct Case {
        const char* half;   // typed into the emptied time box first
        const char* again;  // typed into it, emptied again, after the refusal
        const char* stored;
    };
    const Case cases[] = {
        {"1", "0000", "2024-02-29 00:00:00"},
        {"105", "", "2024-02-28 00:00:00"},
        {"105", "1145", "2024-02-27 11:45:00"},
    };
    ASSERT_NO_FATAL_FAILURE(startOnAlpha());
    clickTab(PAGE_REPORT);
    WControl* button = control(PAGE_REPORT, "btn_report_created");
    ASSERT_NE(button, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.half) + " then '" + c.again + "'");
        std::vector<testsupport::ShownBoxes::Box> shown;
        int result = -1;
        win::SystemTime taken;
        onDialog<DateTimePickerDialog>([&](DateTimePickerDialog& picker) {
            auto* widget = qobject_cast<QCalendarWidget*>(picker.ctrl_datepicker->GetWidget());
            ASSERT_NE(widget, nullptr);
            QWidget* days = widget->findChild<QAbstractItemView*>();
            for (int i = 0; i < 10 && QApplication::focusWidget() != days; ++i)
                press(Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), days);
            press(Qt::Key_Left);
            const auto retype = [&picker](const char* keys) {
                ASSERT_TRUE(tabTo(picker.tb_datetimepicker_time));
                press(Qt::Key_Home);
                press(Qt::Key_End, Qt::ShiftModifier);
                press(Qt::Key_Delete);
                type(keys);
            };
            ASSERT_NO_FATAL_FAILURE(retype(c.half));
            {
                testsupport::ShownBoxes boxes;
                press(Qt::Key_Return);
                QWidget* window = picker.GetWidget();
                ASSERT_TRUE(QTest::qWaitFor(
                    [&boxes, window] { return !boxes.Shown().empty() && QApplication::activeModalWidget() == window; },
                    testsupport::kXvfbBoundMs));
                ProcessPendingEvents();
                shown = boxes.Shown();
            }
            ASSERT_NO_FATAL_FAILURE(retype(c.again));
            press(Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor([&picker] { return !picker.GetWidget()->isVisible(); }, testsupport::kXvfbBoundMs))
                << "the picker stayed open";
            result = picker.GetEndValue();
            taken = picker.Value;
        });
        click(button);
        ProcessPendingEvents();
        ASSERT_EQ(shown.size(), 1u) << "one box for the refused time";
        EXPECT_EQ(shown[0].text, GetUiText("datetimepicker_invalid"));
        EXPECT_EQ(result, 1) << "the picker closed as if accepted, and handed back nothing";
        EXPECT_EQ(pickers::TimestampBoxText(taken), c.stored);
    }
    contact_.reset();
    EXPECT_EQ(value("select datecreated from report where reportid = 5"), cases[std::size(cases) - 1].stored);
}

// Each picker's calendar with digits typed into its days ("2400", "3102", "0000") and Enter, in
// German and English: the follow-up window's due date, the history entry's creation date, the
// daily print's and the extended search's date boxes. Each takes the day its calendar showed (the
// date-and-time picker then has nothing to store) and no box is shown; the due date and the
// entry's date read back as they were.
TEST_F(DateEntryXvfbTest, DigitsTypedIntoAPickersCalendarNeverYieldADateNobodyChose)
{
    ASSERT_NO_FATAL_FAILURE(startOnAlpha());
    testsupport::ShownBoxes boxes;
    // Per picker and typed digits: the day the calendar showed and the date its caller took.
    std::vector<std::string> taken;
    std::vector<std::string> expected;
    const char* const kTyped[] = {"2400", "3102", "0000"};

    for (const auto& [language, suffix] : {std::pair(MenuCommand::German, "de"), std::pair(MenuCommand::English, "en")}) {
        ASSERT_TRUE(choose(language));
        for (const char* digits : kTyped) {
            SCOPED_TRACE(digits);
            std::string shown;
            inEachPicker(
                // Each picker pictured after the first digits typed, in each language.
                [&, suffix = std::string(suffix)](const testsupport::OpenPicker& picker) {
                    shown.clear();
                    const std::string picture =
                        digits == kTyped[0] ? "typed_digits_" + picker.name + "_" + suffix : std::string();
                    ASSERT_NO_FATAL_FAILURE(typeIntoCalendar(picker.calendar, digits, shown, picture));
                },
                // The date-and-time picker has nothing to store when it took the day it showed.
                [&](const std::string& name, const std::string& took) {
                    const std::string held =
                        name != "history" ? took : took.empty() ? shown : std::string("a changed date taken");
                    taken.push_back(name + ": " + (held == shown && win::entryDateFromDigits(held)
                                                       ? "the day shown"
                                                       : shown + " -> " + held));
                    expected.push_back(name + ": the day shown");
                });
        }
    }
    EXPECT_EQ(taken, expected);
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
    contact_.reset();
    EXPECT_EQ(value("select dateaction from nextactions where actionid = 1"), "2024-01-10");
    EXPECT_EQ(value("select datecreated from report where reportid = 5"), "2024-03-01 09:30:00");
}

}  // namespace

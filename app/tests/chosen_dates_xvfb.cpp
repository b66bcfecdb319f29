// Dates chosen, pasted and refused as a user meets them, in real windows on an X server, in German
// and English. In each picker (the follow-up window's due date, the history entry's date and
// time, the daily print's and the extended search's date boxes) a year typed into the calendar
// header's year box and Enter (which takes the year only and leaves the picker open), or a month
// chosen from the header's month menu, and then a click on the button that takes the date, takes
// the day the calendar then shows chosen, never the day chosen on a page no longer shown. A date copied as "YYYY-MM-DD" and pasted into a date box is the date
// it is. A daily print whose from-date lies after its to-date says that the period is reversed;
// done on a weekly follow-up due late in 9999 stores nothing and says why. The database is read
// back once the program has ended. Runs under xvfb-run (app/CMakeLists.txt).
#include "app/tests/picker_roads.h"
#include "app/tests/shown_boxes.h"
#include "app/tests/stored_address.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wclipboard.h"
#include "platform/win/format_message.h"
#include "tests/support/screenshot_folder.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// How the calendar's page is turned before the date is taken.
enum class Turn { YearTypedThenEnter, MonthChosenThenTakeButton };

class ChosenDatesXvfbTest : public testsupport::PickerRoadsTest {
protected:
    // "DDMMYYYY" of a date.
    static std::string digits(const QDate& date) { return date.toString(QStringLiteral("ddMMyyyy")).toStdString(); }

    // Turns the calendar's page as a user does and takes the date: the year box of the header
    // clicked, "1999" typed (or "2011" on a page of 1999) and Enter, which leaves the picker open
    // on that year; or the month button clicked, February (April when the calendar shows
    // February) clicked in its menu; then a click on the button that takes the date. `expected` is the day the turn should leave chosen: the day
    // shown at the start, on the new page, or the month's last. With a `picture` name the picker
    // is pictured with the page turned (the month) or the year typed.
    static void turnAndTake(const testsupport::OpenPicker& picker, Turn turn, std::string& expected,
                            const std::string& picture)
    {
        auto* widget = qobject_cast<QCalendarWidget*>(picker.calendar->GetWidget());
        ASSERT_NE(widget, nullptr);
        const QDate start = widget->selectedDate();
        const auto sameDayIn = [start](int year, int month) {
            return QDate(year, month, std::min(start.day(), QDate(year, month, 1).daysInMonth()));
        };
        const auto save = [&picture, widget] {
            widget->window()->grab().save(QString::fromStdString(testsupport::screenshotFolder() + picture + ".png"));
        };
        if (turn == Turn::YearTypedThenEnter) {
            auto* yearButton = widget->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
            auto* yearBox = widget->findChild<QAbstractSpinBox*>(QStringLiteral("qt_calendar_yearedit"));
            ASSERT_NE(yearButton, nullptr);
            ASSERT_NE(yearBox, nullptr);
            const int year = start.year() == 1999 ? 2011 : 1999;
            expected = digits(sameDayIn(year, start.month()));
            click(yearButton, yearButton->rect().center());
            ASSERT_TRUE(QTest::qWaitFor([yearBox] { return QApplication::focusWidget() == yearBox; },
                                        testsupport::kXvfbBoundMs));
            type(std::to_string(year));
            save();
            // Enter takes the year only: the calendar shows that year's page with the day carried
            // onto it chosen, and the picker stays open for the user to see it.
            press(Qt::Key_Return);
            QWidget* window = widget->window();
            EXPECT_TRUE(window->isVisible()) << "Enter in the year box took the date";
            if (!window->isVisible())
                return;
            EXPECT_EQ(widget->yearShown(), year);
            EXPECT_EQ(digits(widget->selectedDate()), expected) << "the day shown chosen";
            click(picker.taker);
            return;
        }
        auto* monthButton = widget->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        ASSERT_NE(monthButton, nullptr);
        ASSERT_NE(monthButton->menu(), nullptr);
        const int month = start.month() == 2 ? 4 : 2;
        expected = digits(sameDayIn(start.year(), month));
        // The month button opens its menu as it is pressed and holds the press until the menu
        // closes: the month is clicked in the menu meanwhile.
        QAction* item = monthButton->menu()->actions().value(month - 1);
        ASSERT_NE(item, nullptr);
        QTimer::singleShot(0, monthButton, [item] { clickItem(openPopup(), item); });
        click(monthButton, monthButton->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; },
                                    testsupport::kXvfbBoundMs));
        EXPECT_EQ(widget->monthShown(), month);
        EXPECT_EQ(digits(widget->selectedDate()), expected) << "the day shown chosen";
        save();
        click(picker.taker);
    }
};

// The four pickers, each in German and English, each page turned by a year typed and Enter and
// by a month chosen, then the taking button: each caller holds the day the calendar showed chosen.
// The follow-up's due date and the history entry's date are read back once the program has
// ended.
TEST_F(ChosenDatesXvfbTest, TheDayACalendarShowsChosenIsTheDayTaken)
{
    ASSERT_NO_FATAL_FAILURE(startOnAlpha());
    testsupport::ShownBoxes boxes;
    std::vector<std::string> taken, wanted;
    std::string expected, lastDue, lastCreated;

    for (const auto& [language, suffix] : {std::pair(MenuCommand::German, "de"), std::pair(MenuCommand::English, "en")})
        for (const Turn turn : {Turn::YearTypedThenEnter, Turn::MonthChosenThenTakeButton}) {
            ASSERT_TRUE(choose(language));
            const std::string road = std::string(turn == Turn::YearTypedThenEnter ? "year_typed_" : "month_chosen_");
            SCOPED_TRACE(road + suffix);
            inEachPicker(
                [&, suffix = std::string(suffix)](const testsupport::OpenPicker& picker) {
                    expected.clear();
                    ASSERT_NO_FATAL_FAILURE(turnAndTake(picker, turn, expected, "calendar_" + road + picker.name + "_" + suffix));
                },
                [&](const std::string& name, const std::string& took) {
                    taken.push_back(road + name + ": " + (took.empty() ? "nothing taken" : took));
                    wanted.push_back(road + name + ": " + expected);
                    if (name == "followup")
                        lastDue = expected;
                    if (name == "history")
                        lastCreated = expected;
                });
        }
    EXPECT_EQ(taken, wanted);
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
    contact_.reset();
    ASSERT_EQ(lastDue.size(), 8u);
    ASSERT_EQ(lastCreated.size(), 8u);
    const auto stored = [](const std::string& ddmmyyyy) {
        return ddmmyyyy.substr(4, 4) + "-" + ddmmyyyy.substr(2, 2) + "-" + ddmmyyyy.substr(0, 2);
    };
    EXPECT_EQ(value("select dateaction from nextactions where actionid = 1"), stored(lastDue));
    EXPECT_EQ(value("select substr(datecreated, 1, 10) from report where reportid = 5"), stored(lastCreated));
}

// A date copied as "YYYY-MM-DD" (with a line break after it, as copied from a list) pasted with
// Ctrl+V: in German into the person's birthdate, in English into the follow-up's due date. Each box
// shows the date it is and stores it when left.
TEST_F(ChosenDatesXvfbTest, ADatePastedYearFirstIsTheDateItIs)
{
    ASSERT_NO_FATAL_FAILURE(startOnAlpha());
    testsupport::ShownBoxes boxes;
    std::vector<std::string> shown;

    ASSERT_TRUE(choose(MenuCommand::German));
    clickTab(PAGE_PERSON);
    auto* birthdate = dynamic_cast<WMaskedTextBox*>(control(PAGE_PERSON, "tb_person_birthdate"));
    ASSERT_NE(birthdate, nullptr);
    ASSERT_EQ(SetClipboardText("2012-10-20\n"), WClipboardResult::Done);
    ASSERT_NO_FATAL_FAILURE(clickInto(birthdate));
    press(Qt::Key_V, Qt::ControlModifier);
    shown.push_back(birthdate->GetShownText());
    press(Qt::Key_Tab);

    ASSERT_TRUE(choose(MenuCommand::English));
    onDialog<NextAction>([&](NextAction& window) {
        ProcessPendingEvents();
        ASSERT_NO_FATAL_FAILURE(clickRowShowing(window.grid_nextaction, "Alpha"));
        ASSERT_EQ(SetClipboardText("2024-02-29"), WClipboardResult::Done);
        ASSERT_NO_FATAL_FAILURE(clickInto(window.tb_nextaction_dateaction));
        press(Qt::Key_V, Qt::ControlModifier);
        shown.push_back(window.tb_nextaction_dateaction->GetShownText());
        press(Qt::Key_Tab);
    });
    ASSERT_TRUE(choose(MenuCommand::FollowUpList));
    ProcessPendingEvents();

    EXPECT_EQ(shown, (std::vector<std::string>{"20.10.2012", "29/02/2024"}));
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
    contact_.reset();
    EXPECT_EQ(value("select birthdate from person where personid = 11"), "2012-10-20");
    EXPECT_EQ(value("select dateaction from nextactions where actionid = 1"), "2024-02-29");
}

// The daily print with the from-date typed after the to-date: Print says the period is reversed
// (one box, pictured in each language) and the dialog stays open.
TEST_F(ChosenDatesXvfbTest, ADailyPrintOfAReversedPeriodSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(startOnAlpha());
    for (const auto& [language, suffix] : {std::pair(MenuCommand::German, "de"), std::pair(MenuCommand::English, "en")}) {
        SCOPED_TRACE(suffix);
        ASSERT_TRUE(choose(language));
        testsupport::ShownBoxes boxes;
        boxes.PictureNext(std::string("daily_print_reversed_") + suffix);
        bool stillOpen = false;
        onDialog<PrintReportDaily>([&](PrintReportDaily& dialog) {
            for (const auto& [box, typed] : {std::pair(dialog.tb_reportdaily_createafter, "10052024"),
                                             std::pair(dialog.tb_reportdaily_createbefore, "03052024")}) {
                ASSERT_NO_FATAL_FAILURE(clickInto(box));
                press(Qt::Key_Home);
                type(typed);
            }
            click(dialog.btn_reportdaily_print);
            ASSERT_TRUE(QTest::qWaitFor([&boxes] { return !boxes.Shown().empty(); }, testsupport::kXvfbBoundMs));
            ProcessPendingEvents();
            stillOpen = dialog.GetWidget()->isVisible();
        });
        ASSERT_TRUE(choose(MenuCommand::DailyReports));
        ProcessPendingEvents();
        EXPECT_TRUE(stillOpen);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown().front().text, GetUiText("printdaily_reversed"));
    }
}

// "Erledigt" on a weekly follow-up due 25.12.9999: its next date would lie after 31.12.9999; the
// window says so (pictured in each language) and the action keeps its date, open.
TEST_F(ChosenDatesXvfbTest, DoneOnAWeeklyFollowUpDueLateIn9999StoresNothing)
{
    ASSERT_NO_FATAL_FAILURE(startOnAlpha("update nextactions set rythm = 3, dateaction = '9999-12-25' where actionid = 1"));
    for (const auto& [language, suffix, last] : {std::tuple(MenuCommand::German, "de", "31.12.9999"),
                                                 std::tuple(MenuCommand::English, "en", "31/12/9999")}) {
        SCOPED_TRACE(suffix);
        ASSERT_TRUE(choose(language));
        testsupport::ShownBoxes boxes;
        boxes.PictureNext(std::string("followup_beyond_last_date_") + suffix);
        onDialog<NextAction>([&](NextAction& window) {
            ProcessPendingEvents();
            // Only due actions are listed at first; the action of 9999 is not due yet. The click
            // falls on the box's square.
            QWidget* showToday = window.ch_nextaction_showtoday->GetWidget();
            if (window.ch_nextaction_showtoday->GetChecked())
                click(showToday, QPoint(6, showToday->height() / 2));
            const auto listed = [&window] {
                for (int row = 0; row < window.grid_nextaction->GetRowCount(); ++row)
                    for (int column = 0; column < window.grid_nextaction->GetColumnCount(); ++column)
                        if (window.grid_nextaction->GetCell(row, column) == "Alpha")
                            return true;
                return false;
            };
            ASSERT_TRUE(QTest::qWaitFor(listed, testsupport::kXvfbBoundMs));
            ASSERT_NO_FATAL_FAILURE(clickRowShowing(window.grid_nextaction, "Alpha"));
            ASSERT_EQ(window.ActionId, 1);
            click(window.btn_nextaction_done);
            ASSERT_TRUE(QTest::qWaitFor([&boxes] { return !boxes.Shown().empty(); }, testsupport::kXvfbBoundMs));
            ProcessPendingEvents();
        });
        ASSERT_TRUE(choose(MenuCommand::FollowUpList));
        ProcessPendingEvents();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown().front().text,
                  win::formatMessage(GetUiText("nextaction_beyondlastdate"), {std::string(last)}));
    }
    contact_.reset();
    EXPECT_EQ(value("select dateaction || '|' || ifnull(datedone, 'open') from nextactions where actionid = 1"),
              "9999-12-25|open");
}

}  // namespace

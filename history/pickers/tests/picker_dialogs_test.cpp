// The date picker and the date-and-time picker driven offscreen: the date written into the
// caller's box, Cancel, the time box's refusals, the future-date question with its three answers
// and the result of an unchanged value; and pictures of both dialogs in German and English.
#include "platform/win/tests/manual_clock.h"
#include "history/pickers/date_picker_dialog.h"
#include "history/pickers/date_time_picker_dialog.h"

#include "base/text/db_message.h"
#include "base/ui/ui_text.h"
#include "platform/data/dialect.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wtoolkitlanguage.h"
#include "platform/forms/wdatecontrols.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtextbox.h"

#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// 2024-03-04 12:00:00 UTC; the tests run in UTC.
std::chrono::system_clock::time_point noonUtc()
{
    // The seconds convert to the clock's finer unit without loss. This instant makes 4 March 2024
    // "today" in these tests: it is the date an empty box takes, and 5 March is the first day that
    // counts as future.
    return std::chrono::system_clock::time_point(std::chrono::seconds(1709553600));
}

// The program clock standing at noonUtc().
wintest::ManualClock& noonClock()
{
    // Built on first use and kept until the program ends, so the pointer given to SetProgramClock
    // stays valid. All tests share this one clock; a test that moved it would change "today" for
    // those after it.
    static wintest::ManualClock clock(noonUtc());
    return clock;
}

// Gives each test a host form with one masked date box, a standing clock and texts that are their
// own tags. The dialogs run modally over host_ and are driven by scripts queued in TestDriver.
class PickerDialogTest : public ::testing::Test {
protected:
    // The time zone is fixed first, since the local date is worked out from the clock and TZ. In a
    // zone far enough east, noon UTC would already be 5 March and the future-date cases would
    // fail.
    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        win::SetProgramClock(&noonClock());
        EnsureGuiApplication();
        TestDriver::Reset();
        // Each text is its own tag, so the tests can expect "datepicker_caption" or
        // "datetimepicker_invalid" without a message database.
        SetUiTextLookup([](const std::string& tag) { return tag; });
        host_.SetFormResource({"Host", {0, 0, 200, 100}, "8.MS Sans Serif", false, true});
        host_.Create();
        // The mask shows the slashes, but GetText and SetText handle the digits alone: 4 May 2024
        // is "04052024" in the expectations below.
        CreateControls(&host_, {{.slot = W_MEMBER(dateBox_), .id = 100, .rect = {5, 5, 60, 12},
                                 .style = WStyle::Border, .mask = "##/##/####"}});
    }
    // The clock and the text lookup are global to the program and must not outlast the test. The
    // picture test's lookup in particular refers to a local message table of that test.
    void TearDown() override
    {
        host_.Destroy();
        SetUiTextLookup({});
        win::SetProgramClock(nullptr);
        TestDriver::Reset();
    }

    // Lists the boxes recorded since the last Reset in their order. Comparing the whole list
    // checks the number of boxes too, so a second question or refusal would fail a case.
    std::vector<std::string> boxTexts()
    {
        std::vector<std::string> texts;
        for (const TestDriver::MessageBoxRecord& box : TestDriver::GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }

    WForm host_;
    WMaskedTextBox* dateBox_ = nullptr;
};

// Fields not set here keep their defaults, so two values built from the same numbers compare
// equal.
win::SystemTime at(int year, int month, int day, int hour, int minute, int second)
{
    win::SystemTime value;
    value.year = year;
    value.month = month;
    value.day = day;
    value.hour = hour;
    value.minute = minute;
    value.second = second;
    return value;
}

}  // namespace

// Runs two pickers on the same box. The second starts from the date the first wrote and is
// cancelled, so an unchanged box proves that Cancel writes nothing.
TEST_F(PickerDialogTest, DatePickerOpensOnTheBoxDateAndWritesTheDateTaken)
{
    // Day first, then month: 03052024 is 3 May 2024, which the script expects as {2024, 5, 3}.
    // Swapped, it would be 5 March.
    dateBox_->SetText("03052024");
    DatePickerDialog picker;
    picker.TargetTextBox = dateBox_;
    picker.ShowOkCancel(true);
    // The script is queued before Create, because Create is modal and returns only when the script
    // has ended the dialog. Expectations about the open dialog therefore belong inside it.
    TestDriver::QueueDialogScript([](WDialog* dialog) {
        auto* d = static_cast<DatePickerDialog*>(dialog);
        EXPECT_EQ(d->ctrl_datepicker->GetDate(), (WDate{2024, 5, 3}));
        EXPECT_TRUE(d->btn_datepicker_ok->IsVisible());
        EXPECT_FALSE(d->btn_datepicker_close->IsVisible());
        EXPECT_EQ(d->GetText(), "datepicker_caption");
        d->ctrl_datepicker->SetDate({2024, 5, 4});
        TestDriver::Click(d->btn_datepicker_ok);
    });
    EXPECT_EQ(picker.Create(&host_), 1);
    // DateText carries the dots, while the box receives the same date as bare digits.
    EXPECT_EQ(picker.DateText, "04.05.2024");
    EXPECT_EQ(dateBox_->GetText(), "04052024");

    DatePickerDialog cancelled;
    cancelled.TargetTextBox = dateBox_;
    cancelled.ShowOkCancel(true);
    TestDriver::QueueDialogScript([](WDialog* dialog) {
        auto* d = static_cast<DatePickerDialog*>(dialog);
        d->ctrl_datepicker->SetDate({2024, 6, 1});
        TestDriver::Click(d->btn_datepicker_cancel);
    });
    EXPECT_EQ(cancelled.Create(&host_), 0);
    EXPECT_EQ(dateBox_->GetText(), "04052024");
}

// Without ShowOkCancel the dialog shows the single Close button, and Close accepts instead of
// cancelling. For the empty box the calendar stands on the clock's day, hence 04032024.
TEST_F(PickerDialogTest, DatePickerCloseTakesTodayForAnEmptyBoxAndDoubleClickTakesADay)
{
    DatePickerDialog picker;
    picker.TargetTextBox = dateBox_;
    TestDriver::QueueDialogScript([](WDialog* dialog) {
        auto* d = static_cast<DatePickerDialog*>(dialog);
        EXPECT_TRUE(d->btn_datepicker_close->IsVisible());
        EXPECT_FALSE(d->btn_datepicker_ok->IsVisible());
        TestDriver::Click(d->btn_datepicker_close);
    });
    EXPECT_EQ(picker.Create(&host_), 1);
    EXPECT_EQ(dateBox_->GetText(), "04032024");

    DatePickerDialog second;
    second.TargetTextBox = dateBox_;
    TestDriver::QueueDialogScript([](WDialog* dialog) {
        auto* d = static_cast<DatePickerDialog*>(dialog);
        // SetDate chooses the day and the event then takes it: 20 March 2024 reaches the box as
        // 20032024, replacing the 04032024 left by the first picker.
        d->ctrl_datepicker->SetDate({2024, 3, 20});
        // What the calendar raises when a day is double-clicked.
        d->ctrl_datepicker->FireEvent(WEvent::DoubleClick);
    });
    EXPECT_EQ(second.Create(&host_), 1);
    EXPECT_EQ(dateBox_->GetText(), "20032024");
}

TEST_F(PickerDialogTest, TimeBoxRefusesImpossibleTimesAndKeepsTheDialogOpen)
{
    struct Case {
        const char* typed;
        bool refused;
    };
    // 24 is one above the highest hour and 60 one above the highest minute; 2359 is the last valid
    // time. An empty box is no refusal: it gives 00:00.
    const Case cases[] = {{"2400", true}, {"1260", true}, {"2359", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Drops the boxes of the previous case; otherwise the refusal of "2400" would still be
        // counted in the later cases.
        TestDriver::Reset();
        DateTimePickerDialog picker;
        // 1 March lies before the clock's 4 March, so the future-date question cannot add a box to
        // the expected list.
        picker.Value = at(2024, 3, 1, 10, 15, 0);
        bool stillOpen = false;
        TestDriver::QueueDialogScript([&](WDialog* dialog) {
            auto* d = static_cast<DateTimePickerDialog*>(dialog);
            EXPECT_EQ(d->tb_datetimepicker_time->GetText(), "1015");
            TestDriver::SetText(d->tb_datetimepicker_time, c.typed);
            TestDriver::Click(d->btn_datetimepicker_ok);
            // Runs only while the dialog is still open after the click.
            TestDriver::ContinueDialogScript([&](WDialog* open) {
                // Reached only after a refusal. The Cancel click is needed, as Create would
                // otherwise not return.
                stillOpen = true;
                TestDriver::Click(static_cast<DateTimePickerDialog*>(open)->btn_datetimepicker_cancel);
            });
        });
        const int result = picker.Create(&host_);
        EXPECT_EQ(stillOpen, c.refused);
        EXPECT_EQ(boxTexts(), c.refused ? std::vector<std::string>{"datetimepicker_invalid"} : std::vector<std::string>{});
        if (!c.refused) {
            EXPECT_EQ(result, 1);
            const win::SystemTime digits = picker.Value;
            // Hour and minute are packed back into the typed form: 23 * 100 + 59 = 2359. For the
            // empty box atoi gives 0, which matches 00:00.
            EXPECT_EQ(digits.hour * 100 + digits.minute, std::atoi(c.typed));
            EXPECT_EQ(digits.second, 0);
        }
    }
}

// The time box typed key by key: a digit types, '>' moves the caret one place right. Typed with
// a place left open, the time is refused with one box and the dialog stays open; nothing reads
// "1_:_5" as 15:00 or "10:5_" as 10:05.
TEST_F(PickerDialogTest, AHalfFilledTimeIsRefusedNotTakenAsAnotherTime)
{
    // Windows virtual-key codes, as PressKey takes keys and not characters.
    constexpr int kHome = 36, kRight = 39;
    struct Case {
        const char* keys;
        const char* shown;  // the box as it shows, unfilled places blank
        bool refused;
    };
    // The caret steps over the colon. For "1>>5" the 1 fills the hour's tens, the two moves pass
    // the hour's units and the minute's tens, and the 5 lands in the minute's units. Only four
    // filled places or none are accepted.
    const Case cases[] = {
        {"1>>5", "1 : 5", true}, {"105", "10:5 ", true},  {">>>5", "  : 5", true},
        {"12", "12:  ", true},    {"2330", "23:30", false}, {"", "  :  ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        TestDriver::Reset();
        DateTimePickerDialog picker;
        picker.Value = at(2024, 3, 1, 10, 15, 0);
        bool stillOpen = false;
        std::string shown;
        TestDriver::QueueDialogScript([&](WDialog* dialog) {
            auto* d = static_cast<DateTimePickerDialog*>(dialog);
            // The box opens with 1015. It is emptied and the caret set to the first place, so the
            // keys alone decide which places are filled.
            TestDriver::SetText(d->tb_datetimepicker_time, "");
            TestDriver::PressKey(d->tb_datetimepicker_time, kHome);
            for (const char* key = c.keys; *key; ++key) {
                if (*key == '>')
                    TestDriver::PressKey(d->tb_datetimepicker_time, kRight);
                else
                    TestDriver::TypeText(d->tb_datetimepicker_time, std::string(1, *key));
            }
            // Read before the click, while the dialog and its box still exist.
            shown = d->tb_datetimepicker_time->GetShownText();
            TestDriver::Click(d->btn_datetimepicker_ok);
            TestDriver::ContinueDialogScript([&](WDialog* open) {
                stillOpen = true;
                TestDriver::Click(static_cast<DateTimePickerDialog*>(open)->btn_datetimepicker_cancel);
            });
        });
        const int result = picker.Create(&host_);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(stillOpen, c.refused);
        EXPECT_EQ(boxTexts(), c.refused ? std::vector<std::string>{"datetimepicker_invalid"} : std::vector<std::string>{});
        if (c.refused)
            EXPECT_EQ(result, 0);
        else
            EXPECT_EQ(picker.Value.hour * 100 + picker.Value.minute, std::atoi(c.keys));
    }
}

// One day past the clock's date raises the question. Yes takes the date and closes, No returns to
// the open dialog, and Cancel closes it with the old value.
TEST_F(PickerDialogTest, FutureDateAsksAndEachAnswerActsAsPromised)
{
    const win::SystemTime start = at(2024, 3, 4, 9, 0, 0);
    struct Case {
        int answer;
        int result;
        bool stillOpen;
        int day;  // of Value afterwards
    };
    // The 0 for IDNO comes from the script's own Cancel click after the dialog stayed open; the 0
    // for IDCANCEL comes from the answer itself.
    const Case cases[] = {{IDYES, 1, false, 5}, {IDNO, 0, true, 4}, {IDCANCEL, 0, false, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        TestDriver::Reset();
        // Queued before the dialog runs, since the question appears inside the OK click and is
        // answered there.
        TestDriver::QueueMessageBoxAnswer(c.answer);
        DateTimePickerDialog picker;
        picker.Value = start;
        bool stillOpen = false;
        TestDriver::QueueDialogScript([&](WDialog* dialog) {
            auto* d = static_cast<DateTimePickerDialog*>(dialog);
            d->ctrl_datepicker->SetDate({2024, 3, 5});
            TestDriver::Click(d->btn_datetimepicker_ok);
            TestDriver::ContinueDialogScript([&](WDialog* open) {
                stillOpen = true;
                auto* still = static_cast<DateTimePickerDialog*>(open);
                // After No the caller's Value must still be the starting one, although the
                // calendar already stands on 5 March.
                EXPECT_EQ(still->Value, start);
                TestDriver::Click(still->btn_datetimepicker_cancel);
            });
        });
        EXPECT_EQ(picker.Create(&host_), c.result);
        EXPECT_EQ(stillOpen, c.stillOpen);
        EXPECT_EQ(picker.Value.day, c.day);
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"datetimepicker_future"});
    }
}

TEST_F(PickerDialogTest, AcceptingAnUnchangedValueGivesZeroButSecondsCountAsAChange)
{
    // The time box holds hours and minutes only, so accepting sets the seconds to 0. 11:30:00
    // comes back the same and gives 0; 11:30:42 becomes 11:30:00, which is a change and gives 1.
    const std::pair<win::SystemTime, int> cases[] = {{at(2024, 3, 4, 11, 30, 0), 0}, {at(2024, 3, 4, 11, 30, 42), 1}};
    for (const auto& [start, result] : cases) {
        DateTimePickerDialog picker;
        picker.Value = start;
        TestDriver::QueueDialogScript([](WDialog* dialog) {
            TestDriver::Click(static_cast<DateTimePickerDialog*>(dialog)->btn_datetimepicker_ok);
        });
        EXPECT_EQ(picker.Create(&host_), result);
        EXPECT_EQ(picker.Value.second, 0);
    }
    // Today at a later hour is no future date: no question.
    DateTimePickerDialog later;
    // From 08:00 to 23:30 on the clock's own day: later than its noon, but the question compares
    // days, not times.
    later.Value = at(2024, 3, 4, 8, 0, 0);
    TestDriver::QueueDialogScript([](WDialog* dialog) {
        auto* d = static_cast<DateTimePickerDialog*>(dialog);
        TestDriver::SetText(d->tb_datetimepicker_time, "2330");
        TestDriver::Click(d->btn_datetimepicker_ok);
    });
    EXPECT_EQ(later.Create(&host_), 1);
    EXPECT_TRUE(TestDriver::GetMessageBoxes().empty());
}

// Compares no pictures: it checks two texts against the message database and that each file could
// be saved. The pictures are for looking at.
TEST_F(PickerDialogTest, PicturesOfBothPickersInBothLanguages)
{
    WTransaction connection;
    connection.SetDatabaseFile(RUR_PROGRAM_DIR_BUILT "Database/Message.DB");
    connection.SetAccessMode(WTransaction::AccessMode::ReadOnly);
    // An assertion that ends the test, since every text below comes from this database.
    ASSERT_TRUE(connection.Connect());
    apptext::DBMessage messages;
    messages.SetTransaction(&connection);
    // 7 and 9 are the Windows primary language numbers of German and English; the suffix keeps the
    // pictures of one language from overwriting the other's.
    for (const auto& [language, suffix] : {std::pair{7, "de"}, std::pair{9, "en"}}) {
        messages.UpdateMessages(language);
        SetUiTextLookup([&messages](const std::string& tag) { return messages.GetMessage(tag); });
        // The calendar's month and day names follow the toolkit's language, as in the program.
        SetToolkitLanguage(language);
        // Draws the dialog's widget into a picture without needing a screen. In the German round
        // "date_picker" is saved as date_picker_de.png.
        auto shoot = [suffix](WDialog* dialog, const std::string& name) {
            const QPixmap picture = dialog->GetWidget()->grab();
            EXPECT_TRUE(picture.save(QString::fromStdString(std::string(RUR_TEST_BIN_DIR) + name + "_" + suffix + ".png")));
        };
        dateBox_->SetText("03052024");
        DatePickerDialog date;
        date.TargetTextBox = dateBox_;
        date.ShowOkCancel(true);
        TestDriver::QueueDialogScript([&](WDialog* dialog) {
            EXPECT_EQ(dialog->GetText(), messages.GetMessage("datepicker_caption"));
            shoot(dialog, "date_picker");
            // Ends the dialog with 0 once the picture is taken, without going through a button.
            dialog->EndDialog(0);
        });
        date.Create(&host_);
        DateTimePickerDialog dateTime;
        dateTime.Value = at(2024, 3, 4, 9, 45, 0);
        TestDriver::QueueDialogScript([&](WDialog* dialog) {
            auto* d = static_cast<DateTimePickerDialog*>(dialog);
            EXPECT_EQ(d->lbl_datetimepicker_time->GetText(), messages.GetMessage("datetimepicker_time"));
            shoot(dialog, "date_time_picker");
            dialog->EndDialog(0);
        });
        dateTime.Create(&host_);
    }
}

// The daily history print dialog offscreen: today is the local date (also just after midnight
// east of Greenwich), the period buttons, and a print with an empty date box keeps the dialog
// open instead of printing a half-open period.
#include "base/testsupport/services_stand_in.h"
#include "base/text/db_message.h"
#include "base/ui/ui_text.h"
#include "history/followup/tests/window_picture.h"
#include "history/pickers/date_picker_dialog.h"
#include "platform/forms/wdatecontrols.h"
#include "base/testsupport/temp_dir.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/tests/manual_clock.h"
#include "tools/print/print_report_daily.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// 2024-05-05 22:30 UTC: already Monday 6 May in Berlin (UTC+2).
const wintest::ManualClock::WallTime kLateSunday{std::chrono::seconds(1714948200)};

// Every test gets a fresh fixture, with its own clock standing at the late Sunday and the zone set
// to Berlin. The clock works only once a test puts it in place with ScopedProgramClock.
class PrintReportDailyTest : public ::testing::Test {
protected:
    // The zone is set before any dialog asks for today, and tzset makes the C library take the new
    // value. In UTC the same moment would still be 5 May, and the expected dates would not come
    // out.
    void SetUp() override
    {
        ::setenv("TZ", "Europe/Berlin", 1);
        ::tzset();
        EnsureGuiApplication();
        TestDriver::Reset();
    }
    // The zone belongs to the whole process, so tests that follow in the same run get UTC and not
    // Berlin.
    void TearDown() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        TestDriver::Reset();
    }

    testsupport::TempDir dir_;
    WTransaction transaction_;
    wintest::ManualClock clock_{kLateSunday};
};

TEST_F(PrintReportDailyTest, PeriodsCountFromTheLocalDateAndAnEmptyBoxKeepsTheDialogOpen)
{
    // Stays in place until the end of the test, so the opening of the dialog and the later period
    // clicks count from the same moment.
    const win::ScopedProgramClock inPlace(clock_);
    admintest::ServicesStandIn services(transaction_);
    std::vector<std::string> seen;
    // Queued before the dialog opens, because Create does not return until the dialog has ended.
    // The script plays the user in the meantime and collects what the boxes show in seen, which is
    // compared afterwards.
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* daily = static_cast<PrintReportDaily*>(dialog);
        seen.push_back(daily->tb_reportdaily_createafter->GetShownText() + "-" + daily->tb_reportdaily_createbefore->GetShownText());
        // 6 May 2024 is a Monday, so the week runs from that same day to Sunday 12 May.
        TestDriver::Click(daily->btn_reportdaily_thisweek);
        seen.push_back(daily->tb_reportdaily_createafter->GetShownText() + "-" + daily->tb_reportdaily_createbefore->GetShownText());
        TestDriver::Click(daily->btn_reportdaily_lastmonth);
        seen.push_back(daily->tb_reportdaily_createafter->GetShownText() + "-" + daily->tb_reportdaily_createbefore->GetShownText());
        // Last month has just filled both boxes, so emptying the second leaves 1 April without an
        // end, the half-open period that must not be printed.
        TestDriver::SetText(daily->tb_reportdaily_createbefore, "");
        TestDriver::Click(daily->btn_reportdaily_print);
        seen.push_back(daily->IsVisible() ? "still open" : "closed");
        // Typed with dots, shown with the slashes of the mask. The first box still holds 1 April,
        // so the second click prints 1 April to 3 May.
        TestDriver::SetText(daily->tb_reportdaily_createbefore, "03.05.2024");
        TestDriver::Click(daily->btn_reportdaily_print);
    });
    PrintReportDaily dialog(services);
    EXPECT_EQ(dialog.Create(nullptr), 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"06/05/2024-06/05/2024", "06/05/2024-12/05/2024",
                                              "01/04/2024-30/04/2024", "still open"}));
    // One message for the whole run: the refused print tells once, and leaving the empty box tells
    // nothing.
    EXPECT_EQ(TestDriver::GetMessageBoxes().size(), 1u);
    // The condition follows the boxes as they stood at the last click, not the last period button.
    EXPECT_EQ(dialog.GetSQL(), "(report.datecreated >= '2024-04-01' and report.datecreated <= "
                               "'2024-05-03 23:59:59.999')");
}

// A from-date after the to-date: Print says the period is reversed, the dialog stays open and
// prints nothing; with the dates swapped it prints.
TEST_F(PrintReportDailyTest, AReversedPeriodIsToldAndNotPrinted)
{
    const win::ScopedProgramClock inPlace(clock_);
    admintest::ServicesStandIn services(transaction_);
    std::vector<std::string> seen;
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* daily = static_cast<PrintReportDaily*>(dialog);
        // Both dates are valid by themselves, 4 May and 3 May, so nothing but their order can stop
        // the print.
        TestDriver::SetText(daily->tb_reportdaily_createafter, "04.05.2024");
        TestDriver::SetText(daily->tb_reportdaily_createbefore, "03.05.2024");
        TestDriver::Click(daily->btn_reportdaily_print);
        seen.push_back(daily->IsVisible() ? "still open" : "closed");
        // Moving the from-date to 2 May is enough, as the to-date stays at 3 May.
        TestDriver::SetText(daily->tb_reportdaily_createafter, "02.05.2024");
        TestDriver::Click(daily->btn_reportdaily_print);
    });
    PrintReportDaily dialog(services);
    EXPECT_EQ(dialog.Create(nullptr), 1);
    EXPECT_EQ(seen, std::vector<std::string>{"still open"});
    // An assertion that ends the test, because front() on the next line needs at least one entry.
    ASSERT_EQ(TestDriver::GetMessageBoxes().size(), 1u);
    // Compared through the same text lookup the dialog uses, so the test does not depend on the
    // wording.
    EXPECT_EQ(TestDriver::GetMessageBoxes().front().text, GetUiText("printdaily_reversed"));
    EXPECT_EQ(dialog.GetSQL(), "(report.datecreated >= '2024-05-02' and report.datecreated <= "
                               "'2024-05-03 23:59:59.999')");
}

// Each calendar button opens the date picker on its own box; OK writes the day taken into that
// box alone, Cancel leaves it as it was.
TEST_F(PrintReportDailyTest, TheCalendarButtonsFillTheirOwnBox)
{
    const win::ScopedProgramClock inPlace(clock_);
    admintest::ServicesStandIn services(transaction_);
    std::vector<std::string> seen;
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* daily = static_cast<PrintReportDaily*>(dialog);
        // The last step picks a day far from the others and cancels, so a date written in spite of
        // the cancel would show at once.
        const struct {
            WPictureButton* button;
            WDate day;
            bool ok;
        } steps[] = {{daily->btn_reportdaily_createafter, {2024, 4, 29}, true},
                     {daily->btn_reportdaily_createbefore, {2024, 5, 3}, true},
                     {daily->btn_reportdaily_createafter, {2023, 1, 1}, false}};
        for (const auto& step : steps) {
            // The picker's script must be queued before the button is clicked, since the click
            // returns only when the picker has closed. That is also why the step can be captured
            // by reference: the script runs within the same turn of the loop.
            TestDriver::QueueDialogScript([&step](WDialog* shown) {
                auto* picker = static_cast<DatePickerDialog*>(shown);
                picker->ctrl_datepicker->SetDate(step.day);
                TestDriver::Click(step.ok ? picker->btn_datepicker_ok : picker->btn_datepicker_cancel);
            });
            TestDriver::Click(step.button);
            // Both boxes are noted after each step, so a date landing in the wrong box shows as
            // well: after the first step the second box must still hold today, 06/05/2024.
            seen.push_back(daily->tb_reportdaily_createafter->GetShownText() + "-" +
                           daily->tb_reportdaily_createbefore->GetShownText());
        }
        // Nothing is printed in this test, so the script itself ends the dialog with the result of
        // the close button.
        dialog->EndDialog(0);
    });
    PrintReportDaily dialog(services);
    EXPECT_EQ(dialog.Create(nullptr), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"29/04/2024-06/05/2024", "29/04/2024-03/05/2024",
                                              "29/04/2024-03/05/2024"}));
}

// Both languages in both font sizes: the dialog with its calendar buttons is whole, no caption
// is cut off, and its pictures are saved for a person to look at.
TEST_F(PrintReportDailyTest, TheDialogLooksWholeInBothLanguagesAndFontSizes)
{
    const win::ScopedProgramClock inPlace(clock_);
    admintest::ServicesStandIn services(transaction_);
    WTransaction messageConnection;
    messageConnection.SetDatabaseFile(RUR_PROGRAM_DIR_BUILT "Database/Message.DB");
    messageConnection.SetAccessMode(WTransaction::AccessMode::ReadOnly);
    // Without the message database no real caption could be measured, so the test ends here if it
    // cannot be opened.
    ASSERT_TRUE(messageConnection.Connect());
    // Two languages by two sizes make four passes, each with its own messages, dialog and picture.
    for (const auto& [language, name] : {std::pair{apptext::DBMessage::kGerman, "de"}, {apptext::DBMessage::kEnglish, "en"}})
        for (const int pointSize : {8, followuptest::kLargePointSize}) {
            // Names the pass in the output of a failed check, for example "de 8".
            SCOPED_TRACE(std::string(name) + " " + std::to_string(pointSize));
            apptext::DBMessage messages;
            messages.SetTransaction(&messageConnection);
            messages.UpdateMessages(language);
            // The lookup refers to this pass's messages object, so it is replaced in each pass
            // before the dialog asks for its texts.
            SetUiTextLookup([&messages](const std::string& tag) { return messages.GetMessage(tag); });
            // Language and name are structured bindings, which C++17 does not let a lambda capture
            // by default, so they are copied under their own names.
            TestDriver::QueueDialogScript([&, language = language, name = name](WDialog* dialog) {
                // 8 is the size the dialog is built with, so only the larger one has to be set.
                if (pointSize != 8) {
                    ASSERT_TRUE(dialog->SetFont(std::to_string(pointSize) + ".MS Sans Serif"));
                }
                auto* daily = static_cast<PrintReportDaily*>(dialog);
                // Shows that the caption comes from the database in the chosen language and is not
                // the placeholder given when the control was made.
                EXPECT_EQ(daily->btn_reportdaily_print->GetText(), messages.GetMessage("reportdaily_print")) << language;
                // The file name carries language and size, so the four pictures do not overwrite
                // one another.
                followuptest::ExpectWholeAndSave(*dialog, std::string("print_report_daily_") + name + "_" +
                                                              std::to_string(pointSize) + ".png");
                dialog->EndDialog(0);
            });
            // Built after the lookup is set, because the dialog fetches its texts once, while it
            // is being created.
            PrintReportDaily dialog(services);
            EXPECT_EQ(dialog.Create(nullptr), 0);
        }
    // The last lookup refers to a messages object that ended with its pass, so it is taken out
    // before another test asks for a text.
    SetUiTextLookup(nullptr);
}

}  // namespace

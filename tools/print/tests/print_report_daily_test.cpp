// The daily history print dialog offscreen: today is the local date (also just after midnight
// east of Greenwich), the period buttons, and a print with an empty date box keeps the dialog
// open instead of printing a half-open period.
#include "base/testsupport/services_stand_in.h"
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

class PrintReportDailyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("TZ", "Europe/Berlin", 1);
        ::tzset();
        EnsureGuiApplication();
        TestDriver::Reset();
    }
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
    const win::ScopedProgramClock inPlace(clock_);
    admintest::ServicesStandIn services(transaction_);
    std::vector<std::string> seen;
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* daily = static_cast<PrintReportDaily*>(dialog);
        seen.push_back(daily->tb_reportdaily_createafter->GetText() + "-" + daily->tb_reportdaily_createbefore->GetText());
        TestDriver::Click(daily->btn_reportdaily_thisweek);
        seen.push_back(daily->tb_reportdaily_createafter->GetText() + "-" + daily->tb_reportdaily_createbefore->GetText());
        TestDriver::Click(daily->btn_reportdaily_lastmonth);
        seen.push_back(daily->tb_reportdaily_createafter->GetText() + "-" + daily->tb_reportdaily_createbefore->GetText());
        TestDriver::SetText(daily->tb_reportdaily_createbefore, "");
        TestDriver::Click(daily->btn_reportdaily_print);
        seen.push_back(daily->IsVisible() ? "still open" : "closed");
        TestDriver::SetText(daily->tb_reportdaily_createbefore, "03.05.2024");
        TestDriver::Click(daily->btn_reportdaily_print);
    });
    PrintReportDaily dialog(services);
    EXPECT_EQ(dialog.Create(nullptr), 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"06.05.2024-06.05.2024", "06.05.2024-12.05.2024",
                                              "01.04.2024-30.04.2024", "still open"}));
    EXPECT_EQ(TestDriver::GetMessageBoxes().size(), 1u);
    EXPECT_EQ(dialog.GetSQL(), "(report.datecreated >= '2024-04-01 00:00:00.000' and report.datecreated < "
                               "'2024-05-04 00:00:00.000')");
}

}  // namespace

// The idle watchdog on a clock the test moves on by hand (it never sleeps through a period),
// the popup list and the progress percentage rule.
#include "base/core/idle_watchdog.h"
#include "base/core/popup_list.h"
#include "base/core/progress_percentage.h"
#include "platform/win/tests/manual_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds kPeriod = 1h;

class IdleWatchdogTest : public ::testing::Test {
protected:
    IdleWatchdog make() { return IdleWatchdog([this] { ++requests_; }, closing_, modal_, kPeriod, clock_); }

    wintest::ManualClock clock_;
    std::atomic<int> requests_{0};
    std::atomic<bool> closing_{false};
    std::atomic<int> modal_{0};
};

}  // namespace

TEST_F(IdleWatchdogTest, NotStartedWithoutPermissionAndSignalsThenDoNothing)
{
    IdleWatchdog watchdog = make();
    watchdog.StartOrSignal(false);
    watchdog.Signal();
    EXPECT_FALSE(watchdog.IsStarted());
    ASSERT_TRUE(clock_.Advance(10 * kPeriod));
    watchdog.Stop();
    EXPECT_EQ(clock_.WaitsBegun(), 0);
    EXPECT_EQ(requests_, 0);
}

TEST_F(IdleWatchdogTest, RequestsARestartExactlyOnceAfterAQuietPeriod)
{
    IdleWatchdog watchdog = make();
    watchdog.StartOrSignal(true);
    EXPECT_TRUE(watchdog.IsStarted());
    ASSERT_TRUE(clock_.AwaitWaits(1));
    watchdog.StartOrSignal(true);  // a second start only signals: a new period begins
    ASSERT_TRUE(clock_.AwaitWaits(2));

    ASSERT_TRUE(clock_.Advance(kPeriod - 1s));
    EXPECT_EQ(clock_.Waiting(), 1) << "still within its period";
    ASSERT_TRUE(clock_.Advance(1s));
    watchdog.StartOrSignal(true);  // never started again
    watchdog.Stop();                // waits for the thread, so its request has been made
    EXPECT_EQ(requests_, 1);
    EXPECT_EQ(clock_.WaitsBegun(), 2);
}

TEST_F(IdleWatchdogTest, EveryActivityStartsANewFullPeriod)
{
    IdleWatchdog watchdog = make();
    watchdog.StartOrSignal(true);
    ASSERT_TRUE(clock_.AwaitWaits(1));
    for (int activity = 1; activity <= 3; ++activity) {
        ASSERT_TRUE(clock_.Advance(kPeriod - 1min));
        watchdog.Signal();
        ASSERT_TRUE(clock_.AwaitWaits(activity + 1));
    }
    // Nearly a whole period after the last activity, and far more than one since the start.
    ASSERT_TRUE(clock_.Advance(kPeriod - 1min));
    EXPECT_EQ(clock_.Waiting(), 1);
    EXPECT_EQ(clock_.WaitsBegun(), 4);
    ASSERT_TRUE(clock_.Advance(1min));
    watchdog.Stop();
    EXPECT_EQ(requests_, 1);
}

TEST_F(IdleWatchdogTest, WaitsWhileAModalBoxIsOpenAndPostsNothingWhileClosing)
{
    IdleWatchdog watchdog = make();
    modal_ = 1;
    watchdog.StartOrSignal(true);
    for (int period = 1; period <= 2; ++period) {  // full periods with the box open
        ASSERT_TRUE(clock_.AwaitWaits(period));
        ASSERT_TRUE(clock_.Advance(kPeriod));
    }
    ASSERT_TRUE(clock_.AwaitWaits(3));  // the watchdog went on waiting instead of asking
    EXPECT_EQ(requests_, 0);
    modal_ = 0;
    ASSERT_TRUE(clock_.Advance(kPeriod));
    watchdog.Stop();
    EXPECT_EQ(requests_, 1);

    IdleWatchdog closingWatchdog = make();
    closing_ = true;
    closingWatchdog.StartOrSignal(true);
    ASSERT_TRUE(clock_.AwaitWaits(4));
    ASSERT_TRUE(clock_.Advance(kPeriod));
    closingWatchdog.Stop();
    EXPECT_EQ(requests_, 1);
}

TEST_F(IdleWatchdogTest, StopEndsAWaitingWatchdogAtOnce)
{
    IdleWatchdog watchdog = make();
    watchdog.StartOrSignal(true);
    ASSERT_TRUE(clock_.AwaitWaits(1));
    watchdog.Stop();  // returns although the clock never moves towards the end of the period
    EXPECT_EQ(clock_.Waiting(), 0);
    watchdog.StartOrSignal(true);
    EXPECT_EQ(clock_.WaitsBegun(), 1);
    EXPECT_EQ(requests_, 0);
}

TEST(IdleWatchdogSteadyClockTest, AQuietPeriodOnTheMachineClockEndsInOneRequest)
{
    std::atomic<int> requests{0};
    std::atomic<bool> closing{false};
    std::atomic<int> modal{0};
    IdleWatchdog watchdog([&] { ++requests; }, closing, modal, 1ms);
    watchdog.StartOrSignal(true);
    // Only a bound against a hang: the request comes after one millisecond of quiet.
    for (int i = 0; i < 30000 && requests == 0; ++i)
        std::this_thread::sleep_for(1ms);
    watchdog.Stop();
    EXPECT_EQ(requests, 1);
}

TEST(PopupListTest, IgnoresNullKeepsDuplicatesAndRemovesTheFirstMatch)
{
    auto* a = reinterpret_cast<WForm*>(0x10);
    auto* b = reinterpret_cast<WForm*>(0x20);
    PopupList list;
    EXPECT_FALSE(list.Add(nullptr));
    EXPECT_TRUE(list.Forms().empty());
    list.Add(a);
    list.Add(b);
    list.Add(a);
    EXPECT_TRUE(list.Remove(a));
    EXPECT_EQ(list.Forms(), (std::vector<WForm*>{b, a}));
    EXPECT_FALSE(list.Remove(reinterpret_cast<WForm*>(0x30)));
    EXPECT_EQ(list.Forms().size(), 2u);
}

TEST(ProgressPercentageTest, FollowsTheUnsignedTruncatingRule)
{
    struct Case {
        std::int32_t position, minimum, maximum;
        bool shown;
        std::uint16_t percentage;
    };
    const Case cases[] = {
        {10, 0, 110, true, 9},
        {11, 0, 110, true, 10},
        {12, 0, 110, true, 10},
        {0, 0, 100, true, 0},
        {100, 0, 100, true, 100},
        {150, 0, 100, true, 150},  // above the maximum: the label goes past 100
        {15, 10, 0, true, 50},     // the width counts without its sign
        {55, 50, 60, true, 50},
        {7, 3, 3, false, 0},       // empty range leaves the display unchanged
    };
    for (const Case& c : cases) {
        std::uint16_t got = 0;
        EXPECT_EQ(progressPercentage(c.position, c.minimum, c.maximum, got), c.shown)
            << c.position << " in " << c.minimum << ".." << c.maximum;
        if (c.shown) {
            EXPECT_EQ(got, c.percentage) << c.position << " in " << c.minimum << ".." << c.maximum;
        }
    }
}

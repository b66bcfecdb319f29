// The idle watchdog (with periods of a few milliseconds instead of an hour), the popup list
// and the progress percentage rule.
#include "app/core/idle_watchdog.h"
#include "app/core/popup_list.h"
#include "app/core/progress_percentage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The watchdog tests let real time pass and then compare how often the restart callback ran,
// waiting for more than one period so that a missing or extra request shows up. The count rises
// while the test thread sleeps, so the callback runs on another thread and the fixture's shared
// state is atomic. The popup list and percentage tests need neither the fixture nor any waiting.
class IdleWatchdogTest : public ::testing::Test {
protected:
    std::atomic<int> requests_{0};
    std::atomic<bool> closing_{false};
    std::atomic<int> modal_{0};
};

}  // namespace

TEST_F(IdleWatchdogTest, NotStartedWithoutPermissionAndSignalsThenDoNothing)
{
    IdleWatchdog watchdog([this] { ++requests_; }, closing_, modal_, 20ms);
    watchdog.StartOrSignal(false);
    watchdog.Signal();
    // Four periods of 20 ms: had either call started the watchdog, the count would no longer be 0.
    std::this_thread::sleep_for(80ms);
    EXPECT_FALSE(watchdog.IsStarted());
    EXPECT_EQ(requests_, 0);
}

TEST_F(IdleWatchdogTest, RequestsARestartExactlyOnceAfterAQuietPeriod)
{
    IdleWatchdog watchdog([this] { ++requests_; }, closing_, modal_, 30ms);
    watchdog.StartOrSignal(true);
    watchdog.StartOrSignal(true);  // a second start only signals
    EXPECT_TRUE(watchdog.IsStarted());
    std::this_thread::sleep_for(200ms);
    // 200 ms hold more than six periods of 30 ms, so a count of 1 also shows that the request is
    // not repeated.
    EXPECT_EQ(requests_, 1);
    watchdog.StartOrSignal(true);  // never started again
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(requests_, 1);
}

TEST_F(IdleWatchdogTest, EveryActivityStartsANewFullPeriod)
{
    IdleWatchdog watchdog([this] { ++requests_; }, closing_, modal_, 200ms);
    watchdog.StartOrSignal(true);
    const auto start = std::chrono::steady_clock::now();
    // A signal about every 40 ms stays well inside the 200 ms period. If signals did not renew the
    // period, it would run out within these 500 ms and the count would not be 0.
    while (std::chrono::steady_clock::now() - start < 500ms) {
        std::this_thread::sleep_for(40ms);
        watchdog.Signal();
    }
    EXPECT_EQ(requests_, 0);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(requests_, 1);
}

TEST_F(IdleWatchdogTest, WaitsWhileAModalBoxIsOpenAndPostsNothingWhileClosing)
{
    IdleWatchdog watchdog([this] { ++requests_; }, closing_, modal_, 30ms);
    modal_ = 1;
    watchdog.StartOrSignal(true);
    std::this_thread::sleep_for(150ms);  // several periods with the box open
    EXPECT_EQ(requests_, 0);
    modal_ = 0;
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(requests_, 1);

    // The counter is shared with the first watchdog, which has already made its one request, so a
    // count that stays at 1 means this one added nothing.
    IdleWatchdog closingWatchdog([this] { ++requests_; }, closing_, modal_, 30ms);
    closing_ = true;
    closingWatchdog.StartOrSignal(true);
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(requests_, 1);
}

TEST_F(IdleWatchdogTest, StopEndsAWaitingWatchdogAtOnce)
{
    // With a period of an hour, Stop can return within the second only if it wakes the wait
    // instead of sitting it out.
    IdleWatchdog watchdog([this] { ++requests_; }, closing_, modal_, 1h);
    watchdog.StartOrSignal(true);
    const auto before = std::chrono::steady_clock::now();
    watchdog.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    watchdog.StartOrSignal(true);
    EXPECT_EQ(requests_, 0);
}

TEST(PopupListTest, IgnoresNullKeepsDuplicatesAndRemovesTheFirstMatch)
{
    // No form lives at these addresses, so the test holds only while the list compares the
    // pointers and does not follow them.
    auto* a = reinterpret_cast<WForm*>(0x10);
    auto* b = reinterpret_cast<WForm*>(0x20);
    PopupList list;
    EXPECT_FALSE(list.Add(nullptr));
    EXPECT_TRUE(list.Forms().empty());
    list.Add(a);
    list.Add(b);
    list.Add(a);
    EXPECT_TRUE(list.Remove(a));
    // From a, b, a the first match goes and b, a stays; removing the last match would leave a, b.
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
    // Worked cases: 10 of 110 is 9.09 and 12 of 110 is 10.9, cut to 9 and 10; 15 in 10..0 lies 5
    // from the minimum over a width of 10, which gives 50.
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

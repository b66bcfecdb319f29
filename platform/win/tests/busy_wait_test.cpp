// The busy wait counts the parts a reader of this process reads as progress: a writer waits for
// a long read of the same process to end, and gives up only once nothing moves for the timeout.
#include "platform/win/busy_wait.h"

#include "platform/win/tests/manual_clock.h"

#include <gtest/gtest.h>

namespace {

TEST(BusyWait, AReadOfThisProcessThatMovesOnCountsAsProgress)
{
    wintest::ManualClock clock;
    win::BusyWait wait;  // no file: only the reads can show progress
    wait.setClock(clock);
    wait.setTimeout(std::chrono::milliseconds(5000));
    EXPECT_EQ(win::BusyWait::onBusy(&wait, 0), 1);
    // Ten seconds, twice the timeout, with a part read at each second.
    for (int attempt = 1; attempt <= 10; ++attempt) {
        ASSERT_TRUE(clock.Advance(std::chrono::seconds(1)));
        win::BusyWait::NoteReadProgress();
        EXPECT_EQ(win::BusyWait::onBusy(&wait, attempt), 1) << attempt;
    }
    // The read has ended: a timeout without a part ends the wait.
    ASSERT_TRUE(clock.Advance(std::chrono::seconds(4)));
    EXPECT_EQ(win::BusyWait::onBusy(&wait, 11), 1);
    ASSERT_TRUE(clock.Advance(std::chrono::seconds(1)));
    EXPECT_EQ(win::BusyWait::onBusy(&wait, 12), 0);
}

}  // namespace

// The sync window's rules without the window: status texts and progress shares by status, the
// bars and texts of a step, and the last sync time.
#include "wabsync/control/sync_progress.h"

#include "platform/win/oledate.h"

#include <gtest/gtest.h>

namespace {

// Checks the functions behind the sync window with tables and fixed values: a status gives its
// text tag and shares, shares and step counts give bars and texts, and a date number gives the
// time of the last run. No test passes one function's result to another. The shares in the second
// table are written out by hand, so it keeps passing when a share changes in the first.
TEST(SyncStatusView, TagsSharesAndAftereffectsByStatus)
{
    // Where a step has a weight, base plus weight is the base of the next step: 2 + 28 = 30, 32 +
    // 38 = 70, 85 + 15 = 100. Changing one weight therefore moves the bases after it.
    struct Case {
        int status;
        const char* tag;
        int base, weight;  // -1: unchanged
        bool lastSync;
    } cases[] = {
        {1, "wabsync_sta_idle", 0, 0, true},
        {2, "wabsync_sta_initializing", 0, 0, false},
        {3, "wabsync_sta_initialized", 2, 0, false},
        {4, "wabsync_sta_reading_wab", 2, 28, false},
        {5, "wabsync_sta_reading_groups", 30, 0, false},
        {6, "wabsync_sta_purging", 30, 1, false},
        {7, "wabsync_sta_setdelete", 31, 1, false},
        {8, "wabsync_sta_reading_qortarvo", 32, 38, false},
        {9, "wabsync_sta_updating_wab_con", 70, 15, false},
        {10, "wabsync_sta_updating_wab_grp", 85, 15, false},
        {11, "wabsync_sta_sync_completed", 100, 0, true},
        {12, "wabsync_sta_failed", -1, -1, true},
        {13, "wabsync_notrunning", 0, 0, true},
        {0, "wabsync_sta_invalid", -1, -1, false},
        {14, "wabsync_sta_invalid", -1, -1, false},
        {-7, "wabsync_sta_invalid", -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const SyncStatusView view = SyncStatusViewOf(c.status);
        EXPECT_EQ(view.tag, c.tag);
        if (c.base < 0) {
            EXPECT_FALSE(view.weights.has_value());
        } else {
            // ASSERT leaves the test when there are no weights, because the next lines dereference
            // the optional.
            ASSERT_TRUE(view.weights.has_value());
            EXPECT_EQ(view.weights->base, c.base);
            EXPECT_EQ(view.weights->weight, c.weight);
        }
        EXPECT_EQ(view.showLastSyncTime, c.lastSync);
    }
}

TEST(SyncProgress, BarsAndTextsOfAStep)
{
    // First row: 32 + 38 * 50 / 200 = 41.5, so the total bar stands at 415 and the detail bar at
    // 1000 * 50 / 200 = 250. Only the bar is capped, not the text: 70 + 15 * 30 / 10 = 115 reads
    // "115.0 %" with the bar at 1000.
    struct Case {
        const char* name;
        int status, total, done, base, weight;
        const char* totalText;
        const char* detailText;
        int totalBar, detailBar;  // -1: left where it was
    } cases[] = {
        {"reading the database, 50 of 200", 8, 200, 50, 32, 38, "41.5 %", "  50 / 200", 415, 250},
        {"no process", 13, 200, 50, 32, 38, " 0.0 %", "0 / 0", 0, 0},
        {"a step without items shows the base only", 5, 0, 0, 30, 0, "30.0 %", "   0 / 0", -1, -1},
        {"last step done", 10, 7, 7, 85, 15, "100.0 %", "   7 / 7", 1000, 1000},
        {"after completion", 11, 12, 12, 100, 0, "100.0 %", "  12 / 12", 1000, 1000},
        {"completed after a step without items", 11, 0, 0, 100, 0, "100.0 %", "   0 / 0", 1000, 1000},
        {"more done than to do stays inside the bar", 9, 10, 30, 70, 15, "115.0 %", "  30 / 10", 1000, 1000},
        {"negative counts stay inside the bar", 9, 10, -5, 70, 15, "62.6 %", "  -5 / 10", 626, 0},
        {"rounding of the share", 4, 3, 1, 2, 28, "11.3 %", "   1 / 3", 113, 333},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SyncProgressView view = SyncProgressOf(c.status, c.total, c.done, {c.base, c.weight});
        EXPECT_EQ(view.totalText, c.totalText);
        EXPECT_EQ(view.detailText, c.detailText);
        EXPECT_EQ(view.totalBar.value_or(-1), c.totalBar);
        EXPECT_EQ(view.detailBar.value_or(-1), c.detailBar);
    }
}

TEST(SyncProgress, LastSyncTime)
{
    EXPECT_EQ(FormatLastSyncTime(0.0, 7), "");
    win::SystemTime time;
    // Day and month differ and, like hour and minute, have one digit, so a swapped order or a
    // missing leading zero shows. The second must not appear in the text.
    time.year = 2026;
    time.month = 3;
    time.day = 7;
    time.hour = 9;
    time.minute = 5;
    time.second = 4;
    double date = 0;
    ASSERT_TRUE(win::SystemTimeToVariantTime(time, date));
    EXPECT_EQ(FormatLastSyncTime(date, 7), "07.03.2026 09:05");
    EXPECT_EQ(FormatLastSyncTime(date, 9), "07/03/2026 09:05");
    EXPECT_EQ(FormatLastSyncTime(1e12, 9), "") << "no date";
}

}  // namespace

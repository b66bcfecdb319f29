// The size of the next chunk from the time the last one took.
#include "records/address/core/timed_chunk_size.h"

#include <gtest/gtest.h>

#include <vector>

using namespace addresscore;
using namespace std::chrono_literals;

namespace {

// Feeds single chunks and then a series of them to the size rule and checks the rows it proposes
// next. Each table case starts a new object, so no case sees the time of another. The series
// instead passes each proposed size back in, as a real caller would.
TEST(TimedChunkSize, FollowsTheLastChunksTimeWithinItsBounds) {
    struct Case {
        const char* what;
        int initial;
        TimedChunkSize::Duration target;
        int rows;
        TimedChunkSize::Duration took;
        int next;
    };
    // Bounds 50 .. 1000 rows.
    const std::vector<Case> cases = {
        {"twice the target halves", 1000, 10ms, 1000, 20ms, 500},
        {"on the target stays", 400, 10ms, 400, 10ms, 400},
        {"half the target doubles", 250, 10ms, 250, 5ms, 500},
        {"much quicker grows at most to twice", 100, 10ms, 100, 1ms, 200},
        {"no measurable time grows to twice", 100, 10ms, 100, 0ms, 200},
        {"growth ends at the largest", 800, 10ms, 800, 1ms, 1000},
        {"far too slow ends at the smallest", 1000, 10ms, 1000, 10s, 50},
        {"a short last chunk counts its own rows", 1000, 10ms, 30, 1ms, 60},
        {"no target keeps the size", 300, 0ms, 300, 10s, 300},
        {"no rows keep the size", 300, 10ms, 0, 10s, 300},
    };
    for (const Case& c : cases) {
        TimedChunkSize size(c.initial, 50, 1000, c.target);
        EXPECT_EQ(size.rows(), c.initial) << c.what;
        // The rows passed here count, not the proposed size: 30 rows in 1 ms would allow 300 at a
        // target of 10 ms, but growth ends at twice 30, so 1000 falls to 60.
        size.Took(c.rows, c.took);
        EXPECT_EQ(size.rows(), c.next) << c.what;
    }
}

TEST(TimedChunkSize, StartsWithinItsBounds) {
    EXPECT_EQ(TimedChunkSize(5000, 50, 1000, 10ms).rows(), 1000);
    EXPECT_EQ(TimedChunkSize(10, 50, 1000, 10ms).rows(), 50);
    // The largest bound wins over a smallest above it.
    TimedChunkSize few(4, 50, 4, 10ms);
    // The smallest bound of 50 is lowered to 4, which leaves 4 as the only possible size, however
    // slow a chunk is.
    EXPECT_EQ(few.rows(), 4);
    few.Took(4, 1s);
    EXPECT_EQ(few.rows(), 4);
    // Nonsense bounds still give at least one row.
    TimedChunkSize odd(0, 0, -5, 10ms);
    EXPECT_EQ(odd.rows(), 1);
    odd.Took(1, 1s);
    EXPECT_EQ(odd.rows(), 1);
}

TEST(TimedChunkSize, ShrinksAndRecoversOverSeveralChunks) {
    TimedChunkSize size(1000, 50, 1000, 15ms);
    std::vector<int> seen;
    // A flush that took long, then quick chunks again.
    for (const auto took : {150ms, 3ms, 3ms, 3ms, 3ms, 15ms}) {
        size.Took(size.rows(), took);
        seen.push_back(size.rows());
    }
    // 1000 rows in 150 ms against a target of 15 ms give 100. Each 3 ms chunk would allow five
    // times its rows but only doubles, and 1600 is cut to 1000.
    EXPECT_EQ(seen, (std::vector<int>{100, 200, 400, 800, 1000, 1000}));
}

}  // namespace

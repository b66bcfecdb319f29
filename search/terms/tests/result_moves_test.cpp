// The row a record key's move ends on, over results given by the addresses of their rows: the
// ends of the result, the nearest row of another address, the end run into, a record the result
// does not list, and a result that is still loading when the move asks for a row.
#include "search/terms/result_moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using search::ResultMove;

struct MoveCase {
    const char* name;
    std::vector<std::int64_t> addresses;  // the address of each row, from row 1 on
    ResultMove move;
    std::int64_t at;
    std::int64_t expected;
};

TEST(ResultMoves, EachMoveEndsOnTheRowItsKeyReaches)
{
    const std::vector<std::int64_t> persons = {1, 1, 2, 3, 3, 3};  // addresses 1 and 3 with several persons
    const MoveCase cases[] = {
        {"First from the last row", persons, ResultMove::First, 6, 1},
        {"First on the first row", persons, ResultMove::First, 1, 1},
        {"Last from the first row", persons, ResultMove::Last, 1, 6},
        {"Next skips the other persons of the address", persons, ResultMove::Next, 1, 3},
        {"Next from the second person of the address", persons, ResultMove::Next, 2, 3},
        {"Next on the last address runs into the last row", persons, ResultMove::Next, 4, 6},
        {"Next on the last row stays", persons, ResultMove::Next, 6, 6},
        {"Previous skips back to the last row of the address before", persons, ResultMove::Previous, 4, 3},
        {"Previous from address 2", persons, ResultMove::Previous, 3, 2},
        {"Previous on the first address runs into the first row", persons, ResultMove::Previous, 2, 1},
        {"Previous on the first row stays", persons, ResultMove::Previous, 1, 1},
        {"Next from a record not listed starts on the first row", persons, ResultMove::Next, 0, 3},
        {"Previous from a record not listed", persons, ResultMove::Previous, 0, 1},
        {"a single row", {7}, ResultMove::Next, 1, 1},
        {"an empty result", {}, ResultMove::First, 0, 0},
        {"an empty result, Next", {}, ResultMove::Next, 0, 0},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const search::ResultRows rows{
            [&c](std::int64_t row) { return row >= 1 && row <= static_cast<std::int64_t>(c.addresses.size()); },
            [&c] { return static_cast<std::int64_t>(c.addresses.size()); },
            [&c](std::int64_t row) { return c.addresses.at(static_cast<std::size_t>(row - 1)); }};
        EXPECT_EQ(search::RowAfterMove(c.move, c.at, rows), c.expected);
    }
}

// Next reads rows only as far as the next address: of a result still loading, the rows after it
// are not waited for.
TEST(ResultMoves, NextWaitsForNoRowBeyondTheNextAddress)
{
    const std::vector<std::int64_t> addresses = {1, 1, 2, 3, 4, 5};
    std::int64_t furthest = 0;
    const search::ResultRows rows{
        [&](std::int64_t row) {
            furthest = std::max(furthest, row);
            return row >= 1 && row <= static_cast<std::int64_t>(addresses.size());
        },
        [&] {
            furthest = static_cast<std::int64_t>(addresses.size());
            return furthest;
        },
        [&](std::int64_t row) { return addresses.at(static_cast<std::size_t>(row - 1)); }};
    EXPECT_EQ(search::RowAfterMove(ResultMove::Next, 1, rows), 3);
    EXPECT_EQ(furthest, 3);
}

}  // namespace

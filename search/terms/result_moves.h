// Where a record key (F6 to F9, the address page's arrow buttons) takes the cursor of the search
// result, the record cursor of the whole main window, told before the cursor moves, so that a
// move that reaches no other record is no way out of the record shown.
#pragma once

#include <cstdint>
#include <functional>

namespace search {

enum class ResultMove { First, Previous, Next, Last };

// The rows of a result, read while it may still be loading.
struct ResultRows {
    // Whether the result holds the row (1-based), waiting for it while the result still loads.
    std::function<bool(std::int64_t row)> has;
    // The last row, once the whole result is read; 0 for an empty result.
    std::function<std::int64_t()> last;
    // The address of a row the result holds.
    std::function<std::int64_t(std::int64_t row)> addressAt;
};

// The row the move ends on, from `at`, the row of the record shown (0: the result does not list
// it, and the cursor starts on the first row). First and Last: the result's ends. Previous and
// Next: the nearest row of another address than that of the starting row, else the end of the
// result they run into. 0 for an empty result.
std::int64_t RowAfterMove(ResultMove move, std::int64_t at, const ResultRows& rows);

}  // namespace search

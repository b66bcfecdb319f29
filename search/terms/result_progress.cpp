// Progress ranges and percentages of result walks, computed in 64 bits.
#include "search/terms/result_progress.h"

#include <algorithm>
#include <limits>

namespace search {

// Turns a row count into a 32-bit range that is never empty, and a position in such a range into a
// whole percentage.
ProgressRange ResultProgressRange(std::int64_t rows, std::int32_t extra)
{
    const std::int64_t end = std::max<std::int64_t>(rows, 0) + extra;
    ProgressRange range;
    // Clamped while still 64-bit, because narrowing first could wrap a huge count.
    range.end = static_cast<std::int32_t>(std::clamp<std::int64_t>(end, 1, std::numeric_limits<std::int32_t>::max()));
    return range;
}

std::optional<int> ProgressPercent(std::int64_t position, ProgressRange range)
{
    const std::int64_t span = std::int64_t{range.end} - range.start;
    if (span == 0)
        return std::nullopt;
    // Multiplied before dividing to keep the fraction: position 2 of 0 to 3 gives 200 / 3 = 66.
    const std::int64_t percent = (position - range.start) * 100 / (span < 0 ? -span : span);
    return static_cast<int>(std::clamp<std::int64_t>(percent, 0, 100));
}

}  // namespace search

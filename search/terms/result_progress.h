// The progress range of a walk over a search result (granting, printing, exporting). Ranges
// are 32-bit, so a result of 65,536 rows or more never wraps to an empty range, and the span
// is never zero, so no percentage divides by zero.
#pragma once

#include <cstdint>
#include <optional>

namespace search {

struct ProgressRange {
    std::int32_t start = 0;
    std::int32_t end = 1;
};

// 0 to rows + extra (at least 1, at most the largest 32-bit number).
ProgressRange ResultProgressRange(std::int64_t rows, std::int32_t extra = 0);

// (position - start) x 100 / |end - start|, within 0 to 100; nullopt for an empty span.
std::optional<int> ProgressPercent(std::int64_t position, ProgressRange range);

}  // namespace search

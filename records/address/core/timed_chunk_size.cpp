// The next chunk's rows from the last chunk's time.
#include "records/address/core/timed_chunk_size.h"

#include <algorithm>

namespace addresscore {

// Keeps the row count within bounds settled here once. The largest bound comes first, because
// std::clamp needs a lower limit that is not above the upper one.
TimedChunkSize::TimedChunkSize(int initial, int smallest, int largest, Duration target)
    : largest_(std::max(1, largest)), target_(target) {
    smallest_ = std::clamp(smallest, 1, largest_);
    rows_ = std::clamp(initial, smallest_, largest_);
}

void TimedChunkSize::Took(int rows, Duration took) {
    if (target_.count() <= 0 || rows <= 0)
        return;
    const double grown = 2.0 * rows;
    const double fitting = took.count() > 0 ? rows * (static_cast<double>(target_.count()) / took.count()) : grown;
    const double next = std::min(grown, fitting);
    // Clamped while still a double, since twice the rows may not fit into an int.
    rows_ = static_cast<int>(std::clamp(next, static_cast<double>(smallest_), static_cast<double>(largest_)));
}

}  // namespace addresscore

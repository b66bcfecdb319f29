// The percentage rule of the progress window.
#include "base/core/progress_percentage.h"

// Scales a position to its range, writing percentage only when the range has a width.
bool progressPercentage(std::int32_t position, std::int32_t minimum, std::int32_t maximum,
                        std::uint16_t& percentage)
{
    // Taken in 64 bits, since a range from -2147483648 to 2147483647 would overflow a signed
    // 32-bit difference.
    const std::int64_t span = static_cast<std::int64_t>(maximum) - minimum;
    const std::uint32_t width = static_cast<std::uint32_t>(span < 0 ? -span : span);
    if (width == 0)
        return false;
    const std::uint32_t offset =
        static_cast<std::uint32_t>(position) - static_cast<std::uint32_t>(minimum);
    percentage = static_cast<std::uint16_t>((offset * 100u) / width);
    return true;
}

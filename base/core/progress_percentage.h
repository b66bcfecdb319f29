// The percentage the progress window shows for a position within a range.
#pragma once

#include <cstdint>

// ((position - minimum) x 100) / |maximum - minimum| in unsigned 32-bit arithmetic with
// truncating division, cut to 16 bits. False for an empty range (maximum equal to minimum),
// which leaves the display as it was.
bool progressPercentage(std::int32_t position, std::int32_t minimum, std::int32_t maximum,
                        std::uint16_t& percentage);

// The credit card's "valid until" box (mask "##/##"): a month 01 to 12 and a two-digit year, or
// nothing. The box is read by its four places MMYY, an unfilled place a blank, so a half-typed
// entry is never taken for another one ("1 99" for 1_/99 is not "199").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace addresscore {

// The text stored for the box's places: "MMYY" for a month 01-12 and any year, "" for an empty
// box; nothing for every other entry ("1399", "0000", "1   ", "1 99"), which is refused.
std::optional<std::string> CardValidityFromPlaces(std::string_view places);

}  // namespace addresscore

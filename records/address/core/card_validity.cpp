// The rule of the credit card's "valid until" entry.
#include "records/address/core/card_validity.h"

#include <algorithm>

namespace addresscore {

std::optional<std::string> CardValidityFromPlaces(std::string_view places)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // An empty view also passes, since all_of holds for no characters, so this must come before
    // the length test, which would refuse it.
    if (std::all_of(places.begin(), places.end(), [](char c) { return c == ' '; }))
        return std::string();
    if (places.size() != 4 || !std::all_of(places.begin(), places.end(), isDigit))
        return std::nullopt;
    // Both places are known digits here: "1299" gives 1 * 10 + 2 = 12.
    const int month = (places[0] - '0') * 10 + (places[1] - '0');
    if (month < 1 || month > 12)
        return std::nullopt;
    return std::string(places);
}

}  // namespace addresscore

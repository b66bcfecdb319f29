// The items of the person page's birthdate lists.
#include "search/extended/core/birthdate_lists.h"

#include <string>

namespace extsearch {

// Picks the inclusive number range for the part, then emits the item with key 0 before the
// numbers, so Year gives 1 + (2020 - 1900 + 1) = 122 items.
std::vector<PlainListControl::Item> BirthdateItems(BirthdatePart part)
{
    int first = 1;
    int last = 31;
    if (part == BirthdatePart::Month)
        last = 12;
    if (part == BirthdatePart::Year) {
        first = 1900;
        last = 2020;
    }
    std::vector<PlainListControl::Item> items{{0, ""}};
    for (int n = first; n <= last; ++n)
        items.push_back({n, std::to_string(n)});
    return items;
}

}  // namespace extsearch

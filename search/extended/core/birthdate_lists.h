// The three birthdate lists of the person page: an empty first item (key 0), then the days 1 to
// 31, the months 1 to 12 and the years 1900 to 2020, each with its number as key.
#pragma once

#include "search/terms/term_controls.h"

#include <vector>

namespace extsearch {

enum class BirthdatePart { Day, Month, Year };

std::vector<PlainListControl::Item> BirthdateItems(BirthdatePart part);

}  // namespace extsearch

// Placeholders of form texts: "[column]" takes a value of the data record, "<control>" a
// control's value. Each text is walked once from left to right: an inserted value is never
// read again, so a value holding brackets stays as it is and nothing can loop.
#pragma once

#include "printforms/core/form_text.h"

#include <functional>
#include <string>
#include <string_view>

namespace formcore {

using PlaceholderLookup = std::function<std::string(std::string_view name)>;

// Expands the placeholders whose lookup is given. A "[" without a "]" after it, or a "<"
// without a ">" within the 1000 characters from it, ends that kind of expansion and leaves the
// rest as written. An empty column value removes its placeholder together with one blank right
// behind it; of the text behind each replaced placeholder only 1000 characters remain.
std::string ExpandPlaceholders(std::string_view text, const PlaceholderLookup* columns, const PlaceholderLookup* controls);

}  // namespace formcore

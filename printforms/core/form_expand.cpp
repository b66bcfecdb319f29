// The one-pass expansion of column and control placeholders.
#include "printforms/core/form_expand.h"

#include <algorithm>

namespace formcore {

namespace {
constexpr std::size_t kBehind = 1000;
}

std::string ExpandPlaceholders(std::string_view text, const PlaceholderLookup* columns, const PlaceholderLookup* controls)
{
    std::string out;
    bool columnsOn = columns != nullptr;
    bool controlsOn = controls != nullptr;
    std::size_t end = text.size();
    std::size_t i = 0;
    while (i < end) {
        const char c = text[i];
        if (c == '[' && columnsOn) {
            const std::size_t close = text.substr(0, end).find(']', i + 1);
            if (close == std::string_view::npos) {
                // The same "[" is then looked at again and copied as an ordinary character. No
                // later "[" could find a "]" either, so the rest is not searched again.
                columnsOn = false;
                continue;
            }
            const std::string value = (*columns)(text.substr(i + 1, close - i - 1));
            std::size_t rest = close + 1;
            // With an empty x, "a [x] b" becomes "a b" instead of keeping both blanks.
            if (value.empty() && rest < end && text[rest] == ' ')
                ++rest;
            out += value;
            // The end only moves forward in the text: a placeholder closing before index 20 sets
            // it to 1020, and a later one closing before 500 leaves it at 1020.
            end = std::min(end, rest + kBehind);
            i = rest;
            continue;
        }
        if (c == '<' && controlsOn) {
            // The window counts from the "<": for one at index 10 the last place searched is 1009.
            const std::size_t close = text.substr(0, std::min(end, i + kBehind)).find('>', i + 1);
            if (close == std::string_view::npos) {
                controlsOn = false;
                continue;
            }
            out += (*controls)(text.substr(i + 1, close - i - 1));
            end = std::min(end, close + 1 + kBehind);
            i = close + 1;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace formcore

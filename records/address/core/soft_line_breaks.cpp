// Removal of the wrap marks from the info box's text.
#include "records/address/core/soft_line_breaks.h"

namespace addresscore {

// One left-to-right pass copies the bytes outside the two marks; the output never outgrows the
// input, so the single reserve suffices.
std::string RemoveSoftLineBreaks(std::string_view text) {
    constexpr std::string_view kSoftBreak = "\r\r\n";
    constexpr std::string_view kLineSeparator = "\xE2\x80\xA8";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // substr clamps at the end, so a trailing "\r\r" compares unequal and is copied.
        if (text.substr(i, kSoftBreak.size()) == kSoftBreak) {
            i += kSoftBreak.size();
        } else if (text.substr(i, kLineSeparator.size()) == kLineSeparator) {
            out += '\n';
            i += kLineSeparator.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace addresscore

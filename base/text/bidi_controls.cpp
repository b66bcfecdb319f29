// Removal of direction controls from UTF-8 text.
#include "base/text/bidi_controls.h"

#include "platform/win/text_codec.h"

namespace apptext {

// Copies UTF-8 text one decoded character at a time, leaving out those that the code point test
// names as direction controls.
bool IsBidiControl(char32_t code)
{
    return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) || code == 0x200E ||
           code == 0x200F || code == 0x061C;
}

std::string RemoveBidiControls(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t code = 0;
        const std::size_t step = win::decodeUtf8Step(text, i, &code);
        // Step 0 marks a byte that does not decode; it counts as one byte long, so it is copied
        // and the loop still advances.
        const std::size_t length = step == 0 ? 1 : step;
        if (step == 0 || !IsBidiControl(code))
            out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

}  // namespace apptext

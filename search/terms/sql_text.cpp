// Escaping of values for SQL literals and LIKE patterns, character by character.
#include "search/terms/sql_text.h"

namespace search {

namespace {

constexpr std::string_view kEuro = "\xE2\x82\xAC";
constexpr std::string_view kRightQuote = "\xE2\x80\x99";

// Applies replace to each character of value, stopping once the output reaches size - 4
// characters. The sizes were bytes of a single-byte code page; counting characters cuts a
// UTF-8 value where its single-byte form was cut.
template <class Replace>
std::string escapeEach(std::string_view value, std::size_t bufferSize, Replace replace)
{
    std::string out;
    if (bufferSize <= 4)
        return out;
    const std::size_t limit = bufferSize - 4;
    std::size_t outChars = 0;
    for (std::size_t i = 0; i < value.size() && outChars < limit;) {
        const std::size_t n = CharacterLength(value, i);
        const std::string_view ch = value.substr(i, n);
        if (const char* replacement = replace(ch)) {
            out += replacement;
            outChars += std::string_view(replacement).size();  // replacements are ASCII
        } else {
            out += ch;
            ++outChars;
        }
        i += n;
    }
    return out;
}

}  // namespace

std::size_t CharacterLength(std::string_view text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > text.size())
        return 1;
    for (std::size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 1;
    }
    return n;
}

std::string EscapeSqlValue(std::string_view value, std::size_t bufferSize)
{
    return escapeEach(value, bufferSize, [](std::string_view ch) -> const char* {
        if (ch == "'" || ch == kRightQuote || ch == "\x92")
            return "\\x27";
        if (ch == "\\")
            return "\\x5C";
        if (ch == kEuro || ch == "\x80")
            return "EUR";
        return nullptr;
    });
}

std::string EscapeLikeValue(std::string_view value, std::size_t bufferSize)
{
    return escapeEach(value, bufferSize, [](std::string_view ch) -> const char* {
        if (ch == "%")
            return "[%]";
        if (ch == "_")
            return "[_]";
        if (ch == "[")
            return "[[]";
        if (ch == "'")
            return "\\x27";
        if (ch == "\\")
            return "\\x5C";
        if (ch == kEuro || ch == "\x80")
            return "EUR";
        return nullptr;
    });
}

std::string FirstCharacters(std::string_view text, std::size_t count)
{
    std::size_t i = 0;
    for (std::size_t chars = 0; i < text.size() && chars < count; ++chars)
        i += CharacterLength(text, i);
    return std::string(text.substr(0, i));
}

}  // namespace search

// Escaping of values for SQL literals and LIKE patterns (the application's rules), and cutting
// a text by characters.
#include "search/terms/sql_text.h"

#include "base/text/sql_escape.h"

namespace search {

// Measures UTF-8 characters from their lead byte so that cutting a text never splits one, and
// hands escaping to the application's shared rules.
std::size_t CharacterLength(std::string_view text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    // 0xC3 gives 2 and 0xE2 gives 3; a continuation byte such as 0x80 fits no pattern and gives 0.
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
    return apptext::EscapeSqlString(value, bufferSize);
}

std::string EscapeLikeValue(std::string_view value, std::size_t bufferSize)
{
    return apptext::EscapeLikePattern(value, bufferSize);
}

std::string FirstCharacters(std::string_view text, std::size_t count)
{
    std::size_t i = 0;
    // i cannot pass the end, because a character the end cuts short counts as one byte.
    for (std::size_t chars = 0; i < text.size() && chars < count; ++chars)
        i += CharacterLength(text, i);
    return std::string(text.substr(0, i));
}

}  // namespace search

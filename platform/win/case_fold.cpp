// The one case-fold table and the text functions over it.
#include "platform/win/case_fold.h"

#include "platform/win/text_codec.h"

#include <cstdint>

namespace win {
namespace {

// Upper-case letters from `upperFirst` to `upperLast` in steps of `stride`; the lower-case
// partner of each lies `delta` code points away.
struct CasePairs {
    char32_t upperFirst;
    char32_t upperLast;
    std::int32_t delta;
    char32_t stride;
};

constexpr CasePairs kCasePairs[] = {
    {0x0041, 0x005A, 32, 1},   // A-Z
    {0x00C0, 0x00D6, 32, 1},   // Latin-1 letters before the multiplication sign
    {0x00D8, 0x00DE, 32, 1},   // and after it
    {0x0178, 0x0178, -121, 1}, // Y with diaeresis
    {0x0100, 0x012E, 1, 2},    // Latin Extended-A: upper even, lower odd
    {0x0132, 0x0136, 1, 2},
    {0x0139, 0x0147, 1, 2},    // upper odd, lower even
    {0x014A, 0x0176, 1, 2},
    {0x0179, 0x017D, 1, 2},
    {0x0386, 0x0386, 38, 1},   // Greek with tonos
    {0x0388, 0x038A, 37, 1},
    {0x038C, 0x038C, 64, 1},
    {0x038E, 0x038F, 63, 1},
    {0x0391, 0x03A1, 32, 1},   // Greek capitals (no capital final sigma)
    {0x03A3, 0x03AB, 32, 1},
    {0x0400, 0x040F, 80, 1},   // Cyrillic
    {0x0410, 0x042F, 32, 1},
    {0x0460, 0x0480, 1, 2},
    {0x048A, 0x04BE, 1, 2},
    {0x04C0, 0x04C0, 15, 1},
    {0x04C1, 0x04CD, 1, 2},
    {0x04D0, 0x052E, 1, 2},
    {0x1E00, 0x1E94, 1, 2},    // Latin Extended Additional
    {0x1EA0, 0x1EFE, 1, 2},
    {0xFF21, 0xFF3A, 32, 1},   // full-width A-Z
};

// Letters whose fold goes one way only.
struct OneWay {
    char32_t from;
    char32_t to;
};

constexpr OneWay kUpperOnly[] = {
    {0x0131, 'I'},     // dotless i
    {0x03C2, 0x03A3},  // final sigma
};

constexpr OneWay kLowerOnly[] = {
    {0x00B5, 0x03BC},  // micro sign to mu
    {0x0130, 'i'},     // dotted capital I
    {0x017F, 's'},     // long s
    {0x03C2, 0x03C3},  // final sigma to sigma
    {0x1E9E, 0x00DF},  // capital sharp s
};

// The next character of the text, lower-folded; a byte that starts no UTF-8 character stands
// for itself, above every character, so it only ever equals the same byte.
char32_t nextLowerFolded(std::string_view text, std::size_t& i)
{
    char32_t c = 0;
    const std::size_t length = decodeUtf8Step(text, i, &c);
    if (length == 0)
        return 0x110000 + static_cast<unsigned char>(text[i++]);
    i += length;
    return foldLower(c);
}

char32_t shifted(char32_t c, std::int32_t delta)
{
    return static_cast<char32_t>(static_cast<std::int64_t>(c) + delta);
}

}  // namespace

char32_t foldUpper(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? c - 32 : c;
    for (const OneWay& way : kUpperOnly) {
        if (way.from == c)
            return way.to;
    }
    for (const CasePairs& pairs : kCasePairs) {
        const char32_t first = shifted(pairs.upperFirst, pairs.delta);
        const char32_t last = shifted(pairs.upperLast, pairs.delta);
        if (c >= first && c <= last && (c - first) % pairs.stride == 0)
            return shifted(c, -pairs.delta);
    }
    return c;
}

char32_t foldLower(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    for (const OneWay& way : kLowerOnly) {
        if (way.from == c)
            return way.to;
    }
    for (const CasePairs& pairs : kCasePairs) {
        if (c >= pairs.upperFirst && c <= pairs.upperLast && (c - pairs.upperFirst) % pairs.stride == 0)
            return shifted(c, pairs.delta);
    }
    return c;
}

std::string foldUpperText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t length = decodeUtf8Step(text, i, &c);
        if (length == 0) {
            out += text[i++];
            continue;
        }
        appendUtf8(foldUpper(c), out);
        i += length;
    }
    return out;
}

int compareFolded(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = nextLowerFolded(a, i);
        const char32_t y = nextLowerFolded(b, j);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

}  // namespace win

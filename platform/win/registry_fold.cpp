// Case folding of registry key and value names. The folded form is stored beside each name, so
// it must never change for a name already written: the mapping is our own fixed table, not the
// C library's locale. Malformed UTF-8 passes through byte by byte.
#include "platform/win/registry.h"

#include "platform/win/text_codec.h"

namespace win {
namespace {

// Blocks in which upper and lower case alternate: the upper-case letter has the even code point
// (or the odd one where `lowerIsEven` is set) and the lower-case one follows or precedes it.
struct PairedBlock {
    char32_t first;
    char32_t last;
    bool lowerIsEven;
};

constexpr PairedBlock kPairedBlocks[] = {
    {0x0100, 0x012F, false}, {0x0132, 0x0137, false}, {0x0139, 0x0148, true},
    {0x014A, 0x0177, false}, {0x0179, 0x017E, true},  {0x0460, 0x0481, false},
    {0x048A, 0x04BF, false}, {0x04C1, 0x04CE, true},  {0x04D0, 0x052F, false},
    {0x1E00, 0x1E95, false}, {0x1EA0, 0x1EFF, false},
};

char32_t toUpper(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? c - 0x20 : c;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F) || (c >= 0xFF41 && c <= 0xFF5A))
        return c - 0x20;
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    switch (c) {
    case 0xFF: return 0x178;   // y with diaeresis
    case 0x131: return 'I';    // dotless i
    case 0x3C2: return 0x3A3;  // final sigma
    case 0x3AC: return 0x386;
    case 0x3AD: case 0x3AE: case 0x3AF: return c - 0x25;
    case 0x3CC: return 0x38C;
    case 0x3CD: case 0x3CE: return c - 0x3F;
    case 0x4CF: return 0x4C0;
    default: break;
    }
    for (const PairedBlock& b : kPairedBlocks) {
        if (c < b.first || c > b.last)
            continue;
        const bool even = (c % 2) == 0;
        return even == b.lowerIsEven ? c - 1 : c;
    }
    return c;
}

void encode(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string regFoldName(const std::string& name)
{
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        char32_t c = 0;
        const std::size_t len = decodeUtf8Step(name, i, &c);
        if (len == 0) {
            out += name[i++];
            continue;
        }
        encode(toUpper(c), out);
        i += len;
    }
    return out;
}

}  // namespace win

// Conversion between UTF-8 and Windows code page 1252.
#include "platform/win/cp1252.h"

#include <array>

#include "platform/win/text_codec.h"

namespace win {
namespace {

// The characters of the bytes 0x80 to 0x9F; 0 where the code page has none.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char encodeChar(char32_t code) {
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return static_cast<char>(code);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] != 0 && kHigh[i] == code)
            return static_cast<char>(0x80 + i);
    return '?';
}

}  // namespace

char32_t cp1252Char(unsigned char byte) {
    if (byte < 0x80 || byte >= 0xA0)
        return byte;
    return kHigh[byte - 0x80];
}

std::string utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t code = 0;
        std::size_t length = decodeUtf8Step(utf8, pos, &code);
        if (length == 0) {
            out += '?';
            ++pos;
            continue;
        }
        out += encodeChar(code);
        pos += length;
    }
    return out;
}

std::string cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        char32_t code = cp1252Char(static_cast<unsigned char>(c));
        appendUtf8(code == 0 && c != '\0' ? char32_t{0xFFFD} : code, out);
    }
    return out;
}

bool isUtf8(std::string_view bytes) {
    std::size_t pos = 0;
    char32_t code = 0;
    while (pos < bytes.size()) {
        if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const std::size_t length = decodeUtf8Step(bytes, pos, &code);
        if (length == 0)
            return false;
        pos += length;
    }
    return true;
}

std::string utf8OrCp1252ToUtf8(std::string_view bytes) {
    return isUtf8(bytes) ? std::string(bytes) : cp1252ToUtf8(bytes);
}

}  // namespace win

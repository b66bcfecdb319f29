// Hexadecimal coding of byte data for text columns (attachments, mail parts).
#include "app/text/hex_codec.h"

#include <array>

namespace apptext {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

constexpr std::array<unsigned char, 256> makeDigitTable()
{
    // The braces set all entries to 0, so a character that is no hex digit keeps 0 and decodes
    // just as '0' does.
    std::array<unsigned char, 256> table{};
    for (int c = '0'; c <= '9'; ++c)
        table[c] = static_cast<unsigned char>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        table[c] = static_cast<unsigned char>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c)
        table[c] = static_cast<unsigned char>(c - 'a' + 10);
    return table;
}

constexpr std::array<unsigned char, 256> kDigitValue = makeDigitTable();

}  // namespace

std::string BytesToHex(std::span<const unsigned char> data)
{
    std::string hex;
    hex.reserve(data.size() * 2);
    for (unsigned char byte : data) {
        // High half first: 0x4F gives '4' (79 >> 4 = 4), then 'F' (79 & 15 = 15).
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

std::vector<unsigned char> HexToBytes(std::string_view hex)
{
    // Rounds down, so the last character of an odd-length text is ignored: "4fA" gives the one
    // byte 0x4F.
    std::vector<unsigned char> bytes(hex.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Where char is signed, a character above 127 is negative; the cast keeps the index within
        // 0 to 255.
        const unsigned char high = kDigitValue[static_cast<unsigned char>(hex[2 * i])];
        const unsigned char low = kDigitValue[static_cast<unsigned char>(hex[2 * i + 1])];
        bytes[i] = static_cast<unsigned char>((high << 4) | low);
    }
    return bytes;
}

}  // namespace apptext

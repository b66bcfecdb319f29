// Hexadecimal coding of byte data for text columns (attachments, mail parts).
#include "base/text/hex_codec.h"

#include "platform/win/text_codec.h"

namespace apptext {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// A character that is no hex digit counts as 0.
unsigned char digitValue(char c)
{
    const int value = win::hexDigitValue(c);
    return static_cast<unsigned char>(value < 0 ? 0 : value);
}

}  // namespace

std::string BytesToHex(std::span<const unsigned char> data)
{
    std::string hex;
    hex.reserve(data.size() * 2);
    for (unsigned char byte : data) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

std::vector<unsigned char> HexToBytes(std::string_view hex)
{
    std::vector<unsigned char> bytes(hex.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char high = digitValue(hex[2 * i]);
        const unsigned char low = digitValue(hex[2 * i + 1]);
        bytes[i] = static_cast<unsigned char>((high << 4) | low);
    }
    return bytes;
}

}  // namespace apptext

// Inside the dialect adapter: the bytes that make up a word of a statement.
#pragma once

#include <array>
#include <cstddef>

namespace data {

inline constexpr std::array<bool, 256> kIdentifierBytes = [] {
    std::array<bool, 256> bytes{};
    for (int c = 0; c < 256; ++c)
        bytes[static_cast<std::size_t>(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                             (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '#' ||
                                             c == '@' || c >= 0x80;
    return bytes;
}();

// Letters, digits, "_", "$", "#", "@" and every byte of a character beyond ASCII.
inline bool isIdentifierByte(unsigned char c) { return kIdentifierBytes[c]; }

}  // namespace data

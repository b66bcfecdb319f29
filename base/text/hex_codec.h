// Byte data kept in text columns: two upper-case hexadecimal digits a byte, high nibble first.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace apptext {

std::string BytesToHex(std::span<const unsigned char> data);

// Converts length / 2 pairs of characters into bytes; "0"-"9", "A"-"F" and "a"-"f" are read as
// digits, every other character as 0, and an odd last character is ignored.
std::vector<unsigned char> HexToBytes(std::string_view hex);

}  // namespace apptext

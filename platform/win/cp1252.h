// Windows code page 1252, the 8-bit character set of older Windows programs and of the handheld:
// conversion from and to UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace win {

// The character of a code-page byte, or 0 for the five bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// that stand for none. Bytes below 0x80 are ASCII, 0xA0 to 0xFF the Latin-1 characters.
char32_t cp1252Char(unsigned char byte);

// The text as code-page bytes: each character the code page lacks, and each byte that is not
// well-formed UTF-8, becomes one "?".
std::string utf8ToCp1252(std::string_view utf8);

// The code-page bytes as UTF-8; a byte that stands for no character becomes U+FFFD.
std::string cp1252ToUtf8(std::string_view bytes);

// True when the bytes are well-formed UTF-8 from start to end (plain ASCII is).
bool isUtf8(std::string_view bytes);

// The text of a file that may come from an older Windows program: its bytes unchanged when
// they are well-formed UTF-8, else every byte read as code page 1252. One decision for the
// whole text, so a UTF-8 file never has a part of it read as the code page.
std::string utf8OrCp1252ToUtf8(std::string_view bytes);

}  // namespace win

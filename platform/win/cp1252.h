// Windows code page 1252, the 8-bit character set of older Windows programs and of the handheld:
// conversion from and to UTF-8, and the one rule for text that is UTF-8 or else the code page.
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

// Text that may come from an older Windows program, as UTF-8: every well-formed UTF-8 sequence
// stays as it is and every other byte is read as code page 1252 (U+FFFD for a byte that stands
// for none). So a UTF-8 text with a stray code-page byte keeps all its UTF-8 characters, and a
// code-page text is read as the code page (its letters above 0x7F next to each other hardly
// ever form a UTF-8 sequence). Every reader of such text decodes it here.
std::string utf8OrCp1252ToUtf8(std::string_view bytes);

// The bytes without the UTF-8 byte-order mark at their start, when they begin with one.
std::string_view withoutByteOrderMark(std::string_view bytes);

// The whole content of a text file as UTF-8: its byte-order mark dropped, the rest decoded as
// above.
std::string fileTextToUtf8(std::string_view bytes);

// The decoding above for a text that comes in parts (a file read piece by piece): the bytes of
// a character cut at the end of one part wait for the next, so the parts decode as the whole
// text would.
class Utf8OrCp1252Decoder {
public:
    // The UTF-8 of the part, without the bytes that may begin a character the next part ends.
    std::string take(std::string_view part);
    // The UTF-8 of the bytes still waiting, as the end of the text; the decoder starts anew.
    std::string finish();

private:
    std::string waiting_;
};

}  // namespace win

// Windows code page 1252, the 8-bit character set of older Windows programs and of the handheld:
// conversion from and to UTF-8, and the one rule for text that is UTF-8 or else the code page.
//
// The rule is decided on the whole text, never character by character:
// - A text that is well-formed UTF-8 from start to end (plain ASCII is) is UTF-8, taken as it is.
// - Any other text counts its well-formed multi-byte UTF-8 sequences against its stray bytes
//   (bytes above 0x7F in no sequence). The bytes of a sequence cut short count once: a lead
//   byte with fewer continuation bytes than it needs, each where a well-formed sequence has it
//   (E2 82 before a blank or at the end). A malformed run of full length is no such sequence:
//   the overlong E0 80 80 or the surrogate ED A0 80 counts three stray bytes. A pair of
//   bytes led by C4, D6, DC or DF is no evidence either way: in the code page it is a capital
//   umlaut or ß before a symbol, which a German text does write (Ü€, Ä², ß“, Ö before a no-break
//   space: DC 80, C4 B2, DF 93, D6 A0). Every other sequence a code-page text hardly ever forms
//   ("Ã" before a symbol, a small letter with an accent before two symbols, ...).
// - The text is UTF-8 with stray bytes, read sequence by sequence (every well-formed sequence as
//   UTF-8, every other byte as the code page), when it has at least as many sequences that are
//   no such pair as stray bytes. Otherwise it is code page 1252 throughout, its pairs included.
// So a code-page text reads as the code page whatever pairs it has, and a UTF-8 text with a
// stray byte keeps its UTF-8 characters. Two kinds of text cannot be told apart and read the
// other way: a code-page text that is well-formed UTF-8 throughout by chance (its only bytes
// above 0x7F such pairs) reads as UTF-8, and a UTF-8 text with stray bytes whose only other
// characters beyond ASCII are such pairs (Ā to Ŀ, for one) reads as the code page.
#pragma once

#include <cstddef>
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

// How a text that may come from an older Windows program is read, decided on the whole text by
// the rule at the head of this file.
enum class TextEncoding { Utf8, Utf8WithStrayBytes, Cp1252 };

// The counts the decision above is made on; a text read in parts adds each part (parts cut
// between lines or values, so no sequence is split between two of them).
class TextEncodingEvidence {
public:
    void add(std::string_view bytes);
    // Utf8 exactly when every part added was well-formed UTF-8.
    TextEncoding encoding() const;

private:
    std::size_t utf8Sequences_ = 0;  // well-formed sequences but the code page's pairs
    std::size_t strayBytes_ = 0;
};

// The way the whole text is read.
TextEncoding textEncodingOf(std::string_view bytes);

// The bytes as UTF-8, read in the given way (U+FFFD for a code-page byte that stands for none).
std::string decodeText(std::string_view bytes, TextEncoding encoding);

// Text that may come from an older Windows program, as UTF-8, read as textEncodingOf decides
// for the text as a whole. Every reader of such text decodes it here.
std::string utf8OrCp1252ToUtf8(std::string_view bytes);

// The bytes without the UTF-8 byte-order mark at their start, when they begin with one.
std::string_view withoutByteOrderMark(std::string_view bytes);

// The whole content of a text file as UTF-8: its byte-order mark dropped, the rest decoded as
// above.
std::string fileTextToUtf8(std::string_view bytes);

// The decoding above for a text that comes in parts (a file read piece by piece), in the way
// decided for the whole text beforehand (by default sequence by sequence, the way that keeps
// every UTF-8 sequence): the bytes of a character cut at the end of one part wait for the next,
// so the parts decode as the whole text would in that way.
class Utf8OrCp1252Decoder {
public:
    explicit Utf8OrCp1252Decoder(TextEncoding encoding = TextEncoding::Utf8WithStrayBytes) : encoding_(encoding) {}
    // The UTF-8 of the part, without the bytes that may begin a character the next part ends.
    std::string take(std::string_view part);
    // The UTF-8 of the bytes still waiting, as the end of the text; the decoder starts anew.
    std::string finish();

private:
    TextEncoding encoding_;
    std::string waiting_;
};

}  // namespace win

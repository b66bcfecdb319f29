// Small text rules shared by every program and layer: the value of a hexadecimal digit and one
// step of strict UTF-8 decoding and encoding. Toolkit-free, so file patterns, the LIKE matcher, the registry
// store, the journal names and the text helpers all read text the same way.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace win {

// The value of a hexadecimal digit ('0'-'9', 'a'-'f', 'A'-'F'), or -1 for any other character.
int hexDigitValue(char c);

// Decodes the well-formed UTF-8 sequence starting at text[pos]: returns its length and sets
// *code, or returns 0 (and leaves *code alone) when the byte starts none. Only the shortest form
// counts, and neither surrogates nor values beyond U+10FFFF are characters. ASCII has length 1.
std::size_t decodeUtf8Step(std::string_view text, std::size_t pos, char32_t* code);

// Appends the UTF-8 form of a character (a code point up to U+10FFFF) to `out`.
void appendUtf8(char32_t code, std::string& out);

}  // namespace win

// Text rules of the search statements: the escaping of values placed in SQL literals and
// LIKE patterns, and the cutting of a value to a number of characters. Texts are UTF-8; no rule
// splits a multi-byte character. The escaping is the application's own rule.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace search {

// Buffer sizes the callers of these rules pass; the output stops once it reaches the
// size less 4 characters, so a long value is cut (never in the middle of an escape or a
// character).
inline constexpr std::size_t kSqlValueBuffer = 32000;
inline constexpr std::size_t kLikeValueBuffer = 199;

// For a text literal: the apostrophe and U+2019 become "\x27", the backslash "\x5C", the euro
// sign "EUR" (stray cp1252 bytes 0x92 and 0x80 are read as those characters).
std::string EscapeSqlValue(std::string_view value, std::size_t bufferSize = kSqlValueBuffer);

// For a LIKE pattern: "%" becomes "[%]", "_" "[_]", "[" "[[]", the apostrophe "\x27", the
// backslash "\x5C" and the euro sign "EUR". The user's wildcards "*" and "?" pass unchanged.
std::string EscapeLikeValue(std::string_view value, std::size_t bufferSize = kLikeValueBuffer);

// The first count characters of a UTF-8 text (a stray byte counts as one character).
std::string FirstCharacters(std::string_view text, std::size_t count);

// The byte length of the character starting at text[i] (1 for a stray byte).
std::size_t CharacterLength(std::string_view text, std::size_t i);

}  // namespace search

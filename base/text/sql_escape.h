// Values put into SQL texts: escaping for a string literal and for a LIKE pattern, the user's
// wildcards, and the test for a plain identifier. The escapes work on the characters of UTF-8
// text, so a value can neither end its literal nor lose a part of a character to a size limit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace apptext {

// The buffer size callers of the escaping functions traditionally pass.
inline constexpr std::size_t kEscapeBufferSize = 32000;

// The value ready to stand between single quotes of a statement: the apostrophe and U+2019
// become "\x27", the backslash "\x5C", the euro sign "EUR" (also a stray code-page byte 0x80;
// a stray 0x92 becomes "\x27"); every other character passes whole. The value ends at its
// first zero byte. Output stops once it reaches size - 4 characters (a replacement counts
// its bytes); a replacement or character begun below that mark is written whole. Sizes below 5
// give an empty text.
std::string EscapeSqlString(std::string_view source, std::size_t size = kEscapeBufferSize);

// A file name or path ready to stand between single quotes, stored as it is: only the
// apostrophe becomes "\x27" and the backslash "\x5C"; every other byte passes unchanged (the
// euro sign, U+2019 and code-page bytes included, which the forms for texts replace), however
// long. The value ends at its first zero byte.
std::string EscapeSqlName(std::string_view name);

// The text a statement stores from the literal '<EscapeSqlString(source, size)>': the same limit
// and replacements, the escapes read back. A value bound to a statement in this form compares
// equal to what such a literal wrote.
std::string StoredSqlString(std::string_view source, std::size_t size = kEscapeBufferSize);

// Whether EscapeSqlString(source, size) carries the whole value: false when the size limit, or
// a zero byte, ends it before the value's last character.
bool EscapeKeepsWhole(std::string_view source, std::size_t size = kEscapeBufferSize);

// The value ready to stand inside a LIKE pattern between single quotes: "%", "_" and "[" are
// enclosed in square brackets, the apostrophe becomes "\x27", the backslash "\x5C" and the euro
// sign "EUR"; U+2019 and the user's wildcards "*" and "?" pass unchanged. Same size rule.
std::string EscapeLikePattern(std::string_view source, std::size_t size = kEscapeBufferSize);

// Buffer forms with the traditional contract: null when destination or source is null or the
// size is 0; otherwise the whole buffer is cleared, the escaped text written with its zero
// terminator, and the destination returned. Here the limit counts bytes, so the result holds at
// most size - 1 bytes.
char* EscapeSqlString(char* destination, const char* source, std::size_t size);
char* EscapeLikePattern(char* destination, const char* source, std::size_t size);

// Turns the user's wildcards of a search text into LIKE's: every "*" into "%", every "?" into
// "_". Applied after EscapeLikePattern, so escaped "%" and "_" of the value stay literal.
std::string UserWildcardsToLike(std::string text);

// True for a name that may be pasted into a statement as a table, column or alias: ASCII
// letters, digits and "_", not starting with a digit, 1 to 128 characters.
bool IsPlainIdentifier(std::string_view name);

}  // namespace apptext

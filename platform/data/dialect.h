// The SQL dialect adapter: statements are written in the dialect of the engine the programs
// were made for; this turns them into SQLite's before they are prepared and gives SQLite the
// functions and the LIKE those statements rely on. Usable on any raw sqlite3 handle.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace data {

// Registers on a connection like() (2 and 3 arguments, so also LIKE ... ESCAPE) and the
// engine's functions the statements call: now(), today(), day(), month(), year(), repeat()
// and the aggregate list(). False when SQLite refused one of them.
bool registerDialect(sqlite3* db);

// Cheap test whether a text may need translating (it holds a backslash or an owner prefix);
// false guarantees that translateStatement gives the text back unchanged.
bool needsTranslation(std::string_view sql);

// Rewrites a statement. Inside '...' literals: \xHH becomes that character (an apostrophe is
// doubled; bytes from 0x80 up are kept when they form UTF-8, else read as code page 1252;
// \x00 stays as written), \\ a backslash and \n a line feed; any other backslash is an
// ordinary character. Outside literals, quoted identifiers and comments, the owner prefix
// "DBA." (any case, at a word start) is removed. Everything else is kept as written.
std::string translateStatement(std::string_view sql);

// LIKE as the programs expect it: '%' any run, '_' one character, "[abc]", "[a-z]" and
// "[^abc]" classes (so "[%]" is a literal '%'), letters compared without case. An escape
// character, when given, makes the next pattern character literal. Texts are UTF-8.
bool likeMatch(std::string_view pattern, std::string_view text,
               std::optional<char32_t> escape = std::nullopt);

// Simple case fold of one code point to lower case: ASCII, Latin-1, Latin Extended-A,
// Greek and Cyrillic basic letters. Others are returned unchanged.
char32_t foldCase(char32_t c);

}  // namespace data

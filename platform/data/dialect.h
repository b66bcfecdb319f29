// The SQL dialect adapter: statements are written in the dialect of the engine the programs
// were made for; this turns them into SQLite's before they are prepared and gives SQLite the
// functions and the LIKE those statements rely on. Usable on any raw sqlite3 handle.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace data {

// Registers on a connection like() (2 and 3 arguments, so also LIKE ... ESCAPE) and the
// engine's functions the statements call: now(), today(), day(), month(), year(), repeat()
// and the aggregate list(), and the collation LOCALE (text_collation.h). now() and today() read the clock once per run of a statement, so
// every call in one statement (and in the triggers it fires) gives the same time; for that the
// adapter keeps the connection's statement trace (sqlite3_trace_v2) for itself. False when
// SQLite refused one of them.
bool registerDialect(sqlite3* db);

// The time now(), today() and the write path's change times read: the program clock's wall
// time (win::ProgramClock(), which tests replace).
std::chrono::system_clock::time_point dialectNow();

// What now() and today() give for a moment, in local time: "YYYY-MM-DD HH:MM:SS.fff" and
// "YYYY-MM-DD".
std::string timestampText(std::chrono::system_clock::time_point moment);
std::string dateText(std::chrono::system_clock::time_point moment);

// True when the statement calls now() or today() (any case, blanks or '*' between the
// parentheses) outside literals, quoted names and comments.
bool callsClockFunctions(std::string_view sql);
// The statement with each such call replaced by the literal of the moment ('YYYY-MM-DD
// HH:MM:SS.fff' or 'YYYY-MM-DD'); everything else is kept as written. A change so carries
// the time it was made wherever its text runs again.
std::string fixClockCalls(std::string_view sql, std::chrono::system_clock::time_point moment);
// The same in one pass over the statement, into out (its room reused): false, out untouched,
// when the statement calls neither function.
bool fixClockCallsInto(std::string_view sql, std::chrono::system_clock::time_point moment, std::string& out);

// Cheap test whether a text may need translating (it holds a backslash or an owner prefix);
// false guarantees that translateStatement gives the text back unchanged.
bool needsTranslation(std::string_view sql);

// Rewrites a statement. Inside '...' literals: \xHH becomes that character (an apostrophe is
// doubled; bytes from 0x80 up are kept where they form UTF-8, the others read as code page 1252;
// \x00 stays as written), \\ a backslash and \n a line feed; any other backslash is an
// ordinary character. Outside literals, quoted identifiers and comments, the owner prefix
// "DBA." (any case, at a word start) is removed. Everything else is kept as written.
std::string translateStatement(std::string_view sql);

// LIKE as the programs expect it: '%' any run, '_' one character, "[abc]", "[a-z]" and
// "[^abc]" classes (so "[%]" is a literal '%'), letters compared without case. An escape
// character, when given, makes the next pattern character literal. Texts are UTF-8.
bool likeMatch(std::string_view pattern, std::string_view text,
               std::optional<char32_t> escape = std::nullopt);

}  // namespace data

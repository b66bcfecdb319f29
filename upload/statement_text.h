// The statement a journal file holds: its bytes up to the first zero byte, and a lexical count
// of the statements in it, so a file that holds anything but exactly one is never executed.
#pragma once

#include <string_view>

namespace upload {

// The statement text of a journal file's content: everything before the first zero byte.
std::string_view statementTextOf(std::string_view content);

// Number of statements in a text of SQLite's dialect (a journal statement after the dialect
// adapter translated it, which is the text SQLite will run): statements end at ';' outside
// string literals ('...' with ''), quoted identifiers ("...", [...], `...`) and comments
// (--, /* */). A stretch holding only blanks, comments and separators is no statement. An
// unclosed literal or comment runs to the end of the text.
int countStatements(std::string_view sql);

// Number of statements a journal statement text holds once translated as it will be run.
int countJournalStatements(std::string_view statement);

}  // namespace upload

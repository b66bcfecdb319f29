// The statement a journal file holds: its bytes up to the first zero byte, the one lexical
// scanner of statement texts (literals, quoted names and comments), and what is read through it:
// the count of the statements in a text, so a file that holds anything but exactly one is never
// executed, and the code of a statement without its comments and literal contents.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace upload {

// The statement text of a journal file's content: everything before the first zero byte.
std::string_view statementTextOf(std::string_view content);

// The stretches of a text of SQLite's dialect, in order: code; a string literal ('...' with '')
// or quoted identifier ("...", [...], `...`), quotes included; a comment (--, /* */). An
// unclosed literal or comment runs to the end of the text.
enum class SqlStretch { Code, Quoted, Comment };
void scanSql(std::string_view sql, const std::function<void(SqlStretch kind, std::string_view text)>& stretch);

// Number of statements in a text of SQLite's dialect (a journal statement after the dialect
// adapter translated it, which is the text SQLite will run): statements end at ';' outside
// string literals ('...' with ''), quoted identifiers ("...", [...], `...`) and comments
// (--, /* */). A stretch holding only blanks, comments and separators is no statement. An
// unclosed literal or comment runs to the end of the text.
int countStatements(std::string_view sql);

// Number of statements a journal statement text holds once translated as it will be run.
int countJournalStatements(std::string_view statement);

// A journal statement as SQLite will run it, once the dialect adapter translated it.
std::string journalStatementAsRun(std::string_view statement);

// The code of a journal statement once translated as it will be run: each comment becomes one
// blank and each literal or quoted identifier its two quotes alone, so a word that only a
// comment or a literal holds is never read as part of the statement.
std::string journalStatementCode(std::string_view statement);

}  // namespace upload

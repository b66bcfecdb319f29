// Reading the statement of a journal file and counting the statements in a text.
#include "upload/statement_text.h"

#include "platform/data/dialect.h"

#include <cctype>
#include <string>

namespace upload {

// Cuts SQL text into code, quoted and comment stretches and derives statement counts and stripped
// code from them. scanSql does the lexing and hands each stretch to a callback, in order;
// countStatements and journalStatementCode build their results inside such callbacks. The journal
// variants first translate text that needs it, so they judge the SQL that will run. Nothing is
// kept between calls.
std::string_view statementTextOf(std::string_view content)
{
    const std::size_t zero = content.find('\0');
    return zero == std::string_view::npos ? content : content.substr(0, zero);
}

void scanSql(std::string_view sql, const std::function<void(SqlStretch kind, std::string_view text)>& stretch)
{
    const std::size_t n = sql.size();
    std::size_t code = 0;  // where the current stretch of code began
    std::size_t i = 0;
    // Gives the position just past the terminator, or the end of the text when there is none.
    auto endOf = [&](std::size_t from, std::string_view end) {
        const std::size_t at = sql.find(end, from);
        return at == std::string_view::npos ? n : at + end.size();
    };
    while (i < n) {
        const char c = sql[i];
        const char next = i + 1 < n ? sql[i + 1] : '\0';
        std::size_t end = 0;
        SqlStretch kind = SqlStretch::Comment;
        if (c == '-' && next == '-') {
            end = endOf(i + 2, "\n");
        } else if (c == '/' && next == '*') {
            end = endOf(i + 2, "*/");
        } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
            // A doubled quote inside a literal reads as two adjacent literals: same extent.
            kind = SqlStretch::Quoted;
            end = endOf(i + 1, c == '[' ? std::string_view("]") : std::string_view(&sql[i], 1));
        } else {
            ++i;
            continue;
        }
        // Code before this stretch goes out first to keep the order: a='x'; arrives as a=, then
        // 'x', then the semicolon.
        if (i > code)
            stretch(SqlStretch::Code, sql.substr(code, i - code));
        stretch(kind, sql.substr(i, end - i));
        i = code = end;
    }
    if (n > code)
        stretch(SqlStretch::Code, sql.substr(code));
}

int countStatements(std::string_view sql)
{
    int statements = 0;
    // Kept across callbacks, since a literal or comment splits one statement into several
    // stretches.
    bool hasToken = false;  // the current statement holds something besides blanks and comments
    scanSql(sql, [&](SqlStretch kind, std::string_view text) {
        if (kind == SqlStretch::Quoted) {
            hasToken = true;
        } else if (kind == SqlStretch::Code) {
            for (const char c : text) {
                if (c == ';') {
                    if (hasToken)
                        ++statements;
                    hasToken = false;
                } else if (!std::isspace(static_cast<unsigned char>(c))) {
                    hasToken = true;
                }
            }
        }
    });
    // The last statement may lack its semicolon: "a;;b" counts 2, one at the first semicolon and
    // one here.
    if (hasToken)
        ++statements;
    return statements;
}

std::string journalStatementAsRun(std::string_view statement)
{
    return data::needsTranslation(statement) ? data::translateStatement(statement) : std::string(statement);
}

int countJournalStatements(std::string_view statement)
{
    if (!data::needsTranslation(statement))
        return countStatements(statement);
    return countStatements(data::translateStatement(statement));
}

std::string journalStatementCode(std::string_view statement)
{
    const std::string sql = journalStatementAsRun(statement);
    std::string code;
    code.reserve(sql.size());
    scanSql(sql, [&code](SqlStretch kind, std::string_view text) {
        switch (kind) {
        case SqlStretch::Code: code += text; break;
        case SqlStretch::Comment: code += ' '; break;
        case SqlStretch::Quoted:
            code += text.front();
            // Only [ closes with a different character. An unclosed literal gets a closing quote
            // here too.
            code += text.front() == '[' ? ']' : text.front();
            break;
        }
    });
    return code;
}

}  // namespace upload

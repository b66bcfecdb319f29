// Reading the statement of a journal file and counting the statements in a text.
#include "upload/statement_text.h"

#include "platform/data/dialect.h"

#include <cctype>
#include <string>

namespace upload {

std::string_view statementTextOf(std::string_view content)
{
    const std::size_t zero = content.find('\0');
    return zero == std::string_view::npos ? content : content.substr(0, zero);
}

int countStatements(std::string_view sql)
{
    int statements = 0;
    bool hasToken = false;  // the current statement holds something besides blanks and comments
    std::size_t i = 0;
    const std::size_t n = sql.size();
    auto skipPast = [&](std::string_view end) {
        const std::size_t at = sql.find(end, i);
        i = at == std::string_view::npos ? n : at + end.size();
    };
    while (i < n) {
        const char c = sql[i];
        const char next = i + 1 < n ? sql[i + 1] : '\0';
        if (c == '-' && next == '-') {
            skipPast("\n");
        } else if (c == '/' && next == '*') {
            i += 2;
            skipPast("*/");
        } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
            // A doubled quote inside a literal reads as two adjacent literals: same extent.
            hasToken = true;
            ++i;
            skipPast(c == '[' ? "]" : std::string_view(&c, 1));
        } else if (c == ';') {
            if (hasToken)
                ++statements;
            hasToken = false;
            ++i;
        } else {
            if (!std::isspace(static_cast<unsigned char>(c)))
                hasToken = true;
            ++i;
        }
    }
    if (hasToken)
        ++statements;
    return statements;
}

int countJournalStatements(std::string_view statement)
{
    if (!data::needsTranslation(statement))
        return countStatements(statement);
    return countStatements(data::translateStatement(statement));
}

}  // namespace upload

// Strings of saved searches and the check of conditions read from them.
#include "search/terms/saved_search_format.h"

namespace search {

// Writes and reads strings that are separated by nothing but their closing NUL, so both sides must
// agree on the order of the strings. Next is built on Peek and only adds the step forward. The
// condition check is independent of both and scans its text once, tracking parenthesis depth and
// whether it is inside a literal.
void StcWriter::WriteString(std::string_view text)
{
    data_.append(text);
    data_.push_back('\0');
}

void StcWriter::WriteValue(std::string_view value)
{
    WriteString(value.empty() ? std::string_view(" ") : value);
}

std::string StcReader::Peek() const
{
    if (AtEnd())
        return {};
    const std::size_t end = data_.find('\0', position_);
    return std::string(data_.substr(position_, end == std::string_view::npos ? std::string_view::npos : end - position_));
}

std::string StcReader::Next()
{
    std::string text = Peek();
    // The extra 1 steps over the NUL. After a last string without one, the position ends one past
    // the data, which AtEnd also accepts.
    if (!AtEnd())
        position_ += text.size() + 1;
    return text;
}

bool IsSelfContainedCondition(std::string_view condition)
{
    int depth = 0;
    bool inLiteral = false;
    for (std::size_t i = 0; i < condition.size(); ++i) {
        const char c = condition[i];
        if (inLiteral) {
            if (c == '\'') {
                // In 'O''Brien' the second apostrophe is skipped here, so the literal ends only at
                // the last one.
                if (i + 1 < condition.size() && condition[i + 1] == '\'')
                    ++i;  // a doubled apostrophe stays inside the literal
                else
                    inLiteral = false;
            }
            continue;
        }
        const char next = i + 1 < condition.size() ? condition[i + 1] : '\0';
        switch (c) {
        case '\'': inLiteral = true; break;
        case '(': ++depth; break;
        case ')':
            // Checked at once, not just at the end: "a) or (b" closes evenly but would break out
            // of the enclosing parentheses.
            if (--depth < 0)
                return false;
            break;
        case ';': case '"': case '[': case ']': case '`': case '\0': return false;
        case '-':
            if (next == '-')
                return false;
            break;
        case '/':
            if (next == '*')
                return false;
            break;
        default: break;
        }
    }
    return !inLiteral && depth == 0;
}

}  // namespace search

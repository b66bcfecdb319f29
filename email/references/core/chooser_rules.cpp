// The chooser pages' probe text and type-ahead search.
#include "email/references/core/chooser_rules.h"

#include "platform/win/case_fold.h"

#include <cctype>

namespace emailref {
namespace {

// Two separate helpers for a chooser: one cuts a query at its sort clause and appends a condition,
// the other gathers keystrokes and looks up a matching row. Type stores folded letters and stamps
// the time, Due and Remaining measure from that stamp, and Take hands the letters over for
// FindNextRow. The SQL keywords are compared with a plain per-byte capital, row values with the
// wider case folding.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The word must be given in capitals, since only the text is raised. The position may equal the
// text's size but not exceed it, or the unsigned subtraction would wrap.
bool wordAt(std::string_view text, std::size_t at, std::string_view word)
{
    if (text.size() - at < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (upper(text[at + i]) != word[i])
            return false;
    return true;
}

// Where "ORDER" followed by blanks and "BY" begins; npos when nowhere.
std::size_t findOrderBy(std::string_view sql)
{
    for (std::size_t at = 0; at < sql.size(); ++at) {
        if (!wordAt(sql, at, "ORDER"))
            continue;
        std::size_t next = at + 5;
        if (next >= sql.size() || !isBlank(sql[next]))
            continue;
        while (next < sql.size() && isBlank(sql[next]))
            ++next;
        if (wordAt(sql, next, "BY"))
            return at;
    }
    return std::string_view::npos;
}

bool beginsWith(std::string_view value, std::string_view search)
{
    return win::foldUpperText(value).starts_with(win::foldUpperText(search));
}

}  // namespace

std::string ProbeSql(std::string_view sql)
{
    // Without a sort clause the position is npos, and substr then takes the whole text.
    return std::string(sql.substr(0, findOrderBy(sql))) + " and address.addressid = 0";
}

void TypeAhead::Type(std::string_view characters)
{
    text_ += win::foldUpperText(characters);
    last_ = clock_.Now();
}

bool TypeAhead::Due() const { return !text_.empty() && clock_.Now() - last_ >= kRest; }

std::chrono::milliseconds TypeAhead::Remaining() const
{
    if (text_.empty())
        return std::chrono::milliseconds{0};
    // Fractions of a millisecond are dropped, so 999.6 ms passed still leaves 1 ms and the result
    // is not 0 before Due is true.
    const auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Now() - last_);
    return passed >= kRest ? std::chrono::milliseconds{0} : kRest - passed;
}

std::string TypeAhead::Take()
{
    std::string text;
    text.swap(text_);
    return text;
}

std::optional<std::size_t> FindNextRow(const RowValue& value, std::size_t rowCount,
                                       std::optional<std::size_t> current, std::string_view search)
{
    if (search.empty())
        return std::nullopt;
    // The search does not wrap round: with the last row current, the loop does not run.
    for (std::size_t row = current ? *current + 1 : 0; row < rowCount; ++row)
        if (beginsWith(value(row), search))
            return row;
    return std::nullopt;
}

}  // namespace emailref

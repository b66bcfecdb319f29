// Building the search statement and the statements made from a search's result.
#include "search/terms/search_statement.h"

#include <algorithm>
#include <cctype>

namespace search {

namespace {

// Assembles SQL as plain text, and takes it apart again to reuse the rows of a search.
// BuildSearchStatement first refuses users without an id or any reading right, then puts the
// condition and the rights filter between the given select and sort texts. In the other direction,
// FromWherePart cuts the middle out of a finished statement and AddressIdListStatement puts a new
// select list before it, so the rights filter stays in force there. This constant caps how many
// groups enter the filter.
constexpr std::size_t kMaxGroups = 100;

std::string lowerAscii(std::string_view text)
{
    std::string out(text);
    // The length stays the same, so offsets found in the lowered copy also fit the original text.
    // The unsigned char parameter matters, as tolower is undefined for negative values.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The first occurrence of the lower-case word in text outside '...' literals, so a searched
// value such as "x order by y" never cuts a statement.
std::size_t findOutsideLiterals(const std::string& lowerText, std::string_view word, std::size_t from)
{
    bool inLiteral = false;
    // Starts at 0 even when from is larger, because whether from lies inside a literal depends on
    // every apostrophe before it.
    for (std::size_t i = 0; i < lowerText.size(); ++i) {
        if (lowerText[i] == '\'') {
            inLiteral = !inLiteral;  // a doubled apostrophe leaves and re-enters at once
            continue;
        }
        if (!inLiteral && i >= from && lowerText.compare(i, word.size(), word) == 0)
            return i;
    }
    return std::string::npos;
}

}  // namespace

std::string ReadingFilter(const ReadingRights& rights)
{
    if (rights.allRead)
        return {};
    std::vector<std::string> items;
    if (rights.ownRead)
        items.push_back("USERID = " + std::to_string(rights.userId));
    if (rights.groupRead) {
        // User 12 with the own right and groups 4, 7, 0, 9 gets " AND (USERID = 12 OR GROUPID = 4
        // OR GROUPID = 7) "; the 9 behind the 0 is not reached.
        for (std::size_t i = 0; i < rights.groupIds.size() && i < kMaxGroups && rights.groupIds[i] != 0; ++i)
            items.push_back("GROUPID = " + std::to_string(rights.groupIds[i]));
    }
    if (items.empty())
        return " AND (0 = 1) ";
    std::string filter = " AND (";
    for (std::size_t i = 0; i < items.size(); ++i)
        filter += (i ? " OR " : "") + items[i];
    return filter + ") ";
}

std::string ReplaceUserWildcards(std::string text)
{
    std::replace(text.begin(), text.end(), '*', '%');
    std::replace(text.begin(), text.end(), '?', '_');
    return text;
}

SearchStatement BuildSearchStatement(std::string_view searchSql, std::string_view condition,
                                     const ReadingRights& rights, std::string_view orderBy)
{
    SearchStatement result;
    if (rights.userId == 0) {
        result.refusalTag = "search_nouser";
        return result;
    }
    if (!rights.ownRead && !rights.groupRead && !rights.allRead) {
        result.refusalTag = "search_accessdenied";
        return result;
    }
    std::string c;
    // Joined with "and", so searchSql must already hold a where clause. A condition with an outer
    // "or" must come in parentheses, since "and" binds tighter and the filter would cover only its
    // last part.
    if (!condition.empty())
        c = " and " + std::string(condition);
    c += ReadingFilter(rights);
    result.sql = std::string(searchSql) + c + std::string(orderBy);
    return result;
}

std::optional<std::string> FromWherePart(std::string_view statement)
{
    const std::string lower = lowerAscii(statement);
    const std::size_t from = findOutsideLiterals(lower, " from ", 0);
    if (from == std::string::npos || from == 0)
        return std::nullopt;
    const std::size_t orderBy = findOutsideLiterals(lower, " order by ", from);
    const std::size_t end = orderBy == std::string::npos ? statement.size() : orderBy;
    // Cut from the original statement, not the lowered copy, so literals keep their case. The part
    // keeps its leading space and loses the sort clause.
    return std::string(statement.substr(from, end - from));
}

std::optional<std::string> AddressIdListStatement(std::string_view resultStatement)
{
    std::optional<std::string> part = FromWherePart(resultStatement);
    if (!part)
        return std::nullopt;
    // The part must name a table or alias "address", since the new select list refers to it.
    return "select distinct address.addressid " + *part;
}

std::string IdInCondition(std::string_view column, const std::vector<std::int32_t>& ids)
{
    if (ids.empty())
        return "0 = 1";
    std::string out = std::string(column) + " in (";
    for (std::size_t i = 0; i < ids.size(); ++i)
        out += (i ? ", " : "") + std::to_string(ids[i]);
    return out + ")";
}

}  // namespace search

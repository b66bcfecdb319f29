// The statements of the search page, without the page: the complete search statement made of
// the UI text "search_sql", the search condition, the reading filter of the logged-in user and
// the sort clause; the FROM and WHERE part of a statement that ran; the statement of the
// distinct address ids of a result; and id lists for "in (...)".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace search {

// What the reading filter needs of the logged-in user.
struct ReadingRights {
    std::int32_t userId = 0;  // 0 while nobody is logged in
    bool ownRead = false;     // RIGHTOWNREAD
    bool groupRead = false;   // RIGHTGROUPREAD
    bool allRead = false;     // RIGHTALLREAD
    std::vector<std::int32_t> groupIds;  // in list order; a 0 ends the entries (at most 100 count)
};

// The reading filter appended behind the condition: empty with the right to read all records;
// otherwise " AND (USERID = u OR GROUPID = g1 OR ...) ". When no item results (the group right
// alone and no group), the filter admits no row.
std::string ReadingFilter(const ReadingRights& rights);

// The user's wildcards: every "*" becomes "%" and every "?" becomes "_".
std::string ReplaceUserWildcards(std::string text);

struct SearchStatement {
    // Empty when the search is refused; then refusalTag names the box to show ("search_nouser"
    // or "search_accessdenied", captioned "search_caption").
    std::string sql;
    std::string refusalTag;
    bool Refused() const { return !refusalTag.empty(); }
};

// searchSql + C + orderBy, where C is " and " + the condition (when not empty) followed by the
// reading filter. The condition is taken as it stands: the terms have already turned the user's
// wildcards into LIKE wildcards inside their own values.
SearchStatement BuildSearchStatement(std::string_view searchSql, std::string_view condition,
                                     const ReadingRights& rights, std::string_view orderBy);

// The part of a statement from its first " from " up to its first " order by " behind it (both
// found without regard to case and outside '...' literals), or to the end; nullopt when
// " from " is missing or stands first.
std::optional<std::string> FromWherePart(std::string_view statement);

// "select distinct address.addressid " + the FROM and WHERE part of the result's statement.
std::optional<std::string> AddressIdListStatement(std::string_view resultStatement);

// "column in (1, 2, 3)" for the ids; for no id a condition that admits no row ("0 = 1"),
// never an empty "in ( )".
std::string IdInCondition(std::string_view column, const std::vector<std::int32_t>& ids);

}  // namespace search

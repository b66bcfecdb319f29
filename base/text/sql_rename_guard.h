// Which field renames an SQL text may take. A rename exchanges one column name (or the caption
// a column is shown under) for another; it never touches what a statement reads from. So the old
// and the new text must both be plain identifiers that are no SQL keywords, the occurrence must
// be a whole word, and neither text may be a table, an alias of a table or a function: no name
// the statement reads from (after FROM, JOIN, INTO or UPDATE, or before a '.') and no name
// followed by '('.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace apptext {

// The names of tables and table aliases the statement names, in lower case: the names after
// FROM (and after each ',' of a FROM list), JOIN, INTO and UPDATE with the alias that follows
// them, and every name directly before a '.'. Quoted names ("x", `x`, [x]) count by their text.
std::set<std::string> SqlRelationNames(std::string_view sql);

// Why replacing oldText at position at of the SQL text by newText is refused; nullopt when the
// rename may be applied.
std::optional<std::string> SqlRenameRefusal(std::string_view sql, std::size_t at, std::string_view oldText,
                                            std::string_view newText);

}  // namespace apptext

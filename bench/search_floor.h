// The floors of the search benchmark: for each case, plain SQLite statements written by hand
// that answer the same question with the same result columns, each forcing one plan (an index
// range, a scan in key order, the persons' index first). The fastest of them is the floor.
#pragma once

#include "bench/search_cases.h"

#include <string>
#include <vector>

namespace benchdata {

// The statements for the field's case under the reading filter, in SQLite's own dialect, for a
// search statement's select list ("SELECT ... " up to its " from ") and joins (its text from
// " from " on, without the WHERE part).
std::vector<std::string> FloorStatements(SearchField field, const search::ReadingRights& rights,
                                         const std::string& searchSql);

}  // namespace benchdata

// The words SQLite reserves, for code that writes names into statements.
#pragma once

#include <string_view>

namespace data {

// True when the word (any case) is one of SQLite's keywords.
bool isSqlKeyword(std::string_view word);

}  // namespace data

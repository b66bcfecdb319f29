// SQLite's own list of keywords.
#include "platform/data/keywords.h"

#include <sqlite3.h>

namespace data {

bool isSqlKeyword(std::string_view word)
{
    return !word.empty() && sqlite3_keyword_check(word.data(), static_cast<int>(word.size())) != 0;
}

}  // namespace data

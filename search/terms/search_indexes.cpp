// Creating the search's indexes and the first statistics in an older address database.
#include "search/terms/search_indexes.h"

#include <utility>

namespace search {
namespace {

// The indexes of text columns the page's terms search with a literal start.
struct SearchIndex {
    const char* name;
    const char* definition;
};
constexpr SearchIndex kIndexes[] = {
    {"ADDRESS_COMPANYNAME", "CREATE INDEX IF NOT EXISTS ADDRESS_COMPANYNAME ON ADDRESS (COMPANYNAME)"},
    {"ADDRESS_ADDRESSLINE2", "CREATE INDEX IF NOT EXISTS ADDRESS_ADDRESSLINE2 ON ADDRESS (ADDRESSLINE2)"},
    {"ADDRESS_CITY", "CREATE INDEX IF NOT EXISTS ADDRESS_CITY ON ADDRESS (CITY)"},
    {"PERSON_SURNAME", "CREATE INDEX IF NOT EXISTS PERSON_SURNAME ON PERSON (SURNAME)"},
};

// Rows each index's statistics read at most: enough for the planner, bounded on a large file.
constexpr const char* kStatistics = "PRAGMA analysis_limit = 1000; ANALYZE ADDRESS; ANALYZE PERSON";

}  // namespace

IndexUpgrade EnsureSearchIndexes(WTransaction& connection, std::string* why)
{
    std::vector<std::string> names = {"sqlite_stat1"};
    std::vector<std::string> statements;
    for (const SearchIndex& index : kIndexes) {
        names.emplace_back(index.name);
        statements.emplace_back(index.definition);
    }
    statements.emplace_back(kStatistics);
    return UpgradeSchema(connection, PlanForMissingNames(std::move(names), std::move(statements)), why);
}

}  // namespace search

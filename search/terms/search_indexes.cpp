// Creating the search's indexes and the first statistics in an older address database.
#include "search/terms/search_indexes.h"

#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"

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

bool isCurrent(WTransaction& connection, bool& current, std::string& why)
{
    std::string names = "'sqlite_stat1'";
    for (const SearchIndex& index : kIndexes)
        names += std::string(", '") + index.name + "'";
    WQuery present(&connection);
    if (!present.Open("SELECT count(*) FROM sqlite_master WHERE name IN (" + names + ")")) {
        why = present.GetErrors().empty() ? "the schema could not be read" : present.GetErrors().front().Message;
        return false;
    }
    current = present.GetLong(1) == static_cast<std::int64_t>(std::size(kIndexes)) + 1;
    return true;
}

}  // namespace

IndexUpgrade EnsureSearchIndexes(WTransaction& connection, std::string* why)
{
    std::string reason;
    auto failed = [&](std::string text) {
        if (why)
            *why = std::move(text);
        return IndexUpgrade::Failed;
    };
    // A connection inside a transaction, or one that opens a transaction with every statement,
    // is busy with the work of its owner: the indexes wait for the next start.
    if (!connection.IsConnected() || connection.GetAccessMode() == WTransaction::AccessMode::ReadOnly ||
        connection.InTransaction() || !connection.GetAutoCommit())
        return IndexUpgrade::Skipped;
    bool current = false;
    if (!isCurrent(connection, current, reason))
        return failed(reason);
    if (current)
        return IndexUpgrade::Current;
    auto errorOf = [&connection] {
        const WDataErrorList& errors = connection.GetErrors();
        return errors.empty() ? std::string("the database refused the change") : errors.front().Message;
    };
    if (!connection.ExecuteDirect("BEGIN IMMEDIATE"))
        return failed(errorOf());
    bool ok = true;
    for (const SearchIndex& index : kIndexes)
        ok = ok && connection.ExecuteDirect(index.definition);
    ok = ok && connection.ExecuteDirect(kStatistics);
    if (!ok) {
        reason = errorOf();
        connection.ExecuteDirect("ROLLBACK");
        return failed(reason);
    }
    if (!connection.ExecuteDirect("COMMIT")) {
        reason = errorOf();
        connection.ExecuteDirect("ROLLBACK");
        return failed(reason);
    }
    return IndexUpgrade::Upgraded;
}

}  // namespace search

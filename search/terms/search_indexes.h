// The indexes the search page's terms seek through, brought into an address database made
// before they existed: created where missing and, with them, the planner's first statistics.
#pragma once

#include <string>

class WTransaction;

namespace search {

enum class IndexUpgrade {
    Current,   // every index and the statistics were there; nothing was written
    Upgraded,  // the missing ones were made
    Skipped,   // not connected, opened read-only, or in (or always opening) a transaction
    Failed,    // the database refused (busy, read-only file); it stays as it was
};

// Checks the connection's schema (a look at the schema table, no data read) and, on a
// connection opened for writing where an index or the statistics are missing, creates the
// indexes and takes statistics from a bounded sample, in one transaction. On failure the
// reason is in why.
IndexUpgrade EnsureSearchIndexes(WTransaction& connection, std::string* why = nullptr);

}  // namespace search

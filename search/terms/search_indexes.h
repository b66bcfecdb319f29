// The indexes the search page's terms seek through, brought into an address database made
// before they existed: created where missing and, with them, the planner's first statistics.
#pragma once

#include "platform/data/schema_upgrade.h"

#include <string>

namespace search {

// Current: every index and the statistics were there; Upgraded: the missing ones were made.
using IndexUpgrade = SchemaUpgrade;

// Checks the connection's schema (a look at the schema table, no data read) and, on a
// connection opened for writing where an index or the statistics are missing, creates the
// indexes and takes statistics from a bounded sample, in one transaction. On failure the
// reason is in why.
IndexUpgrade EnsureSearchIndexes(WTransaction& connection, std::string* why = nullptr);

}  // namespace search

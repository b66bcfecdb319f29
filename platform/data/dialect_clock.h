// Inside the dialect adapter: now() and today() on a connection, with the time they read held
// for the run of one statement.
#pragma once

struct sqlite3;

namespace data {

// Registers now() and today() and the statement trace that starts a new time for each run of
// a statement. False when SQLite refused one of them.
bool registerClockFunctions(sqlite3* db);

}  // namespace data

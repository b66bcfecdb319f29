// The read-only connection of one export that runs on a thread of its own: opened on the
// database file with the read-only rule for good, SQLite's usual page cache (the export passes
// over the data once), and a read transaction begun, so what it counts and reads agrees.
#pragma once

#include <string>

class WTransaction;

namespace searchexport {

// Connects `connection` to the database file for reading and begins its read transaction;
// false when either fails.
bool BeginExportReading(WTransaction& connection, const std::string& databaseFile);

}  // namespace searchexport

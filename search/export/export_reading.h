// The read-only connection of one export that runs on a thread of its own: opened on the
// database file with the read-only rule for good, SQLite's usual page cache (the export passes
// over the data once), and a read transaction begun, so what it counts and reads agrees; and
// the end of such an export, whose file is replaced only when whole.
#pragma once

#include "search/export/export_progress.h"

#include <string>

class WTransaction;

namespace win {
class AtomicFileWriter;
}

namespace searchexport {

// How the export of this body ended: its last part written and the file committed only when
// every row was read and every part written.
ExportOutcome FinishExportFile(const ExportBody& body, win::AtomicFileWriter& file);

// Connects `connection` to the database file for reading and begins its read transaction;
// false when either fails.
bool BeginExportReading(WTransaction& connection, const std::string& databaseFile);

}  // namespace searchexport

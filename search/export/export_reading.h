// The read-only connection of one export that runs on a thread of its own: opened on the
// database file with the read-only rule for good, SQLite's usual page cache (the export passes
// over the data once), and a read transaction begun, so what it counts and reads agrees; and
// the end of such an export, whose file is replaced only when whole.
#pragma once

#include "search/export/export_progress.h"

#include <functional>
#include <string>

class WForwardQuery;
class WTransaction;

namespace win {
class AtomicFileWriter;
}

namespace searchexport {

// How the export of this body ended: its last part written and the file committed only when
// every row was read and every part written.
ExportOutcome FinishExportFile(const ExportBody& body, win::AtomicFileWriter& file);

// Runs `statement` on the reading connection, opens the temporary file beside `path` and lets
// `collect` read the rows into it; then ends the read and replaces the file only when the body
// `collect` gives back is whole. NotOpened when the statement does not run, NotWritten when the
// file cannot be made.
ExportOutcome WriteExportFile(WTransaction& connection, const std::string& statement, const std::string& path,
                              const std::function<const ExportBody&(WForwardQuery&, win::AtomicFileWriter&)>& collect);

// Connects `connection` to the database file for reading and begins its read transaction;
// false when either fails.
bool BeginExportReading(WTransaction& connection, const std::string& databaseFile);

}  // namespace searchexport

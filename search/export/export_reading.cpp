// The read-only connection of an export thread.
#include "search/export/export_reading.h"

#include "platform/data/wforward_query.h"
#include "platform/data/wtransaction.h"
#include "platform/win/files.h"
#include "search/export/export_file.h"
#include "search/terms/read_only_guard.h"

namespace searchexport {

bool BeginExportReading(WTransaction& connection, const std::string& databaseFile)
{
    connection.SetDatabaseFile(databaseFile);
    connection.SetAccessMode(WTransaction::AccessMode::ReadOnly);
    if (!connection.Connect())
        return false;
    // A page cache of SQLite's usual size: the export passes over the data once.
    connection.ExecuteDirect("PRAGMA cache_size = -2000");
    // It reads the result's rows and nothing else, as every statement of a search does.
    GuardReadOnlyForGood(connection);
    return connection.ExecuteDirect("BEGIN");
}

ExportOutcome FinishExportFile(const ExportBody& body, win::AtomicFileWriter& file)
{
    if (body.failed)
        return ExportOutcome::NotOpened;
    if (body.cancelled)
        return ExportOutcome::Cancelled;
    if (body.rows == 0)
        return ExportOutcome::NoRows;
    if (body.unwritten || !file.write(body.text) || !file.commit())
        return ExportOutcome::NotWritten;
    return ExportOutcome::Written;
}

ExportOutcome WriteExportFile(WTransaction& connection, const std::string& statement, const std::string& path,
                              const std::function<const ExportBody&(WForwardQuery&, win::AtomicFileWriter&)>& collect)
{
    WForwardQuery query(&connection);
    if (!query.Open(statement))
        return ExportOutcome::NotOpened;
    win::AtomicFileWriter file;
    if (!OpenExportFile(file, path))
        return ExportOutcome::NotWritten;
    const ExportBody& body = collect(query, file);
    query.Close();
    connection.Rollback();  // it read, so there is nothing to keep
    return FinishExportFile(body, file);
}

}  // namespace searchexport

// The print-data export: query, rows into one buffer, one whole-file write.
#include "tools/print/core/print_data_export.h"

#include "base/core/progress_window.h"
#include "base/text/list_separator.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/win/format_message.h"
#include "platform/win/syserror.h"
#include "search/terms/read_only_guard.h"
#include "tools/print/core/print_data_file.h"
#include "tools/print/core/print_data_write.h"

#include <cerrno>
#include <functional>
#include <limits>
#include <vector>

namespace printcore {

namespace {

// Runs a statement, collects the header and all rows in one memory buffer and writes the file only
// after the last row is read. The target is emptied first; then the read-only guard, the progress
// callback and the query are set up in that order and destroyed in reverse. Cancel is asked while
// the statement runs, before the count, at each row and around the write, and each of these exits
// returns 0. A separate function opens a read-only connection to the same database file as a given
// one.
constexpr int kSqliteAuth = 23;
// Compared for exact equality with an error's message, so it must match that text character for
// character.
constexpr const char* kTwoStatements = "the text holds more than one statement";

// True when the statement was refused for what it is (a change, or two statements) rather
// than failing on the database.
bool wasRefused(const WDataErrorList& errors)
{
    // SQLite keeps the primary result code in the low byte of an extended one: 279 & 0xff is 23,
    // so extended forms of the refusal count too.
    for (const WDataError& error : errors)
        if ((error.NativeCode & 0xff) == kSqliteAuth || error.Message == kTwoStatements)
            return true;
    return false;
}

// The connection's progress callback for the life of the object.
class StatementProgress {
public:
    // Only a reference is kept, so the connection must outlive this object.
    StatementProgress(WTransaction& connection, std::function<bool()> callback) : connection_(connection)
    {
        connection_.SetProgressCallback(std::move(callback));
    }
    ~StatementProgress()
    {
        // The callback refers to local variables of the export; left in place, it would be called
        // after they are gone.
        connection_.SetProgressCallback({});
        connection_.ClearInterrupt();
    }
    StatementProgress(const StatementProgress&) = delete;
    StatementProgress& operator=(const StatementProgress&) = delete;

private:
    WTransaction& connection_;
};

}  // namespace

std::uint32_t ExportPrintData(WTransaction& connection, const std::string& sql, const std::string& path,
                              ProgressWindow* progress, const PrintUi& ui, const ExportOptions& options)
{
    // Checked before the file is emptied, so a call with missing arguments leaves an existing file
    // as it was.
    if (sql.empty() || path.empty() || progress == nullptr)
        return 0;

    int error = 0;
    // Comes before the query, so a path that cannot be written is reported without waiting for the
    // statement.
    if (!EmptyPrintDataFile(path, &error)) {
        const std::string reason = win::GetSystemErrorText(error);
        ui.Message(win::formatMessage(ui.Text("contact_epd_fileopenerror"), {path, reason}));
        ui.Log("Contact::ExportPrintData - failed to create file: " + reason, kLogError);
        return 0;
    }
    ui.Log("Contact::ExportPrintData - sql " + sql, kLogTrace);

    progress->SetActionText(ui.Text("contact_epd_query_open"));
    ReadOnlyStatementGuard guard(connection);
    // The statement of a large print runs for many seconds before its first row: the window is
    // kept going, and its Cancel answered, while it runs.
    bool stoppedByCancel = false;
    // The assignment inside the return is intended: it keeps the last answer, by which a failed
    // Open is told apart as a Cancel or a real error. Declared before the query, the callback
    // stays set until the query is destroyed.
    const StatementProgress statementProgress(connection, [&] { return stoppedByCancel = progress->IsCancelled(); });
    WQuery query(&connection);
    // Without an active guard the statement is not even opened.
    if (!guard.IsActive() || !query.Open(sql)) {
        if (stoppedByCancel) {
            progress->SetActionText(ui.Text("contact_epd_abort_close"));
            ui.Log("Contact::ExportPrintData - export aborted by user", kLogTrace);
            return 0;
        }
        ui.Log("Contact::ExportPrintData - failed to open query object, SQL = " + sql, kLogError);
        ui.Message(ui.Text(wasRefused(query.GetErrors()) ? "contact_epd_sqlrefused" : "contact_epd_query_openfail"));
        return 0;
    }
    // Shared exit for a Cancel once the query is open. It need not touch the file, which is still
    // empty from the start; 0u gives the lambda an unsigned result like the function's own.
    const auto cancelled = [&] {
        progress->SetActionText(ui.Text("contact_epd_abort_close"));
        query.Close();
        ui.Log("Contact::ExportPrintData - export aborted by user", kLogTrace);
        return 0u;
    };
    if (progress->IsCancelled())
        return cancelled();

    progress->SetActionText(ui.Text("contact_epd_count"));
    const std::int64_t rowCount = query.GetRowCount();
    if (rowCount <= 0 || (query.IsBOF() && query.IsEOF())) {
        ui.Log("Contact::ExportPrintData - no rows available for export", kLogImportant);
        ui.Message(ui.Text("contact_epd_nothingtoexport"));
        progress->SetActionText(ui.Text("contact_epd_close"));
        query.Close();
        return 0;
    }
    // The whole count is the range (no 16-bit cut); it is at least 1, so the span is never 0.
    const auto rows = static_cast<std::uint32_t>(
        std::min<std::int64_t>(rowCount, std::numeric_limits<std::uint32_t>::max()));
    // The progress window takes signed 32-bit numbers: 3,000,000,000 rows stay whole in `rows`,
    // while the range ends at 2,147,483,647.
    progress->SetRange(0, static_cast<std::int32_t>(std::min<std::uint32_t>(rows, std::numeric_limits<std::int32_t>::max())));
    ui.Log(win::formatMessage("Contact::ExportPrintData - exporting %1!d! records", {static_cast<std::int64_t>(rows)}),
           kLogTrace);

    const std::string separator = options.separator.empty() ? apptext::GetListSeparator() : options.separator;
    const int columns = query.GetColumnCount();
    std::string file;
    // Reserves about a megabyte at once to spare the buffer its many small growth steps; larger
    // exports still grow it.
    file.reserve(1000000);
    // One vector serves the header and every row; each element is overwritten per row, so no value
    // carries over.
    std::vector<std::string> line(static_cast<std::size_t>(columns));
    // Query columns count from 1, vector elements from 0.
    for (int c = 1; c <= columns; ++c)
        line[static_cast<std::size_t>(c - 1)] = query.GetColumnName(c);
    AppendPrintDataHeader(file, line, separator);

    // Reading starts at the first row, wherever the count left the cursor.
    query.MoveFirst();
    std::uint32_t written = 0;
    progress->SetActionText(ui.Text("contact_epd_export"));
    while (!query.IsEOF()) {
        if (progress->IsCancelled())
            return cancelled();
        // NULL becomes an empty string, so in the file it looks the same as an empty text.
        for (int c = 1; c <= columns; ++c)
            line[static_cast<std::size_t>(c - 1)] = query.IsNull(c) ? std::string() : query.GetString(c);
        AppendPrintDataLine(file, line, separator);
        query.MoveNext();
        progress->SetPosition(static_cast<std::int32_t>(std::min<std::uint32_t>(written, std::numeric_limits<std::int32_t>::max())));
        ++written;
    }
    // The buffer now holds everything, so the query is closed before the write begins.
    query.Close();
    progress->SetActionText(ui.Text("contact_epd_filewrite"));
    if (progress->IsCancelled())
        return cancelled();

    // Written in parts, the window kept going and its Cancel answered between them.
    if (!WritePrintDataFile(path, file, options.writeFile, &error, [progress] { return progress->IsCancelled(); })) {
        // ECANCELED is the user's own choice and gets no error message; other codes are reported
        // as a failed write.
        if (error == ECANCELED)
            return cancelled();
        ui.Message(ui.Text("contact_epd_filewriteerror"));
        progress->SetActionText(ui.Text("contact_epd_close"));
        ui.Log("Contact::ExportPrintData - WriteFile failed: " + win::GetSystemErrorText(error), kLogError);
        return 0;
    }
    ui.Log("Contact::ExportPrintData - export completed: OK", kLogTrace);
    return rows;
}

std::unique_ptr<WTransaction> OpenReadOnlyConnection(const WTransaction& main, std::string* error)
{
    const auto file = main.ResolveDatabaseFile(error);
    if (!file)
        return nullptr;
    auto connection = std::make_unique<WTransaction>();
    // File and access mode are set before Connect, so the connection is opened read-only from the
    // start.
    connection->SetDatabaseFile(*file);
    connection->SetAccessMode(WTransaction::AccessMode::ReadOnly);
    if (!connection->Connect()) {
        // The reason is the first error of the failed connection, or a fixed text when it recorded
        // none.
        if (error)
            *error = connection->GetErrors().empty() ? std::string("cannot connect") : connection->GetErrors().front().Message;
        return nullptr;
    }
    return connection;
}

}  // namespace printcore

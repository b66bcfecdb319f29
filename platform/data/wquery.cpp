// WQuery: runs a statement on its connection through the connection's statement cache, keeps
// the whole result in memory for the cursor, and updates the current row by its key.
#include "platform/data/wquery.h"

#include "platform/data/name_registry.h"
#include "platform/data/result_cells.h"
#include "platform/data/wtransaction.h"
#include "platform/data/wtransaction_impl.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <sys/stat.h>

namespace {

data::NameRegistry<WQuery>& registry() {
    static data::NameRegistry<WQuery> names;
    return names;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        char x = a[k], y = b[k];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

bool isPlainName(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// A table or column name the layer may put into a statement it builds: letters, digits and
// '_', not starting with a digit, optionally qualified once ("PERSON.BIRTHDATE_DAY").
bool isPlainIdentifier(std::string_view name) {
    std::size_t dot = name.find('.');
    if (dot == std::string_view::npos)
        return isPlainName(name);
    return isPlainName(name.substr(0, dot)) && isPlainName(name.substr(dot + 1));
}

std::string_view unqualified(std::string_view name) {
    std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

int bindValue(sqlite3_stmt* stmt, int index, const WDataValue& value) {
    switch (value.GetType()) {
    case WDataValue::Type::Null:
        return sqlite3_bind_null(stmt, index);
    case WDataValue::Type::Integer:
        return sqlite3_bind_int64(stmt, index, value.GetLong());
    case WDataValue::Type::Real:
        return sqlite3_bind_double(stmt, index, value.GetDouble());
    case WDataValue::Type::Text: {
        std::string text = value.GetString();
        return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
    return SQLITE_MISUSE;
}

// The column names of a cached statement, renewed when SQLite prepared it again after a schema
// change (a "select *" may then have other columns than when it was cached).
std::shared_ptr<const std::vector<std::string>> currentColumns(PreparedStatement& entry) {
    const int count = sqlite3_column_count(entry.stmt);
    bool same = entry.columns && static_cast<int>(entry.columns->size()) == count;
    for (int k = 0; same && k < count; ++k) {
        const char* name = sqlite3_column_name(entry.stmt, k);
        same = (*entry.columns)[static_cast<std::size_t>(k)] == (name ? name : "");
    }
    if (!same) {
        auto names = std::make_shared<std::vector<std::string>>();
        for (int k = 0; k < count; ++k) {
            const char* name = sqlite3_column_name(entry.stmt, k);
            names->push_back(name ? name : "");
        }
        entry.columns = std::move(names);
    }
    return entry.columns;
}

const std::vector<std::string>& noColumns() {
    static const std::vector<std::string> none;
    return none;
}

// Runs text with the given values on the connection; every row of the result goes to the sink
// (when given) with the statement and its column count, until the sink says stop. On success
// the result's column names go to *columns (when given).
using RowSink = std::function<bool(sqlite3_stmt* stmt, int width)>;

struct RunOutcome {
    std::int64_t changedRows = 0;
    std::int64_t lastInsertId = 0;
    std::shared_ptr<const std::vector<std::string>> columns;
};

// Steps the prepared statement to its end, each row to the sink (when given) until it says
// stop; notes the rows changed and the last id on success, the failure otherwise.
// (Templates so that they name the connection's inner state only where the query may.)
template <class Connection>
bool stepToEnd(Connection& conn, sqlite3_stmt* stmt, const RowSink& sink, WDataErrorList& errors,
               RunOutcome& outcome) {
    int rc;
    bool first = true;
    int width = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (first)
            width = sqlite3_column_count(stmt);  // after the step: it may have been prepared anew
        first = false;
        if (sink && !sink(stmt, width)) {
            rc = SQLITE_INTERRUPT;
            break;
        }
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok) {
        conn.noteStepFailure(rc, first, errors);
    } else {
        const bool wrote = !sqlite3_stmt_readonly(stmt);
        outcome.changedRows = wrote ? sqlite3_changes64(conn.db) : 0;
        outcome.lastInsertId = sqlite3_last_insert_rowid(conn.db);
    }
    return ok;
}

template <class Connection>
bool runStatement(Connection& conn, const std::string& text, const std::vector<WDataValue>& values,
                  bool singleUse, const RowSink& sink, WDataErrorList& errors, RunOutcome& outcome) {
    if (!conn.prepareToRun(errors))
        return false;
    PreparedStatement* entry = conn.acquire(text, errors, singleUse);
    if (!entry)
        return false;
    sqlite3_stmt* stmt = entry->stmt;
    if (!conn.bindValues(stmt, values, errors)) {
        conn.release(entry);
        return false;
    }
    const bool ok = stepToEnd(conn, stmt, sink, errors, outcome);
    if (ok && sink)
        outcome.columns = currentColumns(*entry);
    conn.release(entry);
    return ok;
}

// The read-only connection a query's background reads run on, to the file it was opened on.
// It is kept from one read to the next, with its parsed schema, its prepared statements and its
// page cache, as long as the query's connection names the same file (the same path and the same
// file on disk: a copy renamed over it is another file). Each read is a transaction of its own,
// so it sees every write committed before it starts. Its page cache holds as much as the file,
// up to the bound of every connection's cache: a search done again, or another over the same
// addresses, finds the pages the last one read (the upper levels of the tables and indexes, and
// the rows themselves) instead of reading them from the file again. Memory is taken only for the
// pages read, so a small database costs its size at most.
struct KeptReader {
    WTransaction connection;
    std::string file;
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t cacheKiB = 0;  // as set on the connection

    // Whether it reads the file at this path now; its size then goes to *bytes.
    bool reads(const std::string& path, std::int64_t* bytes) const {
        struct stat now {};
        if (!connection.IsConnected() || path != file || ::stat(path.c_str(), &now) != 0 || now.st_dev != device ||
            now.st_ino != inode)
            return false;
        *bytes = now.st_size;
        return true;
    }
    // The page cache for a file of that many bytes. A read that walks a whole table shrinks it to
    // the least for the rest of the read: the table's pages are read once, and would hold memory
    // the size of the table beside a result of its own size (and push out the pages a search
    // through the indexes walks again). The next read sizes it anew.
    static std::int64_t cacheKiBFor(std::int64_t bytes) {
        return std::clamp<std::int64_t>((bytes + 1023) / 1024, kSmallestCacheKiB, kPageCacheKiB);
    }
    // The least the cache is set to: the upper levels of the tables and indexes a short search walks.
    static constexpr std::int64_t kSmallestCacheKiB = 512;
};

// A result read in a thread of its own, on the query's read-only connection, and handed over to
// the query in parts.
struct BackgroundRead {
    explicit BackgroundRead(WTransaction& reading) : connection(reading) {}
    WTransaction& connection;
    std::thread thread;
    std::atomic<bool> stop{false};

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::unique_ptr<data::ResultCells>> parts;  // handed over, not yet taken
    std::shared_ptr<const std::vector<std::string>> columns;
    bool done = false;
    bool ok = false;
    WDataErrorList errors;

    ~BackgroundRead() { cancel(); }
    void cancel() {
        if (!thread.joinable())
            return;
        stop = true;
        connection.Interrupt();
        thread.join();
    }
    // Runs the statement through `run` (which gives each row to the sink), handing the rows
    // over in parts of whole blocks: the first of at least firstRows rows, then of at least
    // partRows rows each, and the rest at the end.
    using Runner = std::function<bool(const RowSink& sink, WDataErrorList& errors, RunOutcome& outcome)>;
    void read(const Runner& run, std::shared_ptr<data::BlockPool> pool, std::size_t firstRows, std::size_t partRows,
              const std::function<void()>& arrived);
};

void BackgroundRead::read(const Runner& run, std::shared_ptr<data::BlockPool> pool, std::size_t firstRows,
                          std::size_t partRows, const std::function<void()>& arrived) {
    auto part = std::make_unique<data::ResultCells>();
    part->usePool(pool);
    std::size_t limit = std::max<std::size_t>(firstRows, 1);
    // Hands over every block but the one the last row opened, which goes on being filled.
    auto handOver = [&] {
        auto full = std::make_unique<data::ResultCells>();
        full->usePool(pool);
        full->append(*part, true);
        {
            std::lock_guard lock(mutex);
            parts.push_back(std::move(full));
        }
        changed.notify_all();
        win::BusyWait::NoteReadProgress();  // a writer of this process waits for the read
        if (arrived)
            arrived();
    };
    WDataErrorList failures;
    RunOutcome outcome;
    bool named = false;
    const bool read = run(
        [&](sqlite3_stmt* stmt, int width) {
            if (stop)
                return false;
            if (!named) {
                // The columns go with the first part, so the rows can be shown at once.
                auto names = std::make_shared<std::vector<std::string>>();
                for (int k = 0; k < width; ++k) {
                    const char* name = sqlite3_column_name(stmt, k);
                    names->push_back(name ? name : "");
                }
                std::lock_guard lock(mutex);
                columns = std::move(names);
                named = true;
            }
            const std::size_t blocks = part->blockCount();
            part->appendRow(stmt, width);
            // A part ends where a block ends, once it holds its rows.
            if (part->blockCount() > blocks && part->rows() - 1 >= limit) {
                handOver();
                limit = std::max<std::size_t>(partRows, 1);
            }
            return true;
        },
        failures, outcome);
    {
        std::lock_guard lock(mutex);
        if (part->rows() > 0)
            parts.push_back(std::move(part));
        if (outcome.columns)
            columns = outcome.columns;
        ok = read;
        errors = std::move(failures);
        done = true;
    }
    changed.notify_all();
    if (arrived)
        arrived();
}

}  // namespace

bool WTransaction::Impl::bindValues(sqlite3_stmt* stmt, const std::vector<WDataValue>& values,
                                    WDataErrorList& out) {
    const int declared = sqlite3_bind_parameter_count(stmt);
    for (std::size_t k = 0; k < values.size(); ++k) {
        const int index = static_cast<int>(k) + 1;
        if (index > declared) {
            out.push_back(MakeDataError(SQLITE_RANGE, WDataFunction::BindParameter,
                                        "parameter " + std::to_string(index) + " is not in the statement"));
            return false;
        }
        if (bindValue(stmt, index, values[k]) != SQLITE_OK) {
            appendError(out, WDataFunction::BindParameter);
            return false;
        }
    }
    return true;
}

void WTransaction::Impl::noteStepFailure(int rc, bool beforeFirstRow, WDataErrorList& out) {
    const WDataFunction function = beforeFirstRow ? WDataFunction::Execute : WDataFunction::Fetch;
    if ((rc & 0xFF) == SQLITE_BUSY && interruptPending.exchange(false))
        out.push_back(MakeDataError(SQLITE_INTERRUPT, function, "interrupted while waiting for a lock"));
    else
        appendError(out, function);
    if ((rc & 0xFF) == SQLITE_INTERRUPT)
        interruptPending = false;  // this statement took the interrupt
}

struct WQuery::Impl {
    std::string name;
    WTransaction* transaction = nullptr;
    std::weak_ptr<const int> transactionLifetime;  // of the connection bound by pointer
    std::string transactionName;
    std::string sql;
    CursorType cursorType = CursorType::Static;
    bool singleUse = false;
    std::vector<WDataValue> parameters;  // [0] is parameter 1

    bool open = false;
    std::shared_ptr<const std::vector<std::string>> columns;
    data::ResultCells cells;  // row after row, in blocks of the connection's pool
    std::unique_ptr<KeptReader> reader;  // the connection of background reads, kept between them
    std::unique_ptr<BackgroundRead> background;  // while a result is read in the background
    std::int64_t rowCount = 0;
    std::int64_t position = 0;  // 1-based row; 0 before the first, rowCount + 1 after the last
    std::int64_t changedRows = 0;
    std::int64_t lastInsertId = 0;
    WDataErrorList errors;

    WTransaction* connection();
    // The connection, or null with the layer's error noted.
    WTransaction* connectionOrError();
    // Runs text with the given parameters; with rows set, keeps the result and its columns.
    bool run(const std::string& text, const std::vector<WDataValue>& values, bool keepRows);
    int columnCount() const { return columns ? static_cast<int>(columns->size()) : 0; }
    bool onRow() const { return position >= 1 && position <= rowCount; }
    void dropResult();
};

WTransaction* WQuery::Impl::connection() {
    if (!transaction && !transactionName.empty())
        return WTransaction::Find(transactionName);
    if (transaction && transactionLifetime.expired())
        transaction = nullptr;  // destroyed since it was bound
    return transaction;
}

void WQuery::Impl::dropResult() {
    background.reset();  // stops the reader first: it hands over into this result
    open = false;
    columns.reset();
    cells.clear();
    rowCount = 0;
    position = 0;
}

WTransaction* WQuery::Impl::connectionOrError() {
    WTransaction* owner = connection();
    if (!owner) {
        std::string which = transactionName.empty() ? std::string("none") : "'" + transactionName + "'";
        errors.push_back(makeLayerError("08003", WDataFunction::ExecDirect, "no connection found: " + which));
    }
    return owner;
}

bool WQuery::Impl::run(const std::string& text, const std::vector<WDataValue>& values, bool keepRows) {
    WTransaction* owner = connectionOrError();
    if (!owner)
        return false;
    WTransaction::Impl& conn = *owner->impl_;
    RowSink sink;
    if (keepRows) {
        cells.usePool(conn.blocks);
        sink = [this](sqlite3_stmt* stmt, int width) {
            cells.appendRow(stmt, width);
            ++rowCount;
            return true;
        };
    }
    RunOutcome outcome;
    const bool ok = runStatement(conn, text, values, singleUse, sink, errors, outcome);
    if (!ok) {
        if (keepRows) {
            cells.clear();
            rowCount = 0;
        }
        return false;
    }
    changedRows = outcome.changedRows;
    lastInsertId = outcome.lastInsertId;
    if (keepRows)
        columns = outcome.columns;
    return true;
}

WQuery::WQuery() : impl_(std::make_unique<Impl>()) {}

WQuery::WQuery(WTransaction* transaction) : WQuery() { SetTransaction(transaction); }

WQuery::~WQuery() {
    impl_->dropResult();
    registry().remove(this, impl_->name);
}

void WQuery::SetName(std::string name) {
    registry().rename(this, impl_->name, name);
    impl_->name = std::move(name);
}

const std::string& WQuery::GetName() const { return impl_->name; }

WQuery* WQuery::Find(std::string_view name) { return registry().find(name); }

void WQuery::SetTransaction(WTransaction* transaction) {
    impl_->transaction = transaction;
    impl_->transactionLifetime =
        transaction ? std::weak_ptr<const int>(transaction->impl_->lifetime) : std::weak_ptr<const int>();
    impl_->transactionName.clear();
}

void WQuery::SetTransactionName(std::string name) {
    impl_->transaction = nullptr;
    impl_->transactionName = std::move(name);
}

WTransaction* WQuery::GetTransaction() const { return impl_->connection(); }

void WQuery::SetSQL(std::string sql) {
    Close();
    impl_->sql = std::move(sql);
}

const std::string& WQuery::GetSQL() const { return impl_->sql; }
void WQuery::SetCursorType(CursorType type) { impl_->cursorType = type; }
WQuery::CursorType WQuery::GetCursorType() const { return impl_->cursorType; }
void WQuery::SetSingleUse(bool on) { impl_->singleUse = on; }

bool WQuery::SetParameter(int index, const WDataValue& value) {
    impl_->errors.clear();
    if (index < 1 || index > 32766) {
        impl_->errors.push_back(MakeDataError(SQLITE_RANGE, WDataFunction::BindParameter,
                                              "parameter numbers start at 1"));
        return false;
    }
    if (static_cast<std::size_t>(index) > impl_->parameters.size())
        impl_->parameters.resize(static_cast<std::size_t>(index));
    impl_->parameters[static_cast<std::size_t>(index) - 1] = value;
    return true;
}

void WQuery::ClearParameters() { impl_->parameters.clear(); }

bool WQuery::Open() {
    Close();
    impl_->errors.clear();
    if (!impl_->run(impl_->sql, impl_->parameters, true))
        return false;
    impl_->open = true;
    impl_->position = impl_->rowCount > 0 ? 1 : 0;
    return true;
}

bool WQuery::Execute() {
    Close();
    impl_->errors.clear();
    return impl_->run(impl_->sql, impl_->parameters, false);
}

bool WQuery::ExecuteOnce(const char* sql, std::size_t length) {
    Close();
    impl_->errors.clear();
    WTransaction* owner = impl_->connectionOrError();
    if (!owner)
        return false;
    WTransaction::Impl& conn = *owner->impl_;
    if (!conn.prepareToRun(impl_->errors))
        return false;
    sqlite3_stmt* stmt = conn.prepare(sql, length, 0, impl_->errors);
    if (!stmt)
        return false;
    RunOutcome outcome;
    const bool ok = stepToEnd(conn, stmt, {}, impl_->errors, outcome);
    if (ok) {
        impl_->changedRows = outcome.changedRows;
        impl_->lastInsertId = outcome.lastInsertId;
    }
    sqlite3_finalize(stmt);
    return ok;
}

void WQuery::Close() { impl_->dropResult(); }

bool WQuery::IsOpen() const { return impl_->open; }

bool WQuery::OpenInBackground(std::size_t firstRows, std::size_t partRows, std::function<void()> arrived,
                              std::function<void(WTransaction&)> prepare) {
    Close();
    impl_->errors.clear();
    WTransaction* owner = impl_->connection();
    const std::string file = owner ? owner->ResolveDatabaseFile().value_or(std::string()) : std::string();
    if (!owner || !owner->IsConnected() || file.empty() || file == ":memory:" || file.rfind("file:", 0) == 0)
        return Open();
    std::int64_t fileBytes = 0;
    if (!impl_->reader || !impl_->reader->reads(file, &fileBytes)) {
        impl_->reader.reset();
        auto reader = std::make_unique<KeptReader>();
        reader->connection.SetDatabaseFile(file);
        reader->connection.SetAccessMode(WTransaction::AccessMode::ReadOnly);
        struct stat opened {};
        if (::stat(file.c_str(), &opened) != 0 || !reader->connection.Connect())
            return Open();  // the result is still there, read at once
        reader->file = file;
        reader->device = opened.st_dev;
        reader->inode = opened.st_ino;
        fileBytes = opened.st_size;
        if (prepare)
            prepare(reader->connection);
        impl_->reader = std::move(reader);
    }
    KeptReader& kept = *impl_->reader;
    WTransaction& readingConnection = kept.connection;
    WTransaction::Impl& reading = *readingConnection.impl_;
    // (The file may have grown since the last read.)
    const std::int64_t cacheKiB = KeptReader::cacheKiBFor(fileBytes);
    if (cacheKiB != kept.cacheKiB && reading.setPageCacheKiB(cacheKiB))
        kept.cacheKiB = cacheKiB;
    reading.interruptPending = false;  // the stop of an earlier read, given after it ended
    reading.busyWait.setTimeout(std::chrono::milliseconds(owner->GetBusyTimeout()));
    auto background = std::make_unique<BackgroundRead>(readingConnection);
    BackgroundRead::Runner run = [&reading, &kept, sql = impl_->sql, values = impl_->parameters](
                                     const RowSink& sink, WDataErrorList& errors, RunOutcome& outcome) {
        bool scanning = false;
        const RowSink watched = [&](sqlite3_stmt* stmt, int width) {
            if (!scanning && sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0) > 0) {
                scanning = true;
                if (reading.setPageCacheKiB(KeptReader::kSmallestCacheKiB))
                    kept.cacheKiB = KeptReader::kSmallestCacheKiB;
            }
            return sink(stmt, width);
        };
        return runStatement(reading, sql, values, false, watched, errors, outcome);
    };
    BackgroundRead* read = background.get();
    read->thread = std::thread([read, run = std::move(run), pool = owner->impl_->blocks, firstRows, partRows,
                                arrived = std::move(arrived)] { read->read(run, pool, firstRows, partRows, arrived); });
    impl_->background = std::move(background);
    impl_->open = true;
    return true;
}

std::int64_t WQuery::TakeArrivedRows(bool wait, std::size_t maxParts) {
    BackgroundRead* read = impl_->background.get();
    if (!read)
        return 0;
    std::deque<std::unique_ptr<data::ResultCells>> taken;
    bool done = false;
    {
        std::unique_lock lock(read->mutex);
        if (wait)
            read->changed.wait(lock, [read] { return read->done || !read->parts.empty(); });
        while (!read->parts.empty() && taken.size() < maxParts) {
            taken.push_back(std::move(read->parts.front()));
            read->parts.pop_front();
        }
        done = read->done && read->parts.empty();
        if (!impl_->columns && (read->done || !taken.empty()))
            impl_->columns = read->columns;
    }
    const std::int64_t before = impl_->rowCount;
    for (auto& part : taken) {
        impl_->cells.append(*part);
        impl_->rowCount = static_cast<std::int64_t>(impl_->cells.rows());
    }
    if (impl_->position == 0 && impl_->rowCount > 0 && before == 0)
        impl_->position = 1;
    if (done) {
        read->thread.join();
        impl_->columns = read->columns;
        if (!read->ok)
            impl_->errors = read->errors;
        impl_->background.reset();
    }
    return impl_->rowCount - before;
}

bool WQuery::IsLoading() const { return impl_->background != nullptr; }

bool WQuery::FinishLoading() {
    while (IsLoading())
        TakeArrivedRows(true);
    return impl_->errors.empty();
}

std::size_t WQuery::GetStoredBytes() const { return impl_->cells.storedBytes(); }

bool WQuery::Requery() { return Open(); }

std::int64_t WQuery::GetChangedRows() const { return impl_->changedRows; }
std::int64_t WQuery::GetLastInsertId() const { return impl_->lastInsertId; }

bool WQuery::MoveFirst() { return MoveTo(1); }

bool WQuery::MoveLast() { return MoveTo(impl_->rowCount); }

bool WQuery::MoveNext() {
    if (impl_->rowCount == 0 || impl_->position > impl_->rowCount)
        return false;
    ++impl_->position;
    return impl_->onRow();
}

bool WQuery::MovePrevious() {
    if (impl_->rowCount == 0 || impl_->position < 1)
        return false;
    --impl_->position;
    return impl_->onRow();
}

bool WQuery::MoveTo(std::int64_t row) {
    if (row < 1 || row > impl_->rowCount)
        return false;
    impl_->position = row;
    return true;
}

bool WQuery::IsBOF() const { return impl_->rowCount == 0 || impl_->position < 1; }
bool WQuery::IsEOF() const { return impl_->rowCount == 0 || impl_->position > impl_->rowCount; }
std::int64_t WQuery::GetRowCount() const { return impl_->rowCount; }
std::int64_t WQuery::GetRowNumber() const { return impl_->onRow() ? impl_->position : 0; }

int WQuery::GetColumnCount() const { return impl_->columnCount(); }

std::string WQuery::GetColumnName(int column) const {
    if (column < 1 || column > impl_->columnCount())
        return {};
    return (*impl_->columns)[static_cast<std::size_t>(column) - 1];
}

int WQuery::GetColumnIndex(std::string_view name) const {
    const auto& names = impl_->columns ? *impl_->columns : noColumns();
    for (std::size_t k = 0; k < names.size(); ++k)
        if (equalsNoCase(names[k], name))
            return static_cast<int>(k) + 1;
    // "PERSON.SURNAME" finds the column SURNAME, as the result names no table.
    std::string_view bare = unqualified(name);
    if (bare.size() != name.size())
        return GetColumnIndex(bare);
    return 0;
}

WDataValue WQuery::GetValue(int column) const {
    if (!impl_->onRow() || column < 1 || column > impl_->columnCount())
        return {};
    return impl_->cells.value(static_cast<std::size_t>(impl_->position - 1), column - 1);
}

WDataValue WQuery::GetValue(std::string_view name) const { return GetValue(GetColumnIndex(name)); }

void WQuery::GetStringInto(int column, std::string& out) const {
    if (!impl_->onRow() || column < 1 || column > impl_->columnCount()) {
        out.clear();
        return;
    }
    impl_->cells.text(static_cast<std::size_t>(impl_->position - 1), column - 1, out);
}

WDataValue WQuery::GetValueAt(std::int64_t row, int column) const {
    if (row < 1 || row > impl_->rowCount || column < 1 || column > impl_->columnCount())
        return {};
    return impl_->cells.value(static_cast<std::size_t>(row - 1), column - 1);
}

bool WQuery::UpdateCurrentRow(std::string_view table, std::string_view keyColumn,
                              const std::vector<std::pair<std::string, WDataValue>>& values) {
    impl_->errors.clear();
    auto refuse = [&](const char* state, std::string message) {
        impl_->errors.push_back(makeLayerError(state, WDataFunction::Execute, std::move(message)));
        return false;
    };
    if (!impl_->onRow())
        return refuse("24000", "the cursor does not stand on a row");
    if (values.empty())
        return refuse("HY009", "no column to update");
    if (!isPlainIdentifier(table) || !isPlainIdentifier(keyColumn))
        return refuse("HY009", "table and key column must be plain names");
    const int keyIndex = GetColumnIndex(keyColumn);
    if (keyIndex == 0)
        return refuse("HY009", "the result has no column " + std::string(keyColumn));
    WDataValue key = GetValue(keyIndex);
    if (key.IsNull())
        return refuse("HY009", "the current row has no key");

    std::string sql = "UPDATE " + std::string(table) + " SET ";
    std::vector<WDataValue> bound;
    for (const auto& [column, value] : values) {
        if (!isPlainIdentifier(column))
            return refuse("HY009", "column names must be plain names");
        if (!bound.empty())
            sql += ", ";
        sql += std::string(unqualified(column)) + " = ?";
        bound.push_back(value);
    }
    sql += " WHERE " + std::string(unqualified(keyColumn)) + " = ?";
    bound.push_back(key);

    // Run without keeping rows, so the held result stays as it is.
    if (!impl_->run(sql, bound, false))
        return false;
    if (impl_->changedRows == 0)
        return refuse("HY000", "the current row no longer exists in " + std::string(table));
    const auto row = static_cast<std::size_t>(impl_->position - 1);
    for (const auto& [column, value] : values)
        if (int index = GetColumnIndex(column); index != 0)
            impl_->cells.set(row, index - 1, value);
    return true;
}

const WDataErrorList& WQuery::GetErrors() const { return impl_->errors; }

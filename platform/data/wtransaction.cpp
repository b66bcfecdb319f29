// WTransaction: finds the database file of a data source, opens it with the settings every
// connection of the system shares (dialect adapter, busy timeout, rollback journal, foreign
// keys), and runs the transaction control the programs ask for.
#include "platform/data/wtransaction.h"

#include "platform/data/dialect.h"
#include "platform/data/name_registry.h"
#include "platform/data/wtransaction_impl.h"
#include "platform/win/file_modes.h"
#include "platform/win/paths.h"
#include "platform/win/registry.h"
#include "platform/win/syserror.h"

#include <cstring>

namespace {

// The registry is built on first use, so a connection object with static storage can be named
// before this file's own globals are initialised.
data::NameRegistry<WTransaction>& registry() {
    static data::NameRegistry<WTransaction> names;
    return names;
}

// The data source's name is appended directly, so the trailing backslash must stay.
constexpr const char* kDataSourcesKey = "Software\\ODBC\\ODBC.INI\\";
// SQLite calls onProgress after about this many virtual machine instructions. A smaller number
// makes an interrupt take effect sooner but costs more calls in every long statement.
constexpr int kInterruptCheckInstructions = 1000;

// The progress callback is asked every this many checks of the interrupt: about every 100,000
// virtual machine steps, a millisecond or so of a long sort, count or scan.
constexpr int kProgressCallbackTicks = 100;

// Folds SQLite's authorizer action codes into the kinds an authorizer decides on. Everything that
// creates, drops or rebuilds schema objects becomes Schema. Codes not listed, among them
// SQLITE_INSERT, SQLITE_UPDATE and SQLITE_DELETE, become Other, so an authorizer that allows Other
// also allows row changes.
WDataAccess::Kind accessKind(int action) {
    switch (action) {
    case SQLITE_SELECT: return WDataAccess::Kind::Select;
    case SQLITE_READ: return WDataAccess::Kind::Read;
    case SQLITE_FUNCTION: return WDataAccess::Kind::Function;
    case SQLITE_RECURSIVE: return WDataAccess::Kind::Recursive;
    case SQLITE_TRANSACTION: return WDataAccess::Kind::Transaction;
    case SQLITE_SAVEPOINT: return WDataAccess::Kind::Savepoint;
    case SQLITE_ATTACH: return WDataAccess::Kind::Attach;
    case SQLITE_DETACH: return WDataAccess::Kind::Detach;
    case SQLITE_PRAGMA: return WDataAccess::Kind::Pragma;
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_VTABLE:
    case SQLITE_ALTER_TABLE:
    case SQLITE_REINDEX:
    case SQLITE_ANALYZE: return WDataAccess::Kind::Schema;
    default: return WDataAccess::Kind::Other;
    }
}

// Sets the connection's page cache to hold that many KiB.
bool setCacheSize(sqlite3* db, std::int64_t kib) {
    const std::string sql = "PRAGMA cache_size = -" + std::to_string(kib);
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Integers, reals and NULL keep their type; text and blobs both arrive as text.
WDataValue argumentValue(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: return WDataValue(static_cast<long long>(sqlite3_value_int64(value)));
    case SQLITE_FLOAT: return WDataValue(sqlite3_value_double(value));
    case SQLITE_NULL: return WDataValue();
    default: {
        // The text must be fetched before its byte count: sqlite3_value_text may convert the
        // value, and sqlite3_value_bytes then gives the length of the converted form. Passing the
        // length keeps zero bytes inside the value.
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return WDataValue(std::string(text ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(value))));
    }
    }
}

// The bridge SQLite calls for every function registered by AddFunction; the user data is the
// heap-held ScalarFunction. The result's own type selects the SQLite result type, so one function
// may return different types from call to call.
void runScalarFunction(sqlite3_context* context, int count, sqlite3_value** values) {
    const auto& function = *static_cast<const WTransaction::ScalarFunction*>(sqlite3_user_data(context));
    std::vector<WDataValue> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) arguments.push_back(argumentValue(values[i]));
    const WDataValue result = function(arguments);
    switch (result.GetType()) {
    case WDataValue::Type::Null: sqlite3_result_null(context); break;
    case WDataValue::Type::Integer: sqlite3_result_int64(context, result.GetLong()); break;
    case WDataValue::Type::Real: sqlite3_result_double(context, result.GetDouble()); break;
    case WDataValue::Type::Text: {
        const std::string text = result.GetString();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because text is
        // destroyed when this case ends.
        sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

int runCommitHook(void* hook) {
    (*static_cast<const std::function<void()>*>(hook))();
    return 0;  // the commit goes on
}

// Decides whether the text after the first statement is empty in effect. For "; -- done" the
// semicolon and blank are skipped and the comment runs to the end, giving true; for "; DELETE FROM
// t" the scan stops at D and gives false. An unclosed block comment counts as reaching the end,
// and a null tail counts as empty.
bool hasOnlySeparatorsAndComments(const char* tail) {
    const char* p = tail;
    while (p && *p) {
        if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == ';') {
            ++p;
        } else if (p[0] == '-' && p[1] == '-') {
            // Stops on the line break itself, which the outer loop then skips as white space.
            while (*p && *p != '\n')
                ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char* end = std::strstr(p + 2, "*/");
            p = end ? end + 2 : p + std::strlen(p);
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

// Builds an error raised by this layer rather than by SQLite: the native code is 0 and the caller
// supplies the SQLSTATE, such as "08003" for a connection that is not open.
WDataError makeLayerError(const char* sqlState, WDataFunction function, std::string message) {
    WDataError error;
    error.ErrorCode = -1;
    error.FunctionCode = static_cast<int>(function);
    error.NativeCode = 0;
    error.Message = std::move(message);
    error.SqlState = sqlState;
    return error;
}

// Reads the error SQLite keeps on the connection, so it must run right after the failed call;
// another call on the same handle may replace the code and the text.
void WTransaction::Impl::appendError(WDataErrorList& out, WDataFunction function) const {
    out.push_back(MakeDataError(sqlite3_extended_errcode(db), function, sqlite3_errmsg(db)));
}

// SQLite calls this when a lock is held elsewhere; attempt counts the earlier calls for the same
// lock. Returning 0 gives up, and the statement fails as busy. The interrupt is tested first so
// that a cancelled statement does not sit out the rest of the busy timeout.
int WTransaction::Impl::onBusy(void* self, int attempt) {
    auto& conn = *static_cast<Impl*>(self);
    if (conn.interruptPending.load(std::memory_order_relaxed))
        return 0;
    return win::BusyWait::onBusy(&conn.busyWait, attempt);
}

int WTransaction::Impl::onProgress(void* self) {
    auto& conn = *static_cast<Impl*>(self);
    // A non-zero result makes SQLite stop the statement as interrupted.
    if (conn.interruptPending.load(std::memory_order_relaxed))
        return 1;
    // Ticks are counted only while a callback is set. With 1000 instructions per check and 100
    // checks per tick round, the callback is asked about every 100,000 instructions, and the count
    // carries over from one statement to the next.
    if (!conn.progressCallback || ++conn.progressTicks < kProgressCallbackTicks)
        return 0;
    conn.progressTicks = 0;
    // True from the callback stops only the running statement. The interrupt flag stays clear, so
    // the next statement is not refused.
    return conn.progressCallback() ? 1 : 0;
}

// The gate before a statement runs: the connection must be open, no interrupt may be waiting, and
// with autocommit off a transaction must be open. The interrupt is tested before BEGIN, so a
// cancelled run does not open a transaction.
bool WTransaction::Impl::prepareToRun(WDataErrorList& out) {
    if (!db) {
        out.push_back(makeLayerError("08003", WDataFunction::ExecDirect, "the connection is not open"));
        return false;
    }
    // Exchange reads and clears the flag in one step, so an interrupt that came before the run
    // cancels this one run and is then used up.
    if (interruptPending.exchange(false)) {
        out.push_back(MakeDataError(SQLITE_INTERRUPT, WDataFunction::ExecDirect, "interrupted"));
        return false;
    }
    // A read-only connection never holds a transaction: it has nothing to commit, and a read
    // transaction left open would keep every writer of the file waiting.
    if (!autoCommit && accessMode == AccessMode::ReadWrite && sqlite3_get_autocommit(db)) {
        // sqlite3_get_autocommit is non-zero only while no transaction is open. The first
        // statement therefore starts one, and later statements join it until Commit or Rollback. A
        // plain BEGIN takes no file lock until the first read or write.
        if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
            appendError(out, WDataFunction::ExecDirect);
            return false;
        }
    }
    return true;
}

// Returns a statement ready to run, from the cache or freshly prepared, or null with the reason in
// out. What it returns must go back through release. A single-use statement skips the cache in
// both directions, so it neither finds an entry nor leaves one.
PreparedStatement* WTransaction::Impl::acquire(const std::string& sql, WDataErrorList& out, bool singleUse) {
    if (!singleUse) {
        if (PreparedStatement* entry = statements.take(sql))
            return entry;
    }
    // The cache is keyed by the text as written, so a cached statement is never translated again.
    sqlite3_stmt* stmt =
        prepare(sql.c_str(), sql.size(), singleUse ? 0u : static_cast<unsigned>(SQLITE_PREPARE_PERSISTENT), out);
    if (!stmt)
        return nullptr;
    if (singleUse)
        return new PreparedStatement{sql, stmt, nullptr, true, false};  // finalized when given back
    return statements.add(sql, stmt);
}

// Translates the text when the dialect requires it and compiles exactly one statement. The caller
// must guarantee that sql[length] is the terminating zero, since the length passed to SQLite
// includes it. The returned statement belongs to the caller.
sqlite3_stmt* WTransaction::Impl::prepare(const char* sql, std::size_t length, unsigned flags, WDataErrorList& out) {
    // Declared at function level because sql and later tail point into it; it must live until the
    // tail has been checked.
    std::string translated;
    if (data::needsTranslation(std::string_view(sql, length))) {
        translated = data::translateStatement(std::string_view(sql, length));
        sql = translated.c_str();
        length = translated.size();
    }
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    // The length counts the terminating zero, so SQLite reads the text in place without a copy.
    int rc = sqlite3_prepare_v3(db, sql, static_cast<int>(length + 1), flags, &stmt, &tail);
    if (rc != SQLITE_OK) {
        // The error is recorded before the finalize call, while the connection still holds the one
        // from the failed prepare.
        appendError(out, WDataFunction::Prepare);
        sqlite3_finalize(stmt);
        return nullptr;
    }
    if (!hasOnlySeparatorsAndComments(tail)) {
        // One call runs one statement; a second one in the text is refused, never run.
        sqlite3_finalize(stmt);
        out.push_back(MakeDataError(SQLITE_ERROR, WDataFunction::Prepare,
                                    "the text holds more than one statement"));
        return nullptr;
    }
    // SQLite reports success with a null statement for text made up only of blanks or comments, so
    // this case needs its own error.
    if (!stmt) {
        out.push_back(MakeDataError(SQLITE_ERROR, WDataFunction::Prepare, "the text holds no statement"));
        return nullptr;
    }
    return stmt;
}

void WTransaction::Impl::release(PreparedStatement* entry) {
    statements.give(entry);
}

WTransaction::WTransaction() : impl_(std::make_unique<Impl>()) {}

// The name leaves the registry first, so Find cannot return an object whose connection is already
// being closed.
WTransaction::~WTransaction() {
    registry().remove(this, impl_->name);
    Disconnect();
}

void WTransaction::SetName(std::string name) {
    // The registry needs both the old and the new name, so this must come before the move
    // overwrites the one and empties the other.
    registry().rename(this, impl_->name, name);
    impl_->name = std::move(name);
}

const std::string& WTransaction::GetName() const { return impl_->name; }

WTransaction* WTransaction::Find(std::string_view name) { return registry().find(name); }

void WTransaction::SetDataSource(std::string dataSource) { impl_->dataSource = std::move(dataSource); }
const std::string& WTransaction::GetDataSource() const { return impl_->dataSource; }
void WTransaction::SetDatabaseFile(std::string path) { impl_->databaseFile = std::move(path); }
const std::string& WTransaction::GetDatabaseFile() const { return impl_->databaseFile; }

void WTransaction::SetUserID(std::string user) { impl_->userId = std::move(user); }
const std::string& WTransaction::GetUserID() const { return impl_->userId; }
// SQLite knows no passwords: the value is not kept, so it can never reach a log or a dump.
void WTransaction::SetPassword(std::string_view) {}
void WTransaction::SetConnectParameters(std::string parameters) { impl_->connectParameters = std::move(parameters); }
const std::string& WTransaction::GetConnectParameters() const { return impl_->connectParameters; }

void WTransaction::SetAutoConnect(bool on) { impl_->autoConnect = on; }
bool WTransaction::GetAutoConnect() const { return impl_->autoConnect; }
void WTransaction::SetAccessMode(AccessMode mode) { impl_->accessMode = mode; }
WTransaction::AccessMode WTransaction::GetAccessMode() const { return impl_->accessMode; }
// The value is only stored here, with negative numbers taken as 0; Connect passes it on to the
// busy wait.
void WTransaction::SetBusyTimeout(int milliseconds) { impl_->busyTimeout = milliseconds < 0 ? 0 : milliseconds; }
int WTransaction::GetBusyTimeout() const { return impl_->busyTimeout; }
void WTransaction::SetBusyClock(win::Clock& clock) { impl_->busyWait.setClock(clock); }
void WTransaction::SetCreateIfMissing(bool on) { impl_->createIfMissing = on; }

// Turning autocommit on commits the open transaction first. If that commit fails, the mode stays
// off, the transaction can still be retried or rolled back, and GetErrors holds the reason.
bool WTransaction::SetAutoCommit(bool on) {
    impl_->errors.clear();
    if (on && !impl_->autoCommit && InTransaction()) {
        if (!Commit())
            return false;
    }
    impl_->autoCommit = on;
    return true;
}

bool WTransaction::GetAutoCommit() const { return impl_->autoCommit; }

// Looks up the data source's DatabaseFile value and turns it into a path. "data\main.db" becomes
// "data/main.db" and is then put behind the program directory; "/srv/main.db" is used as it
// stands. A missing, non-text or empty value gives no path.
std::optional<std::string> WTransaction::DatabaseFileOfDataSource(std::string_view dataSource) {
    if (dataSource.empty())
        return std::nullopt;
    auto value = win::regGetValue(win::Hive::LocalMachine, kDataSourcesKey + std::string(dataSource),
                                  "DatabaseFile");
    if (!value || value->type != win::RegType::Text || value->text.empty())
        return std::nullopt;
    std::string path = value->text;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    // The check comes after the backslashes are replaced, so a path written with a leading
    // backslash also counts as absolute.
    if (path.front() != '/')
        path = win::programDirectory() + path;
    return path;
}

// A database file set directly wins over the data source, which is then not looked up at all. The
// error pointer may be null.
std::optional<std::string> WTransaction::ResolveDatabaseFile(std::string* error) const {
    if (!impl_->databaseFile.empty())
        return impl_->databaseFile;
    if (impl_->dataSource.empty()) {
        if (error)
            *error = "neither a data source nor a database file is set";
        return std::nullopt;
    }
    auto file = DatabaseFileOfDataSource(impl_->dataSource);
    if (!file && error)
        *error = "data source '" + impl_->dataSource + "' has no DatabaseFile";
    return file;
}

// Opens and sets up the connection; on one that is already open it succeeds without doing
// anything. The handle stays in a local variable until every step that can fail has passed, so
// after a failure the object is still unconnected and can try again.
bool WTransaction::Connect() {
    impl_->errors.clear();
    if (impl_->db)
        return true;
    std::string reason;
    auto file = ResolveDatabaseFile(&reason);
    if (!file) {
        impl_->errors.push_back(MakeDataError(SQLITE_CANTOPEN, WDataFunction::Connect, reason));
        return false;
    }
    const bool readOnly = impl_->accessMode == AccessMode::ReadOnly;
    // NOMUTEX switches off SQLite's own locking of the connection, so its statements must come
    // from one thread at a time.
    int flags = SQLITE_OPEN_NOMUTEX;
    flags |= readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (!readOnly && impl_->createIfMissing) {
        flags |= SQLITE_OPEN_CREATE;
        // Made private before SQLite would make it world-readable; its journal takes its mode.
        win::createPrivateFile(*file);
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file->c_str(), &db, flags, nullptr);
    // Shared exit for every failure after the open call. The message is read before the close,
    // because it belongs to the handle. SQLite usually returns a handle even when opening fails,
    // and that one must be closed too; a null handle means there was no memory for it, and closing
    // null does nothing.
    auto fail = [&](int code) {
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        // SQLite's own text ("unable to open database file") does not say why: the system's
        // does (no access for this account, no such folder, ...).
        if (const int cause = db ? sqlite3_system_errno(db) : 0; cause != 0)
            message += ": " + win::GetSystemErrorText(cause);
        impl_->errors.push_back(MakeDataError(code, WDataFunction::Connect, message + " (" + *file + ")"));
        sqlite3_close_v2(db);
        return false;
    };
    if (rc != SQLITE_OK)
        return fail(db ? sqlite3_extended_errcode(db) : rc);
    sqlite3_extended_result_codes(db, 1);
    const char* opened = sqlite3_db_filename(db, "main");
    impl_->busyWait.setFile(opened ? opened : "");
    impl_->busyWait.setTimeout(std::chrono::milliseconds(impl_->busyTimeout));
    sqlite3_busy_handler(db, &Impl::onBusy, impl_.get());
    // Must come before any statement of the programs is prepared, as translated text may rely on
    // what the dialect registers.
    if (!data::registerDialect(db))
        return fail(sqlite3_extended_errcode(db));
    // Reading the schema proves the file is a database now rather than at the first query.
    if (sqlite3_exec(db, "PRAGMA foreign_keys = ON; PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(sqlite3_extended_errcode(db));
    if (!readOnly) {
        // Database files are copied whole and may lie on a shared folder, where a write-ahead
        // log cannot work. A file still busy elsewhere keeps its mode until then.
        sqlite3_exec(db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
    }
    setCacheSize(db, kPageCacheKiB);
    // Installed after the set-up statements, so neither an old interrupt nor the progress callback
    // can stop them.
    sqlite3_progress_handler(db, kInterruptCheckInstructions, &Impl::onProgress, impl_.get());
    impl_->interruptPending = false;
    // The handle is published under the mutex that Interrupt takes, so another thread sees either
    // no connection or a fully configured one.
    std::lock_guard lock(impl_->handleMutex);
    impl_->db = db;
    return true;
}

// SQLite asks this while it compiles a statement, not while it runs; a refusal makes the prepare
// fail. Names that do not apply to an action arrive as null and are passed on as empty text.
int WTransaction::Impl::onAuthorize(void* self, int action, const char* first, const char* second,
                                    const char* database, const char* inner) {
    const auto& conn = *static_cast<const Impl*>(self);
    if (conn.settingCache)
        return SQLITE_OK;
    const WDataAccess access{accessKind(action), first ? first : "", second ? second : "", database ? database : "",
                             inner ? inner : ""};
    return conn.authorizer(access) ? SQLITE_OK : SQLITE_DENY;
}

bool WTransaction::Impl::setPageCacheKiB(std::int64_t kib) {
    settingCache = true;
    const bool ok = setCacheSize(db, kib);
    settingCache = false;
    return ok;
}

bool WTransaction::Disconnect() {
    impl_->errors.clear();
    if (!impl_->db)
        return true;
    // A flag left set would make onProgress stop the closing statements below.
    impl_->interruptPending = false;
    // Cached statements are finalized before the close; with any left over, sqlite3_close_v2 would
    // keep the connection and its file open until the last one is gone.
    impl_->statements.clear();
    if (!sqlite3_get_autocommit(impl_->db))
        sqlite3_exec(impl_->db, "ROLLBACK", nullptr, nullptr, nullptr);  // closing discards it anyway
    // Renews the planner's statistics of tables whose size changed much since they were taken,
    // reading a bounded sample; a read-only or busy database simply keeps the old ones.
    sqlite3_exec(impl_->db, "PRAGMA analysis_limit = 400; PRAGMA optimize", nullptr, nullptr, nullptr);
    std::lock_guard lock(impl_->handleMutex);
    sqlite3_close_v2(impl_->db);
    impl_->db = nullptr;
    // Released only after the close, because the closing statements can still call them. Both must
    // be set again after the next Connect, while the progress callback stays in place.
    impl_->authorizer = nullptr;
    impl_->commitHook = nullptr;
    return true;
}

bool WTransaction::IsConnected() const { return impl_->db != nullptr; }

// Needs an open connection and must be repeated after each Connect. The function is registered as
// deterministic, so it must give the same result for the same arguments: SQLite may call it once
// and reuse the value.
bool WTransaction::AddFunction(const std::string& name, int argumentCount, ScalarFunction function) {
    if (!impl_->db || !function) return false;
    auto* held = new ScalarFunction(std::move(function));
    // SQLite owns the function from here and deletes it with the connection, even on failure.
    return sqlite3_create_function_v2(impl_->db, name.c_str(), argumentCount, SQLITE_UTF8 | SQLITE_DETERMINISTIC, held,
                                      &runScalarFunction, nullptr, nullptr,
                                      [](void* p) { delete static_cast<ScalarFunction*>(p); }) == SQLITE_OK;
}

bool WTransaction::InTransaction() const { return impl_->db && !sqlite3_get_autocommit(impl_->db); }

// Shared by Commit and Rollback. With no transaction open there is nothing to end, and that counts
// as success. When COMMIT fails because the file is busy, the transaction stays open and Commit
// may be called again.
bool WTransaction::Impl::endTransaction(const char* statement) {
    errors.clear();
    if (!db) {
        errors.push_back(makeLayerError("08003", WDataFunction::EndTransaction, "the connection is not open"));
        return false;
    }
    if (sqlite3_get_autocommit(db))
        return true;
    if (sqlite3_exec(db, statement, nullptr, nullptr, nullptr) != SQLITE_OK) {
        appendError(errors, WDataFunction::EndTransaction);
        return false;
    }
    return true;
}

bool WTransaction::Commit() { return impl_->endTransaction("COMMIT"); }

bool WTransaction::Rollback() {
    impl_->interruptPending = false;  // a rollback must not be stopped halfway
    return impl_->endTransaction("ROLLBACK");
}

void WTransaction::ClearInterrupt() { impl_->interruptPending = false; }

// Resetting the count gives a new callback a full 100 checks before it is first asked.
void WTransaction::SetProgressCallback(std::function<bool()> callback) {
    impl_->progressCallback = std::move(callback);
    impl_->progressTicks = 0;
}

// Meant for a thread other than the one running statements. The mutex keeps Disconnect from
// closing the handle during the call. sqlite3_interrupt affects only statements already running,
// so the flag is set as well: it ends a busy wait and cancels a run that has not started yet.
void WTransaction::Interrupt() {
    std::lock_guard lock(impl_->handleMutex);
    if (!impl_->db)
        return;
    impl_->interruptPending = true;
    sqlite3_interrupt(impl_->db);
}

const WDataErrorList& WTransaction::GetErrors() const { return impl_->errors; }

// Hands the text straight to SQLite: it is not translated, may hold several statements and does
// not open a transaction when autocommit is off. If one statement fails, the ones before it have
// already run.
bool WTransaction::ExecuteDirect(const std::string& sql) {
    impl_->errors.clear();
    if (!impl_->db) {
        impl_->errors.push_back(makeLayerError("08003", WDataFunction::ExecDirect, "the connection is not open"));
        return false;
    }
    if (sqlite3_exec(impl_->db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        impl_->appendError(impl_->errors, WDataFunction::ExecDirect);
        return false;
    }
    return true;
}

// Works only on an open connection. An empty authorizer removes the check.
bool WTransaction::SetAuthorizer(WDataAuthorizer authorizer) {
    if (!impl_->db)
        return false;
    impl_->authorizer = std::move(authorizer);
    if (impl_->authorizer)
        sqlite3_set_authorizer(impl_->db, &Impl::onAuthorize, impl_.get());
    else
        sqlite3_set_authorizer(impl_->db, nullptr, nullptr);
    return true;
}

void WTransaction::SetCommitHook(std::function<void()> hook) {
    if (!impl_->db)
        return;
    // SQLite is given the address of this member, not of the argument, so the function stays valid
    // for as long as the connection is open. The hook runs while the commit is still in progress
    // and must not use this connection.
    impl_->commitHook = std::move(hook);
    if (impl_->commitHook)
        sqlite3_commit_hook(impl_->db, runCommitHook, &impl_->commitHook);
    else
        sqlite3_commit_hook(impl_->db, nullptr, nullptr);
}

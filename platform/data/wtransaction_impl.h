// Inside the data layer: the state of a connection that its queries work on, above all the
// cache of prepared statements. A statement re-run with the same text skips translation and
// preparing, which is most of the cost of a short statement.
#pragma once

#include "platform/win/busy_wait.h"
#include "platform/data/result_cells.h"
#include "platform/data/wtransaction.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// The most a connection's page cache holds, in KiB: enough for the address and person tables of a
// big database, so a search that walks them again finds their pages in memory instead of reading
// the file.
inline constexpr std::int64_t kPageCacheKiB = 65536;

// One prepared statement, its text as the caller wrote it and its result column names.
struct PreparedStatement {
    std::string sql;
    sqlite3_stmt* stmt = nullptr;
    std::shared_ptr<const std::vector<std::string>> columns;
    bool inUse = false;
    bool cached = true;  // false: made for one run because the cached one was busy
};

class StatementCache {
public:
    static constexpr std::size_t kCapacity = 32;

    ~StatementCache() { clear(); }
    // The cached statement of this text, marked in use, or null when there is none free.
    PreparedStatement* take(const std::string& sql);
    // Adds a newly prepared statement (marked in use), evicting the least recently used.
    PreparedStatement* add(std::string sql, sqlite3_stmt* stmt);
    // Resets the statement for its next run and makes it available again.
    void give(PreparedStatement* entry);
    void clear();  // finalizes every statement

private:
    std::list<PreparedStatement> entries_;  // most recently used first
    std::unordered_map<std::string, std::list<PreparedStatement>::iterator> byText_;
};

struct WTransaction::Impl {
    std::string name;
    std::string dataSource;
    std::string databaseFile;
    std::string userId;
    std::string connectParameters;
    bool autoConnect = false;
    AccessMode accessMode = AccessMode::ReadWrite;
    bool autoCommit = true;
    bool createIfMissing = false;
    int busyTimeout = 5000;
    win::BusyWait busyWait;  // the connection's busy handler
    WDataErrorList errors;
    // Expires with the connection, so a query bound to it by pointer notices its end.
    std::shared_ptr<const int> lifetime = std::make_shared<const int>(0);

    // Guards db against Interrupt from another thread while it is opened or closed.
    std::mutex handleMutex;
    sqlite3* db = nullptr;
    // Set by Interrupt, consumed by the statement it stops (the running or the next one).
    std::atomic<bool> interruptPending{false};
    StatementCache statements;
    // The blocks the held results of the connection's queries are stored in, reused.
    std::shared_ptr<data::BlockPool> blocks = std::make_shared<data::BlockPool>();
    WDataAuthorizer authorizer;
    bool settingCache = false;  // while the layer sets the page cache, which no authorizer judges
    std::function<void()> commitHook;
    // Called by the progress handler every kProgressCallbackTicks of its calls (SetProgressCallback).
    std::function<bool()> progressCallback;
    int progressTicks = 0;

    // SQLite's busy handler of the connection (self is the Impl): the busy wait's answer, but
    // no further wait once the connection is interrupted, so a stop never waits for the lock
    // another connection holds (SQLite's interrupt does not end a busy wait by itself).
    static int onBusy(void* self, int attempt);
    // SQLite's progress handler (self is the Impl): stops the statement on an interrupt, and
    // when the progress callback asks for it.
    static int onProgress(void* self);
    // SQLite's authorizer (self is the Impl): the authorizer's answer for every statement but
    // the layer's own setting of the page cache.
    static int onAuthorize(void* self, int action, const char* first, const char* second, const char*, const char*);
    // Called by a query before each statement: begins the transaction that automatic commit
    // off asks for, and refuses to start when an interrupt is pending. False with errors set.
    bool prepareToRun(WDataErrorList& out);
    // A prepared statement for the text, translated on first use. Null with errors set. A
    // single-use one is prepared for this run alone and leaves the cache as it is.
    PreparedStatement* acquire(const std::string& sql, WDataErrorList& out, bool singleUse = false);
    // The text (sql[length] its terminating zero), translated when it needs it, prepared with
    // the given flags as one statement; null with errors set. The caller finalizes it.
    sqlite3_stmt* prepare(const char* sql, std::size_t length, unsigned flags, WDataErrorList& out);
    void release(PreparedStatement* entry);
    // Binds the values to the statement's parameters 1, 2, ... False with errors set.
    bool bindValues(sqlite3_stmt* stmt, const std::vector<WDataValue>& values, WDataErrorList& out);
    // Records why a step of a statement ended with `rc` instead of a row or its end: before its
    // first row the run failed, after it a fetch; a pending interrupt is taken by it.
    void noteStepFailure(int rc, bool beforeFirstRow, WDataErrorList& out);
    // COMMIT or ROLLBACK when a transaction is open; errors go to the connection's list.
    bool endTransaction(const char* statement);
    // Records the connection's current error as an entry of out.
    void appendError(WDataErrorList& out, WDataFunction function) const;
    // Sets the page cache to hold that many KiB, also while a statement runs and under an
    // authorizer that refuses settings. False when SQLite refused it.
    bool setPageCacheKiB(std::int64_t kib);
};

// An error of the layer itself (no connection, bad argument), with its own SQL state.
WDataError makeLayerError(const char* sqlState, WDataFunction function, std::string message);

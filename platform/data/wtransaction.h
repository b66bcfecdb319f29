// WTransaction: one connection to a database file, found through the data-source name in the
// registry (or given as a file), with the access mode, automatic-commit and naming behaviour
// the programs expect. Every connection has the SQL dialect adapter registered and a busy
// timeout, keeps SQLite's rollback journal and may be interrupted from another thread.
#pragma once

#include "platform/data/wdatavalue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class WQuery;
namespace win {
class Clock;
}

// An access a statement makes, as an authorizer sees it: the kind, and the names that go
// with it (table and column for Read, the function for Function, ...; empty when none), the
// schema it reaches ("main", "temp", ...) and the trigger or view that makes it (empty for the
// statement's own words). Schema is every change of the schema: create, drop or alter of a
// table, index, trigger or view (temporary ones too), and reindex and analyze.
struct WDataAccess {
    enum class Kind {
        Select, Read, Function, Recursive, Transaction, Savepoint, Attach, Detach, Pragma, Schema, Other
    };
    Kind kind = Kind::Other;
    std::string_view first;
    std::string_view second;
    std::string_view database;
    std::string_view inner;
};
using WDataAuthorizer = std::function<bool(const WDataAccess&)>;

class WTransaction {
public:
    enum class AccessMode { ReadWrite, ReadOnly };

    WTransaction();
    ~WTransaction();  // disconnects (a pending transaction is rolled back) and unregisters
    WTransaction(const WTransaction&) = delete;
    WTransaction& operator=(const WTransaction&) = delete;

    // The name queries find the connection by ("Contact::transaction_1"). Names compare
    // without case; setting a name replaces the connection's earlier one, an empty name
    // unregisters it. A later connection registered under a taken name takes it over.
    void SetName(std::string name);
    const std::string& GetName() const;
    static WTransaction* Find(std::string_view name);

    // Where the database is: a data-source name looked up in the registry, or a file given
    // directly (used when set, for tools and tests).
    void SetDataSource(std::string dataSource);
    const std::string& GetDataSource() const;
    void SetDatabaseFile(std::string path);
    const std::string& GetDatabaseFile() const;
    // The file Connect would open, or nullopt with the reason in *error.
    std::optional<std::string> ResolveDatabaseFile(std::string* error = nullptr) const;

    // Login and extra connect parameters are kept for the owners' log lines; SQLite has no
    // users or passwords, so the password is accepted and dropped at once.
    void SetUserID(std::string user);
    const std::string& GetUserID() const;
    void SetPassword(std::string_view password);
    void SetConnectParameters(std::string parameters);
    const std::string& GetConnectParameters() const;

    void SetAutoConnect(bool on);  // read by owners when they create the connection
    bool GetAutoConnect() const;
    void SetAccessMode(AccessMode mode);  // takes effect at the next Connect
    AccessMode GetAccessMode() const;
    // With automatic commit off, the first statement begins a transaction that lasts until
    // Commit or Rollback. Switching it on while a transaction is open commits it.
    bool SetAutoCommit(bool on);
    bool GetAutoCommit() const;
    // How long a statement waits for a file another connection holds, counted from the last
    // sign of progress (a commit, a growing journal) by the holder: a busy writer never makes
    // others fail while it still works. Default 5000; applied at Connect.
    void SetBusyTimeout(int milliseconds);
    int GetBusyTimeout() const;
    // The clock that wait counts with (win::ProgramClock() unless set); for tests.
    void SetBusyClock(win::Clock& clock);
    // Off by default: connecting to a missing file fails instead of making an empty database.
    // Tools that build a database switch it on (read-write connections only).
    void SetCreateIfMissing(bool on);

    bool Connect();
    bool Disconnect();
    bool IsConnected() const;

    bool Commit();    // true also when no transaction was open
    bool Rollback();
    bool InTransaction() const;

    // Stops the statement running on this connection or, when none runs, the next one it
    // starts (safe from any thread, so a worker is stopped without a race); that statement
    // fails with SQL state "HY008" and later ones run normally. Inside a transaction SQLite
    // rolls the whole transaction back. Rollback and Disconnect are never stopped.
    void Interrupt();
    // Forgets an interrupt no statement has taken yet: a connection kept open for the next run
    // of a worker does not hand the stop of the run before to it.
    void ClearInterrupt();
    // Called on the thread that runs a statement of this connection about every 100,000 of its
    // virtual machine steps (a long sort, count or scan included), so that thread can keep its
    // windows going; true stops the statement as Interrupt does. Empty removes it.
    void SetProgressCallback(std::function<bool()> callback);

    // Runs the text as written (neither translated nor cached), statement after statement:
    // transaction control that must find its transaction (a COMMIT without one fails here,
    // unlike Commit), savepoints, schema scripts. False with the error in GetErrors.
    bool ExecuteDirect(const std::string& sql);
    // BEGIN IMMEDIATE: takes the write lock now, so no other writer slips in before the commit.
    bool BeginImmediate() { return ExecuteDirect("BEGIN IMMEDIATE"); }

    // Decides, while a statement is prepared, on each access it makes (allowed when true);
    // an empty one removes it. Statements prepared before are prepared anew under it. Kept
    // until it is removed or the connection closes; without a connection nothing is set.
    bool SetAuthorizer(WDataAuthorizer authorizer);
    // Adds a deterministic SQL function of `argumentCount` arguments, computed in the program,
    // to the open connection (it goes with Disconnect). False without a connection or when
    // SQLite refuses it.
    using ScalarFunction = std::function<WDataValue(const std::vector<WDataValue>& arguments)>;
    bool AddFunction(const std::string& name, int argumentCount, ScalarFunction function);
    // Called as each commit of this connection begins (a test stops the process there); an
    // empty one removes it. Kept until removed or the connection closes.
    void SetCommitHook(std::function<void()> hook);

    // Errors of the last Connect, Commit, Rollback, SetAutoCommit or ExecuteDirect; empty
    // after success.
    const WDataErrorList& GetErrors() const;

    // Looks a data-source name up in the registry ("Software\ODBC\ODBC.INI\<name>",
    // value "DatabaseFile"); relative files are taken below the program directory.
    static std::optional<std::string> DatabaseFileOfDataSource(std::string_view dataSource);

private:
    friend class WQuery;
    friend class WForwardQuery;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The registry store: one SQLite file per hive in the registry directory, shared by every
// program of the system. Each write is one immediate transaction in rollback-journal mode with a
// busy timeout, so concurrent writers wait for each other and a writer killed mid-write leaves
// the last committed state. Inside a process one connection per hive serves all threads.
#include "platform/win/busy_wait.h"
#include "platform/win/case_fold.h"
#include "platform/win/file_modes.h"
#include "platform/win/files.h"
#include "platform/win/paths.h"
#include "platform/win/registry.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace win {
namespace {

// How long a locked store is waited for while no other program commits anything.
constexpr std::chrono::milliseconds kBusyTimeout(10000);
constexpr std::size_t kMaxKeyNameChars = 255;
constexpr std::size_t kMaxValueNameChars = 16383;
// Keys hang below this id; it has no row of its own, so the root can never be deleted.
constexpr sqlite3_int64 kRootId = 0;
constexpr int kSchemaVersion = 1;

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS reg_key(
    id INTEGER PRIMARY KEY,
    parent INTEGER NOT NULL,
    name TEXT NOT NULL,
    fold TEXT NOT NULL,
    UNIQUE(parent, fold));
CREATE TABLE IF NOT EXISTS reg_value(
    id INTEGER PRIMARY KEY,
    key INTEGER NOT NULL,
    name TEXT NOT NULL,
    fold TEXT NOT NULL,
    type INTEGER NOT NULL,
    data BLOB,
    UNIQUE(key, fold));
)";

thread_local std::string lastError;

// Thrown inside this file only; every public function turns it into a status.
struct StoreError {
    RegStatus status;
    std::string message;
};

RegStatus statusOf(int rc)
{
    switch (rc & 0xFF) {
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return RegStatus::AccessDenied;
    default:
        return RegStatus::Failed;
    }
}

[[noreturn]] void fail(sqlite3* db, int rc, const std::string& what)
{
    throw StoreError{statusOf(rc), what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc))};
}

const char* fileNameOf(Hive hive)
{
    return hive == Hive::LocalMachine ? "HKLM.db" : "HKCU.db";
}

// The machine hive lies with the installation, the user hive with the account.
std::string hiveFile(Hive hive)
{
    return (hive == Hive::LocalMachine ? machineRegistryDirectory() : registryDirectory()) + fileNameOf(hive);
}

// An installation without a machine hive starts from the one an earlier version kept in the
// account's registry folder, so an upgrade loses no setting. That hive is copied through
// SQLite (a change left half-done in it is rolled back first) into a temporary file beside the
// target, which is then linked into place unless another program made the hive meanwhile. The
// account's file stays as it was. Any failure leaves the installation without a hive, as
// before, so a new one is made.
void takeOverAccountHive(const std::string& file)
{
    const std::string former = registryDirectory() + fileNameOf(Hive::LocalMachine);
    if (pathExists(file) || !pathExists(former) || former == file)
        return;
    if (!createDirectories(parentDirectory(file)))
        return;
    const std::string temp = createTemporaryFileBeside(file);
    if (temp.empty())
        return;
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    bool copied = sqlite3_open_v2(former.c_str(), &from, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK
                  && sqlite3_open_v2(temp.c_str(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK;
    if (copied) {
        sqlite3_busy_timeout(from, static_cast<int>(kBusyTimeout.count()));
        sqlite3_exec(to, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
        copied = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
        copied = sqlite3_backup_finish(backup) == SQLITE_OK && copied;
    }
    sqlite3_close(from);
    copied = sqlite3_close(to) == SQLITE_OK && copied;
    // A link never replaces a hive another program made in the meantime.
    if (copied && ::link(temp.c_str(), file.c_str()) == 0)
        syncDirectory(parentDirectory(file));
    ::unlink(temp.c_str());
}

// A hive connection's prepared statements, kept while the connection is open: the registry is
// read and written in small statements all through a program's life, and preparing them anew
// each time costs more than running them. A statement in use is never handed out twice; a text
// asked for while its statement is in use gets one of its own.
class StatementCache {
public:
    StatementCache() = default;
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;
    ~StatementCache() { clear(); }

    // A ready statement for `sql`: the cache's own (handed back by `release`), or, while that one
    // is in use, one of the caller's (`cached` false, finalized by the caller).
    sqlite3_stmt* acquire(sqlite3* db, const std::string& sql, bool& cached)
    {
        Entry& entry = entries_[sql];
        if (!entry.stmt) {
            const int rc = sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &entry.stmt, nullptr);
            if (rc != SQLITE_OK) {
                entries_.erase(sql);
                fail(db, rc, "cannot prepare a registry statement");
            }
        }
        cached = !entry.inUse;
        if (cached) {
            entry.inUse = true;
            return entry.stmt;
        }
        sqlite3_stmt* own = nullptr;
        const int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &own, nullptr);
        if (rc != SQLITE_OK)
            fail(db, rc, "cannot prepare a registry statement");
        return own;
    }

    void release(const std::string& sql, sqlite3_stmt* stmt)
    {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        entries_[sql].inUse = false;
    }

    // Finalizes every statement; before the connection is closed.
    void clear()
    {
        for (auto& [sql, entry] : entries_)
            sqlite3_finalize(entry.stmt);
        entries_.clear();
    }

    // Forgets the statements unfinalized: they belong to a connection this process abandons.
    void abandon() { entries_.clear(); }

private:
    struct Entry {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };
    std::unordered_map<std::string, Entry> entries_;
};

// The connection a registry operation works on, with its statement cache.
struct Connection {
    sqlite3* db = nullptr;
    StatementCache* cache = nullptr;
};

class Statement {
public:
    // A statement of the connection's cache.
    Statement(const Connection& connection, std::string sql) : db_(connection.db), cache_(connection.cache), sql_(std::move(sql))
    {
        bool cached = false;
        stmt_ = cache_->acquire(db_, sql_, cached);
        if (!cached)
            cache_ = nullptr;
    }
    // A statement of its own, finalized at its end.
    Statement(sqlite3* db, const char* sql) : db_(db)
    {
        const int rc = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
        if (rc != SQLITE_OK)
            fail(db, rc, "cannot prepare a registry statement");
    }
    ~Statement()
    {
        if (cache_)
            cache_->release(sql_, stmt_);
        else
            sqlite3_finalize(stmt_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int i, sqlite3_int64 v)
    {
        check(sqlite3_bind_int64(stmt_, i, v));
        return *this;
    }
    Statement& bind(int i, const std::string& v)
    {
        check(sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bindBytes(int i, const std::vector<unsigned char>& v)
    {
        // An empty vector may have no buffer, and a null blob pointer would store NULL.
        check(v.empty() ? sqlite3_bind_zeroblob(stmt_, i, 0)
                        : sqlite3_bind_blob(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }

    // True while a row is available.
    bool step()
    {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail(db_, rc, "registry statement failed");
        return false;
    }

    sqlite3_int64 integer(int col) const { return sqlite3_column_int64(stmt_, col); }
    std::string text(int col) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
    }
    std::vector<unsigned char> bytes(int col) const
    {
        const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, col));
        return p ? std::vector<unsigned char>(p, p + sqlite3_column_bytes(stmt_, col)) : std::vector<unsigned char>();
    }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            fail(db_, rc, "cannot bind a registry value");
    }

    sqlite3* db_;
    StatementCache* cache_ = nullptr;
    std::string sql_;
    sqlite3_stmt* stmt_ = nullptr;
};

void exec(sqlite3* db, const char* sql)
{
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(db, rc, std::string("registry command failed (") + sql + ")");
}

// One hive's connection in this process. A connection opened before fork() belongs to the
// parent: SQLite connections must not cross fork(), so the child abandons it unclosed and opens
// its own.
class Store {
public:
    std::mutex mutex;

    // The open connection for the current registry directory; call with `mutex` held.
    Connection connection(Hive hive)
    {
        const std::string file = hiveFile(hive);
        if (db_ && owner_ != getpid()) {
            cache_.abandon();
            db_ = nullptr;
        }
        if (db_ && file != file_)
            close();
        if (!db_)
            open(hive, file);
        return Connection{db_, &cache_};
    }

    void close()
    {
        if (db_ && owner_ == getpid()) {
            cache_.clear();
            sqlite3_close_v2(db_);
        }
        cache_.abandon();
        db_ = nullptr;
    }

private:
    void open(Hive hive, const std::string& file)
    {
        // A folder or file that cannot be made shows as a failure to open. The hive is made
        // here, so that it (and its journal, which takes its mode) is private from the start.
        if (hive == Hive::LocalMachine)
            takeOverAccountHive(file);
        createDirectories(parentDirectory(file));
        createPrivateFile(file);
        sqlite3* db = nullptr;
        const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            const std::string message = "cannot open the registry file " + file + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
            sqlite3_close(db);
            throw StoreError{statusOf(rc), message};
        }
        // The busy timeout counts from the last sign of progress, not from the first attempt: a
        // program that writes in a tight loop can hold the store for longer than any fixed
        // timeout while others wait, and those must not fail while it is still working.
        busy_.setFile(file);
        busy_.setTimeout(kBusyTimeout);
        sqlite3_busy_handler(db, &BusyWait::onBusy, &busy_);
        try {
            prepare(db);
        } catch (...) {
            sqlite3_close(db);
            throw;
        }
        db_ = db;
        file_ = file;
        owner_ = getpid();
    }

    // Read in a statement of its own that ends at once: a read left open would turn the
    // following BEGIN IMMEDIATE into a lock upgrade, which fails at once instead of waiting.
    static sqlite3_int64 schemaVersion(sqlite3* db)
    {
        Statement version(db, "PRAGMA user_version");
        return version.step() ? version.integer(0) : 0;
    }

    static void prepare(sqlite3* db)
    {
        sqlite3_extended_result_codes(db, 1);
        exec(db, "PRAGMA journal_mode=DELETE");
        exec(db, "PRAGMA synchronous=FULL");
        if (sqlite3_db_readonly(db, "main") == 1)
            return;  // a read-only hive is used as it is
        if (schemaVersion(db) >= kSchemaVersion)
            return;
        exec(db, "BEGIN IMMEDIATE");
        try {
            exec(db, kSchema);
            exec(db, ("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
            exec(db, "COMMIT");
        } catch (...) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    sqlite3* db_ = nullptr;
    std::string file_;
    pid_t owner_ = 0;
    BusyWait busy_;
    StatementCache cache_;
};

Store& storeOf(Hive hive)
{
    static Store stores[2];
    return stores[hive == Hive::LocalMachine ? 0 : 1];
}

// A transaction that rolls back unless committed. Writers take the write lock at once, so two
// writers never deadlock upgrading read locks; the busy timeout makes the later one wait.
class Transaction {
public:
    Transaction(const Connection& connection, bool write) : connection_(connection)
    {
        if (write && sqlite3_db_readonly(connection.db, "main") == 1)
            throw StoreError{RegStatus::AccessDenied, "the registry file is read-only"};
        Statement(connection, write ? "BEGIN IMMEDIATE" : "BEGIN").step();
    }
    ~Transaction()
    {
        if (open_)
            sqlite3_exec(connection_.db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit()
    {
        Statement(connection_, "COMMIT").step();
        open_ = false;
    }

private:
    Connection connection_;
    bool open_ = true;
};

// Runs `work(db)` in one transaction on the hive's store; a write that does not return Ok
// changes nothing.
template <class Work>
RegStatus run(Hive hive, bool write, Work&& work)
{
    lastError.clear();
    Store& store = storeOf(hive);
    std::lock_guard lock(store.mutex);
    try {
        const Connection connection = store.connection(hive);
        Transaction tx(connection, write);
        const RegStatus status = work(connection);
        if (status == RegStatus::Ok || !write)
            tx.commit();
        return status;
    } catch (const StoreError& e) {
        lastError = e.message;
        return e.status;
    } catch (const std::exception& e) {
        lastError = e.what();
        return RegStatus::Failed;
    }
}

RegStatus notFound(const std::string& message)
{
    lastError = message;
    return RegStatus::NotFound;
}

std::size_t utf8Length(const std::string& s)
{
    std::size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

// The key names of a path; empty levels ("A\\B", a leading or trailing '\') are skipped.
std::vector<std::string> splitPath(const std::string& path)
{
    std::vector<std::string> names;
    std::string_view rest(path);
    while (!rest.empty()) {
        const std::size_t cut = rest.find('\\');
        const std::string_view name = rest.substr(0, cut);
        if (!name.empty()) {
            if (utf8Length(std::string(name)) > kMaxKeyNameChars)
                throw StoreError{RegStatus::Failed, "key name longer than 255 characters: " + std::string(name)};
            names.emplace_back(name);
        }
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }
    return names;
}

void checkValueName(const std::string& name)
{
    if (utf8Length(name) > kMaxValueNameChars)
        throw StoreError{RegStatus::Failed, "value name longer than 16383 characters"};
}

std::optional<sqlite3_int64> childKey(const Connection& db, sqlite3_int64 parent, const std::string& name)
{
    Statement q(db, "SELECT id FROM reg_key WHERE parent = ?1 AND fold = ?2");
    q.bind(1, parent).bind(2, regFoldName(name));
    if (q.step())
        return q.integer(0);
    return std::nullopt;
}

// In a sound hive every key is met once on the way down from the root. A damaged hive can hold
// a key row that takes the root's id or lies below itself; a walk that meets a key it has passed
// already stops there and reports the damage instead of going round for ever.
[[noreturn]] void damaged(const std::string& keyPath)
{
    throw StoreError{RegStatus::Failed, "the registry is damaged: the key " + keyPath
                                            + " leads back to a key above it; delete that key to repair the hive"};
}

std::string joinNames(const std::vector<std::string>& names, std::size_t count)
{
    std::string path;
    for (std::size_t i = 0; i < count; ++i)
        path += (i == 0 ? "" : "\\") + names[i];
    return path;
}

enum class Missing { Fail, Create };

// The ids of the keys along the path, the root's first; nothing when a level is missing (unless
// missing levels are made, with the names as given). A path that passes a key twice is refused
// as damaged, except that with `mayEndOnDamage` its last level may be the damaged row itself.
std::optional<std::vector<sqlite3_int64>> keyChain(const Connection& db, const std::string& path, Missing missing,
                                                   bool mayEndOnDamage = false)
{
    const std::vector<std::string> names = splitPath(path);
    std::vector<sqlite3_int64> chain{kRootId};
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::optional<sqlite3_int64> child = childKey(db, chain.back(), names[i]);
        if (!child) {
            if (missing == Missing::Fail)
                return std::nullopt;
            Statement insert(db, "INSERT INTO reg_key(parent, name, fold) VALUES(?1, ?2, ?3)");
            insert.bind(1, chain.back()).bind(2, names[i]).bind(3, regFoldName(names[i])).step();
            child = sqlite3_last_insert_rowid(db.db);
        }
        const bool passed = std::find(chain.begin(), chain.end(), *child) != chain.end();
        if (passed && !(mayEndOnDamage && i + 1 == names.size()))
            damaged(joinNames(names, i + 1));
        chain.push_back(*child);
    }
    return chain;
}

std::optional<sqlite3_int64> findKey(const Connection& db, const std::string& path)
{
    const auto chain = keyChain(db, path, Missing::Fail);
    return chain ? std::optional(chain->back()) : std::nullopt;
}

// The key's id, creating every missing level with the names as given.
sqlite3_int64 makeKey(const Connection& db, const std::string& path)
{
    return keyChain(db, path, Missing::Create)->back();
}

// The ids of the key and of every key below it, the key's first. `above` are the ids on the way
// down to it; a key met twice makes the hive damaged.
std::vector<sqlite3_int64> keyTree(const Connection& db, const std::string& path, std::vector<sqlite3_int64> above)
{
    std::vector<sqlite3_int64> tree{above.back()};
    std::vector<std::string> paths{path};
    std::unordered_set<sqlite3_int64> seen(above.begin(), above.end());
    for (std::size_t i = 0; i < tree.size(); ++i) {
        Statement children(db, "SELECT id, name FROM reg_key WHERE parent = ?1");
        children.bind(1, tree[i]);
        while (children.step()) {
            const sqlite3_int64 child = children.integer(0);
            std::string childPath = paths[i] + "\\" + children.text(1);
            if (!seen.insert(child).second)
                damaged(childPath);
            tree.push_back(child);
            paths.push_back(std::move(childPath));
        }
    }
    return tree;
}

std::vector<std::string> names(const Connection& db, const char* sql, sqlite3_int64 id)
{
    std::vector<std::string> out;
    Statement q(db, sql);
    q.bind(1, id);
    while (q.step())
        out.push_back(q.text(0));
    return out;
}

// A stored value; the column's storage class decides nothing, the type column does.
RegValue readValue(const Statement& q, int typeCol, int dataCol)
{
    RegValue v;
    v.type = static_cast<RegType>(q.integer(typeCol));
    switch (v.type) {
    case RegType::Text: v.text = q.text(dataCol); break;
    case RegType::Number: v.number = static_cast<std::uint32_t>(q.integer(dataCol)); break;
    default: v.bytes = q.bytes(dataCol); break;
    }
    return v;
}

bool isRoot(const std::string& path)
{
    return path.find_first_not_of('\\') == std::string::npos;
}

}  // namespace

std::string regFoldName(const std::string& name)
{
    return foldUpperText(name);
}

RegStatus regCreateKey(Hive hive, const std::string& path)
{
    return run(hive, true, [&](const Connection& db) {
        makeKey(db, path);
        return RegStatus::Ok;
    });
}

bool regKeyExists(Hive hive, const std::string& path)
{
    if (isRoot(path))
        return true;
    bool found = false;
    run(hive, false, [&](const Connection& db) {
        found = findKey(db, path).has_value();
        return RegStatus::Ok;
    });
    return found;
}

RegStatus regDeleteKey(Hive hive, const std::string& path)
{
    if (isRoot(path)) {
        lastError = "the root of a hive cannot be deleted";
        return RegStatus::AccessDenied;
    }
    return run(hive, true, [&](const Connection& db) {
        const auto chain = keyChain(db, path, Missing::Fail, true);
        if (!chain)
            return notFound("no such key: " + path);
        const sqlite3_int64 id = chain->back();
        if (std::find(chain->begin(), chain->end() - 1, id) != chain->end() - 1) {
            // The damaged row itself: only the row goes; its id, and the values and keys below
            // that id, belong to the key above it.
            Statement row(db, "DELETE FROM reg_key WHERE parent = ?1 AND id = ?2");
            row.bind(1, (*chain)[chain->size() - 2]).bind(2, id).step();
            return RegStatus::Ok;
        }
        for (const sqlite3_int64 key : keyTree(db, path, *chain)) {
            Statement values(db, "DELETE FROM reg_value WHERE key = ?1");
            values.bind(1, key).step();
            Statement row(db, "DELETE FROM reg_key WHERE id = ?1");
            row.bind(1, key).step();
        }
        return RegStatus::Ok;
    });
}

std::vector<std::string> regSubKeys(Hive hive, const std::string& path)
{
    std::vector<std::string> out;
    run(hive, false, [&](const Connection& db) {
        if (const auto id = findKey(db, path))
            out = names(db, "SELECT name FROM reg_key WHERE parent = ?1 ORDER BY fold, name", *id);
        return RegStatus::Ok;
    });
    return out;
}

std::vector<std::string> regValueNames(Hive hive, const std::string& path)
{
    std::vector<std::string> out;
    run(hive, false, [&](const Connection& db) {
        if (const auto id = findKey(db, path))
            out = names(db, "SELECT name FROM reg_value WHERE key = ?1 ORDER BY id", *id);
        return RegStatus::Ok;
    });
    return out;
}

RegStatus regQueryValue(Hive hive, const std::string& path, const std::string& name, RegValue& value)
{
    return run(hive, false, [&](const Connection& db) {
        const auto id = findKey(db, path);
        if (!id)
            return notFound("no such key: " + path);
        Statement q(db, "SELECT type, data FROM reg_value WHERE key = ?1 AND fold = ?2");
        q.bind(1, *id).bind(2, regFoldName(name));
        if (!q.step())
            return notFound("no such value: " + name);
        value = readValue(q, 0, 1);
        return RegStatus::Ok;
    });
}

std::optional<RegValue> regGetValue(Hive hive, const std::string& path, const std::string& name)
{
    RegValue value;
    if (regQueryValue(hive, path, name, value) != RegStatus::Ok)
        return std::nullopt;
    return value;
}

namespace {

bool knownType(const RegValue& value)
{
    return value.type == RegType::Text || value.type == RegType::Number || value.type == RegType::Binary;
}

void writeValue(const Connection& db, sqlite3_int64 key, const std::string& name, const RegValue& value)
{
    checkValueName(name);
    // On a name that differs only in case the first spelling stays, as on Windows.
    Statement upsert(db,
        "INSERT INTO reg_value(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
        "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
    upsert.bind(1, key).bind(2, name).bind(3, regFoldName(name)).bind(4, static_cast<sqlite3_int64>(value.type));
    switch (value.type) {
    case RegType::Text: upsert.bind(5, value.text); break;
    case RegType::Number: upsert.bind(5, static_cast<sqlite3_int64>(value.number)); break;
    case RegType::Binary: upsert.bindBytes(5, value.bytes); break;
    }
    upsert.step();
}

RegStatus unknownType(const RegValue& value)
{
    lastError = "unknown registry value type " + std::to_string(static_cast<int>(value.type));
    return RegStatus::Failed;
}

}  // namespace

RegStatus regSetValue(Hive hive, const std::string& path, const std::string& name, const RegValue& value)
{
    if (!knownType(value))
        return unknownType(value);
    return run(hive, true, [&](const Connection& db) {
        writeValue(db, makeKey(db, path), name, value);
        return RegStatus::Ok;
    });
}

RegStatus regSetValues(Hive hive, const std::string& path, const std::vector<std::pair<std::string, RegValue>>& values)
{
    for (const auto& [name, value] : values) {
        if (!knownType(value))
            return unknownType(value);
    }
    return run(hive, true, [&](const Connection& db) {
        const sqlite3_int64 key = makeKey(db, path);
        for (const auto& [name, value] : values)
            writeValue(db, key, name, value);
        return RegStatus::Ok;
    });
}

RegStatus regDeleteValue(Hive hive, const std::string& path, const std::string& name)
{
    return run(hive, true, [&](const Connection& db) {
        const auto id = findKey(db, path);
        if (!id)
            return notFound("no such key: " + path);
        Statement del(db, "DELETE FROM reg_value WHERE key = ?1 AND fold = ?2");
        del.bind(1, *id).bind(2, regFoldName(name)).step();
        if (sqlite3_changes(db.db) == 0)
            return notFound("no such value: " + name);
        return RegStatus::Ok;
    });
}

bool regHiveWritable(Hive hive)
{
    // Writing also creates the journal beside the file, so the folder must be writable too.
    namespace fs = std::filesystem;
    const fs::path file = hiveFile(hive);
    std::error_code ec;
    if (fs::exists(file, ec))
        return access(file.c_str(), W_OK) == 0 && access(file.parent_path().c_str(), W_OK | X_OK) == 0;
    // A missing file is made on first use, together with every missing folder above it.
    fs::path dir = file.parent_path();
    while (!dir.empty() && !fs::exists(dir, ec) && dir != dir.parent_path())
        dir = dir.parent_path();
    return fs::is_directory(dir, ec) && access(dir.c_str(), W_OK | X_OK) == 0;
}

std::string regLastError()
{
    return lastError;
}

void regCloseStores()
{
    for (Hive hive : {Hive::LocalMachine, Hive::CurrentUser}) {
        Store& store = storeOf(hive);
        std::lock_guard lock(store.mutex);
        store.close();
    }
}

}  // namespace win

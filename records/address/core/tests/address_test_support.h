// Fixtures of the address-record tests: a temporary folder that also serves as program,
// registry and runtime folder, a real address database made from the schema sources, a batch
// executor over a connection to it that records (and on request refuses) statements, and a
// receiver for the reports of worker threads.
#pragma once

#include "base/rights/next_id.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/win/registry.h"
#include "records/address/core/address_commands.h"
#include "tests/support/hang_bound.h"
#include "tests/support/temp_dir.h"


#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace addresstest {

// The shared temporary folder, which is also the program, registry and runtime folder.
class TempFolder : public testsupport::TempDir {
public:
    TempFolder() {
        for (const char* sub : {"program/Database", "registry", "runtime"})
            std::filesystem::create_directories(path() + sub);
        ::setenv("RUR_PROGRAM_DIR", (path() + "program/").c_str(), 1);
        ::setenv("RUR_REGISTRY_DIR", (path() + "registry/").c_str(), 1);
        ::setenv("RUR_RUNTIME_DIR", (path() + "runtime/").c_str(), 1);
        win::regCloseStores();  // the registry opens its files below the new folder
    }
    ~TempFolder() { win::regCloseStores(); }

    std::string programDirectory() const { return path() + "program/"; }
};

inline std::string readSource(const std::string& relative) {
    std::ifstream in(std::string(RUR_SOURCE_DIR) + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a script of several statements on a connection; SQLite's message when it fails.
inline std::string runScript(WTransaction& transaction, const std::string& sql) {
    if (transaction.ExecuteDirect(sql))
        return {};
    return transaction.GetErrors().empty() ? "failed" : transaction.GetErrors().front().Message;
}

// A new address database at path, from data/schema/address.sql and seed.sql.
inline void createAddressDatabase(const std::string& path) {
    WTransaction transaction;
    transaction.SetDatabaseFile(path);
    transaction.SetCreateIfMissing(true);
    if (!transaction.Connect())
        throw std::runtime_error("cannot create " + path);
    for (const char* source : {"data/schema/address.sql", "data/schema/seed.sql"}) {
        const std::string error = runScript(transaction, readSource(source));
        if (!error.empty())
            throw std::runtime_error(std::string(source) + ": " + error);
    }
}

// Every row of a query as one text each, columns joined by '|', NULL written as "<null>".
inline std::vector<std::string> rows(WTransaction& transaction, const std::string& sql) {
    WQuery query(&transaction);
    std::vector<std::string> out;
    if (!query.Open(sql))
        throw std::runtime_error("query failed: " + sql);
    for (bool on = query.MoveFirst(); on; on = query.MoveNext()) {
        std::string row;
        for (int c = 1; c <= query.GetColumnCount(); ++c) {
            if (c > 1)
                row += '|';
            row += query.IsNull(c) ? "<null>" : query.GetString(c);
        }
        out.push_back(row);
    }
    return out;
}

inline std::string value(WTransaction& transaction, const std::string& sql) {
    const std::vector<std::string> all = rows(transaction, sql);
    return all.empty() ? "<no row>" : all.front();
}

// Stands in for the write path: executes on a real connection, inside a transaction for a
// batch, and remembers what it executed. failAt refuses the statement with that number
// (counting from 0) as a failed write would.
class RecordingExecutor {
public:
    explicit RecordingExecutor(WTransaction& transaction) : transaction_(transaction), query_(&transaction) {}

    addresscore::BatchExecutor batch() {
        return addresscore::BatchExecutor{
            [this](const std::string& sql) { return execute(sql); },
            [this] {
                ++begun;
                return transaction_.SetAutoCommit(false);
            },
            [this] {
                ++committed;
                const bool ok = transaction_.Commit();
                transaction_.SetAutoCommit(true);
                return ok;
            },
            [this] {
                ++rolledBack;
                transaction_.Rollback();
                transaction_.SetAutoCommit(true);
            }};
    }

    bool execute(const std::string& sql) {
        const int number = static_cast<int>(executed.size());
        executed.push_back(sql);
        if (number == failAt)
            return false;
        return query_.Execute(sql);
    }

    std::vector<std::string> executed;
    int failAt = -1;
    int begun = 0;
    int committed = 0;
    int rolledBack = 0;

private:
    WTransaction& transaction_;
    WQuery query_;
};

// The main window's id source for a client number, on the given connection.
inline addresscore::NextIdFunction nextIdOf(WTransaction& transaction, int clientNumber) {
    return [&transaction, clientNumber](const std::string& table, const std::string& column) {
        return apprights::GetNextId(transaction, table, column, clientNumber, {});
    };
}

// Collects the reports of a worker thread, which arrive on that thread.
template <typename T>
class Reports {
public:
    void add(T value) {
        {
            std::lock_guard lock(mutex_);
            values_.push_back(std::move(value));
        }
        changed_.notify_all();
    }
    // Waits until at least count reports arrived; false after the timeout (a bound against a
    // hang, never a measure of speed).
    bool waitFor(std::size_t count, std::chrono::milliseconds timeout = testsupport::kHangBound) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return values_.size() >= count; });
    }
    std::vector<T> values() {
        std::lock_guard lock(mutex_);
        return values_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<T> values_;
};

}  // namespace addresstest

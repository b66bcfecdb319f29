// Single-row updates per second through the write path, with synchronisation off (execute only)
// and on (execute, journal file flushed to disk, commit), beside the write path's two floors
// measured on the same kind of file: the same update committed by plain SQLite, and a journal
// file of the same size written and flushed by plain code. Each case at three sizes of the
// statement: a company name of 16, 1,000 and 100,000 bytes. Beside them a person's field saved as
// the pages save it, a batch of two statements.
#include "base/journal/sql_journal.h"
#include "base/journal/write_path.h"
#include "platform/data/wtransaction.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A company name of that many bytes, different for each i.
std::string nameOf(long i, std::int64_t bytes)
{
    std::string name = "company " + std::to_string(i) + " ";
    name.resize(static_cast<std::size_t>(std::max<std::int64_t>(bytes, 1)), 'x');
    return name;
}

std::string updateOf(long i, std::int64_t bytes)
{
    return "update address set companyname = '" + nameOf(i, bytes) + "', datechanged = now() where addressid = " +
           std::to_string(i % 1000 + 1);
}

// A database of 1,000 addresses in the folder, with its "Sync" folder beside it.
std::string makeDatabase(const std::string& folder)
{
    const std::string database = folder + "/local.DB";
    std::filesystem::create_directories(folder + "/Sync");
    sqlite3* db = nullptr;
    sqlite3_open(database.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE ADDRESS (ADDRESSID INTEGER PRIMARY KEY, COMPANYNAME TEXT, DATECHANGED TEXT);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)"
                 " INSERT INTO ADDRESS SELECT i, 'company ' || i, NULL FROM n;"
                 "CREATE TABLE PERSON (PERSONID INTEGER PRIMARY KEY, ADDRESSID INTEGER, PHONE2 TEXT);"
                 "INSERT INTO PERSON SELECT ADDRESSID, ADDRESSID, NULL FROM ADDRESS;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return database;
}

// The write path on a database of 1,000 addresses in the folder, its journal beside it.
struct Writer {
    Writer(const std::string& folder, bool syncOn) : journal(folder + "/Sync")
    {
        connection.SetDatabaseFile(makeDatabase(folder));
        connection.Connect();
        journal.setEnabled(syncOn);
        journal.InitializeTempFileName();
        writer.emplace(connection, journal, [](std::string_view, int) {});
    }
    WTransaction connection;
    journal::SqlJournal journal;
    std::optional<journal::WritePath> writer;
};

void BM_UpdateDB(benchmark::State& state)
{
    const bool syncOn = state.range(0) != 0;
    const std::int64_t bytes = state.range(1);
    const testsupport::TempDir temp;
    Writer run(temp.directory(), syncOn);
    long i = 0;
    for (auto _ : state) {
        ++i;
        if (!run.writer->UpdateDB(updateOf(i, bytes))) {
            state.SkipWithError("UpdateDB failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// A field of a person saved as the pages save it: the person's column and its address's change
// date, two statements in one batch (synchronisation on).
void BM_PersonFieldSave(benchmark::State& state)
{
    const testsupport::TempDir temp;
    Writer run(temp.directory(), true);
    long i = 0;
    for (auto _ : state) {
        ++i;
        const std::string id = std::to_string(i % 1000 + 1);
        const std::vector<std::string> statements = {
            "update person set phone2 = '" + nameOf(i, 16) + "' where personid = " + id,
            "update address set datechanged = now() where addressid = " + id};
        if (!run.writer->UpdateBatch(statements, nullptr, journal::Secrets::None)) {
            state.SkipWithError("UpdateBatch failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// Floor: the same update committed by plain SQLite (its own transaction, rollback journal).
void BM_FloorCommit(benchmark::State& state)
{
    const testsupport::TempDir temp;
    const std::string database = makeDatabase(temp.directory());
    sqlite3* db = nullptr;
    sqlite3_open(database.c_str(), &db);
    const std::int64_t bytes = state.range(0);
    long i = 0;
    for (auto _ : state) {
        ++i;
        const std::string statement = "update address set companyname = '" + nameOf(i, bytes) +
                                      "', datechanged = '2026-12-14 10:00:00' where addressid = " +
                                      std::to_string(i % 1000 + 1);
        if (sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            state.SkipWithError("update failed");
            break;
        }
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations());
}

// Floor: one journal file of the statement's size, written and flushed by plain code.
void BM_FloorFlushedFile(benchmark::State& state)
{
    const testsupport::TempDir temp;
    const std::string sync = temp.directory() + "/Sync/";
    std::filesystem::create_directories(sync);
    const std::int64_t bytes = state.range(0);
    long i = 0;
    for (auto _ : state) {
        ++i;
        const std::string statement = updateOf(i, bytes);
        char name[32];
        std::snprintf(name, sizeof name, "SQL%05lX.TMP", i);
        const int fd = ::open((sync + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, statement.data(), statement.size()) != static_cast<ssize_t>(statement.size()) ||
            ::fsync(fd) != 0) {
            state.SkipWithError("journal file failed");
            break;
        }
        ::close(fd);
    }
    state.SetItemsProcessed(state.iterations());
}

constexpr std::int64_t kNameBytes[] = {16, 1000, 100000};

void SyncAndSizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"sync", "bytes"})->Unit(benchmark::kMicrosecond)->UseRealTime();
    for (const std::int64_t sync : {0, 1})
        for (const std::int64_t bytes : kNameBytes)
            b->Args({sync, bytes});
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->ArgName("bytes")->Unit(benchmark::kMicrosecond)->UseRealTime();
    for (const std::int64_t bytes : kNameBytes)
        b->Arg(bytes);
}

BENCHMARK(BM_UpdateDB)->Apply(SyncAndSizes);
BENCHMARK(BM_PersonFieldSave)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FloorCommit)->Apply(Sizes);
BENCHMARK(BM_FloorFlushedFile)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();

// Single-row updates per second through the write path, with synchronisation off (execute only)
// and on (execute, journal file flushed to disk, commit).
#include "base/journal/sql_journal.h"
#include "base/journal/write_path.h"
#include "platform/data/wtransaction.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

void BM_UpdateDB(benchmark::State& state)
{
    const bool syncOn = state.range(0) != 0;
    const testsupport::TempDir temp;
    const std::string folder = temp.directory();
    const std::string database = folder + "/local.DB";
    std::filesystem::create_directories(folder + "/Sync");
    sqlite3* db = nullptr;
    sqlite3_open(database.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE ADDRESS (ADDRESSID INTEGER PRIMARY KEY, COMPANYNAME TEXT, DATECHANGED TEXT);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)"
                 " INSERT INTO ADDRESS SELECT i, 'company ' || i, NULL FROM n;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    {
        WTransaction connection;
        connection.SetDatabaseFile(database);
        connection.Connect();
        journal::SqlJournal journal(folder + "/Sync");
        journal.setEnabled(syncOn);
        journal.InitializeTempFileName();
        journal::WritePath writer(connection, journal, [](std::string_view, int) {});
        long i = 0;
        for (auto _ : state) {
            ++i;
            const std::string statement = "update address set companyname = 'company " + std::to_string(i) +
                                          "', datechanged = now() where addressid = " + std::to_string(i % 1000 + 1);
            if (!writer.UpdateDB(statement)) {
                state.SkipWithError("UpdateDB failed");
                break;
            }
        }
        state.SetItemsProcessed(state.iterations());
    }
}

BENCHMARK(BM_UpdateDB)->ArgName("sync")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

// Cost of the data layer over the raw SQLite API: 10,000, 100,000 and 1,000,000 single-row INSERT
// and SELECT statements each way, on the same file database under the same conditions (inserts
// inside one transaction, selects in automatic commit, over a table of 1,000,000 rows). Prints the
// layer/raw time ratio per pair and size.
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kSizes[] = {10000, 100000, 1000000};
// Must equal the row count written into the schema text of prepareDatabase. If it were larger, the
// selects would ask for ids that are not there and check would end the program.
constexpr int kLookupRows = 1000000;
std::string gDatabaseFile;

// Ends the whole run at the first failure, so no ratio is printed from a broken measurement. The
// measured loops call it too, on the raw and the layer side alike.
void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "benchmark setup failed: %s\n", what);
        std::exit(1);
    }
}

// The raw connection opened with the same flags and busy wait as the layer opens its own, so both
// pay the same per statement; nothing of the layer is registered on it.
sqlite3* openRaw() {
    // Without SQLITE_OPEN_CREATE the file has to exist, so prepareDatabase must have run. NOMUTEX
    // drops the connection's own lock, which requires that no two threads use it at once.
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(gDatabaseFile.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) ==
              SQLITE_OK,
          "open");
    sqlite3_busy_timeout(db, 5000);
    return db;
}

// Each run counts its ids from 1 again, so rows left by the previous size would violate the
// primary key.
void resetTable(sqlite3* db, const char* table) {
    std::string sql = std::string("delete from ") + table;
    check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK, "delete");
}

// Only the loop over state is timed. Emptying the table, preparing the statement and the final
// COMMIT stay outside, as they do in LayerInsert.
void RawInsert(benchmark::State& state) {
    sqlite3* db = openRaw();
    resetTable(db, "raw_rows");
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db, "insert into raw_rows (id, name, value) values (?, ?, ?)", -1, &stmt, nullptr) ==
              SQLITE_OK,
          "prepare");
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    int id = 0;
    for (auto _ : state) {
        ++id;
        std::string name = "name " + std::to_string(id);
        sqlite3_bind_int64(stmt, 1, id);
        // SQLITE_TRANSIENT makes SQLite take its own copy, since name is gone at the end of the
        // iteration.
        sqlite3_bind_text(stmt, 2, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(stmt, 3, id * 7);
        check(sqlite3_step(stmt) == SQLITE_DONE, "insert");
        // Needed before the next round, because a statement that has been stepped refuses new
        // bindings.
        sqlite3_reset(stmt);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // The statement goes first: sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

void LayerInsert(benchmark::State& state) {
    WTransaction t;
    t.SetDatabaseFile(gDatabaseFile);
    // Puts all inserts into one transaction, matching the BEGIN of RawInsert. The Commit after the
    // loop ends it.
    t.SetAutoCommit(false);
    check(t.Connect(), "connect");
    WQuery q(&t);
    check(q.Execute("delete from layer_rows"), "delete");
    // The text is set once and the loop only changes parameters, the counterpart of the single
    // prepare in RawInsert.
    q.SetSQL("insert into layer_rows (id, name, value) values (?, ?, ?)");
    int id = 0;
    for (auto _ : state) {
        ++id;
        q.SetParameter(1, id);
        q.SetParameter(2, "name " + std::to_string(id));
        q.SetParameter(3, id * 7);
        check(q.Execute(), "insert");
    }
    check(t.Commit(), "commit");
}

// Every statement a new text with its values written in, as the central write path runs them.
std::string literalInsert(const char* table, int id) {
    // For id 3 the values are (3, 'name 3', 21). The name holds no quote, so nothing has to be
    // escaped.
    return std::string("insert into ") + table + " (id, name, value) values (" + std::to_string(id) + ", 'name " +
           std::to_string(id) + "', " + std::to_string(id * 7) + ")";
}

// Here preparing and finalizing belong to the timed work, since no two statements share a text.
void RawInsertLiteral(benchmark::State& state) {
    sqlite3* db = openRaw();
    resetTable(db, "raw_rows");
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    int id = 0;
    for (auto _ : state) {
        std::string sql = literalInsert("raw_rows", ++id);
        sqlite3_stmt* stmt = nullptr;
        check(sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) == SQLITE_OK,
              "prepare");
        check(sqlite3_step(stmt) == SQLITE_DONE, "insert");
        sqlite3_finalize(stmt);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Execute gets a new text each time, so this pair compares the cost of statements that cannot be
// reused.
void LayerInsertLiteral(benchmark::State& state) {
    WTransaction t;
    t.SetDatabaseFile(gDatabaseFile);
    t.SetAutoCommit(false);
    check(t.Connect(), "connect");
    WQuery q(&t);
    check(q.Execute("delete from layer_rows"), "delete");
    int id = 0;
    for (auto _ : state)
        check(q.Execute(literalInsert("layer_rows", ++id)), "insert");
    check(t.Commit(), "commit");
}

void RawSelect(benchmark::State& state) {
    sqlite3* db = openRaw();
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db, "select name, value from lookup where id = ?", -1, &stmt, nullptr) == SQLITE_OK,
          "prepare");
    int id = 0;
    std::int64_t sum = 0;
    for (auto _ : state) {
        // Runs through 1 to 1,000,000 and starts over: 0 gives 1, and 1,000,000 % 1,000,000 + 1
        // gives 1 again, so each lookup finds a row.
        id = id % kLookupRows + 1;
        sqlite3_bind_int64(stmt, 1, id);
        check(sqlite3_step(stmt) == SQLITE_ROW, "select");
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        // Copies the text into a string because LayerSelect also ends up with one; otherwise the
        // raw side would do less work.
        std::string name(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
        sum += sqlite3_column_int64(stmt, 1) + static_cast<std::int64_t>(name.size());
        // The second step runs the statement to its end, past the one row the id can match.
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    // Keeps the compiler from dropping the reads whose results go nowhere but into the sum.
    benchmark::DoNotOptimize(sum);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

void LayerSelect(benchmark::State& state) {
    WTransaction t;
    t.SetDatabaseFile(gDatabaseFile);
    check(t.Connect(), "connect");
    WQuery q(&t);
    q.SetSQL("select name, value from lookup where id = ?");
    int id = 0;
    std::int64_t sum = 0;
    for (auto _ : state) {
        id = id % kLookupRows + 1;
        q.SetParameter(1, id);
        // Open runs the statement again with the new id. The count has to be 1, as the id is the
        // primary key.
        check(q.Open() && q.GetRowCount() == 1, "select");
        std::string name = q.GetString(1);
        sum += q.GetLong(2) + static_cast<std::int64_t>(name.size());
    }
    benchmark::DoNotOptimize(sum);
}

// Keeps the total time of each benchmark so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // With repetitions the library also reports aggregates such as mean and median. Only real
    // iterations are kept, or those would count as measurements. The time stored is the total of
    // the run in seconds, not the time per statement.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                seconds_[run.run_name.str()].push_back(run.real_accumulated_time);
        ConsoleReporter::ReportRuns(runs);
    }
    // A layer time of 0.30 s against a raw time of 0.20 s prints 1.50. A pair with a side that did
    // not run, for example because of a filter, has time 0 and is left out, which also avoids
    // dividing by zero.
    void printRatios() const {
        const std::pair<const char*, const char*> pairs[] = {
            {"LayerInsert", "RawInsert"}, {"LayerInsertLiteral", "RawInsertLiteral"}, {"LayerSelect", "RawSelect"}};
        for (const int statements : kSizes)
            for (const auto& [layer, raw] : pairs) {
                const double l = find(layer, statements), r = find(raw, statements);
                if (l > 0 && r > 0)
                    std::printf("%-20s layer/raw = %.2f  (%.3f s / %.3f s for %d statements)\n", layer, l / r, l,
                                r, statements);
            }
    }

private:
    // The median of the repetitions when there are several, else the one run.
    double find(const std::string& name, int statements) const {
        // The library appends "/iterations:10000" to the name, so a slash follows the size. Ending
        // the prefix with it keeps "RawInsert/10000/" from matching the runs of 100000.
        const std::string prefix = name + "/" + std::to_string(statements) + "/";
        std::vector<double> found;
        for (const auto& [run, seconds] : seconds_)
            if (run.rfind(prefix, 0) == 0)
                found.insert(found.end(), seconds.begin(), seconds.end());
        if (found.empty())
            return 0;
        std::sort(found.begin(), found.end());
        // With an even number of runs this is the upper of the two middle values: of four, the
        // third.
        return found[found.size() / 2];
    }
    std::map<std::string, std::vector<double>> seconds_;
};

void prepareDatabase(const std::string& folder) {
    // The benchmarks open their connections by this global path, so it has to be set before any of
    // them runs.
    gDatabaseFile = folder + "/bench.db";
    sqlite3* db = nullptr;
    check(sqlite3_open(gDatabaseFile.c_str(), &db) == SQLITE_OK, "create");
    // The lookup rows follow the same pattern as the inserted ones: row 3 is (3, 'name 3', 21).
    // The limit in the recursion has to change together with kLookupRows.
    const char* schema = "create table raw_rows (id integer primary key, name text, value integer);"
                         "create table layer_rows (id integer primary key, name text, value integer);"
                         "create table lookup (id integer primary key, name text, value integer);"
                         "begin;"
                         "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000000) "
                         "insert into lookup select i, 'name ' || i, i * 7 from n;"
                         "commit;";
    check(sqlite3_exec(db, schema, nullptr, nullptr, nullptr) == SQLITE_OK, "schema");
    sqlite3_close(db);
}

}  // namespace

int main(int argc, char** argv) {
    // Declared first so that the folder object lives until main returns, after the last benchmark
    // has closed its connection.
    const testsupport::TempDir temp;
    const std::string folder = temp.directory();
    prepareDatabase(folder);

    // The names must match the pairs in printRatios, which finds the times by name and size.
    // Iterations fixes the number of statements instead of letting the library choose it, so both
    // sides of a pair do equal work.
    for (auto fn : {std::make_pair("RawInsert", RawInsert), std::make_pair("LayerInsert", LayerInsert),
                    std::make_pair("RawInsertLiteral", RawInsertLiteral),
                    std::make_pair("LayerInsertLiteral", LayerInsertLiteral),
                    std::make_pair("RawSelect", RawSelect), std::make_pair("LayerSelect", LayerSelect)})
        for (const int statements : kSizes)
            benchmark::RegisterBenchmark((std::string(fn.first) + "/" + std::to_string(statements)).c_str(), fn.second)
                ->Iterations(statements)
                ->Unit(benchmark::kMicrosecond);

    benchmark::Initialize(&argc, argv);
    // The reporter collects the times while the benchmarks run, so the ratios can only be printed
    // afterwards.
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();

    return 0;
}

// The cost of the journal replay: 10,000 single-row journal files replayed on a server file
// against the same 10,000 statements run directly on SQLite in one transaction. Prints the
// ratio of the two at the end.
#include "upload/journal_replay.h"

#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

constexpr int kStatements = 10000;

std::string scratch()
{
    static const testsupport::TempDir folder;
    return folder.path();
}

std::string statement(int i)
{
    return "insert into address (addressid, companyname, city) values (" + std::to_string(i) + ", 'Company " +
           std::to_string(i) + "', 'Bregenz')";
}

// A fresh server file with the one table the statements write.
std::string freshServer()
{
    const std::string path = scratch() + "server.db";
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = DELETE;"
                     "CREATE TABLE address (addressid INTEGER PRIMARY KEY, companyname TEXT, city TEXT)",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

void writeJournal(const std::string& directory)
{
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    for (int i = 1; i <= kStatements; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "SQL%05X.TMP", i);
        std::ofstream(directory + name, std::ios::binary) << statement(i);
    }
}

void BM_ReplayJournalFiles(benchmark::State& state)
{
    const std::string journal = scratch() + "Sync/";
    for (auto _ : state) {
        state.PauseTiming();
        writeJournal(journal);
        upload::ReplaySettings settings;
        settings.journalDirectory = journal;
        settings.databaseFile = freshServer();
        upload::JournalReplay replay(settings, {});
        state.ResumeTiming();
        replay.SynchronizeThread();
        if (!replay.applied() || !std::filesystem::is_empty(journal))
            state.SkipWithError("the replay left files behind");
    }
    state.SetItemsProcessed(state.iterations() * kStatements);
}

void BM_DirectStatementsOnSqlite(benchmark::State& state)
{
    std::vector<std::string> statements;
    for (int i = 1; i <= kStatements; ++i)
        statements.push_back(statement(i));
    for (auto _ : state) {
        state.PauseTiming();
        const std::string server = freshServer();
        state.ResumeTiming();
        sqlite3* db = nullptr;
        sqlite3_open(server.c_str(), &db);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const std::string& sql : statements)
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * kStatements);
}

BENCHMARK(BM_ReplayJournalFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DirectStatementsOnSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Keeps the real time per iteration of each benchmark for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            seconds[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv)
{
    // Program, registry and runtime folders of the benchmark's own.
    ::setenv("RUR_PROGRAM_DIR", scratch().c_str(), 1);
    ::setenv("RUR_REGISTRY_DIR", scratch().c_str(), 1);
    ::setenv("RUR_RUNTIME_DIR", scratch().c_str(), 1);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double replay = 0, direct = 0;
    for (const auto& [name, seconds] : reporter.seconds) {
        if (name.rfind("BM_ReplayJournalFiles", 0) == 0)
            replay = seconds;
        else if (name.rfind("BM_DirectStatementsOnSqlite", 0) == 0)
            direct = seconds;
    }
    if (replay > 0 && direct > 0)
        std::printf("replay of %d journal files takes %.1f times as long as the statements run directly "
                    "(%.3f s against %.3f s)\n",
                    kStatements, replay / direct, replay, direct);
    std::filesystem::remove_all(scratch());
    benchmark::Shutdown();
    return 0;
}

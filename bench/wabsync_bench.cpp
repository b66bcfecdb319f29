// The address-book mirror on 100,000 persons (50,000 generated addresses with two persons each,
// read by a user with the all-read right): a first run into an empty folder, a run after 1% of
// the persons changed, and beside them the floors of writing as many small files through a
// temporary name and a rename: in batches as the mirror writes them, and one flush per file.
#include "bench/search_data.h"
#include "platform/data/wtransaction.h"
#include "platform/win/file_batch.h"
#include "platform/win/files.h"
#include "wabsync/engine/sync_engine.h"
#include "wabsync/vcard/vcard_folder.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

constexpr int kAddresses = 50000;
constexpr int kPersons = 2 * kAddresses;
constexpr int kChanged = kPersons / 100;
// A card of the mirror is 400 to 600 bytes; the floors write files of this size.
constexpr std::size_t kSmallFile = 500;
// The one-flush-per-file floor is measured on fewer files and given per file.
constexpr int kPerFileSample = 2000;

[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "wabsync_bench: %s\n", why.c_str());
    std::exit(1);
}

// The folder of the run's data, removed at exit.
struct Workspace {
    Workspace()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "rur-wabbench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            fail("mkdtemp");
        path = pattern + "/";
        database = path + "addresses.DB";
        std::string error;
        benchdata::GeneratorOptions options;
        options.addresses = kAddresses;
        options.personsPerAddress = 2;
        options.historyPerAddress = 0;
        options.followUpsPerAddress = 0;
        // The mirror's own user, who reads every address.
        const auto mirrorUser = [](sqlite3* db, std::string& reason) {
            if (sqlite3_exec(db, "INSERT INTO KONTAKTUSER (USERID, USERNAME, RIGHTALLREAD) VALUES (90, 'mirror', 1)",
                             nullptr, nullptr, nullptr) == SQLITE_OK)
                return true;
            reason = sqlite3_errmsg(db);
            return false;
        };
        if (!benchdata::MakeAddressDatabaseFile(database, options, error, mirrorUser))
            fail(error);
    }
    ~Workspace()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
    std::string database;
};

Workspace& workspace()
{
    static Workspace w;
    return w;
}

// One run of the engine for the all-read user into `folder`; its status.
std::int32_t mirror(const std::string& folder)
{
    wabsync::VCardFolder book(folder);
    wabsync::SyncWAB::Services services;
    services.book = &book;
    services.openDatabase = []() -> std::unique_ptr<WTransaction> {
        auto connection = std::make_unique<WTransaction>();
        connection->SetDatabaseFile(workspace().database);
        connection->SetAccessMode(WTransaction::AccessMode::ReadOnly);
        return connection->Connect() ? std::move(connection) : nullptr;
    };
    services.setSyncTime = [](const std::string&) { return true; };
    wabsync::SyncWAB engine(services);
    const std::atomic<bool> stop{false};
    engine.Run("mirror", stop);
    return engine.GetSyncStatus();
}

void removeFolder(const std::string& folder)
{
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void BM_MirrorFirstRun(benchmark::State& state)
{
    const std::string folder = workspace().path + "first";
    for (auto _ : state) {
        state.PauseTiming();
        removeFolder(folder);
        state.ResumeTiming();
        if (mirror(folder) != 11)
            state.SkipWithError("the run failed");
    }
    state.counters["persons"] = kPersons;
}

void BM_MirrorOnePercentChanged(benchmark::State& state)
{
    const std::string folder = workspace().path + "changed";
    if (!std::filesystem::exists(folder) && mirror(folder) != 11)
        fail("the first run failed");
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3* db = nullptr;
        sqlite3_open(workspace().database.c_str(), &db);
        const std::string sql = "UPDATE PERSON SET FIRSTNAME = 'Runde " + std::to_string(++round) +
                                "' WHERE PERSONID IN (SELECT PERSONID FROM PERSON ORDER BY PERSONID LIMIT " +
                                std::to_string(kChanged) + ")";
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK || sqlite3_changes(db) != kChanged)
            fail("update");
        sqlite3_close(db);
        state.ResumeTiming();
        if (mirror(folder) != 11)
            state.SkipWithError("the run failed");
    }
    state.counters["changed"] = kChanged;
}

// An empty folder for the next round, made outside the timed part.
void emptyFolderUntimed(benchmark::State& state, const std::string& folder)
{
    state.PauseTiming();
    removeFolder(folder);
    std::filesystem::create_directories(folder);
    state.ResumeTiming();
}

void BM_FloorSmallFilesBatched(benchmark::State& state)
{
    const std::string folder = workspace().path + "floor";
    const std::string content(kSmallFile, 'x');
    for (auto _ : state) {
        emptyFolderUntimed(state, folder);
        win::AtomicFileBatch batch;
        for (int i = 0; i < kPersons; ++i) {
            if (!batch.add(folder + "/" + std::to_string(i) + ".vcf", content))
                fail("write");
            if (batch.pending() >= wabsync::VCardFolder::kBatchFiles && !batch.commit())
                fail("commit");
        }
        if (!batch.commit())
            fail("commit");
    }
    state.counters["files"] = kPersons;
}

void BM_FloorSmallFilesOneFlushEach(benchmark::State& state)
{
    const std::string folder = workspace().path + "floor-each";
    const std::string content(kSmallFile, 'x');
    for (auto _ : state) {
        emptyFolderUntimed(state, folder);
        for (int i = 0; i < kPerFileSample; ++i) {
            if (!win::writeFileAtomically(folder + "/" + std::to_string(i) + ".vcf", content))
                fail("write");
        }
    }
    state.counters["files"] = kPerFileSample;
    state.counters["s_per_file"] = benchmark::Counter(kPerFileSample, benchmark::Counter::kIsIterationInvariantRate |
                                                                           benchmark::Counter::kInvert);
}

BENCHMARK(BM_MirrorFirstRun)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_MirrorOnePercentChanged)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_FloorSmallFilesBatched)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_FloorSmallFilesOneFlushEach)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

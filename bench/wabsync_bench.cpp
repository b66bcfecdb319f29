// The address-book mirror's first run beside its floor, at several sizes (by default 1,000,
// 10,000 and 100,000 generated addresses with two persons each, read by a user with the
// all-read right). The mirror's run reads the database, makes a card of every person and the
// four status groups, and writes one file per card into an empty folder. Its floor writes the
// very same bytes into as many files with plain open/write/close, none of our layers, and
// makes them durable as often as the mirror does (the file system flushed and the folder
// synced every VCardFolder::kBatchFiles files and at the end). Mirror and floor run in turn
// in one process, their order alternating from round to round; prints a table of medians.
#include "bench/bench_timing.h"
#include "bench/search_data.h"
#include "platform/data/wtransaction.h"
#include "platform/win/file_batch.h"
#include "wabsync/engine/sync_engine.h"
#include "wabsync/vcard/vcard_folder.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "wabsync_bench: %s\n", why.c_str());
    std::exit(1);
}

// The folder of the generated databases and of the written cards: a temporary one removed when
// the program ends, or the one given with --data, where the databases stay for the next run.
struct DataFolder {
    std::string path;
    bool kept = false;
    DataFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "rur-wabsync-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            fail("mkdtemp");
        path = pattern + "/";
    }
    explicit DataFolder(const std::string& given) : path(given + "/"), kept(true) { fs::create_directories(given); }
    ~DataFolder()
    {
        std::error_code ignored;
        if (!kept)
            fs::remove_all(path, ignored);
    }
};

std::unique_ptr<DataFolder>& dataFolder()
{
    static std::unique_ptr<DataFolder> folder;
    if (!folder)
        folder = std::make_unique<DataFolder>();
    return folder;
}

// The database of a size, made at its first use (or found from an earlier run in a kept
// folder), with the mirror's own user who reads every address.
std::string databaseOf(int addresses)
{
    const std::string file = dataFolder()->path + "mirror-" + std::to_string(addresses) + ".DB";
    if (dataFolder()->kept && fs::exists(file))
        return file;
    const auto started = std::chrono::steady_clock::now();
    benchdata::GeneratorOptions options;
    options.addresses = addresses;
    options.personsPerAddress = 2;
    options.historyPerAddress = 0;
    options.followUpsPerAddress = 0;
    const auto mirrorUser = [](sqlite3* db, std::string& reason) {
        if (sqlite3_exec(db, "INSERT INTO KONTAKTUSER (USERID, USERNAME, RIGHTALLREAD) VALUES (90, 'mirror', 1)",
                         nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;
        reason = sqlite3_errmsg(db);
        return false;
    };
    std::string error;
    if (!benchdata::MakeAddressDatabaseFile(file, options, error, mirrorUser))
        fail(error);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    std::fprintf(stderr, "generated %d addresses in %.1f s\n", addresses, took.count());
    return file;
}

// One run of the engine for the all-read user into `folder`; ends the program when it fails.
void mirror(const std::string& database, const std::string& folder)
{
    wabsync::VCardFolder book(folder);
    wabsync::SyncWAB::Services services;
    services.book = &book;
    services.openDatabase = [&database]() -> std::unique_ptr<WTransaction> {
        auto connection = std::make_unique<WTransaction>();
        connection->SetDatabaseFile(database);
        connection->SetAccessMode(WTransaction::AccessMode::ReadOnly);
        return connection->Connect() ? std::move(connection) : nullptr;
    };
    services.setSyncTime = [](const std::string&) { return true; };
    wabsync::SyncWAB engine(services);
    const std::atomic<bool> stop{false};
    engine.Run("mirror", stop);
    if (engine.GetSyncStatus() != static_cast<std::int32_t>(wabsync::WabSyncStatus::SyncCompleted))
        fail("the mirror's run failed: " + engine.GetSyncMessageKey());
}

// The files a run wrote, name and content, in the order the folder lists them.
using Files = std::vector<std::pair<std::string, std::string>>;

Files filesOf(const std::string& folder)
{
    Files files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            fail("cannot read " + entry.path().string());
        std::string content(static_cast<std::size_t>(entry.file_size()), '\0');
        const bool read = ::read(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
        ::close(fd);
        if (!read)
            fail("cannot read " + entry.path().string());
        files.emplace_back(entry.path().filename().string(), std::move(content));
    }
    return files;
}

// Flushes the file system of the folder and the folder's own entries.
void flushFolder(int folder)
{
    if (::syncfs(folder) != 0 || ::fsync(folder) != 0)
        fail(std::string("flush: ") + std::strerror(errno));
}

// The floor: the same bytes into as many new files with plain open/write/close, made durable
// as often as the mirror makes its files durable.
void plainWrites(const Files& files, const std::string& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0)
        fail("mkdir " + folder + ": " + std::strerror(errno));
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        fail("open " + folder);
    std::size_t sinceFlush = 0;
    for (const auto& [name, content] : files) {
        const std::string path = folder + "/" + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())
            || ::close(fd) != 0)
            fail("write " + path);
        if (++sinceFlush == wabsync::VCardFolder::kBatchFiles) {
            flushFolder(dir);
            sinceFlush = 0;
        }
    }
    flushFolder(dir);
    ::close(dir);
}

void clearFolder(const std::string& folder)
{
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

double secondsOf(const std::function<void()>& run)
{
    const auto started = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

using benchtiming::Median;

struct Line {
    int addresses = 0;
    std::size_t cards = 0;
    std::size_t bytes = 0;
    double mirror = 0;
    double mirrorCpu = 0;
    double floor = 0;
    int rounds = 0;
};

void printHeader()
{
    std::printf("| addresses | cards | MB | rounds | mirror s | mirror CPU s | floor s | ratio | mirror us/card | goal |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    std::fflush(stdout);
}

void printLine(const Line& l)
{
    const double ratio = l.floor > 0 ? l.mirror / l.floor : 0;
    std::printf("| %d | %zu | %.1f | %d | %.3f | %.3f | %.3f | %.2f | %.1f | %s 2.0 |\n", l.addresses,
                l.cards, static_cast<double>(l.bytes) / 1e6, l.rounds, l.mirror, l.mirrorCpu, l.floor, ratio,
                l.mirror * 1e6 / static_cast<double>(l.cards), ratio <= 2.0 ? "within" : "NOT within");
    std::fflush(stdout);
}

// Measures one size and prints its line; with onlyMirror the floor is left out, for a
// profiler's sake.
void measure(int addresses, int rounds, bool onlyMirror)
{
    const std::string database = databaseOf(addresses);
    const std::string mirrorFolder = dataFolder()->path + "cards-" + std::to_string(addresses);
    const std::string floorFolder = dataFolder()->path + "plain-" + std::to_string(addresses);
    // A first run, untimed, warms the caches and gives the bytes the floor writes.
    clearFolder(mirrorFolder);
    mirror(database, mirrorFolder);
    ::sync();
    const Files files = filesOf(mirrorFolder);
    Line line{addresses, files.size(), 0, 0, 0, 0, rounds};
    for (const auto& file : files)
        line.bytes += file.second.size();
    // Each round writes into folders of its own, all removed at the end: a file system that has
    // just deleted as many files makes new ones more slowly for a while.
    std::vector<std::string> written = {mirrorFolder};
    std::vector<double> mirrorTimes, mirrorCpu, floorTimes;
    const auto runMirror = [&](int round) {
        written.push_back(mirrorFolder + "-" + std::to_string(round));
        const double cpu = cpuSeconds();
        mirrorTimes.push_back(secondsOf([&] { mirror(database, written.back()); }));
        mirrorCpu.push_back(cpuSeconds() - cpu);
    };
    const auto runFloor = [&](int round) {
        written.push_back(floorFolder + "-" + std::to_string(round));
        floorTimes.push_back(secondsOf([&] { plainWrites(files, written.back()); }));
    };
    for (int round = 0; round < rounds; ++round) {
        if (onlyMirror) {
            runMirror(round);
        } else if (round % 2 == 0) {
            runMirror(round);
            runFloor(round);
        } else {
            runFloor(round);
            runMirror(round);
        }
    }
    line.mirror = Median(mirrorTimes);
    line.mirrorCpu = Median(mirrorCpu);
    line.floor = Median(floorTimes);
    printLine(line);
    // Many small files take long to delete on some file systems: a thread for each folder.
    std::vector<std::thread> removals;
    for (const std::string& folder : written)
        removals.emplace_back([folder] { clearFolder(folder); });
    for (std::thread& removal : removals)
        removal.join();
}

[[noreturn]] void usage()
{
    std::fprintf(stderr, "usage: rur_wabsync_bench [--sizes=N,N,...] [--rounds=N] [--only-mirror] [--data=DIR]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes = {1000, 10000, 100000};
    int rounds = 0;  // by default 5 rounds below 100,000 addresses, 2 from there on
    bool onlyMirror = false;
    win::allowManyOpenFiles();  // as rur.wabsync does at its start
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--sizes=", 0) == 0) {
            sizes.clear();
            std::stringstream list(arg.substr(8));
            for (std::string item; std::getline(list, item, ',');)
                sizes.push_back(std::atoi(item.c_str()));
        } else if (arg.rfind("--rounds=", 0) == 0) {
            rounds = std::atoi(arg.c_str() + 9);
        } else if (arg == "--only-mirror") {
            onlyMirror = true;
        } else if (arg.rfind("--data=", 0) == 0) {
            dataFolder() = std::make_unique<DataFolder>(arg.substr(7));
        } else {
            usage();
        }
    }
    for (const int addresses : sizes) {
        if (addresses <= 0)
            usage();
    }
    printHeader();
    for (const int addresses : sizes)
        measure(addresses, rounds > 0 ? rounds : addresses < 100000 ? 5 : 2, onlyMirror);
    return 0;
}

// The cost of the journal replay beside its two floors, measured in the same process on the
// same files: 10,000 single-row journal files, each flushed to disk when written (as the main
// program writes them), replayed on a server file in the same folder
//   - by rur.sync's engine;
//   - by plain code: list the folder, read each file, run its text in one transaction, commit,
//     delete each file (floor 1, "read + run + delete");
//   - as the same statements run directly, from memory, in one transaction (floor 2).
// Each location (a RAM disk and a disk) is measured in paired runs (the three cases one after
// the other, the order turned each run) and the medians are printed as a table.
//
//   upload_replay_bench [--files=10000] [--runs=5] [--ram=/dev/shm] [--disk=/var/tmp]
//                       [--threads=N] (the engine's delete threads) [--only=ram|disk]
//                       [--readers=N] (the engine's read-ahead threads) [--batch-ms=N]
#include "upload/journal_replay.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Options {
    int files = 10000;
    int runs = 5;
    std::string ram = "/dev/shm";
    std::string disk = "/var/tmp";
    unsigned threads = 0;  // 0: the engine's default
    std::string only;      // "ram" or "disk": that location alone
    int readers = -1;      // the engine's read-ahead threads; -1: its default
    int batchMs = 0;       // the engine's batch time; 0: its default
};

void fail(const std::string& what)
{
    std::fprintf(stderr, "replay benchmark: %s\n", what.c_str());
    std::exit(1);
}

std::string statement(int i)
{
    return "insert into address (addressid, companyname, city) values (" + std::to_string(i) + ", 'Company " +
           std::to_string(i) + "', 'Bregenz')";
}

std::string journalName(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "SQL%05X.TMP", i);
    return name;
}

// A fresh server file with the one table the statements write, in rollback-journal mode with
// full synchronisation (SQLite's defaults, as the server database runs).
std::string freshServer(const std::string& folder)
{
    const std::string path = folder + "server.db";
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db,
                     "PRAGMA journal_mode = DELETE;"
                     "CREATE TABLE address (addressid INTEGER PRIMARY KEY, companyname TEXT, city TEXT)",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        fail("cannot make the server file in " + folder);
    sqlite3_close(db);
    return path;
}

// The journal as the main program leaves it: each file written and flushed to disk. Written by
// several threads, which leaves the same files on the disk in less time.
void writeJournal(const std::string& directory, int files)
{
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    std::atomic<int> next{1};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        for (int i = next++; i <= files; i = next++) {
            const std::string text = statement(i);
            const int fd = ::open((directory + journalName(i)).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
                ::fsync(fd) != 0)
                failed = true;
            if (fd >= 0)
                ::close(fd);
        }
    };
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t)
        writers.emplace_back(work);
    for (std::thread& writer : writers)
        writer.join();
    const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (failed || dir < 0 || ::fsync(dir) != 0)
        fail("cannot write the journal in " + directory);
    ::close(dir);
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool isEmptyFolder(const std::string& directory)
{
    return std::filesystem::is_empty(directory);
}

double runReplay(const std::string& folder, const Options& options)
{
    const std::string journal = folder + "Sync/";
    writeJournal(journal, options.files);
    upload::ReplaySettings settings;
    settings.journalDirectory = journal;
    settings.databaseFile = freshServer(folder);
    if (options.threads != 0)
        settings.deleteThreads = options.threads;
    if (options.batchMs > 0)
        settings.batchTime = std::chrono::milliseconds(options.batchMs);
    if (options.readers >= 0)
        settings.readThreads = static_cast<unsigned>(options.readers);
    upload::JournalReplay replay(settings, {});
    const auto start = std::chrono::steady_clock::now();
    replay.SynchronizeThread();
    const double seconds = secondsSince(start);
    if (!replay.applied() || !isEmptyFolder(journal))
        fail("the replay left files behind in " + journal);
    return seconds;
}

// Floor 1: the same work written plainly, without checks, ledger or batches.
double runPlain(const std::string& folder, const Options& options)
{
    const std::string journal = folder + "Sync/";
    writeJournal(journal, options.files);
    const std::string server = freshServer(folder);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(journal.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (std::strncmp(entry->d_name, "SQL", 3) == 0)
                names.emplace_back(entry->d_name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    sqlite3* db = nullptr;
    sqlite3_open(server.c_str(), &db);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    std::string text;
    for (const std::string& name : names) {
        const int fd = ::open((journal + name).c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        ::fstat(fd, &st);
        text.resize(static_cast<std::size_t>(st.st_size));
        if (::read(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            fail("cannot read " + name);
        ::close(fd);
        if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail("statement failed: " + text);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    for (const std::string& name : names)
        ::unlink((journal + name).c_str());
    const double seconds = secondsSince(start);
    if (!isEmptyFolder(journal))
        fail("the plain code left files behind");
    return seconds;
}

// Floor 2: the statements alone, from memory.
double runDirect(const std::string& folder, const Options& options)
{
    std::vector<std::string> statements;
    for (int i = 1; i <= options.files; ++i)
        statements.push_back(statement(i));
    const std::string server = freshServer(folder);
    const auto start = std::chrono::steady_clock::now();
    sqlite3* db = nullptr;
    sqlite3_open(server.c_str(), &db);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const std::string& sql : statements) {
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail("statement failed: " + sql);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return secondsSince(start);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A folder of the benchmark's own under `base`, removed at the end.
std::string scratchIn(const std::string& base)
{
    std::string pattern = base + "/rur-replay-bench-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        fail("cannot make a folder in " + base);
    return pattern + "/";
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&arg](const char* name) -> const char* {
            const std::size_t n = std::strlen(name);
            return arg.compare(0, n, name) == 0 ? arg.c_str() + n : nullptr;
        };
        if (const char* v = value("--files="))
            options.files = std::atoi(v);
        else if (const char* v = value("--runs="))
            options.runs = std::atoi(v);
        else if (const char* v = value("--ram="))
            options.ram = v;
        else if (const char* v = value("--disk="))
            options.disk = v;
        else if (const char* v = value("--batch-ms="))
            options.batchMs = std::atoi(v);
        else if (const char* v = value("--readers="))
            options.readers = std::atoi(v);
        else if (const char* v = value("--only="))
            options.only = v;
        else if (const char* v = value("--threads="))
            options.threads = static_cast<unsigned>(std::atoi(v));
        else
            fail("unknown argument " + arg + " (--files=N --runs=N --ram=DIR --disk=DIR --threads=N --only=ram|disk --readers=N --batch-ms=N)");
    }
    if (options.files < 1 || options.files > 0xFFFFF || options.runs < 1)
        fail("--files must be 1 to 1048575 and --runs at least 1");

    // Program, registry and runtime folders of the benchmark's own.
    const std::string home = scratchIn(options.disk);
    ::setenv("RUR_PROGRAM_DIR", home.c_str(), 1);
    ::setenv("RUR_REGISTRY_DIR", home.c_str(), 1);
    ::setenv("RUR_RUNTIME_DIR", home.c_str(), 1);

    std::printf("| location | files | replay ms | floor 1: read + run + delete ms | ratio | "
                "floor 2: statements alone ms | ratio | goal |\n|---|---:|---:|---:|---:|---:|---:|---|\n");
    for (const auto& [label, base] : {std::pair<std::string, std::string>{"RAM disk", options.ram},
                                      std::pair<std::string, std::string>{"disk", options.disk}}) {
        if (!options.only.empty() && options.only != (label == "disk" ? "disk" : "ram"))
            continue;
        const std::string folder = scratchIn(base);
        std::vector<double> replay, plain, direct;
        for (int run = 0; run < options.runs; ++run) {
            // Paired: the three cases back to back, the order turned every run.
            if (run % 2 == 0) {
                replay.push_back(runReplay(folder, options));
                plain.push_back(runPlain(folder, options));
                direct.push_back(runDirect(folder, options));
            } else {
                direct.push_back(runDirect(folder, options));
                plain.push_back(runPlain(folder, options));
                replay.push_back(runReplay(folder, options));
            }
            std::fprintf(stderr, "%s run %d: replay %.1f ms, plain %.1f ms, direct %.1f ms\n", label.c_str(), run + 1,
                         replay.back() * 1000, plain.back() * 1000, direct.back() * 1000);
        }
        const double r = median(replay), p = median(plain), d = median(direct);
        const bool ram = label == "RAM disk";
        const bool met = ram ? r <= 1.5 * p : r <= p;
        std::printf("| %s | %d | %.1f | %.1f | %.2f | %.1f | %.2f | %s %s |\n", label.c_str(), options.files,
                    r * 1000, p * 1000, r / p, d * 1000, r / d, ram ? "within 1.5 of floor 1:" : "at most floor 1:",
                    met ? "met" : "MISSED");
        std::fflush(stdout);
        std::filesystem::remove_all(folder);
    }
    std::filesystem::remove_all(home);
    return 0;
}

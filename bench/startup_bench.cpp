// The program's start-up beside its floor, and the longest write lock the birthday work holds.
//
// A start runs the program's own application object offscreen: splash, main window with the
// administrator logging in, its first page, until the window is shown and the posted events of
// its show are handled. Its floor is a bare Qt window with the same two menu bars and five tabs,
// made and shown in the same process right before (paired runs, medians). Both run on a program
// folder whose address database is the empty one the build makes, or a generated one with 10,000,
// 100,000 or 1,000,000 addresses and two persons each.
//
// The same pair as whole processes: the built program started offscreen, logged in by the restart
// hand-over and sent a close as soon as it runs (the close waits for the message loop, which runs
// once the window is shown), from its start to its exit; against a small program that shows the
// bare window and ends. Both pay the loading of the libraries and the application's set-up.
//
// The lock figure: the longest wait for the write lock after the window shows. From the moment
// the main window is shown (its first show starts the birthday work) a second connection asks
// for the write lock every millisecond, as a user's save would: plain SQLite without a busy
// handler, BEGIN IMMEDIATE until it is granted, a one-row change, COMMIT. Its longest wait is
// the longest time the database was held from a change the user saves. Measured on first starts
// (the column cleared, as after an upgrade: every person's day written; several starts, the
// worst of them), and for the next day (the days of the birthdays that passed, the birthday work
// run alone on the same database with the same chunks). With --changing-saves each save changes a
// row, as a user's does, so its commit deletes the journal in the default mode.
#include "app/application.h"
#include "app/contact_base.h"
#include "app/login.h"
#include "base/rights/restart_secret.h"
#include "base/testsupport/program_run.h"
#include "base/testsupport/temp_dir.h"
#include "bench/bench_timing.h"
#include "bench/search_data.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wtextbox.h"
#include "platform/secret/password_hash.h"
#include "platform/win/oledate.h"
#include "platform/win/registry.h"
#include "records/address/core/birthday_recalc.h"
#include "records/address/core/database_location.h"

// Brings Qt's keywords: after the headers that use "signals" as a name.
#include "bench/bare_window.h"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "rur_startup_bench: %s\n", what.c_str());
    std::exit(2);
}

std::string dataFolder = "";  // --data: generated databases kept here between runs
std::string programFile = RUR_PROGRAM_DIR_BUILT "rur.rorov";  // --program: another build to start
std::unique_ptr<testsupport::TempDir> temp;

std::string databaseFileOf(int addresses)
{
    const std::string folder = dataFolder.empty() ? temp->path() : dataFolder;
    return folder + "addresses-" + std::to_string(addresses) + ".DB";
}

// The generated database of a size, made at its first use or found from an earlier run.
std::string generatedDatabase(int addresses)
{
    const std::string file = databaseFileOf(addresses);
    if (std::filesystem::exists(file))
        return file;
    const auto started = Clock::now();
    std::string error;
    benchdata::GeneratorOptions options;
    options.addresses = addresses;
    if (!benchdata::MakeAddressDatabaseFile(file, options, error))
        fail(error);
    std::fprintf(stderr, "generated %d addresses in %.1f s\n", addresses,
                 std::chrono::duration<double>(Clock::now() - started).count());
    return file;
}

void runSql(const std::string& file, const char* sql)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK)
        fail("open " + file);
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK)
        fail(std::string(sql) + ": " + (message ? message : "?"));
    sqlite3_close(db);
}

constexpr const char* kProductKey = "Software\\RUR\\rur.rorov";
constexpr const char* kPassword = "bench-pw";

// The program folder of the benchmark: the built databases, with the address database of the
// size in place (a link to the generated file, which is too large to copy for every size).
std::string programFolder;

void useAddressDatabase(int addresses)
{
    const std::string target = programFolder + "Database/qortarvo_database.DB";
    std::filesystem::remove(target);
    if (addresses == 0)
        std::filesystem::copy_file(RUR_PROGRAM_DIR_BUILT "Database/qortarvo_database.DB", target);
    else
        std::filesystem::create_symlink(generatedDatabase(addresses), target);
    WTransaction transaction;
    transaction.SetDatabaseFile(target);
    if (!transaction.Connect())
        fail("connect " + target);
    WQuery update(&transaction);
    update.SetSQL("update kontaktuser set password = ? where userid = 1");
    update.SetParameter(1, WDataValue(secret::HashPassword(kPassword, 1000)));
    if (!update.Execute())
        fail("set the administrator's password");
}

// One start of the program to its shown main window, logged in; the time it took. `whenShown`
// runs once the window is shown, before the program ends.
double startProgram(const std::function<void()>& whenShown = {})
{
    TestDriver::Reset();
    win::RegistryKey(win::Hive::LocalMachine, kProductKey).setText("DefaultLogonName", "Administrator");
    TestDriver::QueueDialogScript([](WDialog* dialog) {
        auto* login = static_cast<Login*>(dialog);
        TestDriver::SetText(login->tb_login_password, kPassword);
        TestDriver::Click(login->btn_login_ok);
    });
    double took = -1;
    Clock::time_point started;
    ApplicationClass application([] { return CreateMainForm(); });
    application.AddEventHandler(WEvent::AppRun, nullptr, [&](WObject*, WObject*, WEventData*) {
        QCoreApplication::processEvents();
        WForm* window = application.GetMainWindow();
        if (window && window->IsVisible()) {
            took = Millis(Clock::now() - started).count();
            if (whenShown)
                whenShown();
        }
        return true;
    });
    char name[] = "rur.rorov";
    char* argv[] = {name, nullptr};
    started = Clock::now();
    application.Execute(1, argv);
    if (took < 0)
        fail("the main window did not show");
    return took;
}

// The floor: a bare window with the same menu bars and tabs, shown.
double startFloor()
{
    const auto started = Clock::now();
    auto window = ShowBareMainWindow();
    QCoreApplication::processEvents();
    const double took = Millis(Clock::now() - started).count();
    window.reset();
    QCoreApplication::processEvents();
    return took;
}

pid_t spawnProgram(const std::string& program)
{
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        fail("cannot start " + program);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int exitCodeOf(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        fail("lost a started program");
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The built program as a process, logged in by the restart hand-over, closed as soon as it runs:
// the time from its start to its exit, and of that the time until its guard was set (the
// libraries loaded, the application made, the window's first checks begun).
struct ProcessFigure {
    double took = 0;
    double untilGuard = 0;
};

ProcessFigure startProgramProcess()
{
    const win::RegistryKey product(win::Hive::LocalMachine, kProductKey);
    product.setText("DefaultLogonName", "Administrator");
    product.setText("Restart", "1");
    if (!apprights::WriteRestartSecret(1))
        fail("cannot write the restart secret");
    const auto started = Clock::now();
    const pid_t pid = spawnProgram(programFile);
    // The single-instance guard is set after the close signals are caught: a close sent from
    // then on waits for the message loop, which runs once the main window is shown.
    while (!testsupport::namedEventIsSet("rur.rorov")) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            fail("the program ended before it ran");
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double untilGuard = Millis(Clock::now() - started).count();
    ::kill(pid, SIGTERM);
    const int code = exitCodeOf(pid);
    const double took = Millis(Clock::now() - started).count();
    if (code != 0)
        fail("the program ended with " + std::to_string(code));
    // The hand-over is consumed by the login; a run without it did not log in.
    if (product.value("Restart") || std::filesystem::exists(apprights::RestartSecretPath()))
        fail("the program did not log in");
    return {took, untilGuard};
}

// The floor as a process: the bare window shown by a program of its own, which then ends.
double startFloorProcess()
{
    const auto started = Clock::now();
    const int code = exitCodeOf(spawnProgram(RUR_TEST_BIN_DIR "rur_bare_window_program"));
    const double took = Millis(Clock::now() - started).count();
    if (code != 0)
        fail("the bare window program ended with " + std::to_string(code));
    return took;
}

// The saves beside the birthday work: the longest wait for the write lock, how long the work
// took.
struct LockFigure {
    double longestWait = 0;
    double workTook = 0;
    int writes = 0;
    int waitsOver100 = 0;  // writes that waited 100 ms or more
    // The whole save, from asking for the lock through the commit: a commit waits for readers.
    double longestSave = 0;
    int savesOver100 = 0;
};

// --changing-saves: each save changes a row (a counter the benchmark adds to the settings table
// and removes again), so its commit writes a page and, in the default journal mode, creates and
// deletes the journal; otherwise the save writes a value over itself, which changes no page.
bool changingSaves = false;
constexpr const char* kAddCounter = "insert or replace into configinfo (tagname, numval) values ('BENCH_SAVES', 0)";
constexpr const char* kRemoveCounter = "delete from configinfo where tagname = 'BENCH_SAVES'";
constexpr const char* kChangingSave = "update configinfo set numval = numval + 1 where tagname = 'BENCH_SAVES'";
constexpr const char* kUnchangingSave = "update configinfo set numval = numval where tagname = 'DBVERSION'";

// A user's save, again and again, on a connection of its own: plain SQLite without a busy
// handler, asking every millisecond for the write lock (BEGIN IMMEDIATE) until it is granted, a
// one-row change, COMMIT (asked again every millisecond while readers keep it waiting), then a
// millisecond's pause before the next save.
class SavesBeside {
public:
    explicit SavesBeside(const std::string& file) : thread_([this, file] { run(file); }) {}
    ~SavesBeside() { stop(); }

    LockFigure stop()
    {
        done_ = true;
        if (thread_.joinable())
            thread_.join();
        return figure_;
    }

private:
    static int untilGranted(sqlite3* db, const char* sql)
    {
        int rc;
        while ((rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr)) == SQLITE_BUSY)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return rc;
    }

    void run(const std::string& file)
    {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail("open " + file);
        sqlite3_busy_timeout(db, 0);
        while (!done_.load()) {
            const auto asked = Clock::now();
            if (untilGranted(db, "BEGIN IMMEDIATE") != SQLITE_OK)
                fail(std::string("the save did not get the database: ") + sqlite3_errmsg(db));
            const double waited = Millis(Clock::now() - asked).count();
            figure_.longestWait = std::max(figure_.longestWait, waited);
            figure_.waitsOver100 += waited >= 100 ? 1 : 0;
            if (sqlite3_exec(db, changingSaves ? kChangingSave : kUnchangingSave, nullptr, nullptr, nullptr) != SQLITE_OK ||
                untilGranted(db, "COMMIT") != SQLITE_OK)
                fail(std::string("the save failed: ") + sqlite3_errmsg(db));
            const double saved = Millis(Clock::now() - asked).count();
            figure_.longestSave = std::max(figure_.longestSave, saved);
            figure_.savesOver100 += saved >= 100 ? 1 : 0;
            ++figure_.writes;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sqlite3_close(db);
    }

    std::atomic<bool> done_{false};
    LockFigure figure_;
    std::thread thread_;
};

// The program's settings (its product key), with a birthday reminder: the days are written.
const win::RegistryKey& settingsKey()
{
    static const win::RegistryKey settings = [] {
        win::RegistryKey key(win::Hive::LocalMachine, kProductKey);
        key.create();
        key.setText(addresscore::kBirthdateRemindDaysValue, "7");
        return key;
    }();
    return settings;
}

// A first start after an upgrade: every person's day to write. The saves run from the window's
// show until the birthday work has written the day of the year, its last step.
constexpr auto kLongestBirthdayWork = std::chrono::minutes(60);

LockFigure firstStartLock(const std::string& file)
{
    runSql(file, "UPDATE PERSON SET BIRTHDATE_DAY = NULL");
    settingsKey().deleteValue(addresscore::kDayOfYearValue);
    LockFigure figure;
    startProgram([&] {
        const auto shown = Clock::now();
        SavesBeside saves(file);
        while (!settingsKey().value(addresscore::kDayOfYearValue)) {
            if (Clock::now() - shown > kLongestBirthdayWork)
                fail("the birthday work did not end");
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        figure = saves.stop();
        figure.workTook = Millis(Clock::now() - shown).count();
    });
    return figure;
}

// The birthday work alone, with the chunks the main window gives it, and the saves beside it.
LockFigure birthdayLock(const std::string& file, const win::SystemTime& today)
{
    SavesBeside saves(file);
    const auto started = Clock::now();
    {
        addresscore::BirthdayRecalculation work(addresscore::DatabaseLocation::OfFile(file), settingsKey(), [](bool) {},
                                                {}, [today] { return today; });
        work.Start();
        while (!work.WaitFinished(std::chrono::seconds(1))) {
        }
    }
    const double took = Millis(Clock::now() - started).count();
    LockFigure figure = saves.stop();
    figure.workTook = took;
    return figure;
}

struct SizeFigures {
    std::vector<double> starts, floors;
    std::vector<double> processStarts, processFloors, processGuards;
    std::vector<LockFigure> firstStarts;
    LockFigure nextDay;
};
std::map<int, SizeFigures> figures;
int rounds = 9;
int lockRounds = 5;  // --lock-rounds: first starts measured for the lock
bool withProcesses = true;  // --no-processes: only the pair in the process

using benchtiming::Median;

// One benchmark per size: each iteration a floor and a start, one after the other.
void startupBenchmark(benchmark::State& state, int addresses)
{
    useAddressDatabase(addresses);
    SizeFigures& size = figures[addresses];
    startFloor();
    startProgram();  // warm the page cache and the fonts
    for (auto _ : state) {
        size.floors.push_back(startFloor());
        const double took = startProgram();
        size.starts.push_back(took);
        state.SetIterationTime(took / 1000.0);
    }
    // The same pair as whole processes.
    if (withProcesses) {
        startFloorProcess();
        startProgramProcess();
    }
    for (int round = 0; withProcesses && round < rounds; ++round) {
        size.processFloors.push_back(startFloorProcess());
        const ProcessFigure process = startProgramProcess();
        size.processStarts.push_back(process.took);
        size.processGuards.push_back(process.untilGuard);
    }
    state.counters["floor_ms"] = Median(size.floors);
    state.counters["start_ms"] = Median(size.starts);
    state.counters["ratio"] = Median(size.starts) / Median(size.floors);
    // The lock after the window shows on first starts, then the birthday work of the next day.
    const std::string file = programFolder + "Database/qortarvo_database.DB";
    if (changingSaves)
        runSql(file, kAddCounter);
    for (int round = 0; round < lockRounds; ++round)
        size.firstStarts.push_back(firstStartLock(file));
    double today = 0;
    win::SystemTime tomorrow;
    if (!win::SystemTimeToVariantTime(win::localTimeNow(), today) || !win::VariantTimeToSystemTime(today + 1, tomorrow))
        fail("no date for tomorrow");
    size.nextDay = birthdayLock(file, tomorrow);
    if (changingSaves)
        runSql(file, kRemoveCounter);
}

// The first starts of a size taken together: the longest waits and saves, the counts summed,
// the work's time the median; `startsOver100` the starts with a wait of 100 ms or more.
struct FirstStarts {
    LockFigure worst;
    int startsOver100 = 0;
};

FirstStarts firstStartsOf(const SizeFigures& size)
{
    FirstStarts all;
    std::vector<double> took;
    for (const LockFigure& start : size.firstStarts) {
        all.worst.longestWait = std::max(all.worst.longestWait, start.longestWait);
        all.worst.longestSave = std::max(all.worst.longestSave, start.longestSave);
        all.worst.writes += start.writes;
        all.worst.waitsOver100 += start.waitsOver100;
        all.worst.savesOver100 += start.savesOver100;
        all.startsOver100 += start.longestWait >= 100 ? 1 : 0;
        took.push_back(start.workTook);
    }
    all.worst.workTook = Median(took);
    return all;
}

void printTable(const std::vector<int>& sizes)
{
    const double emptyStart = figures.count(0) ? Median(figures[0].starts) : 0;
    std::printf("\n| addresses | start ms | floor ms | ratio | vs empty | goal | longest wait ms (first starts) | "
                "starts (with a wait >= 100 ms) | saves (waits >= 100 ms) | birthday work s (first start) | "
                "longest wait ms (next day) | saves (waits >= 100 ms) | birthday work s (next day) |\n");
    std::printf("|---:|---:|---:|---:|---:|---|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const int addresses : sizes) {
        const SizeFigures& size = figures[addresses];
        const FirstStarts first = firstStartsOf(size);
        const double start = Median(size.starts), floor = Median(size.floors);
        const double ratio = start / floor;
        const double growth = emptyStart > 0 ? start / emptyStart : 0;
        const bool within = ratio <= 1.5 && (addresses == 0 || emptyStart <= 0 || growth <= 1.1) &&
                            first.worst.longestWait < 100 && size.nextDay.longestWait < 100;
        std::printf("| %d | %.1f | %.1f | %.2f | %.2f | %s | %.1f | %zu (%d) | %d (%d) | %.1f | %.1f | %d (%d) | %.1f |\n",
                    addresses, start, floor, ratio, growth, within ? "met" : "MISSED", first.worst.longestWait,
                    size.firstStarts.size(), first.startsOver100, first.worst.writes, first.worst.waitsOver100,
                    first.worst.workTook / 1000, size.nextDay.longestWait, size.nextDay.writes,
                    size.nextDay.waitsOver100, size.nextDay.workTook / 1000);
    }
    std::printf("\n(start and floor: medians of %d paired runs; goal: start within 1.5x floor, within 10%% of the "
                "empty database's start, longest wait for the write lock under 100 ms; the waits: a second "
                "connection asking for the write lock every millisecond from the window's show)\n",
                rounds);
    std::printf("\n| addresses | longest save ms (first starts) | saves >= 100 ms | longest save ms (next day) | saves >= 100 ms |\n");
    std::printf("|---:|---:|---:|---:|---:|\n");
    for (const int addresses : sizes) {
        const SizeFigures& size = figures[addresses];
        const FirstStarts first = firstStartsOf(size);
        std::printf("| %d | %.1f | %d | %.1f | %d |\n", addresses, first.worst.longestSave, first.worst.savesOver100,
                    size.nextDay.longestSave, size.nextDay.savesOver100);
    }
    std::printf("\n(a save: the wait for the lock, the change and the commit, which waits for readers)\n");
    if (!withProcesses)
        return;
    std::printf("\n| addresses | process start to exit ms | of it until the guard ms | bare window process ms | ratio |\n");
    std::printf("|---:|---:|---:|---:|---:|\n");
    for (const int addresses : sizes) {
        const SizeFigures& size = figures[addresses];
        const double start = Median(size.processStarts), floor = Median(size.processFloors);
        std::printf("| %d | %.1f | %.1f | %.1f | %.2f |\n", addresses, start, Median(size.processGuards), floor,
                    start / floor);
    }
    std::printf("\n(whole processes: medians of %d paired runs, each from its start to its exit)\n", rounds);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes = {0, 10000, 100000};
    bool generateOnly = false;
    std::vector<char*> rest = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--million") {
            sizes.push_back(1000000);
        } else if (arg.rfind("--sizes=", 0) == 0) {
            sizes.clear();
            std::string list = arg.substr(8);
            for (std::size_t at = 0; at <= list.size();) {
                const std::size_t comma = std::min(list.find(',', at), list.size());
                sizes.push_back(std::stoi(list.substr(at, comma - at)));
                at = comma + 1;
            }
        } else if (arg.rfind("--data=", 0) == 0) {
            dataFolder = arg.substr(7);
            std::filesystem::create_directories(dataFolder);
            dataFolder = std::filesystem::absolute(dataFolder).lexically_normal().string();
            if (!dataFolder.empty() && dataFolder.back() != '/')
                dataFolder += '/';
        } else if (arg.rfind("--program=", 0) == 0) {
            programFile = std::filesystem::absolute(arg.substr(10)).string();
        } else if (arg.rfind("--rounds=", 0) == 0) {
            rounds = std::max(1, std::stoi(arg.substr(9)));
        } else if (arg.rfind("--lock-rounds=", 0) == 0) {
            lockRounds = std::max(1, std::stoi(arg.substr(14)));
        } else if (arg == "--changing-saves") {
            changingSaves = true;
        } else if (arg == "--no-processes") {
            withProcesses = false;
        } else if (arg == "--generate-only") {
            generateOnly = true;
        } else {
            rest.push_back(argv[i]);
        }
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("RUR_UNATTENDED", "1", 1);
    temp = std::make_unique<testsupport::TempDir>();
    if (generateOnly) {
        for (const int addresses : sizes)
            if (addresses > 0)
                generatedDatabase(addresses);
        return 0;
    }
    testsupport::useSystemFolders(*temp);
    programFolder = temp->path() + "program/";
    std::filesystem::copy(RUR_PROGRAM_DIR_BUILT "Database", programFolder + "Database",
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy(RUR_PROGRAM_DIR_BUILT "PrintTemplates", programFolder + "PrintTemplates",
                          std::filesystem::copy_options::recursive);
    testsupport::writeFile(programFolder + "manual.pdf", "%PDF-1.4\n");
    testsupport::writeFile(programFolder + "anleit.pdf", "%PDF-1.4\n");
    EnsureGuiApplication();

    for (const int addresses : sizes) {
        benchmark::RegisterBenchmark(("Startup/" + std::to_string(addresses)).c_str(),
                                     [addresses](benchmark::State& state) { startupBenchmark(state, addresses); })
            ->UseManualTime()
            ->Iterations(rounds)
            ->Unit(benchmark::kMillisecond);
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable(sizes);
    return 0;
}

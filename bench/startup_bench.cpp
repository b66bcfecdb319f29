// The program's start-up beside its floor, and the longest write lock the birthday work holds.
//
// A start runs the program's own application object offscreen: splash, main window with the
// administrator logging in, its first page, until the window is shown and the posted events of
// its show are handled. Its floor is a bare Qt window with the same two menu bars and five tabs,
// made and shown in the same process right before (paired runs, medians). Both run on a program
// folder whose address database is the empty one the build makes, or a generated one with 10,000,
// 100,000 or 1,000,000 addresses and two persons each.
//
// The lock figure: the birthday work of the start (the thread the window starts at its first
// show) runs on the database while a writer on a second connection takes the write lock again
// and again (BEGIN IMMEDIATE, COMMIT, through the program's own connection class and its wait
// for a busy database); its longest wait is the longest time the database was held
// from a change the user saves. Measured for a first run (every person's day written) and for the
// next day (the days of the birthdays that passed).
#include "app/application.h"
#include "app/contact_base.h"
#include "app/login.h"
#include "base/testsupport/temp_dir.h"
#include "bench/search_data.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wtextbox.h"
#include "platform/secret/password_hash.h"
#include "platform/win/registry.h"
#include "records/address/core/birthday_recalc.h"
#include "records/address/core/database_location.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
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
    const std::string building = file + ".building";
    std::filesystem::remove(building);
    if (!benchdata::CreateAddressDatabase(building, testsupport::readFile(RUR_SOURCE_DIR "data/schema/address.sql"),
                                          testsupport::readFile(RUR_SOURCE_DIR "data/schema/seed.sql"), error))
        fail(error);
    sqlite3* db = nullptr;
    if (sqlite3_open(building.c_str(), &db) != SQLITE_OK)
        fail("open " + building);
    benchdata::GeneratorOptions options;
    options.addresses = addresses;
    const bool generated = benchdata::GenerateAddressData(db, options, error);
    // The statistics a database in use has: taken at its creation, renewed on closing.
    if (generated)
        sqlite3_exec(db, "ANALYZE", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (!generated)
        fail(error);
    std::filesystem::rename(building, file);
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

// One start of the program to its shown main window, logged in; the time it took.
double startProgram()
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
        if (window && window->IsVisible())
            took = Millis(Clock::now() - started).count();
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
    auto window = std::make_unique<QMainWindow>();
    std::vector<QMenuBar*> bars;
    for (const bool german : {true, false}) {
        auto* bar = new QMenuBar(window.get());
        std::vector<QMenu*> open;  // the open popup of each level, from level 1
        for (const ContactMenuLine& line : ContactMenuLines()) {
            const std::size_t depth = static_cast<std::size_t>(std::max(1, line.level)) - 1;
            open.resize(std::min(open.size(), depth));
            QMenu* parent = open.empty() ? nullptr : open.back();
            if (!line.german) {
                if (parent)
                    parent->addSeparator();
                continue;
            }
            const QString text = QString::fromUtf8(german ? line.german : line.english);
            if (line.command != MenuCommand::None) {
                QAction* action = parent ? parent->addAction(text) : bar->addAction(text);
                action->setStatusTip(QString::fromUtf8(german ? line.germanHint : line.englishHint));
            } else {
                open.push_back(parent ? parent->addMenu(text) : bar->addMenu(text));
            }
        }
        bars.push_back(bar);
    }
    window->setMenuBar(bars.front());
    auto* tabs = new QTabWidget;
    for (const char* caption : kContactTabCaptions)
        tabs->addTab(new QWidget, caption);
    window->setCentralWidget(tabs);
    window->resize(800, 560);
    window->show();
    QCoreApplication::processEvents();
    const double took = Millis(Clock::now() - started).count();
    window.reset();
    QCoreApplication::processEvents();
    return took;
}

// The birthday work on the database with a writer taking the write lock beside it: the
// longest wait of the writer, and how long the work took.
struct LockFigure {
    double longestWait = 0;
    double workTook = 0;
    int writes = 0;
    int waitsOver100 = 0;  // writes that waited 100 ms or more
};

LockFigure birthdayLock(const std::string& file, const win::SystemTime& today)
{
    const win::RegistryKey settings(win::Hive::CurrentUser, kProductKey);
    settings.create();
    settings.setText(addresscore::kBirthdateRemindDaysValue, "7");
    std::atomic<bool> done{false};
    LockFigure figure;
    // The writer saves as the program does: through its own connection class and busy wait.
    std::thread writer([&] {
        WTransaction connection;
        connection.SetDatabaseFile(file);
        connection.SetBusyTimeout(120000);
        if (!connection.Connect())
            fail("connect " + file);
        WQuery change(&connection);
        change.SetSQL("update configinfo set numval = numval where tagname = 'DBVERSION'");
        while (!done.load()) {
            const auto asked = Clock::now();
            if (!connection.BeginImmediate())
                fail("the writer did not get the database");
            const double waited = Millis(Clock::now() - asked).count();
            figure.longestWait = std::max(figure.longestWait, waited);
            figure.waitsOver100 += waited >= 100 ? 1 : 0;
            change.Execute();
            connection.Commit();
            ++figure.writes;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const auto started = Clock::now();
    {
        addresscore::BirthdayRecalculation work(addresscore::DatabaseLocation::OfFile(file), settings, [](bool) {}, {},
                                                [today] { return today; });
        work.Start();
        while (!work.WaitFinished(std::chrono::seconds(1))) {
        }
    }
    figure.workTook = Millis(Clock::now() - started).count();
    done = true;
    writer.join();
    return figure;
}

struct SizeFigures {
    std::vector<double> starts, floors;
    LockFigure firstRun, nextDay;
};
std::map<int, SizeFigures> figures;
int rounds = 9;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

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
    state.counters["floor_ms"] = median(size.floors);
    state.counters["start_ms"] = median(size.starts);
    state.counters["ratio"] = median(size.starts) / median(size.floors);
    // The birthday work from a column never written, and on the next day.
    const std::string file = programFolder + "Database/qortarvo_database.DB";
    runSql(file, "UPDATE PERSON SET BIRTHDATE_DAY = NULL");
    win::SystemTime today;
    today.year = 2026;
    today.month = 12;
    today.day = 14;
    size.firstRun = birthdayLock(file, today);
    today.day = 15;
    size.nextDay = birthdayLock(file, today);
    state.counters["lock_first_ms"] = size.firstRun.longestWait;
    state.counters["lock_next_ms"] = size.nextDay.longestWait;
}

void printTable(const std::vector<int>& sizes)
{
    const double emptyStart = figures.count(0) ? median(figures[0].starts) : 0;
    std::printf("\n| addresses | start ms | floor ms | ratio | vs empty | goal | longest lock ms (first run) | "
                "writes (waits >= 100 ms) | birthday work s (first run) | longest lock ms (next day) | writes (waits >= 100 ms) | "
                "birthday work s (next day) |\n");
    std::printf("|---:|---:|---:|---:|---:|---|---:|---:|---:|---:|---:|---:|\n");
    for (const int addresses : sizes) {
        const SizeFigures& size = figures[addresses];
        const double start = median(size.starts), floor = median(size.floors);
        const double ratio = start / floor;
        const double growth = emptyStart > 0 ? start / emptyStart : 0;
        const bool within = ratio <= 1.5 && (addresses == 0 || emptyStart <= 0 || growth <= 1.1) &&
                            size.firstRun.longestWait < 100 && size.nextDay.longestWait < 100;
        std::printf("| %d | %.1f | %.1f | %.2f | %.2f | %s | %.1f | %d (%d) | %.1f | %.1f | %d (%d) | %.1f |\n", addresses,
                    start, floor, ratio, growth, within ? "met" : "MISSED", size.firstRun.longestWait,
                    size.firstRun.writes, size.firstRun.waitsOver100, size.firstRun.workTook / 1000,
                    size.nextDay.longestWait, size.nextDay.writes, size.nextDay.waitsOver100,
                    size.nextDay.workTook / 1000);
    }
    std::printf("\n(start and floor: medians of %d paired runs; goal: start within 1.5x floor, within 10%% of the "
                "empty database's start, longest lock under 100 ms)\n",
                rounds);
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
        } else if (arg.rfind("--rounds=", 0) == 0) {
            rounds = std::max(1, std::stoi(arg.substr(9)));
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

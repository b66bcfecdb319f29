// One line of the debug log beside its floor. The log's case hands lines to a started
// debuglog::DebugLog (its writer thread appending them to logs/DEBUG.LOG as in the program) and
// counts the caller's time per line. The floor is a plain buffered write of the same line with
// none of our layers: the line's bytes, already formatted, handed to fwrite on a fully buffered
// stdio stream (a buffer as large as a block of the log) into a file of its own in the same
// folder. Beside it, for comparison, what a program that logs a line at least does when it
// stamps it too (tests/support/floor_log.h: the real-time clock read, converted to local time,
// the line printed by fprintf through such a stream). The three run in turn in one process,
// their order alternating from round to round; prints a table of medians in nanoseconds per
// line. The lines: a statement (148 bytes), a long one (1,053 bytes) and one larger than a block
// of the log's queue (70 KB, a fiftieth as many lines a round).
//
//   build/test-bin/rur_debuglog_bench [--lines=20000] [--rounds=21] [--dir=PATH]
#include "base/debuglog/debug_log.h"
#include "base/debuglog/debug_log_line.h"
#include "tests/support/temp_dir.h"
#include "bench/bench_timing.h"
#include "tests/support/floor_log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "debuglog_bench: %s\n", why.c_str());
    std::exit(1);
}

struct Options {
    int lines = 20000;
    int rounds = 21;
    std::string dir;  // empty: a temporary folder
};

Options parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--lines=", 0) == 0)
            options.lines = std::atoi(arg.c_str() + 8);
        else if (arg.rfind("--rounds=", 0) == 0)
            options.rounds = std::atoi(arg.c_str() + 9);
        else if (arg.rfind("--dir=", 0) == 0)
            options.dir = arg.substr(6);
        else
            fail("unknown argument " + arg + " (--lines=N --rounds=N --dir=PATH)");
    }
    if (options.lines <= 0 || options.rounds <= 0)
        fail("--lines and --rounds must be positive");
    return options;
}

// The texts of the write path's lines: a statement as it is logged, and a long one.
struct Case {
    const char* name;
    std::string text;
    int linesDivisor = 1;  // lines of a round: --lines divided by this (the huge lines fill the disk)
};

std::vector<Case> cases()
{
    const std::string statement =
        "Contact::UpdateDB - executing SQL statement: 'UPDATE ADDRESS SET CITY = 'Berlin', ZIP = '10115' "
        "WHERE ADR_ID = 104711'";
    std::string longStatement = "Contact::UpdateDB - executing SQL statement: 'INSERT INTO HISTORY VALUES (";
    while (longStatement.size() < 1000)
        longStatement += "'a value of the row', ";
    longStatement += "0)'";
    // A statement longer than a block of the log's queue (a large import or a long list of ids).
    std::string hugeStatement = "Contact::UpdateDB - executing SQL statement: 'DELETE FROM PERSON WHERE PER_ID IN (";
    for (int id = 100000; hugeStatement.size() < 70000; ++id)
        hugeStatement += std::to_string(id) + ", ";
    hugeStatement += "0)'";
    return {{"statement line", statement}, {"long statement line", longStatement}, {"huge statement line", hugeStatement, 50}};
}

// The caller's time per line within this factor of the floor's.
constexpr double kGoal = 1.5;

// As large as a block of the log's queue.
constexpr std::size_t kStreamBuffer = 65536;

// A fully buffered stream of the floor.
struct FloorFile {
    std::FILE* file = nullptr;
    std::unique_ptr<char[]> buffer = std::make_unique<char[]>(kStreamBuffer);
    explicit FloorFile(const std::string& name)
    {
        file = std::fopen(name.c_str(), "ab");
        if (!file)
            fail("cannot open " + name);
        std::setvbuf(file, buffer.get(), _IOFBF, kStreamBuffer);
    }
    ~FloorFile() { std::fclose(file); }
    FloorFile(const FloorFile&) = delete;
    FloorFile& operator=(const FloorFile&) = delete;
};

double threadCpuNanoseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// Nanoseconds per line, wall time and the calling thread's processor time.
struct PerLine {
    double wall = 0;
    double cpu = 0;
};

PerLine nanosecondsPerLine(int lines, const std::function<void()>& line)
{
    const double cpuBefore = threadCpuNanoseconds();
    const double wall = benchtiming::Milliseconds([&] {
        for (int i = 0; i < lines; ++i)
            line();
    });
    return {wall * 1e6 / lines, (threadCpuNanoseconds() - cpuBefore) / lines};
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    testsupport::TempDir temp;
    const std::string folder = options.dir.empty() ? temp.path() : options.dir + "/";
    std::filesystem::create_directories(folder);
    // The log's named mutex of this run only, not one of a program running beside it.
    ::setenv("RUR_RUNTIME_DIR", temp.sub("runtime").c_str(), 1);

    std::printf("| line | bytes | log ns | floor ns | ratio | goal | log cpu ns | floor cpu ns | cpu ratio | "
                "stamped and printed ns | ratio to it |\n");
    std::printf("|---|---:|---:|---:|---:|---|---:|---:|---:|---:|---:|\n");
    for (const Case& c : cases()) {
        const std::string program = folder + "program-" + std::to_string(c.text.size()) + "/";
        std::filesystem::create_directories(program);
        debuglog::DebugLog log([](const std::string& caption, const std::string& text) {
            fail(caption + ": " + text);
        });
        if (!log.Start(program))
            fail("the log did not start in " + program);
        FloorFile floor(program + "floor.log");
        FloorFile printed(program + "printed.log");
        const int lines = std::max(1, options.lines / c.linesDivisor);
        const std::string ready = "20240307 09:05:04:007 - 4 - " + c.text + "\r\n";

        const std::function<void()> logLine = [&] { log.Write(c.text, debuglog::kTrace); };
        const std::function<void()> floorLine = [&] { std::fwrite(ready.data(), 1, ready.size(), floor.file); };
        const std::function<void()> printedLine = [&] { testsupport::AppendFloorLogLine(printed.file, c.text); };
        std::vector<PerLine> logTimes, floorTimes, printedTimes;
        for (int round = 0; round < options.rounds; ++round) {
            std::vector<std::pair<const std::function<void()>*, std::vector<PerLine>*>> order = {
                {&logLine, &logTimes}, {&floorLine, &floorTimes}, {&printedLine, &printedTimes}};
            if (round % 2)
                std::swap(order.front(), order.back());
            for (const auto& [work, times] : order)
                times->push_back(nanosecondsPerLine(lines, *work));
        }
        if (!log.Stop())
            fail("the log's writer did not end");

        auto median = [](const std::vector<PerLine>& times, double PerLine::*part) {
            std::vector<double> values;
            for (const PerLine& time : times)
                values.push_back(time.*part);
            return benchtiming::Median(values);
        };
        const double logNs = median(logTimes, &PerLine::wall);
        const double floorNs = median(floorTimes, &PerLine::wall);
        const double printedNs = median(printedTimes, &PerLine::wall);
        const double logCpu = median(logTimes, &PerLine::cpu);
        const double floorCpu = median(floorTimes, &PerLine::cpu);
        const double ratio = logNs / floorNs;
        std::printf("| %s | %zu | %.0f | %.0f | %.2f | %s | %.0f | %.0f | %.2f | %.0f | %.2f |\n", c.name,
                    ready.size(), logNs, floorNs, ratio, ratio <= kGoal ? "within 1.5" : "OVER 1.5", logCpu, floorCpu,
                    logCpu / floorCpu, printedNs, logNs / printedNs);
        std::fflush(stdout);
    }
    return 0;
}

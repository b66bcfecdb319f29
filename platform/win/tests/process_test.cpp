// Tests of starting programs: exit codes, waits with time-outs, termination, arguments passed
// without a shell, working folders, collected output, and children that nobody waits for.
// The children are this test binary itself, started again in a child role.
#include "platform/win/process.h"

#include "platform/win/tests/child_role.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Starts real child processes through win::Process, win::runAndCollectOutput and
// win::startDetached and checks what the caller sees of them. Except for two /bin/cat runs, the
// children that start are this same binary: kPlayedChildRole hands a table of roles to
// childrole::playIfAsked during static initialisation, and a test picks a role by name through
// childrole::arguments. Where a test must control when a child ends, it passes a path from
// releaseFile and creates that file later; other children sleep for a fixed time. isZombieChild
// and isAlive look at the process table directly, so reaping is checked independently of the class
// under test.
int sleepMs(const std::string& ms)
{
    // std::stoi throws on text that is not a number, so a test must pass this role a decimal count
    // of milliseconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(ms)));
    return 0;
}

// Ends (with 0) once the file exists, and removes it, so that the test decides when a child
// ends; 1 if it never appears within a minute.
int awaitFile(const std::string& path)
{
    // The bound matters when a test fails before it creates the file: the child then gives up by
    // itself instead of staying behind.
    if (!childrole::waitUntil([&] { return fs::exists(path); }, childrole::kHangBoundMs))
        return 1;
    // Existence alone is the signal. The file may be removed between its creation and the test's
    // write into it, which does no harm on POSIX, where an unlinked open file can still be
    // written.
    fs::remove(path);
    return 0;
}

// A file name of this test process that a child can be told to wait for.
std::string releaseFile(const std::string& name)
{
    // The process id keeps two test runs at the same time from releasing each other's children.
    const std::string path = (fs::temp_directory_path() / ("rur-process-" + name + "-" + std::to_string(::getpid()))).string();
    // A file left by an earlier run with the same process id would release the child at once.
    // Removing a file that does not exist is no error.
    fs::remove(path);
    return path;
}

// A namespace-scope variable, so its initialiser runs ahead of the test registrations below it.
// Each role's return value becomes the child's exit code, and a.at() throws if a test passes too
// few arguments.
const bool kPlayedChildRole = childrole::playIfAsked({
    {"exit", [](const std::vector<std::string>& a) { return std::stoi(a.at(0)); }},
    {"sleep", [](const std::vector<std::string>& a) { return sleepMs(a.at(0)); }},
    {"await-file", [](const std::vector<std::string>& a) { return awaitFile(a.at(0)); }},
    {"print-exit",
     [](const std::vector<std::string>& a) {
         std::fputs(a.at(0).c_str(), stdout);
         return std::stoi(a.at(1));
     }},
    {"args",
     [](const std::vector<std::string>& a) {
         // One bracketed line for each argument makes an empty one visible as "[]" and shows at
         // once if an argument was split or joined.
         for (const std::string& arg : a)
             std::printf("[%s]\n", arg.c_str());
         return 0;
     }},
    {"pwd", [](const std::vector<std::string>&) { return std::printf("%s", fs::current_path().c_str()) > 0 ? 0 : 1; }},
    {"pid", [](const std::vector<std::string>&) { return std::printf("%d", static_cast<int>(::getpid())) > 0 ? 0 : 1; }},
    {"touch",
     [](const std::vector<std::string>& a) {
         // The temporary stream is destroyed at the end of the statement, which flushes and closes
         // the file before the role returns.
         std::ofstream(a.at(0)) << "ran";
         return 0;
     }},
    {"flood",
     [](const std::vector<std::string>&) {
         const std::string block(4096, 'x');
         // Writes one and a half times the amount the collector keeps, in blocks of 4096 bytes, so
         // the cap is passed while the child is still writing.
         for (std::size_t written = 0; written < win::kMaxCollectedOutput * 3 / 2; written += block.size())
             std::fwrite(block.data(), 1, block.size(), stdout);
         return 0;
     }},
    // Leaves a grandchild that keeps standard output open after this child has ended, until
    // the file named by the argument exists.
    {"orphan-output",
     [](const std::vector<std::string>& a) {
         std::fputs("parent done", stdout);
         // Flushed first, so that the text is already in the shared output and not in this
         // process's own buffer when the grandchild starts.
         std::fflush(stdout);
         return win::startDetached(childrole::ownExecutable(), childrole::arguments("await-file", {a.at(0)})) > 0 ? 0 : 1;
     }},
});

const std::string& self()
{
    // Looked up once, on the first call; the returned reference stays valid until the program
    // ends.
    static const std::string path = childrole::ownExecutable();
    return path;
}

long long msSince(Clock::time_point start)
{
    // The cast drops fractions, so 99.9 ms counts as 99. A check for at least 100 therefore proves
    // that the full 100 ms have passed.
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A zombie child of ours with this pid, read from /proc.
bool isZombieChild(int pid)
{
    // A process that has been reaped has no such file, so the read fails and the answer is false.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // The program name stands in parentheses and may itself contain blanks or ')', so the fields
    // are counted from the last ')'. In "42 (a) b) Z 17 ..." the scan then yields state 'Z' and
    // parent 17.
    const auto close = line.rfind(')');
    char state = 0;
    int ppid = 0;
    if (close == std::string::npos || std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) != 2)
        return false;
    // Comparing the parent keeps a zombie of some other process, which may have got a reused id,
    // from being taken for ours.
    return state == 'Z' && ppid == ::getpid();
}

bool isAlive(int pid)
{
    // Signal 0 sends nothing and just asks whether the process exists. It also succeeds for a
    // zombie, hence the second check.
    return ::kill(pid, 0) == 0 && !isZombieChild(pid);
}

TEST(Process, ExitCodesRoundTripInEightBits)
{
    // The system hands on the low eight bits of an exit code, so -1 arrives as 255 and 256 as 0.
    const std::vector<std::pair<int, int>> cases = {{0, 0}, {1, 1}, {42, 42}, {255, 255}, {-1, 255}, {256, 0}};
    for (const auto& [given, expected] : cases) {
        win::Process child;
        std::string error;
        ASSERT_TRUE(child.start(self(), childrole::arguments("exit", {std::to_string(given)}), {}, &error)) << error;
        EXPECT_GT(child.id(), 0);
        ASSERT_TRUE(child.wait(childrole::kHangBoundMs)) << given;
        EXPECT_EQ(child.exitCode(), expected) << given;
        EXPECT_TRUE(child.hasEnded());
    }
}

TEST(Process, WaitOnSleepingChildTimesOutThenSucceeds)
{
    const std::string release = releaseFile("wait");
    win::Process child;
    ASSERT_TRUE(child.start(self(), childrole::arguments("await-file", {release})));
    const auto start = Clock::now();
    // A time-out of zero asks for the state without blocking, and a failed wait must leave the
    // handle usable for the next one.
    EXPECT_FALSE(child.wait(0));
    EXPECT_FALSE(child.wait(100));  // the child ends only when told to
    EXPECT_GE(msSince(start), 100);
    EXPECT_FALSE(child.exitCode().has_value());
    std::ofstream(release) << "end";
    EXPECT_TRUE(child.wait(30000));
    EXPECT_EQ(child.exitCode(), 0);
}

TEST(Process, EndlessWaitReturnsWhenTheChildEnds)
{
    const auto start = Clock::now();
    win::Process child;
    ASSERT_TRUE(child.start(self(), childrole::arguments("sleep", {"150"})));
    EXPECT_TRUE(child.wait(win::kInfinite));
    // The child sleeps 150 ms and the clock starts before it does; the lower limit of 100 leaves
    // slack but still shows that the call really blocked.
    EXPECT_GE(msSince(start), 100);
    EXPECT_EQ(child.exitCode(), 0);
}

TEST(Process, TerminateEndsTheChildWithTheGivenCode)
{
    win::Process child;
    ASSERT_TRUE(child.start(self(), childrole::arguments("sleep", {"30000"})));
    const int pid = child.id();
    const auto start = Clock::now();
    // The code passed here is what exitCode() reports afterwards, not 128 plus the number of the
    // signal that ended the child.
    EXPECT_TRUE(child.terminate(0));
    EXPECT_LT(msSince(start), 20000) << "far less than the child's sleep: it was ended, not awaited";
    EXPECT_TRUE(child.hasEnded());
    EXPECT_EQ(child.exitCode(), 0);
    // False both for a reaped child and for one still left as a zombie.
    EXPECT_FALSE(isAlive(pid));
    // The different code 7 would show up in the next check if a second call overwrote the stored
    // 0.
    EXPECT_FALSE(child.terminate(7)) << "an ended child cannot be terminated again";
    EXPECT_EQ(child.exitCode(), 0);
}

TEST(Process, TerminateKeepsTheCodeOfAChildThatHadAlreadyEnded)
{
    win::Process child;
    ASSERT_TRUE(child.start(self(), childrole::arguments("exit", {"3"})));
    // Looks in /proc rather than calling wait(), so that the Process object has not yet been asked
    // about the end when terminate() is called.
    ASSERT_TRUE(childrole::waitUntil([&] { return isZombieChild(child.id()); }, childrole::kHangBoundMs));
    EXPECT_FALSE(child.terminate(9));
    EXPECT_EQ(child.exitCode(), 3);
}

TEST(Process, ChildKilledBySignalReportsOneHundredTwentyEightPlusSignal)
{
    for (int signal : {SIGTERM, SIGKILL, SIGSEGV}) {
        win::Process child;
        ASSERT_TRUE(child.start(self(), childrole::arguments("sleep", {"30000"})));
        // Sent past the Process object, which must then work out the code from how the child
        // ended: SIGTERM is 15 and gives 143, SIGKILL is 9 and gives 137, SIGSEGV is 11 and gives
        // 139.
        ASSERT_EQ(::kill(child.id(), signal), 0);
        ASSERT_TRUE(child.wait(childrole::kHangBoundMs)) << signal;
        EXPECT_EQ(child.exitCode(), 128 + signal) << signal;
    }
}

TEST(Process, ArgumentsArriveUnchangedWithoutAShell)
{
    // A shell would change most of these: drop the quotes, run $(id), split at the semicolon and
    // expand the star.
    const std::vector<std::string> args = {"plain", "two words", "", "\"quoted\"", "'single'", "$(id)",
                                           "a;b|c&d", "*", "back\\slash", "Grüße €"};
    const win::RunResult run = win::runAndCollectOutput(self(), childrole::arguments("args", args), childrole::kHangBoundMs);
    ASSERT_TRUE(run.started) << run.error;
    ASSERT_TRUE(run.finished);
    std::string expected;
    for (const std::string& arg : args)
        expected += "[" + arg + "]\n";
    EXPECT_EQ(run.output, expected);
}

TEST(Process, StartsInTheGivenWorkingFolder)
{
    // The child prints its folder as the system resolves it. Without canonical(), a temp folder
    // reached through a symbolic link would compare as different.
    const fs::path folder = fs::canonical(fs::temp_directory_path()) / ("rur-process-cwd-" + std::to_string(::getpid()));
    fs::create_directories(folder / "with blank");
    win::StartOptions options;
    options.workingDirectory = (folder / "with blank").string();
    const win::RunResult run = win::runAndCollectOutput(self(), childrole::arguments("pwd"), childrole::kHangBoundMs, options);
    EXPECT_TRUE(run.finished) << run.error;
    EXPECT_EQ(run.output, options.workingDirectory);
    fs::remove_all(folder);
}

TEST(Process, StandardInputReadsTheGivenTextAndItsEnd)
{
    win::StartOptions options;
    // There is no line break at the end, and cat stops only at the end of its input, so a finished
    // run shows that the end of the text was passed on too.
    options.input = std::string("geheim\nzweite Zeile");
    const win::RunResult run = win::runAndCollectOutput("/bin/cat", {}, childrole::kHangBoundMs, options);
    ASSERT_TRUE(run.finished) << run.error;
    EXPECT_EQ(run.output, *options.input);
    // 1,048,576 bytes. The input is refused before the child counts as started, with an error that
    // names standard input.
    options.input = std::string(1 << 20, 'x');  // more than a pipe holds
    const win::RunResult tooLong = win::runAndCollectOutput("/bin/cat", {}, childrole::kHangBoundMs, options);
    EXPECT_FALSE(tooLong.started);
    EXPECT_NE(tooLong.error.find("standard input"), std::string::npos) << tooLong.error;
}

TEST(Process, RefusesWhatItCannotStart)
{
    // The first three fail on the program path, the last on the working folder alone, since self()
    // can be started. An empty folder stands for no folder given.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"relative/program", ""},
        {"", ""},
        {"/nonexistent/rur/program", ""},
        {self(), "/nonexistent/working/folder"},
    };
    for (const auto& [program, folder] : cases) {
        win::Process child;
        win::StartOptions options;
        options.workingDirectory = folder;
        std::string error;
        EXPECT_FALSE(child.start(program, {}, options, &error)) << program;
        EXPECT_FALSE(error.empty()) << program;
        EXPECT_FALSE(child.isStarted());
        // On a handle that never got a child, waiting, asking for the code and terminating all
        // report failure instead of acting on some process id.
        EXPECT_FALSE(child.wait(0));
        EXPECT_FALSE(child.exitCode().has_value());
        EXPECT_FALSE(child.terminate(0));

        const win::RunResult run = win::runAndCollectOutput(program, {}, 1000, options);
        EXPECT_FALSE(run.started);
        EXPECT_FALSE(run.error.empty());
    }
}

TEST(Process, CollectsOutputAndExitCodeForWideResults)
{
    // The printed number is 2^32 - 1, more than an exit code can carry, so it travels as text,
    // while 255 is the largest code that fits in eight bits.
    const win::RunResult run = win::runAndCollectOutput(self(), childrole::arguments("print-exit", {"4294967295", "255"}), childrole::kHangBoundMs);
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(run.output, "4294967295");
}

TEST(Process, ChildReportsTheIdItWasGiven)
{
    win::StartOptions options;
    // Without this option the child's output would not be there for readOutput() below.
    options.captureOutput = true;
    win::Process child;
    ASSERT_TRUE(child.start(self(), childrole::arguments("pid"), options));
    std::string output;
    EXPECT_TRUE(child.readOutput(output, childrole::kHangBoundMs));
    EXPECT_EQ(output, std::to_string(child.id()));
    EXPECT_NE(child.id(), win::currentProcessId());
    EXPECT_TRUE(child.wait(childrole::kHangBoundMs));
}

TEST(Process, CollectingStopsAtTheTimeoutAndTerminates)
{
    const auto start = Clock::now();
    const win::RunResult run = win::runAndCollectOutput(self(), childrole::arguments("sleep", {"60000"}), 150);
    // started and finished are separate answers: a run cut off by the time-out did start but did
    // not finish.
    EXPECT_TRUE(run.started);
    EXPECT_FALSE(run.finished);
    EXPECT_GE(msSince(start), 150);
    EXPECT_LT(msSince(start), 30000) << "far less than the child's sleep: it was terminated, not awaited";
}

TEST(Process, LargeOutputIsCappedWithoutBlockingTheChild)
{
    const win::RunResult run = win::runAndCollectOutput(self(), childrole::arguments("flood"), childrole::kHangBoundMs);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    // Exactly the cap is kept. Exit code 0 together with this shows that the rest was still taken
    // from the pipe, as a full pipe would have blocked the child.
    EXPECT_EQ(run.output.size(), win::kMaxCollectedOutput);
}

TEST(Process, OutputHeldOpenByAGrandchildDoesNotDelayTheEnd)
{
    // The grandchild holds the output until it is told to end, which happens only after the
    // collection returned: the collection cannot have waited for it.
    const std::string release = releaseFile("orphan");
    const win::RunResult run = win::runAndCollectOutput(self(), childrole::arguments("orphan-output", {release}), 30000);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "parent done");
    // Lets the grandchild go; otherwise it would stay until its own bound ran out.
    std::ofstream(release) << "end";
}

TEST(Process, DetachedChildRunsAndLeavesNoZombie)
{
    const fs::path marker = fs::temp_directory_path() / ("rur-detached-" + std::to_string(::getpid()));
    fs::remove(marker);
    std::string error;
    const int pid = win::startDetached(self(), childrole::arguments("touch", {marker.string()}), {}, &error);
    ASSERT_GT(pid, 0) << error;
    EXPECT_TRUE(childrole::waitUntil([&] { return fs::exists(marker); }, childrole::kHangBoundMs));
    // Stricter than isAlive(): kill() still succeeds for a zombie, so it fails only once the child
    // has been reaped, although nobody here waits for it.
    EXPECT_TRUE(childrole::waitUntil([&] { return ::kill(pid, 0) != 0; }, childrole::kHangBoundMs)) << "the ended child was not reaped";
    fs::remove(marker);

    EXPECT_EQ(win::startDetached("/nonexistent/rur/program", {}, {}, &error), 0);
}

TEST(Process, DroppingTheHandleLeavesTheChildRunningAndReapsItLater)
{
    const std::string release = releaseFile("dropped");
    int pid = 0;
    {
        // The inner block destroys the handle while the child is still waiting for its file, so
        // the process id has to be copied out first.
        win::Process child;
        ASSERT_TRUE(child.start(self(), childrole::arguments("await-file", {release})));
        pid = child.id();
    }
    EXPECT_TRUE(isAlive(pid));
    std::ofstream(release) << "end";
    EXPECT_TRUE(childrole::waitUntil([&] { return ::kill(pid, 0) != 0; }, childrole::kHangBoundMs)) << "the ended child was not reaped";
}

TEST(Process, NewProcessGroupAndIdlePriorityApplyToTheChild)
{
    win::StartOptions options;
    options.newProcessGroup = true;
    options.idlePriority = true;
    win::Process child;
    ASSERT_TRUE(child.start(self(), childrole::arguments("sleep", {"60000"}), options));
    // A process whose group id equals its own id leads a group of its own.
    EXPECT_EQ(::getpgid(child.id()), child.id());
    errno = 0;
    // 19 is the weakest priority that Linux offers.
    EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(child.id())), 19);
    // Needed as clean-up, because dropping the handle would leave the child sleeping for a minute.
    EXPECT_TRUE(child.terminate(0));
}

}  // namespace

// The console log's queue, its writer thread and the process-wide module of a console program.
#include "consolelog/console_log.h"

#include "base/debuglog/debug_log_file.h"
#include "base/debuglog/debug_log_line.h"
#include "base/debuglog/log_queue.h"
#include "platform/win/clock.h"
#include "platform/win/file_modes.h"
#include "platform/win/named_mutex.h"
#include "platform/win/paths.h"
#include "platform/win/syserror.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace consolelog {

namespace {

constexpr const char* kModuleCaption = "rur.rorov";
constexpr const char* kOutOfMemoryText = "out of memory, cannot write to log file";
constexpr int kIdleNice = 19;

int currentThreadId()
{
    return static_cast<int>(::syscall(SYS_gettid));
}

// The system-message part of the cannot-open box: rur.wabsync always names the system's text,
// the others only when the system has a reason.
std::string cannotOpenText(const std::string& name, const std::string& fileName, int error)
{
    std::string text =
        "Cannot open log file, logging disabled\r\nPossible causes:\r\n- The file is readonly.\r\n- You do not "
        "have the rights to write and delete files in the rur.rorov directory.\r\n\nFile: " + fileName;
    if (name == "rur.wabsync") {
        errno = error;
        text += "\r\nMessage from system: " + GetWindowsErrorText();
    } else if (error != 0) {
        // The system's own words, in the user's language where the system has them.
        text += "\r\n\nMessage from the system: " + win::GetUserSystemErrorText(error);
    }
    return text;
}

void toStandardError(const std::string& caption, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
}

}  // namespace

struct ConsoleLog::State {
    std::string programDirectory;
    MessageBox box;
    win::Clock* clock = &win::Clock::Steady();
    std::function<void()> beforeOpen;

    std::string name = "unnamed";
    std::string fileName;
    std::atomic<int> threshold{kStartThreshold};
    win::NamedMutex mutex;
    debuglog::LogQueue queue{mutex};
    std::atomic<bool> exitFlag{false};
    std::atomic<bool> stopped{false};  // after Exit: lines are dropped
    std::atomic<bool> exited{false};
    std::atomic<int> writerTid{0};

    std::mutex endMutex;
    std::condition_variable endChanged;
    bool ended = false;

    void message(const std::string& caption, const std::string& text) const
    {
        if (box)
            box(caption, text);
        else
            toStandardError(caption, text);
    }

    void markEnded()
    {
        std::lock_guard lock(endMutex);
        ended = true;
        endChanged.notify_all();
    }

    // `always`: the module's own lines, which go in also while Exit waits for the writer.
    void add(std::string_view text, int level, bool always = false);
    int openFile();
    void run();
};

void ConsoleLog::State::add(std::string_view text, int level, bool always)
{
    if ((stopped.load() && !always) || level > threshold.load() || text.empty())
        return;
    if (queue.append(level, text) == debuglog::LogQueue::Append::OutOfMemory)
        message(kModuleCaption, kOutOfMemoryText);
}

// Opens the file and holds it open, deleting it first when it reached the truncation size and
// no other instance holds it (debuglog/debug_log_file.h); -1 when it cannot be had (the box has
// been shown).
int ConsoleLog::State::openFile()
{
    mutex.wait(win::kInfinite);
    const bool truncated = debuglog::deleteUnheldLog(fileName, kTruncateAt - 1);
    const int fd = debuglog::openHeldLogFile(fileName);
    const int openError = errno;
    mutex.release();
    if (truncated)
        add("LogMessageThread - DebugFile truncated", debuglog::kImportant, true);  // the owner may take it again
    if (fd >= 0)
        return fd;
    if (truncated) {
        message(kModuleCaption, "cannot open log file");  // lines stay queued until Exit
    } else {
        message(name, cannotOpenText(name, fileName, openError));
        threshold = -1;
    }
    return -1;
}

void ConsoleLog::State::run()
{
    writerTid = currentThreadId();
    mutex.wait(win::kInfinite);
    win::createDataFolder(programDirectory + win::kLogsDir);
    fileName = programDirectory + win::kLogsDir + name + ".LOG";
    mutex.release();
    // Idle: writing must never slow the program. Failing costs only a little time.
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(writerTid.load()), kIdleNice);
    if (beforeOpen)
        beforeOpen();

    const int fd = openFile();
    if (fd >= 0) {
        queue.runWriter(fd, [this] { return exitFlag.load(); });
        ::close(fd);
    }
    markEnded();
}

ConsoleLog::ConsoleLog(std::string programDirectory, MessageBox box) : state_(std::make_shared<State>())
{
    state_->programDirectory = std::move(programDirectory);
    state_->box = std::move(box);
}

ConsoleLog::~ConsoleLog()
{
    Exit();
}

void ConsoleLog::SetBeforeOpen(std::function<void()> hook)
{
    state_->beforeOpen = std::move(hook);
}

void ConsoleLog::Init(std::string_view name)
{
    State& s = *state_;
    if (!name.empty())
        s.name = std::string(name);
    std::string error;
    if (!s.mutex.create(s.name + "_Mutex", false, &error)) {
        s.message(s.name, "cannot create the log mutex: " + error);
        s.threshold = -1;
        return;
    }
    s.mutex.wait(win::kInfinite);
    s.exitFlag = false;
    s.queue.clear();
    s.fileName = s.programDirectory + win::kLogsDir + s.name + ".LOG";
    std::thread(&State::run, state_).detach();
    s.mutex.release();
}

void ConsoleLog::Message(std::string_view text, int level)
{
    state_->add(text, level);
}

bool ConsoleLog::Exit(std::chrono::milliseconds timeout)
{
    State& s = *state_;
    if (s.exited.exchange(true) || !s.mutex.isOpen())
        return true;
    s.add("LogExit - terminating", debuglog::kImportant);
    s.stopped = true;
    s.exitFlag = true;
    // Back to normal priority where the system allows it, so the rest goes out at once.
    if (const int tid = s.writerTid.load())
        (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), 0);
    std::this_thread::yield();
    s.queue.wake();
    bool ended = false;
    {
        std::unique_lock lock(s.endMutex);
        ended = s.clock->WaitUntil(s.endChanged, lock, s.clock->Now() + timeout, [&] { return s.ended; });
    }
    s.queue.clear();
    return ended;
}

int ConsoleLog::Threshold() const
{
    return state_->threshold.load();
}

std::string ConsoleLog::FileName() const
{
    return state_->fileName;
}

namespace {

ConsoleLog& processLog()
{
    // Never destroyed: a writer left running at exit may still use its state.
    static ConsoleLog* log = new ConsoleLog(win::programDirectory());
    return *log;
}

}  // namespace

void LogInit(const char* name)
{
    processLog().Init(name ? name : "");
}

void LogMessage(std::string_view text, int level)
{
    processLog().Message(text, level);
}

void LogExit()
{
    processLog().Exit();
}

std::string GetWindowsErrorText()
{
    const int code = errno;
    if (code == 0)
        return "failed to retrieve windows error message";
    const std::string text = win::GetSystemErrorText(code);
    if (text.starts_with("FormatMessage failed"))
        return "failed to retrieve windows error message";
    return text;
}

}  // namespace consolelog

// The buffered debug log writer and its thread.
#include "base/debuglog/debug_log.h"

#include "base/debuglog/debug_log_file.h"
#include "base/debuglog/debug_log_line.h"
#include "base/debuglog/log_queue.h"
#include "platform/win/file_modes.h"
#include "platform/win/named_mutex.h"
#include "platform/win/syserror.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace debuglog {

namespace {

constexpr const char* kCaption = "rur.rorov";
constexpr const char* kOutOfMemoryText = "out of memory, cannot write to log file";

std::string cannotOpenText(const std::string& fileName, const std::string& systemMessage)
{
    std::string text =
        "Cannot open log file, logging disabled\r\nPossible causes:\r\n- The file is "
        "readonly.\r\n- You do not have the rights to write and delete files in the "
        "rur.rorov directory.\r\n\nFile: " + fileName;
    if (!systemMessage.empty())
        text += "\r\n\nMessage from the system: " + systemMessage;
    return text;
}

// Below normal: the writer must never slow the threads that log.
void lowerThisThreadsPriority()
{
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    // Failing leaves the thread at normal priority, which only costs a little time.
    (void)::setpriority(PRIO_PROCESS, tid, ::getpriority(PRIO_PROCESS, tid) + 2);
}

}  // namespace

// Everything the writer thread uses lives here, so a thread left running after a late Stop
// never outlives its data.
struct DebugLog::State {
    MessageFunction showMessage;
    std::atomic<int> threshold{kStartThreshold};
    win::NamedMutex mutex;
    std::string fileName;
    int fd = -1;

    LogQueue queue{mutex};
    std::atomic<bool> started{false};
    std::atomic<bool> stopping{false};  // set by Stop; later lines are dropped

    std::mutex endMutex;
    std::condition_variable endChanged;
    bool ended = false;

    void message(const std::string& text)
    {
        if (showMessage)
            showMessage(kCaption, text);
    }

    void disable() { threshold = -1; }
    bool admits(int level) const { return level <= threshold.load() && !stopping.load(); }

    void write(std::string_view text, int level);
    bool open(const std::string& programDirectory);
    void run();
};

void DebugLog::State::write(std::string_view text, int level)
{
    if (!admits(level) || text.empty())
        return;
    if (queue.append(level, text) == LogQueue::Append::OutOfMemory)
        message(kOutOfMemoryText);
}

bool DebugLog::State::open(const std::string& programDirectory)
{
    // Under the mutex: a file larger than the limit is deleted unless another program holds it
    // open (that one goes on writing into it, and so does this one), and the file is held open.
    mutex.wait(win::kInfinite);
    fileName = logFileName(programDirectory);
    win::createDataFolder(logDirectory(programDirectory));
    const bool truncated = deleteUnheldLog(fileName, kTruncateAbove);
    fd = openHeldLogFile(fileName);
    const int openError = errno;
    mutex.release();

    if (fd < 0) {
        // A deleted log that cannot be made anew says so briefly, as a reopen that failed.
        message(truncated ? std::string("cannot open log file")
                          : cannotOpenText(fileName, win::GetUserSystemErrorText(openError)));
        disable();
        return false;
    }
    if (truncated)
        write("Contact::LogMessageThread - DebugFile truncated", kImportant);
    return true;
}

void DebugLog::State::run()
{
    lowerThisThreadsPriority();
    queue.runWriter(fd, [this] { return stopping.load(); });
    ::close(fd);
    fd = -1;
    std::lock_guard lock(endMutex);
    ended = true;
    endChanged.notify_all();
}

DebugLog::DebugLog(MessageFunction showMessage) : state_(std::make_shared<State>())
{
    state_->showMessage = std::move(showMessage);
}

DebugLog::~DebugLog()
{
    Stop();
}

bool DebugLog::Start(const std::string& programDirectory)
{
    std::string error;
    if (!state_->mutex.create(kMutexName, false, &error)) {
        // Without the mutex the file cannot be shared safely with the upload program.
        state_->message(cannotOpenText(logFileName(programDirectory), error));
        state_->disable();
        return false;
    }
    if (!state_->open(programDirectory))
        return false;
    state_->started = true;
    std::thread(&State::run, state_).detach();
    return true;
}

void DebugLog::Write(std::string_view text, int level)
{
    state_->write(text, level);
}

bool DebugLog::Stop(std::chrono::milliseconds timeout)
{
    State& s = *state_;
    s.stopping = true;
    if (!s.started.load())
        return true;
    s.queue.wake();
    std::unique_lock lock(s.endMutex);
    return s.endChanged.wait_for(lock, timeout, [&] { return s.ended; });
}

bool DebugLog::Admits(int level) const
{
    return state_->admits(level);
}

int DebugLog::Threshold() const
{
    return state_->threshold.load();
}

const std::string& DebugLog::FileName() const
{
    return state_->fileName;
}

}  // namespace debuglog

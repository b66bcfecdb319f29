// Child processes over posix_spawn and waitpid. A pidfd lets waits with a time-out sleep until
// the child ends; children that nobody waits for any more are reaped by a background thread.
#include "platform/win/process.h"

#include "platform/win/files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace win {
namespace {

using Clock = std::chrono::steady_clock;

// Without a pidfd, waits poll the child this often.
constexpr auto kPollSlice = std::chrono::milliseconds(5);

std::string errnoText(int err)
{
    return std::generic_category().message(err);
}

void setError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

void reapInBackground(pid_t pid) noexcept
{
    try {
        std::thread([pid] {
            int status;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child stays a zombie until this process ends, which is harmless.
    }
}

// Milliseconds left until `deadline`, rounded up, for poll(); -1 for an endless wait.
int pollTimeout(std::uint32_t timeoutMs, Clock::time_point deadline, Clock::duration cap)
{
    if (timeoutMs == kInfinite)
        return cap == Clock::duration::max() ? -1 : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(cap).count());
    const auto left = std::min<Clock::duration>(deadline - Clock::now(), cap);
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, INT_MAX));
}

class SpawnSetup {
public:
    SpawnSetup()
    {
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawnattr_init(&attr);
    }
    ~SpawnSetup()
    {
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
};

// A pipe holding `text` and its end, whose reading side becomes the child's standard input;
// `readFd` is closed by the caller once the child started. False when the text does not fit.
bool giveInput(const std::string& text, SpawnSetup& setup, int& readFd)
{
    int fds[2] = {-1, -1};
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const int capacity = ::fcntl(fds[1], F_GETPIPE_SZ);
    const bool written =
        capacity >= 0 && text.size() <= static_cast<std::size_t>(capacity) && writeAll(fds[1], text);
    ::close(fds[1]);
    if (!written) {
        ::close(fds[0]);
        return false;
    }
    readFd = fds[0];
    ::posix_spawn_file_actions_adddup2(&setup.actions, readFd, STDIN_FILENO);
    return true;
}

}  // namespace

struct Process::Impl {
    pid_t pid = 0;
    int pidfd = -1;
    int outFd = -1;

    mutable std::mutex lock;  // guards the reaping and what it records
    bool reaped = false;
    std::optional<int> code;
    int endSignal = 0;

    ~Impl()
    {
        if (pid > 0 && !reaped)
            reapInBackground(pid);
        if (pidfd >= 0)
            ::close(pidfd);
        if (outFd >= 0)
            ::close(outFd);
    }

    // With `lock` held: true once the child has ended and been reaped.
    bool reap(bool block)
    {
        if (reaped)
            return true;
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(pid, &status, block ? 0 : WNOHANG);
        } while (r < 0 && errno == EINTR);
        if (r == 0)
            return false;
        reaped = true;
        if (r == pid) {
            if (WIFEXITED(status)) {
                code = WEXITSTATUS(status);
            } else if (WIFSIGNALED(status)) {
                endSignal = WTERMSIG(status);
                code = 128 + endSignal;
            }
        }
        // Otherwise (ECHILD) somebody else reaped it, for instance with SIGCHLD ignored: its code is lost.
        return true;
    }

    bool ended()
    {
        std::lock_guard<std::mutex> guard(lock);
        return reap(false);
    }

    // Sends the signal to the child; false when it had ended.
    bool signal(int number)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (reap(false))
            return false;
        // Not yet reaped, so the pid still names our child even if it has just ended.
        return ::kill(pid, number) == 0;
    }

    bool start(const std::string& program, const std::vector<std::string>& args,
               const StartOptions& options, bool detached, std::string* error);
};

bool Process::Impl::start(const std::string& program, const std::vector<std::string>& args,
                          const StartOptions& options, bool detached, std::string* error)
{
    if (program.empty() || program.front() != '/') {
        setError(error, "a program must be started by its absolute path: " + program);
        return false;
    }
    struct stat st {};
    if (!options.workingDirectory.empty() &&
        (::stat(options.workingDirectory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        setError(error, "the working folder does not exist: " + options.workingDirectory);
        return false;
    }

    SpawnSetup setup;
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    sigset_t mask;
    sigemptyset(&mask);
    ::posix_spawnattr_setsigmask(&setup.attr, &mask);
    // Signals this program may ignore for itself, the child should meet as usual.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    ::posix_spawnattr_setsigdefault(&setup.attr, &defaults);
    if (detached) {
        flags |= POSIX_SPAWN_SETSID;
    } else if (options.newProcessGroup) {
        flags |= POSIX_SPAWN_SETPGROUP;
        ::posix_spawnattr_setpgroup(&setup.attr, 0);
    }
    ::posix_spawnattr_setflags(&setup.attr, flags);
    if (!options.workingDirectory.empty())
        ::posix_spawn_file_actions_addchdir_np(&setup.actions, options.workingDirectory.c_str());

    int pipeFds[2] = {-1, -1};
    if (options.captureOutput) {
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
            setError(error, "cannot make a pipe for " + program + ": " + errnoText(errno));
            return false;
        }
        // Only our end is non-blocking; the child's standard output stays an ordinary pipe.
        ::fcntl(pipeFds[0], F_SETFL, ::fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
        ::posix_spawn_file_actions_adddup2(&setup.actions, pipeFds[1], STDOUT_FILENO);
    }

    int inputFd = -1;
    if (options.input && !giveInput(*options.input, setup, inputFd)) {
        if (pipeFds[0] >= 0) {
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
        }
        setError(error, "cannot hand standard input to " + program);
        return false;
    }

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    pid_t child = 0;
    const int rc = ::posix_spawn(&child, program.c_str(), &setup.actions, &setup.attr, argv.data(), environ);
    if (pipeFds[1] >= 0)
        ::close(pipeFds[1]);
    if (inputFd >= 0)
        ::close(inputFd);
    if (rc != 0) {
        if (pipeFds[0] >= 0)
            ::close(pipeFds[0]);
        setError(error, "cannot start " + program + ": " + errnoText(rc));
        return false;
    }
    pid = child;
    outFd = pipeFds[0];
    pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));  // -1 on old kernels: waits poll
    if (options.idlePriority) {
        // Set from outside, so threads the child made in its first instants keep normal priority.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(child), 19);
    }
    return true;
}

Process::Process() = default;
Process::~Process() = default;
Process::Process(Process&&) noexcept = default;
Process& Process::operator=(Process&&) noexcept = default;

bool Process::start(const std::string& program, const std::vector<std::string>& args,
                    const StartOptions& options, std::string* error)
{
    impl_.reset();
    auto impl = std::make_unique<Impl>();
    if (!impl->start(program, args, options, false, error))
        return false;
    impl_ = std::move(impl);
    return true;
}

bool Process::isStarted() const
{
    return impl_ != nullptr;
}

int Process::id() const
{
    return impl_ ? impl_->pid : 0;
}

bool Process::wait(std::uint32_t timeoutMs)
{
    if (!impl_)
        return false;
    Impl& p = *impl_;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (p.ended())
            return true;
        if (timeoutMs != kInfinite && Clock::now() >= deadline)
            return false;
        if (p.pidfd >= 0) {
            pollfd pfd{p.pidfd, POLLIN, 0};
            ::poll(&pfd, 1, pollTimeout(timeoutMs, deadline, Clock::duration::max()));
        } else {
            std::this_thread::sleep_for(timeoutMs == kInfinite ? Clock::duration(kPollSlice)
                                                               : std::min<Clock::duration>(kPollSlice, deadline - Clock::now()));
        }
    }
}

std::optional<int> Process::exitCode() const
{
    if (!impl_)
        return std::nullopt;
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->code;
}

bool Process::terminate(int exitCode)
{
    if (!impl_)
        return false;
    Impl& p = *impl_;
    if (!p.signal(SIGKILL) && p.ended())
        return false;
    wait(kInfinite);
    std::lock_guard<std::mutex> guard(p.lock);
    if (p.endSignal == SIGKILL)
        p.code = exitCode & 0xFF;
    return true;
}

bool Process::askToEnd()
{
    return impl_ && impl_->signal(SIGTERM);
}

bool Process::readOutput(std::string& into, std::uint32_t timeoutMs)
{
    if (!impl_ || impl_->outFd < 0)
        return true;
    Impl& p = *impl_;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[65536];
    for (;;) {
        // Tested before draining: what a child wrote before it ended is in the pipe by then.
        const bool ended = p.ended();
        for (;;) {
            const ssize_t n = ::read(p.outFd, buffer, sizeof buffer);
            if (n > 0) {
                const std::size_t room = kMaxCollectedOutput - std::min(into.size(), kMaxCollectedOutput);
                into.append(buffer, std::min(static_cast<std::size_t>(n), room));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            ::close(p.outFd);  // end of file, or the pipe failed: nothing more will come
            p.outFd = -1;
            return true;
        }
        // Ended with the pipe still open: a child of the child holds it; its output is not ours.
        if (ended)
            return true;
        if (timeoutMs != kInfinite && Clock::now() >= deadline)
            return false;
        pollfd pfds[2] = {{p.outFd, POLLIN, 0}, {p.pidfd, POLLIN, 0}};
        const nfds_t count = p.pidfd >= 0 ? 2 : 1;
        const auto cap = p.pidfd >= 0 ? Clock::duration::max() : Clock::duration(std::chrono::milliseconds(50));
        ::poll(pfds, count, pollTimeout(timeoutMs, deadline, cap));
    }
}

void Process::detach()
{
    impl_.reset();
}

int startDetached(const std::string& program, const std::vector<std::string>& args,
                  const StartOptions& options, std::string* error)
{
    Process::Impl impl;
    StartOptions detachedOptions = options;
    detachedOptions.captureOutput = false;  // nobody would read it
    if (!impl.start(program, args, detachedOptions, true, error))
        return 0;
    return impl.pid;  // the destructor hands the child to the background reaper
}

int currentProcessId()
{
    return static_cast<int>(::getpid());
}

RunResult runAndCollectOutput(const std::string& program, const std::vector<std::string>& args,
                              std::uint32_t timeoutMs, const StartOptions& options)
{
    RunResult result;
    Process child;
    StartOptions capturing = options;
    capturing.captureOutput = true;
    if (!child.start(program, args, capturing, &result.error))
        return result;
    result.started = true;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    child.readOutput(result.output, timeoutMs);
    std::uint32_t left = kInfinite;
    if (timeoutMs != kInfinite) {
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        left = static_cast<std::uint32_t>(std::max<long long>(ms, 0));
    }
    if (child.wait(left)) {
        result.finished = true;
        result.exitCode = child.exitCode().value_or(-1);
    } else {
        child.terminate(1);
    }
    return result;
}

}  // namespace win

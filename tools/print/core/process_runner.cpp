// The runner of real processes: win::Process, watched by a thread that reports the end.
#include "tools/print/core/report_runner.h"

#include "platform/win/process.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace printcore {

namespace {

// Starts a program and reports its end through a callback from a watcher thread. The runner hands
// the started process to an object that owns it; the watcher, Terminate and ExitCode share it
// under one mutex. The destructor stops and joins the watcher before the members it uses are
// destroyed, so the callback must not destroy the object itself.
class RealProcess : public ReportProcess {
public:
    explicit RealProcess(win::Process process) : process_(std::move(process)) {}
    ~RealProcess() override
    {
        stop_ = true;
        if (watcher_.joinable())
            watcher_.join();
    }

    void NotifyEnd(std::function<void()> ended) override
    {
        // May be called once per object: assigning to a thread that is still joinable ends the
        // whole program.
        watcher_ = std::thread([this, ended = std::move(ended)] {
            // Short waits, so that Terminate and the destructor never wait long for the lock.
            for (;;) {
                {
                    std::lock_guard lock(mutex_);
                    // The lock is held for one wait of at most 50 milliseconds, then released so
                    // that others can get in.
                    if (process_.wait(50))
                        break;
                }
                if (stop_)
                    return;
                std::this_thread::yield();
            }
            // Runs on the watcher thread with the lock already released, so the callback can call
            // ExitCode.
            ended();
        });
    }

    void Terminate() override
    {
        std::lock_guard lock(mutex_);
        process_.terminate(0);
    }

    std::optional<int> ExitCode() override
    {
        std::lock_guard lock(mutex_);
        return process_.exitCode();
    }

private:
    std::mutex mutex_;
    win::Process process_;
    std::atomic<bool> stop_{false};
    std::thread watcher_;
};

class ProcessRunner : public ReportRunner {
public:
    std::unique_ptr<ReportProcess> Start(const std::string& program, const std::vector<std::string>& args,
                                         std::string* error) override
    {
        win::Process process;
        if (!process.start(program, args, {}, error))
            return nullptr;
        return std::make_unique<RealProcess>(std::move(process));
    }
};

}  // namespace

std::unique_ptr<ReportRunner> MakeProcessRunner()
{
    return std::make_unique<ProcessRunner>();
}

}  // namespace printcore

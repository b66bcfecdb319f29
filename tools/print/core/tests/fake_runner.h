// A fake of the started program for the print tests: it ends when the test says so (or when
// terminated), with the exit code the test gives; the runner keeps the program and arguments it
// was asked to start and can refuse. The print owns the process it started and lets go of it
// when it returns; the runner keeps the fake itself alive beyond that, so a test can still look
// at how the run left it.
#pragma once

#include "tools/print/core/report_runner.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace printcore {

class FakeProcess : public ReportProcess {
public:
    void NotifyEnd(std::function<void()> ended) override
    {
        std::lock_guard lock(mutex);
        if (hasEnded)
            ended();
        else
            onEnd = std::move(ended);
    }
    void Terminate() override
    {
        terminated = true;
        End();
    }
    void End()
    {
        std::function<void()> call;
        {
            std::lock_guard lock(mutex);
            hasEnded = true;
            call = std::move(onEnd);
        }
        if (call)
            call();
    }
    std::mutex mutex;
    bool hasEnded = false;
    std::atomic<bool> terminated{false};
    std::function<void()> onEnd;
    std::optional<int> exitCode;  // what ExitCode tells once ended
    std::optional<int> ExitCode() override { return exitCode; }
};

class FakeRunner : public ReportRunner {
public:
    std::unique_ptr<ReportProcess> Start(const std::string& program, const std::vector<std::string>& arguments,
                                         std::string* error) override
    {
        started = program;
        args = arguments;
        if (refuse) {
            *error = "refused";
            return nullptr;
        }
        last = std::make_shared<FakeProcess>();
        if (behave)
            behave(*last);
        return std::make_unique<Handle>(last);
    }
    std::string started;
    std::vector<std::string> args;
    bool refuse = false;
    // The fake of the last start, kept after the print let go of its handle.
    std::shared_ptr<FakeProcess> last;
    std::function<void(FakeProcess&)> behave;

private:
    // What the print holds: the started fake, shared with the runner.
    class Handle : public ReportProcess {
    public:
        explicit Handle(std::shared_ptr<FakeProcess> process) : process_(std::move(process)) {}
        void NotifyEnd(std::function<void()> ended) override { process_->NotifyEnd(std::move(ended)); }
        void Terminate() override { process_->Terminate(); }
        std::optional<int> ExitCode() override { return process_->ExitCode(); }

    private:
        std::shared_ptr<FakeProcess> process_;
    };
};

}  // namespace printcore

// A fake of the started program for the print tests: it ends when the test says so (or when
// terminated), with the exit code the test gives; the runner keeps the program and arguments it
// was asked to start and can refuse.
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
        auto process = std::make_unique<FakeProcess>();
        last = process.get();
        if (behave)
            behave(*process);
        return process;
    }
    std::string started;
    std::vector<std::string> args;
    bool refuse = false;
    FakeProcess* last = nullptr;
    std::function<void(FakeProcess&)> behave;
};

}  // namespace printcore

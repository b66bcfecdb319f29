// A stand-in for rur.wabsync in the control's and the sync window's tests: each "process" is a
// thread that opens the shared block and the two events as the program does, publishes status 1
// at its start, records every command it takes from the block, ends on the terminate command
// (unless told to ignore it, when only a kill ends it) and publishes whatever the test tells it.
#pragma once

#include "wabsync/control/wab_sync_process.h"
#include "wabsync/protocol/shared_objects.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wabsynctest {

// Bound of every wait of the tests, only against a hang.
inline constexpr auto kFailureBound = std::chrono::seconds(30);

struct ReceivedCommand {
    int command = 0;
    std::string userName;
};

class FakeProgram {
public:
    FakeProgram(bool idlePriority, bool ignoreTerminate) : idlePriority_(idlePriority), ignoreTerminate_(ignoreTerminate)
    {
        thread_ = std::thread([this] { run(); });
    }
    ~FakeProgram() { Kill(); }

    bool idlePriority() const { return idlePriority_; }

    // Publishes a status part as the program's command loop does and signals the status event.
    void Publish(int status, int total = 0, int done = 0, const std::string& key = {})
    {
        WaitReady();
        wabsync::WabSyncSharedBlock image;
        image.setStatus(status);
        image.setStepTotal(total);
        image.setStepDone(done);
        image.setMessageKey(key);
        std::lock_guard lock(accessMutex_);
        access_.writeStatus(image);
        statusEvent_.set();
    }

    // Waits until `count` commands (other than 0) were taken; false after the failure bound.
    bool WaitCommands(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kFailureBound, [&] { return commands_.size() >= count; });
    }
    std::vector<ReceivedCommand> Commands()
    {
        std::lock_guard lock(mutex_);
        return commands_;
    }
    bool WaitEnded()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kFailureBound, [&] { return ended_; });
    }
    bool Ended()
    {
        std::lock_guard lock(mutex_);
        return ended_;
    }
    bool Killed()
    {
        std::lock_guard lock(mutex_);
        return killed_;
    }

    // The process seen by the control. A cooperative program ends on the terminate command,
    // so its wait lasts until it has; one that ignores the command never ends within a wait.
    bool WaitForEnd()
    {
        if (!ignoreTerminate_)
            return WaitEnded();
        // It takes the command and goes on.
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, kFailureBound, [&] {
            return std::any_of(commands_.begin(), commands_.end(), [](const ReceivedCommand& c) {
                return c.command == static_cast<int>(wabsync::WabSyncCommand::Terminate);
            });
        });
        return ended_;
    }
    bool Kill()
    {
        bool wasRunning = false;
        {
            std::lock_guard lock(mutex_);
            wasRunning = !ended_;
            if (wasRunning)
                killed_ = true;
            stop_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
        return wasRunning;
    }

    // Until the program has opened the block and the events and published idle.
    void WaitReady()
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, kFailureBound, [&] { return ready_; });
    }

private:
    void run()
    {
        {
            std::lock_guard lock(accessMutex_);
            access_.open();
            wabsync::openSignalEvent(commandEvent_, wabsync::kCommandEventName);
            wabsync::openSignalEvent(statusEvent_, wabsync::kStatusEventName);
            // The status part as it stood, then idle.
            wabsync::WabSyncSharedBlock image = access_.read();
            image.setStatus(wabsync::WabSyncStatus::Idle);
            access_.writeStatus(image);
            statusEvent_.set();
        }
        {
            std::lock_guard lock(mutex_);
            ready_ = true;
        }
        changed_.notify_all();
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (stop_)
                    break;
            }
            if (commandEvent_.wait(50) != win::WaitResult::Signaled)
                continue;
            wabsync::WabSyncSharedBlock block;
            {
                std::lock_guard lock(accessMutex_);
                block = access_.takeCommand();
            }
            if (block.command() == 0)
                continue;
            bool terminate = false;
            {
                std::lock_guard lock(mutex_);
                commands_.push_back({block.command(), block.userName()});
                terminate = block.command() == static_cast<int>(wabsync::WabSyncCommand::Terminate) && !ignoreTerminate_;
            }
            changed_.notify_all();
            if (terminate)
                break;
        }
        {
            std::lock_guard lock(accessMutex_);
            access_.close();
            commandEvent_.close();
            statusEvent_.close();
        }
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        changed_.notify_all();
    }

    const bool idlePriority_;
    const bool ignoreTerminate_;
    std::mutex accessMutex_;
    wabsync::SharedBlockAccess access_;
    win::NamedEvent commandEvent_;
    win::NamedEvent statusEvent_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ReceivedCommand> commands_;
    bool ready_ = false;
    bool stop_ = false;
    bool ended_ = false;
    bool killed_ = false;
    std::thread thread_;
};

class FakeProcess final : public WabSyncProcess {
public:
    explicit FakeProcess(std::shared_ptr<FakeProgram> program) : program_(std::move(program)) {}
    bool HasEnded() override { return program_->Ended(); }
    bool Wait(std::uint32_t) override { return program_->WaitForEnd(); }
    bool Terminate() override { return program_->Kill(); }

private:
    std::shared_ptr<FakeProgram> program_;
};

// Starts fake programs and keeps every one it started, in order.
class FakeLauncher {
public:
    bool failStarts = false;
    bool ignoreTerminate = false;

    WabSyncLauncher launcher()
    {
        return [this](bool idlePriority, std::string* error) -> std::unique_ptr<WabSyncProcess> {
            std::lock_guard lock(mutex_);
            if (failStarts) {
                if (error)
                    *error = "no such program";
                return nullptr;
            }
            auto program = std::make_shared<FakeProgram>(idlePriority, ignoreTerminate);
            // A started program has its objects open before the main side can end.
            program->WaitReady();
            programs_.push_back(program);
            changed_.notify_all();
            return std::make_unique<FakeProcess>(program);
        };
    }

    std::size_t Started()
    {
        std::lock_guard lock(mutex_);
        return programs_.size();
    }
    bool WaitStarted(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kFailureBound, [&] { return programs_.size() >= count; });
    }
    std::shared_ptr<FakeProgram> Program(std::size_t index)
    {
        std::lock_guard lock(mutex_);
        return index < programs_.size() ? programs_[index] : nullptr;
    }
    // Ends every program still running (the end of a test).
    void KillAll()
    {
        std::vector<std::shared_ptr<FakeProgram>> programs;
        {
            std::lock_guard lock(mutex_);
            programs = programs_;
        }
        for (const auto& program : programs)
            program->Kill();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::shared_ptr<FakeProgram>> programs_;
};

}  // namespace wabsynctest

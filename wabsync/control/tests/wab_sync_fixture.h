// The sync control in a test: its own registry and runtime folders, a settings key with the
// mode, a manual clock, fake rur.wabsync programs, and hooks that record boxes and log lines and
// answer questions as the test says.
#pragma once

#include "platform/win/oledate.h"
#include "platform/win/registry.h"
#include "platform/win/tests/manual_clock.h"
#include "tests/support/temp_dir.h"
#include "wabsync/control/tests/fake_wab_sync.h"
#include "wabsync/control/wab_sync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <utility>

namespace wabsynctest {

struct Box {
    std::string caption;
    std::string text;
    unsigned flags = 0;
};

// Counts the control's status notifications and lets a test wait for a condition after them.
class StatusWatch : public WabSyncStatusReceiver {
public:
    void OnWabSyncStatus() override
    {
        {
            std::lock_guard lock(mutex_);
            ++count_;
        }
        changed_.notify_all();
    }
    // Waits until the condition holds, looking again after every notification.
    template <class Condition>
    bool WaitUntil(Condition condition)
    {
        std::unique_lock lock(mutex_);
        const auto limit = std::chrono::steady_clock::now() + kFailureBound;
        while (true) {
            lock.unlock();
            if (condition())
                return true;
            lock.lock();
            const int seen = count_;
            if (!changed_.wait_until(lock, limit, [&] { return count_ != seen; }))
                return false;
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

class WabSyncTest : public ::testing::Test {
protected:
    static constexpr const char* kProductKey = "Software\\RUR\\rur.rorov";
    static constexpr const char* kSettingsKey = "Software\\RUR\\rur.rorov\\Users\\anna";

    void SetUp() override
    {
        const std::string root = dir_.path();
        for (const char* sub : {"program", "registry", "runtime"})
            std::filesystem::create_directories(root + sub);
        ::setenv("RUR_PROGRAM_DIR", (root + "program/").c_str(), 1);
        ::setenv("RUR_REGISTRY_DIR", (root + "registry/").c_str(), 1);
        ::setenv("RUR_RUNTIME_DIR", (root + "runtime/").c_str(), 1);
        win::regCloseStores();
        ASSERT_EQ(win::regCreateKey(win::Hive::LocalMachine, kProductKey), win::RegStatus::Ok);
        ASSERT_EQ(win::regCreateKey(win::Hive::LocalMachine, kSettingsKey), win::RegStatus::Ok);
        // Per-user settings, as the settings key of the user says.
        ASSERT_EQ(product().setText("UseGlobalSettings", "0"), win::RegStatus::Ok);
        SetMode(kWabSyncManual);
    }
    void TearDown() override
    {
        sync_.reset();
        launcher_.KillAll();
        win::regCloseStores();
    }

    win::RegistryKey settings() const { return {win::Hive::LocalMachine, kSettingsKey}; }
    win::RegistryKey product() const { return {win::Hive::LocalMachine, kProductKey}; }
    void SetMode(int mode) { settings().setText("WabSync_Mode", std::to_string(mode)); }

    WabSyncHooks Hooks()
    {
        WabSyncHooks hooks;
        hooks.log = [this](std::string_view line, int level) {
            std::lock_guard lock(mutex_);
            log_.push_back(std::to_string(level) + " " + std::string(line));

        };
        hooks.uiText = [this](const std::string& tag) {
            return "<" + std::string(english_ ? "en:" : "") + tag + ">";
        };
        hooks.ask = [this](unsigned flags, const std::string& caption, const std::string& text) {
            std::function<void()> meanwhile;
            int answer = 7;  // No, when none is queued
            {
                std::lock_guard lock(mutex_);
                questions_.push_back({caption, text, flags});
                meanwhile = std::exchange(whileAsked_, {});
                if (!answers_.empty()) {
                    answer = answers_.front();
                    answers_.pop_front();
                }
            }
            if (meanwhile)
                meanwhile();
            return answer;
        };
        hooks.message = [this](const std::string& caption, const std::string& text) {
            std::lock_guard lock(mutex_);
            messages_.push_back({caption, text, 0});
        };
        hooks.postMessage = [this](const std::string& caption, const std::string& text, unsigned flags) {
            {
                std::lock_guard lock(mutex_);
                posted_.push_back({caption, text, flags});
            }
            boxPosted_.notify_all();
        };
        return hooks;
    }

    WabSyncSetup MakeSetup()
    {
        WabSyncSetup setup;
        setup.hive = win::Hive::LocalMachine;
        setup.productKey = kProductKey;
        setup.settingsKey = kSettingsKey;
        setup.programDirectory = dir_.path() + "program/";
        setup.launcher = launcher_.launcher();
        setup.clock = &clock_;
        setup.loginName = loginName_;
        setup.administrator = administrator_;
        setup.afterCheck = [this] {
            {
                std::lock_guard lock(mutex_);
                ++checks_;
            }
            checked_.notify_all();
        };
        return setup;
    }

    void Make()
    {
        sync_ = std::make_unique<WabSync>(MakeSetup(), Hooks());
        sync_->SetStatusWindow(&watch_);
    }

    // Starts a run as the window's Start does and waits until the program took the start.
    std::shared_ptr<FakeProgram> StartByUser(std::size_t index = 0)
    {
        EXPECT_TRUE(sync_->Start(true, true, false));
        EXPECT_TRUE(launcher_.WaitStarted(index + 1));
        std::shared_ptr<FakeProgram> program = launcher_.Program(index);
        EXPECT_TRUE(program && program->WaitCommands(1));
        return program;
    }
    // Publishes and waits until the control's copy shows the status.
    void Publish(FakeProgram& program, int status, int total = 0, int done = 0, const std::string& key = {})
    {
        program.Publish(status, total, done, key);
        ASSERT_TRUE(watch_.WaitUntil([&] {
            return sync_->GetStatus() == status && sync_->GetStepTotal() == total && sync_->GetStepDone() == done;
        })) << "status " << status;
    }
    bool WaitPosted(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        return boxPosted_.wait_for(lock, kFailureBound, [&] { return posted_.size() >= count; });
    }
    std::vector<Box> Posted()
    {
        std::lock_guard lock(mutex_);
        return posted_;
    }
    std::vector<std::string> Log()
    {
        std::lock_guard lock(mutex_);
        return log_;
    }
    bool Logged(const std::string& line)
    {
        const auto lines = Log();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(line) != std::string::npos; });
    }
    // Moves the manual clock on by at least a minute and returns when the monitor has made the
    // check that was due.
    void Tick(std::chrono::steady_clock::duration by)
    {
        int before = 0;
        {
            std::lock_guard lock(mutex_);
            before = checks_;
        }
        ASSERT_TRUE(clock_.Advance(by));
        std::unique_lock lock(mutex_);
        ASSERT_TRUE(checked_.wait_for(lock, kFailureBound, [&] { return checks_ > before; }));
    }
    // The local date number of the manual clock's wall time.
    double ClockDate() const
    {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(clock_.WallNow().time_since_epoch());
        return win::oleDateFromTimeT(static_cast<std::time_t>(seconds.count())).value_or(0.0);
    }

    testsupport::TempDir dir_;
    wintest::ManualClock clock_{std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now())};
    FakeLauncher launcher_;
    StatusWatch watch_;
    std::unique_ptr<WabSync> sync_;
    std::atomic<bool> english_{false};  // the UI texts of the other language

    std::mutex mutex_;
    std::condition_variable boxPosted_;
    std::condition_variable checked_;
    int checks_ = 0;
    std::vector<std::string> log_;
    std::vector<Box> questions_;
    std::deque<int> answers_;
    // What happens while the next question is open, before it is answered.
    std::function<void()> whileAsked_;
    std::vector<Box> messages_;
    std::vector<Box> posted_;
    std::string loginName_ = "anna";
    bool administrator_ = false;
};

}  // namespace wabsynctest

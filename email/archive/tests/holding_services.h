// Services for download tests that meet the download's thread at a chosen moment: the first log
// line that holdAt picks waits there (at most 30 s, only against a hang) until a line that
// releaseAt picks is logged by another thread or the test calls Release.
#pragma once

#include "email/store/tests/email_store_fixture.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string_view>

namespace emailtest {

struct HoldingServices : Services {
    using Services::Services;

    std::function<bool(std::string_view)> holdAt, releaseAt;

    void WriteDebugLog(std::string_view text, int level) override
    {
        Services::WriteDebugLog(text, level);
        std::unique_lock lock(mutex_);
        if (releaseAt && releaseAt(text))
            released_ = true;
        if (!held_ && holdAt && holdAt(text)) {
            held_ = true;
            changed_.notify_all();
            changed_.wait_for(lock, std::chrono::seconds(30), [&] { return released_; });
        }
        changed_.notify_all();
    }
    void Release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    // Waits until a line is held; false after a minute.
    bool AwaitHeld()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return held_; });
    }
    // Waits until a logged line holds the text `count` times; false after a minute.
    bool AwaitLogged(std::string_view part, int count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return logged(part) >= count; });
    }

private:
    int logged(std::string_view part)
    {
        std::lock_guard lock(logLock);
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& l) {
            return l.find(part) != std::string::npos;
        }));
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false, released_ = false;
};

}  // namespace emailtest

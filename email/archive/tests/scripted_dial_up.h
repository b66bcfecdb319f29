// A dial-up service for tests: its entries, whether dialling and hanging up succeed and with
// which error text, and a slow dial that waits until the test releases it or the dial is
// cancelled. Records what was asked of it.
#pragma once

#include "email/archive/ras_dial.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace emailtest {

class ScriptedDialUp final : public emailarchive::DialUpBackend {
public:
    bool available = true;
    std::vector<std::string> entries;
    bool dialSucceeds = true;
    std::string dialError = "Das Modem antwortet nicht.";
    bool hangUpSucceeds = true;
    std::string hangUpError = "Die Leitung ist belegt.";
    bool slowDial = false;  // a dial waits for Release or its cancel

    bool Available() const override { return available; }
    std::vector<std::string> Entries() override { return entries; }
    bool Dial(const std::string& entry, const std::string& user, const std::string& password,
              const net::CancelToken* cancel, std::string& error) override
    {
        std::unique_lock lock(mutex_);
        calls_.push_back("dial " + entry + " " + user);
        passwords_.push_back(password);
        dialling_ = true;
        changed_.notify_all();
        while (slowDial && !released_ && !(cancel && cancel->Cancelled()))
            changed_.wait_for(lock, std::chrono::milliseconds(20));
        dialling_ = false;
        if (!dialSucceeds)
            error = dialError;
        return dialSucceeds;
    }
    bool HangUp(std::string& error) override
    {
        std::lock_guard lock(mutex_);
        calls_.push_back("hangup");
        if (!hangUpSucceeds)
            error = hangUpError;
        return hangUpSucceeds;
    }

    // Lets a slow dial (now or later) end with its scripted result.
    void Release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    // Waits until a dial has begun; false when none began within a minute.
    bool WaitDialling()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::minutes(1), [&] { return dialling_; });
    }
    std::vector<std::string> Calls()
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<std::string> Passwords()
    {
        std::lock_guard lock(mutex_);
        return passwords_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> calls_, passwords_;
    bool dialling_ = false, released_ = false;
};

}  // namespace emailtest

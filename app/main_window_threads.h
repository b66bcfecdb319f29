// The main window's three background threads: the birthday recalculation, the count of due
// follow-ups and the check of the post-code database. They start at the first show, one after
// the other, and report through callbacks on their own threads, which the main window turns
// into posted user events. At close each gets a bounded, cooperative stop; none is ever killed.
#pragma once

#include "base/text/log_sink.h"
#include "platform/win/registry.h"
#include "records/address/core/database_location.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace addresscore {
class BirthdayRecalculation;
class DueNextActionsCheck;
class PostCodeDatabaseCheck;
}  // namespace addresscore

class MainWindowThreads {
public:
    struct Setup {
        addresscore::DatabaseLocation addressDatabase;
        win::RegistryKey settingsKey;
        std::int64_t userId = 0;
        std::int64_t firstGroupId = 0;
        std::string programDirectory;  // ends in '/'
        std::string password;          // the installation's database password
        std::chrono::milliseconds nextActionDelay{500};
        std::chrono::milliseconds postCodeDelay{1000};
    };

    // Called on the threads; each at most once per start.
    struct Reports {
        std::function<void(bool reminderDue)> birthdays;
        // showChecked: "ShowNextAction" is on and the follow-up menu item is to be checked.
        std::function<void(bool showChecked, bool due)> nextActions;
        std::function<void(bool available)> postCodes;
        apptext::LogSink log;
    };

    MainWindowThreads();
    ~MainWindowThreads();  // Stop, without logging
    MainWindowThreads(const MainWindowThreads&) = delete;
    MainWindowThreads& operator=(const MainWindowThreads&) = delete;

    // Starts the birthday thread, calls betweenStarts (the main window's splash line), then
    // starts the follow-up and post-code threads. False when they were started before.
    bool Start(const Setup& setup, Reports reports, const std::function<void()>& betweenStarts = {});

    // In the order birthdays, follow-ups, post codes: asks each held thread to stop, waits at
    // most `each` and logs at level 1 for one that did not end; then lets go of it. Returns
    // how many did not end in time.
    int Stop(std::chrono::milliseconds each = std::chrono::milliseconds(500),
             const apptext::LogSink& log = {});

    // The thread has reported: its handle is let go of (waiting for its last steps).
    void ForgetBirthdays();
    void ForgetNextActions();

private:
    bool started_ = false;
    std::unique_ptr<addresscore::BirthdayRecalculation> birthdays_;
    std::unique_ptr<addresscore::DueNextActionsCheck> nextActions_;
    std::unique_ptr<addresscore::PostCodeDatabaseCheck> postCodes_;
};

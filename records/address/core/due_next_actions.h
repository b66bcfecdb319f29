// The main window's due-follow-up thread: a short while after the first show it counts, on a
// connection of its own, the open follow-ups due today or earlier for the logged-in user, his
// first group or nobody, when the setting "ShowNextAction" asks for it. It reports once: whether
// the follow-up menu item is to be checked and whether any follow-up is due.
#pragma once

#include "platform/win/registry.h"
#include "records/address/core/database_location.h"
#include "records/address/core/worker_thread.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace addresscore {

inline constexpr const char* kShowNextActionValue = "ShowNextAction";

// The count, with the user's id and his first group as parameters.
inline constexpr const char* kDueNextActionsSql =
    "select count (actionid) from nextactions\n"
    "where\n"
    "datedone is null\n"
    " AND ( (nextactions.kontaktuser = ?) OR (nextactions.kontaktgroup = ? and not nextactions.kontaktgroup is "
    "NULL) OR (nextactions.kontaktgroup is NULL AND nextactions.kontaktuser is NULL) ) AND Date(dateaction) <= "
    "Today(*) \n\n";

struct DueNextActions {
    bool showChecked = false;  // "ShowNextAction" is on: check the menu item
    bool due = false;
};

class DueNextActionsCheck {
public:
    // Called once when the connection could be made; not when the thread was stopped.
    using ResultFunction = std::function<void(const DueNextActions& result)>;

    DueNextActionsCheck(DatabaseLocation addressDatabase, win::RegistryKey settingsKey, std::int64_t userId,
                        std::int64_t firstGroupId, ResultFunction onResult, LogFunction log = {},
                        std::chrono::milliseconds startDelay = std::chrono::milliseconds(500));
    ~DueNextActionsCheck();  // Stop
    DueNextActionsCheck(const DueNextActionsCheck&) = delete;
    DueNextActionsCheck& operator=(const DueNextActionsCheck&) = delete;

    bool Start();
    bool Stop(std::chrono::milliseconds timeout = std::chrono::milliseconds(500));
    bool IsRunning() const;
    bool WaitFinished(std::chrono::milliseconds timeout);

private:
    struct Config {
        DatabaseLocation location;
        win::RegistryKey settingsKey;
        std::int64_t userId;
        std::int64_t firstGroupId;
        ResultFunction onResult;
        LogFunction log;
        std::chrono::milliseconds startDelay;
    };
    struct State;
    Config config_;
    std::shared_ptr<State> state_;
    WorkerThread thread_;
};

// "ShowNextAction" is on when it exists and reads as a nonzero number.
bool ShowNextActionSetting(const win::RegistryKey& settingsKey);

}  // namespace addresscore

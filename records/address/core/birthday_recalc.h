// The main window's birthday thread: on a connection of its own it recomputes PERSON.
// BIRTHDATE_DAY for every person with a birthdate, writes today's day of the year into the
// setting "DayOfYear" and reports whether a birthday reminder is due. The column is local
// data: the statements go to this database only and are never journalled.
#pragma once

#include "platform/win/oledate.h"
#include "platform/win/registry.h"
#include "records/address/core/database_location.h"
#include "records/address/core/worker_thread.h"

#include <chrono>
#include <functional>
#include <memory>

namespace addresscore {

inline constexpr const char* kBirthdateRemindDaysValue = "Birthdate_Remind_Days";
inline constexpr const char* kDayOfYearValue = "DayOfYear";

class BirthdayRecalculation {
public:
    // Called once at the end with whether a reminder is due; not called when the setting
    // asks for no reminder, when the work failed, or when the thread was stopped.
    using ResultFunction = std::function<void(bool reminderDue)>;
    using ClockFunction = std::function<win::SystemTime()>;

    BirthdayRecalculation(DatabaseLocation addressDatabase, win::RegistryKey settingsKey,
                          ResultFunction onResult, LogFunction log = {},
                          ClockFunction today = &win::localTimeNow);
    ~BirthdayRecalculation();  // Stop
    BirthdayRecalculation(const BirthdayRecalculation&) = delete;
    BirthdayRecalculation& operator=(const BirthdayRecalculation&) = delete;

    bool Start();
    // Stopping breaks the work off and undoes it: the column keeps its earlier values.
    bool Stop(std::chrono::milliseconds timeout = std::chrono::milliseconds(500));
    bool IsRunning() const;
    bool WaitFinished(std::chrono::milliseconds timeout);

private:
    struct State;
    DatabaseLocation location_;
    win::RegistryKey settingsKey_;
    ResultFunction onResult_;
    LogFunction log_;
    ClockFunction today_;
    std::shared_ptr<State> state_;
    WorkerThread thread_;
};

}  // namespace addresscore

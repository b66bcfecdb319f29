// The main window's birthday thread: on a connection of its own it recomputes PERSON.
// BIRTHDATE_DAY for every person with a birthdate, writes today's day of the year into the
// setting "DayOfYear" and reports whether a birthday reminder is due. The column is local
// data: the statements go to this database only and are never journalled. An older database
// first gets the birthday list's month-day index in place of the index on the day.
//
// The persons are read in chunks (in key order), each a short read that takes no write lock,
// and only the persons whose day changed (a day's start changes the few whose birthday passed)
// are then written, a chunk of them at a time, each chunk its own short transaction that
// computes the day anew from the birthdate it finds. Both chunk sizes follow the time the last
// chunk took (a written one until its commit has let the write lock go), so a change the user
// saves waits for one short chunk at most, however large the database or slow the disk: after a
// chunk that wrote, the thread pauses longer than a waiting writer sleeps.
#pragma once

#include "platform/win/clock.h"
#include "platform/win/oledate.h"
#include "platform/win/registry.h"
#include "records/address/core/database_location.h"
#include "records/address/core/worker_thread.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace addresscore {

inline constexpr const char* kBirthdateRemindDaysValue = "Birthdate_Remind_Days";
inline constexpr const char* kDayOfYearValue = "DayOfYear";
// The reminder days a settings key starts with, so that the birthday list's coming days and the
// reminder work from the first birthday entered.
inline constexpr int kShippedReminderDays = 14;

// Writes the shipped reminder days into a settings key that has no reminder setting yet (made
// when missing); a stored setting, also "no reminder", stays. True when the value was written.
bool SetShippedReminderDays(const win::RegistryKey& settingsKey);

// Today as the program clock tells it, in local time: the day the birthday days count from.
win::SystemTime ProgramLocalNow();

// How the column is written: at most `persons` persons per read and per written chunk. Both
// sizes start at `fewest`. A read follows the time its statement took toward `statementTime`
// (a read takes no write lock, but a commit waits for it); a written chunk follows the time it
// held the write lock toward `writeTime`: its statements and its commit with the flush to disk,
// which grows with the pages the chunk changed (the day has no index: the persons' table pages
// alone), so a large chunk cannot keep a user's save waiting for its flush. A flush that alone
// takes longer than `writeTime` shrinks the chunks to `fewest`: up to some hundreds of persons a
// commit costs about the same (its flushes to disk, not the pages), so fewer would only make more
// commits, each as long. Without a `statementTime` both sizes stay at `persons`. The pause after
// a chunk that wrote; the clock the chunks are timed with (win::ProgramClock() unless set); and
// (for tests) a call after each written chunk is committed, with the person id up to which every
// person has today's day.
struct BirthdayChunks {
    int persons = 5000;
    int fewest = 200;
    std::chrono::milliseconds statementTime{15};
    std::chrono::milliseconds writeTime{30};
    std::chrono::milliseconds pause{25};
    win::Clock* clock = nullptr;
    std::function<void(std::int64_t lastPersonId)> afterChunk;
};

class BirthdayRecalculation {
public:
    // Called once at the end with whether a reminder is due; not called when the setting
    // asks for no reminder, when the work failed, or when the thread was stopped.
    using ResultFunction = std::function<void(bool reminderDue)>;
    using ClockFunction = std::function<win::SystemTime()>;

    BirthdayRecalculation(DatabaseLocation addressDatabase, win::RegistryKey settingsKey,
                          ResultFunction onResult, LogFunction log = {},
                          ClockFunction today = &ProgramLocalNow);
    ~BirthdayRecalculation();  // Stop
    BirthdayRecalculation(const BirthdayRecalculation&) = delete;
    BirthdayRecalculation& operator=(const BirthdayRecalculation&) = delete;

    // Before Start.
    void SetChunks(BirthdayChunks chunks) { chunks_ = std::move(chunks); }
    bool Start();
    // Stopping breaks the work off: the chunk being written keeps its earlier values, the
    // chunks written before it have today's (the next start does the rest).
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
    BirthdayChunks chunks_;
    std::shared_ptr<State> state_;
    WorkerThread thread_;
};

}  // namespace addresscore

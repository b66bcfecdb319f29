// The birthday thread: the persons read chunk by chunk without a write lock, those whose day
// changed written in short transactions of their own, then the reminder test on the written
// column.
#include "records/address/core/birthday_recalc.h"

#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "records/address/core/birthday_days.h"
#include "records/address/core/birthday_index.h"
#include "records/address/core/timed_chunk_size.h"

#include <algorithm>
#include <ctime>
#include <deque>
#include <limits>

namespace addresscore {
namespace {

// Today's relative day of a birthdate, computed by the program on this thread's connection.
constexpr const char* kDayFunction = "relative_birthdate_day";
// The next chunk of persons after the given id, each with whether its day changes. A person
// without a birthdate, or with one that is no date, gets no day.
constexpr const char* kChunkSql =
    "select personid, birthdate_day is not relative_birthdate_day(birthdate) from person where personid > ? "
    "order by personid limit ?";
// Without a reminder the column is cleared.
constexpr const char* kClearChunkSql =
    "select personid, birthdate_day is not NULL from person where personid > ? order by personid limit ?";
// One person's day, computed from the birthdate the write finds (the person may have been
// edited since the read); written only when it changes.
constexpr const char* kWriteSql =
    "update person set birthdate_day = relative_birthdate_day(birthdate) where personid = ? "
    "and birthdate_day is not relative_birthdate_day(birthdate)";
constexpr const char* kClearSql = "update person set birthdate_day = NULL where personid = ? and birthdate_day is not NULL";
// A person with the reminder flag whose birthday comes within the reminder days.
constexpr const char* kDueSql =
    "select count(*) from person where birthdate_remind <> 0 and birthdate_day <= ?";

std::optional<std::string> settingText(const win::RegistryKey& key, const char* name) {
    const std::optional<win::RegValue> value = key.value(name);
    if (!value)
        return std::nullopt;
    if (value->type == win::RegType::Number)
        return std::to_string(value->number);
    return value->text;
}

}  // namespace

bool SetShippedReminderDays(const win::RegistryKey& settingsKey) {
    if (settingsKey.value(kBirthdateRemindDaysValue))
        return false;
    return settingsKey.create() == win::RegStatus::Ok &&
           settingsKey.setText(kBirthdateRemindDaysValue, std::to_string(kShippedReminderDays)) == win::RegStatus::Ok;
}

win::SystemTime ProgramLocalNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(win::ProgramClock().WallNow());
    return win::localTimeFromTimeT(now).value_or(win::localTimeNow());
}

struct BirthdayRecalculation::State {
    DatabaseLocation location;
    win::RegistryKey settingsKey{win::Hive::CurrentUser, ""};
    ResultFunction onResult;
    ClockFunction today;
    BirthdayChunks chunks;
    std::shared_ptr<WorkerSignals> signals;
    WTransaction transaction;

    void run();
    // Writes the column chunk by chunk; false when a statement failed or the thread was stopped.
    bool writeDays(bool clear);
    // Writes the first persons of `pending` in one transaction and takes them off; `upTo` is
    // the last person read. False as writeDays.
    bool writeChunk(WQuery& write, std::deque<std::int64_t>& pending, std::int64_t upTo, TimedChunkSize& size,
                    bool clear);
    void end(WQuery& query) {
        query.Close();
        transaction.Disconnect();
    }
    win::Clock& clock() const { return chunks.clock ? *chunks.clock : win::ProgramClock(); }
};

bool BirthdayRecalculation::State::writeDays(bool clear) {
    using Duration = TimedChunkSize::Duration;
    const auto target = std::chrono::duration_cast<Duration>(chunks.statementTime);
    const int first = target.count() > 0 ? chunks.fewest : chunks.persons;
    TimedChunkSize readSize(first, chunks.fewest, chunks.persons, target);
    TimedChunkSize writeSize(first, chunks.fewest, chunks.persons,
                             target.count() > 0 ? std::chrono::duration_cast<Duration>(chunks.writeTime) : target);
    WQuery read(&transaction);
    WQuery write(&transaction);
    read.SetSQL(clear ? kClearChunkSql : kChunkSql);
    write.SetSQL(clear ? kClearSql : kWriteSql);
    // The persons read whose day changes, not yet written.
    std::deque<std::int64_t> pending;
    std::int64_t last = std::numeric_limits<std::int64_t>::min();
    for (bool more = true; more;) {
        if (signals->StopRequested())
            return false;
        const int wanted = readSize.rows();
        read.SetParameter(1, WDataValue(static_cast<long long>(last)));
        read.SetParameter(2, WDataValue(wanted));
        const auto started = clock().Now();
        if (!read.Open()) {
            if (!signals->StopRequested())
                signals->Log("Contact::CalcRelativeBirthdate - faile to open query", 1);
            return false;
        }
        int rows = 0;
        for (; !read.IsEOF(); read.MoveNext(), ++rows) {
            last = read.GetLong(1);
            if (read.GetLong(2) != 0)
                pending.push_back(last);
        }
        read.Close();
        readSize.Took(rows, clock().Now() - started);
        more = rows >= wanted;  // a short chunk is the end of the table
        while (!pending.empty() && (static_cast<int>(pending.size()) >= writeSize.rows() || !more)) {
            if (!writeChunk(write, pending, last, writeSize, clear))
                return false;
        }
    }
    return true;
}

bool BirthdayRecalculation::State::writeChunk(WQuery& write, std::deque<std::int64_t>& pending, std::int64_t upTo,
                                              TimedChunkSize& size, bool clear) {
    const auto failed = [&] {
        if (!signals->StopRequested())
            signals->Log(clear ? "Contact::CalcRelativeBirthdate - 'update person set birthdate_day = NULL' failed, "
                                 "cannot calculate relative birthdates"
                               : "Contact::CalcRelativeBirthdate - update of birthdate_day failed",
                         1);
        transaction.Rollback();
        return false;
    };
    const std::size_t count = std::min(pending.size(), static_cast<std::size_t>(size.rows()));
    if (signals->StopRequested() || !transaction.BeginImmediate())
        return failed();
    const auto started = clock().Now();
    long long changed = 0;
    for (std::size_t i = 0; i < count; ++i) {
        write.SetParameter(1, WDataValue(static_cast<long long>(pending[i])));
        if (!write.Execute())
            return failed();
        changed += write.GetChangedRows();
    }
    if (!transaction.Commit())
        return failed();
    // The chunk is sized by the time it held the write lock: the commit's flush writes every
    // page the chunk changed.
    size.Took(static_cast<int>(count), clock().Now() - started);
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(count));
    // Every person before the next one still to write has today's day.
    if (chunks.afterChunk)
        chunks.afterChunk(pending.empty() ? upTo : pending.front() - 1);
    // A writer waiting for the database gets it before the next chunk.
    return changed == 0 || chunks.pause.count() <= 0 || signals->SleepFor(chunks.pause);
}

void BirthdayRecalculation::State::run() {
    location.ApplyTo(transaction);
    if (!transaction.Connect()) {
        signals->Log("Contact::CalcRelativeBirthdate - database connection failed, cannot calculate relative birthdates", 1);
        return;
    }
    WQuery query(&transaction);
    if (signals->StopRequested() || !transaction.SetAutoCommit(true))
        return end(query);

    const win::SystemTime now = today();
    const BirthdayYear year = BirthdayYearOf(now);
    std::optional<int> reminderDays;
    if (settingsKey.exists())
        reminderDays = ReminderDays(settingText(settingsKey, kBirthdateRemindDaysValue), year);
    const bool added = transaction.AddFunction(kDayFunction, 1, [now](const std::vector<WDataValue>& arguments) {
        if (arguments.empty() || arguments[0].IsNull())
            return WDataValue();
        const std::optional<win::SystemTime> birthdate = ParseBirthdate(arguments[0].GetString());
        const std::optional<int> relative =
            birthdate ? RelativeBirthdayDay(birthdate->month, birthdate->day, now) : std::nullopt;
        return relative ? WDataValue(*relative) : WDataValue();
    });
    if (!added) {
        signals->Log("Contact::CalcRelativeBirthdate - faile to open query", 1);
        return end(query);
    }
    // An older database gets the month-day index instead of the one on the day first, so that the
    // days are written into the table's pages alone.
    std::string why;
    if (EnsureBirthdayIndex(transaction, &why) == BirthdayIndexUpgrade::Failed && !signals->StopRequested())
        signals->Log("Contact::CalcRelativeBirthdate - the birthday index could not be made: " + why, 1);
    if (!writeDays(!reminderDays))
        return end(query);
    if (settingsKey.exists())
        settingsKey.setText(kDayOfYearValue, std::to_string(year.dayOfYear));
    if (!reminderDays)
        return end(query);

    query.SetParameter(1, WDataValue(year.dayOfYear + *reminderDays));
    if (!query.Open(kDueSql)) {
        if (!signals->StopRequested())
            signals->Log("Contact::CalcRelativeBirthdate - faile to open query", 1);
        return end(query);
    }
    const bool due = !query.IsEOF() && query.GetLong(1) > 0;
    end(query);
    if (signals->StopRequested())
        return;
    signals->Report([&] { onResult(due); });
}

BirthdayRecalculation::BirthdayRecalculation(DatabaseLocation addressDatabase, win::RegistryKey settingsKey,
                                             ResultFunction onResult, LogFunction log, ClockFunction today)
    : location_(std::move(addressDatabase)),
      settingsKey_(std::move(settingsKey)),
      onResult_(std::move(onResult)),
      log_(std::move(log)),
      today_(std::move(today)) {}

BirthdayRecalculation::~BirthdayRecalculation() { Stop(); }

bool BirthdayRecalculation::Start() {
    return StartWorkerRun(thread_, state_, log_, [this] {
        auto state = std::make_shared<State>();
        state->location = location_;
        state->settingsKey = settingsKey_;
        state->onResult = onResult_;
        state->today = today_;
        state->chunks = chunks_;
        return state;
    });
}

bool BirthdayRecalculation::Stop(std::chrono::milliseconds timeout) { return StopWorkerRun(thread_, state_, timeout); }

bool BirthdayRecalculation::IsRunning() const { return thread_.IsRunning(); }

bool BirthdayRecalculation::WaitFinished(std::chrono::milliseconds timeout) { return thread_.WaitFinished(timeout); }

}  // namespace addresscore

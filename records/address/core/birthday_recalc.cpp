// The birthday thread: the column written chunk by chunk, each chunk one statement in its own
// transaction, then the reminder test on the written column.
#include "records/address/core/birthday_recalc.h"

#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "records/address/core/birthday_days.h"

#include <algorithm>
#include <limits>

namespace addresscore {
namespace {

// Today's relative day of a birthdate, computed by the program on this thread's connection.
constexpr const char* kDayFunction = "relative_birthdate_day";
// The last person id of the next chunk after the given one.
constexpr const char* kChunkEndSql =
    "select max(personid) from (select personid from person where personid > ? order by personid limit ?)";
// A person without a birthdate, or with one that is no date, gets no day. Only rows whose day
// changes are written.
constexpr const char* kChunkSql =
    "update person set birthdate_day = relative_birthdate_day(birthdate) where personid > ? and personid <= ? "
    "and birthdate_day is not relative_birthdate_day(birthdate)";
// Without a reminder the column is cleared.
constexpr const char* kClearChunkSql =
    "update person set birthdate_day = NULL where personid > ? and personid <= ? and birthdate_day is not NULL";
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
    void end(WQuery& query) {
        query.Close();
        transaction.Disconnect();
    }
};

bool BirthdayRecalculation::State::writeDays(bool clear) {
    WQuery bound(&transaction);
    WQuery chunk(&transaction);
    bound.SetSQL(kChunkEndSql);
    chunk.SetSQL(clear ? kClearChunkSql : kChunkSql);
    std::int64_t last = std::numeric_limits<std::int64_t>::min();
    for (;;) {
        if (signals->StopRequested())
            return false;
        bound.SetParameter(1, WDataValue(static_cast<long long>(last)));
        bound.SetParameter(2, WDataValue(std::max(1, chunks.persons)));
        if (!bound.Open()) {
            if (!signals->StopRequested())
                signals->Log("Contact::CalcRelativeBirthdate - faile to open query", 1);
            return false;
        }
        const bool more = !bound.IsEOF() && !bound.GetValue(1).IsNull();
        const std::int64_t next = more ? bound.GetLong(1) : last;
        bound.Close();
        if (!more)
            return true;
        chunk.SetParameter(1, WDataValue(static_cast<long long>(last)));
        chunk.SetParameter(2, WDataValue(static_cast<long long>(next)));
        if (!chunk.Execute()) {
            if (!signals->StopRequested())
                signals->Log(clear ? "Contact::CalcRelativeBirthdate - 'update person set birthdate_day = NULL' failed, "
                                     "cannot calculate relative birthdates"
                                   : "Contact::CalcRelativeBirthdate - update of birthdate_day failed",
                             1);
            return false;
        }
        last = next;
        if (chunks.afterChunk)
            chunks.afterChunk(last);
        // A writer waiting for the database gets it before the next chunk.
        if (chunk.GetChangedRows() > 0 && chunks.pause.count() > 0 && !signals->SleepFor(chunks.pause))
            return false;
    }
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

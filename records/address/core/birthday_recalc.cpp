// The birthday thread: one local transaction that clears the column and writes each person's
// relative day, committed only when the whole run got through.
#include "records/address/core/birthday_recalc.h"

#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "records/address/core/birthday_days.h"

namespace addresscore {
namespace {

constexpr const char* kClearSql = "update person set birthdate_day = NULL";
// The key column comes first so each row can be written back by it.
constexpr const char* kBirthdatesSql =
    "select personid, birthdate, birthdate_day, birthdate_remind from person where not (birthdate is NULL) "
    "order by MONTH(birthdate), DAY(birthdate)";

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
    std::shared_ptr<WorkerSignals> signals;
    WTransaction transaction;

    void run();
    // Ends the run without keeping anything it wrote.
    void abandon(WQuery& query) {
        query.Close();
        transaction.Rollback();
        transaction.Disconnect();
    }
};

void BirthdayRecalculation::State::run() {
    location.ApplyTo(transaction);
    if (!transaction.Connect()) {
        signals->Log("Contact::CalcRelativeBirthdate - database connection failed, cannot calculate relative birthdates", 1);
        return;
    }
    WQuery query(&transaction);
    if (signals->StopRequested() || !transaction.SetAutoCommit(false))
        return abandon(query);
    if (!query.Execute(kClearSql)) {
        if (!signals->StopRequested())
            signals->Log("Contact::CalcRelativeBirthdate - 'update person set birthdate_day = NULL' failed, cannot "
                         "calculate relative birthdates", 1);
        return abandon(query);
    }
    if (signals->StopRequested())
        return abandon(query);
    if (!query.Open(kBirthdatesSql)) {
        if (!signals->StopRequested())
            signals->Log("Contact::CalcRelativeBirthdate - faile to open query", 1);
        return abandon(query);
    }
    if (signals->StopRequested())
        return abandon(query);

    const win::SystemTime now = today();
    const BirthdayYear year = BirthdayYearOf(now);
    std::optional<int> reminderDays;
    if (settingsKey.exists()) {
        reminderDays = ReminderDays(settingText(settingsKey, kBirthdateRemindDaysValue), year);
        settingsKey.setText(kDayOfYearValue, std::to_string(year.dayOfYear));
    }
    if (!reminderDays) {
        query.Close();
        transaction.Commit();
        transaction.Disconnect();
        return;
    }

    bool due = false;
    for (bool onRow = query.MoveFirst(); onRow; onRow = query.MoveNext()) {
        if (signals->StopRequested())
            return abandon(query);
        const std::optional<win::SystemTime> birthdate = ParseBirthdate(query.GetString(2));
        if (!birthdate)
            continue;  // not a date: the person stays without a relative day
        const std::optional<int> relative = RelativeBirthdayDay(birthdate->month, birthdate->day, now);
        if (!relative)
            continue;
        if (!query.UpdateCurrentRow("person", "personid", {{"birthdate_day", WDataValue(*relative)}})) {
            if (signals->StopRequested())
                return abandon(query);
            signals->Log("Contact::CalcRelativeBirthdate - update of birthdate_day failed", 1);
            continue;
        }
        if (IsBirthdayDue(*relative, year, *reminderDays, query.GetLong(4) != 0))
            due = true;
    }
    query.Close();
    if (signals->StopRequested() || !transaction.Commit())
        return abandon(query);
    transaction.Disconnect();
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
        return state;
    });
}

bool BirthdayRecalculation::Stop(std::chrono::milliseconds timeout) { return StopWorkerRun(thread_, state_, timeout); }

bool BirthdayRecalculation::IsRunning() const { return thread_.IsRunning(); }

bool BirthdayRecalculation::WaitFinished(std::chrono::milliseconds timeout) { return thread_.WaitFinished(timeout); }

}  // namespace addresscore

// The due-follow-up count of the main window.
#include "records/address/core/due_next_actions.h"

#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"

namespace addresscore {

// Runs one background check for due follow-ups and reports it through a callback. A started run
// gets its own State holding a copy of the configuration; it waits out the delay, connects
// read-only, reads the setting and counts only when the setting is on. The setting is read on the
// worker thread, so a change made during the delay still counts.
bool ShowNextActionSetting(const win::RegistryKey& settingsKey) {
    const std::optional<win::RegValue> value = settingsKey.value(kShowNextActionValue);
    if (!value)
        return false;
    if (value->type == win::RegType::Number)
        return value->number != 0;
    return WDataValue(value->text).GetLong() != 0;
}

struct DueNextActionsCheck::State {
    explicit State(Config c) : config(std::move(c)) {}

    Config config;
    std::shared_ptr<WorkerSignals> signals;
    WTransaction transaction;

    void run();
};

void DueNextActionsCheck::State::run() {
    // A false return ends the run before a connection is opened, and nothing is reported.
    if (!signals->SleepFor(config.startDelay))
        return;
    config.location.ApplyTo(transaction);
    transaction.SetAccessMode(WTransaction::AccessMode::ReadOnly);
    if (!transaction.Connect()) {
        signals->Log("Contact::CheckNextAction - database connection failed", 1);
        return;
    }
    DueNextActions result;
    result.showChecked = ShowNextActionSetting(config.settingsKey);
    // With the setting off the query is skipped, but the report still goes out with both flags
    // false.
    if (result.showChecked) {
        WQuery query(&transaction);
        query.SetSQL(kDueNextActionsSql);
        query.SetParameter(1, config.userId);
        query.SetParameter(2, config.firstGroupId);
        if (query.Open()) {
            // Column 1 is the count: 3 gives due = true, 0 gives false.
            result.due = !query.IsEOF() && query.GetLong(1) > 0;
            query.Close();
        } else if (!signals->StopRequested()) {
            // A failure after a stop request is not logged. In both cases due stays false and the
            // run goes on to disconnect and report.
            signals->Log("Contact::CheckNextAction - query->Open() failed", 1);
        }
    }
    transaction.Disconnect();
    // The lambda refers to the local result, so it must be called before run returns.
    signals->Report([&] { config.onResult(result); });
}

DueNextActionsCheck::DueNextActionsCheck(DatabaseLocation addressDatabase, win::RegistryKey settingsKey,
                                         std::int64_t userId, std::int64_t firstGroupId, ResultFunction onResult,
                                         LogFunction log, std::chrono::milliseconds startDelay)
    : config_{std::move(addressDatabase), std::move(settingsKey), userId, firstGroupId,
              std::move(onResult), std::move(log), startDelay} {}

DueNextActionsCheck::~DueNextActionsCheck() { Stop(); }

bool DueNextActionsCheck::Start() {
    return StartWorkerRun(thread_, state_, config_.log, [this] { return std::make_shared<State>(config_); });
}

bool DueNextActionsCheck::Stop(std::chrono::milliseconds timeout) { return StopWorkerRun(thread_, state_, timeout); }

bool DueNextActionsCheck::IsRunning() const { return thread_.IsRunning(); }

bool DueNextActionsCheck::WaitFinished(std::chrono::milliseconds timeout) { return thread_.WaitFinished(timeout); }

}  // namespace addresscore

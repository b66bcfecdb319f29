// Start and bounded stop of the main window's background threads.
#include "app/main_window_threads.h"

#include "base/debuglog/debug_log_line.h"
#include "records/address/core/birthday_recalc.h"
#include "records/address/core/due_next_actions.h"
#include "records/address/core/postcode_database.h"

namespace {

// A report arrives just before its thread ends; letting go of it waits that long at most.
constexpr std::chrono::milliseconds kForgetWait{500};

// Gives true when no worker is held or it ended within the wait, and false only after a timeout.
// The line is logged just in that last case, and only if a sink is set.
template <class Worker>
bool stopWorker(std::unique_ptr<Worker>& worker, std::chrono::milliseconds each, const apptext::LogSink& log,
                const char* line)
{
    if (!worker)
        return true;
    const bool ended = worker->Stop(each);
    if (!ended && log)
        log(line, debuglog::kError);
    // The worker is let go of even after a timeout, so a later call finds null and counts it as
    // ended.
    worker.reset();
    return ended;
}

}  // namespace

MainWindowThreads::MainWindowThreads() = default;

MainWindowThreads::~MainWindowThreads()
{
    // After an explicit Stop the three pointers are null and this does nothing; otherwise each
    // thread gets the default wait.
    Stop();
}

bool MainWindowThreads::Start(const Setup& setup, Reports reports, const std::function<void()>& betweenStarts)
{
    // The flag is never cleared, so an object starts its threads once, even if they have been
    // stopped since.
    if (started_)
        return false;
    started_ = true;
    // Each callback is moved to its one user, while the log sink is copied because all three
    // workers take it.
    birthdays_ = std::make_unique<addresscore::BirthdayRecalculation>(setup.addressDatabase, setup.settingsKey,
                                                                      std::move(reports.birthdays), reports.log);
    birthdays_->Start();
    // This runs on the caller's thread with the birthday thread already started, so that thread's
    // report may come before it returns.
    if (betweenStarts)
        betweenStarts();
    auto nextActions = [report = std::move(reports.nextActions)](const addresscore::DueNextActions& result) {
        // The wrapping lambda is never empty itself, so a missing callback has to be caught here;
        // calling an empty std::function throws.
        if (report)
            report(result.showChecked, result.due);
    };
    nextActions_ = std::make_unique<addresscore::DueNextActionsCheck>(setup.addressDatabase, setup.settingsKey,
                                                                      setup.userId, setup.firstGroupId,
                                                                      std::move(nextActions), reports.log,
                                                                      setup.nextActionDelay);
    nextActions_->Start();
    postCodes_ = std::make_unique<addresscore::PostCodeDatabaseCheck>(
        setup.programDirectory, setup.password, std::move(reports.postCodes), reports.log, setup.postCodeDelay);
    postCodes_->Start();
    return true;
}

int MainWindowThreads::Stop(std::chrono::milliseconds each, const apptext::LogSink& log)
{
    // The stops run one after another, so their waits add up: three threads at 500 ms can take 1.5
    // seconds.
    int notEnded = 0;
    notEnded += stopWorker(birthdays_, each, log, "Contact::Contact_Close - CalcBirthdate thread did not terminate") ? 0 : 1;
    notEnded +=
        stopWorker(nextActions_, each, log, "Contact::Contact_Close - CheckNextAction thread did not terminate") ? 0 : 1;
    notEnded +=
        stopWorker(postCodes_, each, log, "Contact::Contact_Close - CheckLookupCity thread did not terminate") ? 0 : 1;
    return notEnded;
}

void MainWindowThreads::ForgetBirthdays()
{
    // Waiting first lets the thread finish by itself before it is asked to stop.
    if (birthdays_)
        birthdays_->WaitFinished(kForgetWait);
    stopWorker(birthdays_, kForgetWait, {}, "");
}

void MainWindowThreads::ForgetNextActions()
{
    if (nextActions_)
        nextActions_->WaitFinished(kForgetWait);
    // The empty sink keeps a timeout silent. The pointer is null afterwards, so the closing Stop
    // skips this thread.
    stopWorker(nextActions_, kForgetWait, {}, "");
}

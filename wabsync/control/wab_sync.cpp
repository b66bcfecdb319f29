// The sync control: block accesses, process start and end, the commands, the monitor thread and
// the settings it reads.
#include "wabsync/control/wab_sync.h"

#include "platform/win/oledate.h"
#include "wabsync/control/sync_progress.h"
#include "wabsync/protocol/run_settings.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

using wabsync::WabSyncCommand;

constexpr const char* kModeValue = "WabSync_Mode";
constexpr const char* kUserNameValue = "WabSync_UserName";

constexpr const char* kCaption = "wabsync_caption";

// The monitor looks for a due automatic run after every quiet minute: the first run is due
// three minutes after the last completed one, later runs an hour after it.
constexpr auto kMonitorTimeout = std::chrono::seconds(60);
constexpr double kFirstInterval = 1.0 / 480.0;
constexpr double kLaterInterval = 1.0 / 24.0;

// A process asked to terminate gets this long before it is killed.
constexpr std::uint32_t kTerminateWaitMs = 500;
// The destructor's bound for the monitor thread.
constexpr auto kMonitorStopWait = std::chrono::milliseconds(1000);
// How long the watcher sleeps on the status event before it looks at the stop flag again.
constexpr std::uint32_t kWatchSliceMs = 1000;

constexpr int kLevelError = 1;
constexpr int kLevelWarning = 2;
constexpr int kLevelTrace = 4;

// The local date number of a wall time; 0 when it cannot be converted.
double oleDateOf(win::Clock::WallTime time)
{
    const auto sinceEpoch = time.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - seconds);
    return win::oleDateFromTimeT(static_cast<std::time_t>(seconds.count()), nanoseconds.count()).value_or(0.0);
}

}  // namespace

WabSync::WabSync(WabSyncSetup setup, WabSyncHooks hooks)
    : setup_(std::move(setup)), hooks_(std::move(hooks)), clock_(setup_.clock ? *setup_.clock : win::ProgramClock())
{
    if (!setup_.launcher)
        setup_.launcher = ProgramLauncher(setup_.programDirectory);
    if (!OpenSharedMemory())
        log("WabSync::WabSync - failed to open shared memory", kLevelError);
    std::string error;
    if (!wabsync::openSignalEvent(commandEvent_, wabsync::kCommandEventName, &error) ||
        !wabsync::openSignalEvent(statusEvent_, wabsync::kStatusEventName, &error))
        log("WabSync::WabSync - failed to create the signal events: " + error, kLevelError);
    // An rur.wabsync left over from an earlier run of the main program ends now.
    WriteCommand(WabSyncCommand::Terminate);
    commandEvent_.set();
    firstCheck_ = clock_.Now() + kMonitorTimeout;
    watcher_ = std::thread([this] { WatchStatusEvent(); });
    monitor_ = std::thread([this] { MonitorThread(); });
}

WabSync::~WabSync()
{
    stop_ = true;
    statusEvent_.set();
    {
        std::unique_lock lock(wakeMutex_);
        wake_.notify_all();
        if (!wake_.wait_for(lock, kMonitorStopWait, [this] { return monitorEnded_.load(); }))
            // Every wait of the monitor has its own bound, so it ends soon after the stop flag.
            log("WabSync::~WabSync - MonitorThread did not end in time, waiting for it", kLevelWarning);
    }
    if (monitor_.joinable())
        monitor_.join();
    if (watcher_.joinable())
        watcher_.join();
    // The block and the events stay open until the process has ended, so that one still
    // starting finds the terminate command the monitor left for it.
    std::unique_ptr<WabSyncProcess> process;
    {
        std::lock_guard lock(processMutex_);
        process = std::move(process_);
    }
    if (process && !process->Wait(kTerminateWaitMs)) {
        log("WabSync::~WabSync - rur.wabsync did not terminate, process killed", kLevelWarning);
        process->Terminate();
    }
    commandEvent_.close();
    statusEvent_.close();
    CloseSharedMemory();
}

// ---- the shared block

bool WabSync::OpenSharedMemory()
{
    std::lock_guard lock(blockMutex_);
    local_ = {};
    return block_.open();
}

void WabSync::CloseSharedMemory() { block_.close(); }

bool WabSync::WriteCommand(WabSyncCommand command)
{
    const std::string name = GetUserName();
    std::lock_guard lock(blockMutex_);
    const bool written = block_.writeCommand(command, name);
    if (written) {
        local_.setCommand(command);
        local_.setUserName(name);
    }
    return written;
}

bool WabSync::WriteStatus(const wabsync::WabSyncSharedBlock& image)
{
    std::lock_guard lock(blockMutex_);
    std::copy(image.data() + wabsync::kStatusPartOffset, image.data() + wabsync::kBlockSize,
              local_.data() + wabsync::kStatusPartOffset);
    return block_.writeStatus(image);
}

wabsync::WabSyncSharedBlock WabSync::ReadStatus()
{
    std::lock_guard lock(blockMutex_);
    local_ = block_.read();
    return local_;
}

// ---- settings

std::string WabSync::GetUserName() const
{
    if (deleteAll_)
        return std::string(wabsync::kDeleteAllUserName);
    return plainUserName();
}

std::string WabSync::plainUserName() const
{
    std::string login;
    bool administrator = false;
    {
        std::lock_guard lock(loginMutex_);
        login = setup_.loginName;
        administrator = setup_.administrator;
    }
    // Another user's name is taken only from an administrator's installation setting: anyone
    // else mirrors what the own login may read.
    if (administrator) {
        const win::RegistryKey product(setup_.hive, setup_.productKey);
        if (const auto name = product.text(kUserNameValue); name && !name->empty())
            return *name;
    }
    return login;
}

void WabSync::SetLogin(std::string name, bool administrator)
{
    std::lock_guard lock(loginMutex_);
    setup_.loginName = std::move(name);
    setup_.administrator = administrator;
}

int WabSync::GetMode() const
{
    const auto value = settingsKey().text(kModeValue);
    if (!value || value->empty())
        return kWabSyncDeactivated;
    try {
        std::size_t used = 0;
        const int mode = std::stoi(*value, &used);
        if (used == value->size() && mode >= kWabSyncDeactivated && mode <= kWabSyncAutomatic)
            return mode;
    } catch (const std::exception&) {
        // Not a number: counts as deactivated, like a missing value.
    }
    return kWabSyncDeactivated;
}

bool WabSync::SetMode(int mode)
{
    return settingsKey().setText(kModeValue, std::to_string(mode)) == win::RegStatus::Ok;
}

double WabSync::GetLastSyncTime() const
{
    // rur.wabsync stores the time under the settings key of the user it ran for, which follows
    // the log-on, not under the key the main window chose at its start.
    const win::RegistryKey key = wabsync::runSettingsKey(setup_.hive, setup_.productKey, plainUserName());
    if (!key.exists()) {
        log("WabSync::GetLastSyncTime - failed to open registry", kLevelError);
        return 0.0;
    }
    const auto value = key.text(wabsync::kLastUploadValue);
    if (!value || value->empty())
        return 0.0;
    return win::parseOleDateText(*value).value_or(0.0);
}

// ---- the process

bool WabSync::hasProcess() const
{
    std::lock_guard lock(processMutex_);
    return process_ != nullptr;
}

bool WabSync::GetIsSynchronizing()
{
    {
        std::lock_guard lock(processMutex_);
        if (process_ && process_->HasEnded()) {
            process_.reset();
            log("WabSync::GetIsSynchronizing - process has terminated, closing handle", kLevelTrace);
        }
        if (!process_)
            return false;
    }
    std::lock_guard lock(statusMutex_);
    return !wabsync::isSyncIdleStatus(status_);
}

bool WabSync::StartProcess(bool idlePriority)
{
    std::lock_guard lock(processMutex_);
    if (process_) {
        log("WabSync::StartProcess - process already running", kLevelTrace);
        return true;
    }
    // The new process copies the block at its start: the command part names the user, and the
    // status part of an earlier run is gone, so no old end is reported for the new run.
    WriteCommand(WabSyncCommand::None);
    commandEvent_.set();
    WriteStatus(wabsync::WabSyncSharedBlock());
    std::string error;
    process_ = setup_.launcher(idlePriority, &error);
    if (process_)
        log("WabSync::StartProcess - rur.wabsync started", kLevelTrace);
    else
        log("WabSync::StartProcess - failed to start rur.wabsync: " + error, kLevelError);
    return process_ != nullptr;
}

void WabSync::TerminateWabSync()
{
    std::unique_ptr<WabSyncProcess> process;
    {
        std::lock_guard lock(processMutex_);
        process = std::move(process_);
    }
    if (!process)
        return;
    WriteCommand(WabSyncCommand::Terminate);
    commandEvent_.set();
    if (!process->Wait(kTerminateWaitMs)) {
        log("WabSync::TerminateWabSync - process did not end, process killed", kLevelWarning);
        process->Terminate();
    }
}

// ---- commands

bool WabSync::Start(bool report, bool user, bool idlePriority)
{
    if (GetMode() == kWabSyncDeactivated) {
        refuseDeactivated();
        return false;
    }
    // The question is for a run still in progress: the idle process of a finished run is ended
    // without asking.
    if (user && GetIsSynchronizing() && hooks_.ask) {
        const int answer = askAboutRun(kWabSyncBoxIconWarning | kWabSyncBoxYesNo, "wabsync_queryrestart");
        if (answer != kWabSyncAnswerYes) {
            log("WabSync::Start - user aborted start,sync already running", kLevelTrace);
            return false;
        }
    }
    std::unique_lock run(runMutex_);
    if (!startLocked(report, user, idlePriority)) {
        run.unlock();
        if (report && hooks_.message)
            hooks_.message(text(kCaption), text("wabsync_failstartprocess"));
        return false;
    }
    return true;
}

int WabSync::askAboutRun(unsigned flags, const std::string& tag)
{
    {
        std::lock_guard lock(statusMutex_);
        asking_ = true;
    }
    const int answer = hooks_.ask(flags, text(kCaption), text(tag));
    std::optional<EndReport> held;
    {
        std::lock_guard lock(statusMutex_);
        asking_ = false;
        held = std::exchange(heldReport_, std::nullopt);
    }
    if (held && answer == kWabSyncAnswerYes)
        log("WabSync::askAboutRun - the run ended while the question was open; its report is dropped", kLevelTrace);
    else if (held && hooks_.postMessage)
        hooks_.postMessage(text(kCaption), held->text, held->icon);
    return answer;
}

void WabSync::refuseDeactivated()
{
    if (hooks_.postMessage)
        hooks_.postMessage(text(kCaption), text("wabsync_nosync"), kWabSyncBoxIconError);
}

bool WabSync::startLocked(bool report, bool user, bool idlePriority)
{
    if (hasProcess()) {
        TerminateWabSync();
        report_ = false;
        user_ = false;
        deleteAll_ = false;
    }
    {
        // The status an earlier run left is cleared, and this run's flags set, in one step for
        // the monitor, which reads the status and decides on its report under the same lock: an
        // end it reads is the earlier run's read with the earlier flags, or this run's with
        // these. And the flags are set before the command goes out, so however soon the run
        // ends, its end finds them.
        std::lock_guard lock(statusMutex_);
        if (!StartProcess(idlePriority)) {
            log("WabSync::Start - StartProcess failed", kLevelError);
            return false;
        }
        report_ = report;
        user_ = user;
        runDeletesAll_ = deleteAll_;
    }
    WriteCommand(WabSyncCommand::Start);
    commandEvent_.set();
    log("WabSync::Start - synchronization started", kLevelTrace);
    return true;
}

void WabSync::Stop()
{
    user_ = false;
    report_ = false;
    deleteAll_ = false;
    WriteCommand(WabSyncCommand::Stop);
    commandEvent_.set();
}

bool WabSync::DeleteAll()
{
    if (GetMode() == kWabSyncDeactivated) {
        // Nothing is ended, started or deleted.
        refuseDeactivated();
        return false;
    }
    std::unique_lock run(runMutex_);
    TerminateWabSync();
    report_ = false;
    user_ = false;
    deleteAll_ = true;
    log("WabSync::DeleteAll - starting sync to delete rur.rorov contacts in WAB", kLevelTrace);
    if (!startLocked(true, true, false)) {
        deleteAll_ = false;
        run.unlock();
        if (hooks_.message)
            hooks_.message(text(kCaption), text("wabsync_failstartprocess"));
        return false;
    }
    return true;
}

bool WabSync::QueryClose()
{
    if (!GetIsSynchronizing() || !user_)
        return false;
    const int answer = hooks_.ask ? askAboutRun(kWabSyncBoxYesNo, "wabsync_queryclose") : kWabSyncAnswerYes;
    return answer != kWabSyncAnswerYes;
}

// ---- the status copy

int WabSync::GetStatus() const
{
    if (!hasProcess())
        return kStatusNotRunning;
    std::lock_guard lock(statusMutex_);
    return status_;
}

int WabSync::GetStepTotal() const
{
    if (!hasProcess())
        return 0;
    std::lock_guard lock(statusMutex_);
    return stepTotal_;
}

int WabSync::GetStepDone() const
{
    if (!hasProcess())
        return 0;
    std::lock_guard lock(statusMutex_);
    return stepDone_;
}

std::string WabSync::GetLastMessage() const
{
    if (!hasProcess())
        return {};
    std::string key;
    {
        std::lock_guard lock(statusMutex_);
        key = lastMessageKey_;
    }
    // Looked up when it is shown, so it speaks the language the program speaks now.
    return key.empty() ? std::string() : text(key);
}

int WabSync::GetSkippedFiles() const
{
    if (!hasProcess())
        return 0;
    std::lock_guard lock(statusMutex_);
    return skippedFiles_;
}

bool WabSync::GetRunDeletesAll() const
{
    if (!hasProcess())
        return false;
    std::lock_guard lock(statusMutex_);
    return runDeletesAll_;
}

std::string WabSync::GetFolder() const
{
    return wabsync::addressBookFolder(win::RegistryKey(setup_.hive, setup_.productKey));
}

void WabSync::SetStatusWindow(WabSyncStatusReceiver* receiver)
{
    std::lock_guard lock(statusMutex_);
    receiver_ = receiver;
}

// ---- the monitor

void WabSync::WatchStatusEvent()
{
    while (!stop_) {
        const win::WaitResult result = statusEvent_.wait(kWatchSliceMs);
        std::unique_lock lock(wakeMutex_);
        if (result == win::WaitResult::Signaled) {
            statusPending_ = true;
            wake_.notify_all();
        } else if (result == win::WaitResult::Failed) {
            // No event to wait on: only the stop is left to wait for.
            wake_.wait(lock, [this] { return stop_.load(); });
        }
    }
}

void WabSync::MonitorThread()
{
    log("WabSync::MonitorThread - thread started", kLevelTrace);
    double interval = kFirstInterval;
    // The check comes every minute, also while status changes keep arriving.
    auto nextCheck = firstCheck_;
    for (;;) {
        bool event = false;
        {
            std::unique_lock lock(wakeMutex_);
            event = clock_.WaitUntil(wake_, lock, nextCheck, [this] { return statusPending_ || stop_.load(); });
            statusPending_ = false;
        }
        if (stop_)
            break;
        if (event) {
            statusChanged();
            continue;
        }
        automaticCheck(interval);
        nextCheck = clock_.Now() + kMonitorTimeout;
        if (setup_.afterCheck)
            setup_.afterCheck();
    }
    WriteCommand(WabSyncCommand::Terminate);
    commandEvent_.set();
    log("WabSync::MonitorThread - thread ended normally", kLevelTrace);
    {
        std::lock_guard lock(wakeMutex_);
        monitorEnded_ = true;
    }
    wake_.notify_all();
}

void WabSync::automaticCheck(double& interval)
{
    if (GetIsSynchronizing())
        return;
    // A start or delete-all of the user is under way: look again next minute.
    std::unique_lock run(runMutex_, std::try_to_lock);
    if (!run.owns_lock())
        return;
    const bool process = hasProcess();
    // A run the user started that has not reported its end yet keeps its flags and is not
    // replaced by an automatic one; once its process is gone, so are they.
    if (user_ && process)
        return;
    deleteAll_ = false;
    if (!process) {
        report_ = false;
        user_ = false;
    }
    if (GetMode() != kWabSyncAutomatic)
        return;
    const double now = oleDateOf(clock_.WallNow());
    if (now - GetLastSyncTime() > interval) {
        startLocked(false, false, true);
        interval = kLaterInterval;
    }
}

void WabSync::statusChanged()
{
    // Under the lock a start holds while it clears the earlier run's status (startLocked).
    std::lock_guard lock(statusMutex_);
    const wabsync::WabSyncSharedBlock block = ReadStatus();
    const std::string key = block.messageKey();
    const bool process = hasProcess();
    status_ = block.status();
    stepTotal_ = block.stepTotal();
    stepDone_ = block.stepDone();
    skippedFiles_ = block.skippedFiles();
    lastMessageKey_ = key;
    // The window is told first: its labels show the run's end before the end box opens over it.
    if (receiver_)
        receiver_->OnWabSyncStatus();
    if (report_) {
        const int status = process ? status_ : kStatusNotRunning;
        const bool deleteAll = deleteAll_;
        if (status == static_cast<int>(wabsync::WabSyncStatus::SyncCompleted) ||
            status == static_cast<int>(wabsync::WabSyncStatus::Failed)) {
            const bool ok = status == static_cast<int>(wabsync::WabSyncStatus::SyncCompleted);
            const char* tag = ok ? (deleteAll ? "wabsync_syncdelete_ok" : "wabsync_synccomplete_ok")
                                 : (deleteAll ? "wabsync_syncdelete_failed" : "wabsync_synccomplete_failed");
            // Files the run skipped are told with its end, and make a completed run a warning.
            std::string report = text(tag);
            const std::string skipped = SkippedFilesNote(skippedFiles_, [this](const std::string& t) { return text(t); });
            if (!skipped.empty())
                report += "\n\n" + skipped;
            const unsigned icon = !ok ? kWabSyncBoxIconError
                                  : skipped.empty() ? kWabSyncBoxIconInformation : kWabSyncBoxIconWarning;
            if (asking_)
                heldReport_ = EndReport{report, icon};
            else if (hooks_.postMessage)
                hooks_.postMessage(text(kCaption), report, icon);
            report_ = false;
            user_ = false;
            deleteAll_ = false;
        }
    }
}

// ---- helpers

void WabSync::log(const std::string& line, int level) const { apptext::writeLog(hooks_.log, line, level); }

std::string WabSync::text(const std::string& tag) const { return hooks_.uiText ? hooks_.uiText(tag) : tag; }

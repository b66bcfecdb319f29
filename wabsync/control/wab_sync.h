// WabSync: the main program's side of the address-book mirror. It holds the shared block and the
// two signal events, starts rur.wabsync when the user asks for a mirror run or a delete-all or
// when an automatic run is due, sends it commands, and watches its status on a monitor thread,
// which keeps a copy of the status for the sync window and reports the end of a user's run.
// No window is touched here: boxes and the window's refresh go through the hooks, posted.
#pragma once

#include "base/text/log_sink.h"
#include "platform/win/clock.h"
#include "platform/win/named_event.h"
#include "platform/win/registry.h"
#include "wabsync/control/wab_sync_process.h"
#include "wabsync/protocol/shared_objects.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// Message-box flags the control passes to its hooks.
inline constexpr unsigned kWabSyncBoxYesNo = 0x04;
inline constexpr unsigned kWabSyncBoxIconError = 0x10;
inline constexpr unsigned kWabSyncBoxIconWarning = 0x30;
inline constexpr unsigned kWabSyncBoxIconInformation = 0x40;
inline constexpr int kWabSyncAnswerYes = 6;

// The sync window's side: told, under the control's lock and from the monitor thread, that the
// status copy changed, before the run's end box is posted. The receiver posts an event to its
// own thread and returns at once.
class WabSyncStatusReceiver {
public:
    virtual ~WabSyncStatusReceiver() = default;
    virtual void OnWabSyncStatus() = 0;
};

// What the control asks of the main window.
struct WabSyncHooks {
    apptext::LogSink log;
    // UI text of a tag; the tag itself when unset.
    std::function<std::string(const std::string& tag)> uiText;
    // Asks on the main window (GUI thread only) and returns the button pressed.
    std::function<int(unsigned flags, const std::string& caption, const std::string& text)> ask;
    // Shows a box on the main window (GUI thread only).
    std::function<void(const std::string& caption, const std::string& text)> message;
    // Posts a box to the main window (user event 113); from any thread.
    std::function<void(const std::string& caption, const std::string& text, unsigned flags)> postMessage;
};

struct WabSyncSetup {
    win::Hive hive = win::Hive::LocalMachine;
    std::string productKey;   // WabSync_UserName
    std::string settingsKey;  // WabSync_Mode; WabSync_LastUpload follows the run's user
    std::string programDirectory;  // ends in '/'; where rur.wabsync lives
    // Starts rur.wabsync; the program of the program directory when unset.
    WabSyncLauncher launcher;
    // The monitor's clock; the program clock when null.
    win::Clock* clock = nullptr;
    // The logged-in user at the start; SetLogin follows later log-ons.
    std::string loginName;
    bool administrator = false;
    // Called by the monitor after each of its minute checks (tests count them).
    std::function<void()> afterCheck;
};

// Modes of WabSync_Mode.
enum WabSyncMode { kWabSyncDeactivated = 0, kWabSyncManual = 1, kWabSyncAutomatic = 2 };

class WabSync {
public:
    // Opens the block and the events, tells an rur.wabsync left from an earlier run to end, and
    // starts the monitor thread.
    WabSync(WabSyncSetup setup, WabSyncHooks hooks);
    // Stops the monitor (bounded), sends the terminate command, and ends a process still held:
    // 500 ms to end by itself, then it is killed.
    virtual ~WabSync();
    WabSync(const WabSync&) = delete;
    WabSync& operator=(const WabSync&) = delete;

    // Starts a run (user flag: the user asked, so a restart of a run in progress or a close asks
    // first; report flag: the end is reported in a box). False when the mode is deactivated, the
    // user kept a running run, or rur.wabsync could not be started.
    bool Start(bool report, bool user, bool idlePriority);
    // Sends the stop command; the process stays and goes idle.
    void Stop();
    // Starts a run that removes every entry of the program from the address book.
    bool DeleteAll();
    // True: keep the main window open (the user's run goes on and the user said so).
    bool QueryClose();

    int GetMode() const;
    bool SetMode(int mode);
    // The date number of the last completed run; 0 when there is none.
    double GetLastSyncTime() const;
    bool GetIsSynchronizing();

    // The status copy; 13, 0, 0 and "" while no process is held.
    int GetStatus() const;
    int GetStepTotal() const;
    int GetStepDone() const;
    std::string GetLastMessage() const;
    // The address-book files the run skipped because they cannot be read; 0 while no process is held.
    int GetSkippedFiles() const;
    // Whether the run of the status copy removes the program's entries (DeleteAll) rather than
    // mirroring them; false while no process is held.
    bool GetRunDeletesAll() const;
    // The address-book folder rur.wabsync writes into.
    std::string GetFolder() const;

    // The user name a run is started for (see the .cpp for the rule).
    std::string GetUserName() const;
    // The same without the delete-all run: the logged-in user, or the administrator's choice.
    std::string plainUserName() const;
    // The logged-in user and whether that user is an administrator, after a log-on or log-off.
    void SetLogin(std::string name, bool administrator);
    void ClearDeleteAllFlag() { deleteAll_ = false; }

    // The open sync window, or null.
    void SetStatusWindow(WabSyncStatusReceiver* receiver);

    // The status value while no process runs.
    static constexpr int kStatusNotRunning = 13;

private:
    bool OpenSharedMemory();
    void CloseSharedMemory();
    // Writes the command with the user name of GetUserName.
    bool WriteCommand(wabsync::WabSyncCommand command);
    bool WriteStatus(const wabsync::WabSyncSharedBlock& image);
    wabsync::WabSyncSharedBlock ReadStatus();

    void MonitorThread();
    void WatchStatusEvent();
    // The monitor's look at the block after the status event.
    void statusChanged();
    // The monitor's due test after a quiet minute.
    void automaticCheck(double& interval);
    bool StartProcess(bool idlePriority);
    // Ends a held process (command 4, then 500 ms, then killed); its handle is let go.
    void TerminateWabSync();
    // Start with runMutex_ held, after the mode test and the restart question.
    bool startLocked(bool report, bool user, bool idlePriority);
    void refuseDeactivated();
    // Asks the question about the run in progress and returns the answer; an end of the run
    // reported meanwhile is told after a No and dropped after a Yes (the run is replaced or the
    // program ends).
    int askAboutRun(unsigned flags, const std::string& tag);
    bool hasProcess() const;
    void log(const std::string& text, int level) const;
    std::string text(const std::string& tag) const;
    win::RegistryKey settingsKey() const { return {setup_.hive, setup_.settingsKey}; }

    WabSyncSetup setup_;  // its login fields guarded by loginMutex_
    mutable std::mutex loginMutex_;
    WabSyncHooks hooks_;
    win::Clock& clock_;

    std::atomic<bool> report_{false};
    std::atomic<bool> user_{false};
    std::atomic<bool> deleteAll_{false};

    wabsync::SharedBlockAccess block_;
    wabsync::WabSyncSharedBlock local_;  // the last image read or written here
    std::mutex blockMutex_;              // guards local_
    win::NamedEvent commandEvent_;
    win::NamedEvent statusEvent_;

    // The process and the steps that start or end one, which both threads take.
    mutable std::mutex processMutex_;
    std::unique_ptr<WabSyncProcess> process_;
    std::mutex runMutex_;

    // The status copy and the window.
    mutable std::mutex statusMutex_;
    int status_ = 1;
    int stepTotal_ = 0;
    int stepDone_ = 0;
    int skippedFiles_ = 0;
    bool runDeletesAll_ = false;  // the run started last is a DeleteAll
    std::string lastMessageKey_;  // the key of the last message the program sent, in no language
    WabSyncStatusReceiver* receiver_ = nullptr;
    // While a question about the run is open, the end of the run is held back here, so that one
    // box stands at a time: it follows the answer, unless the answer replaced or ended the run.
    struct EndReport {
        std::string text;
        unsigned icon = 0;
    };
    bool asking_ = false;
    std::optional<EndReport> heldReport_;

    // The monitor: it sleeps on the clock until the status event arrives (forwarded by the
    // watcher thread) or its next minute check is due.
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool statusPending_ = false;
    win::Clock::TimePoint firstCheck_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> monitorEnded_{false};
    std::thread watcher_;
    std::thread monitor_;
};

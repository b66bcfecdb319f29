// Sync: the window of rur.sync. Its constructor makes the start-up checks (one upload at a
// time, none beside a handheld export) and reads the settings; its creation starts the replay
// on a worker thread, its timer shows the progress, and its destructor runs the exit steps:
// SyncLastUpload, the end of "rur.sync" and, after "/RESTART", the start of the main program.
#pragma once

#include "upload/command_line.h"
#include "upload/journal_replay.h"
#include "upload/sync_form_base.h"
#include "upload/sync_log.h"
#include "upload/sync_texts.h"

#include "base/journal/taken_back.h"
#include "platform/win/named_event.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class Sync : public __Sync_Base {
public:
    // arguments: the program's arguments without its name.
    explicit Sync(const std::vector<std::string>& arguments);
    ~Sync() override;

    // True when the start-up checks found another upload or a handheld export: the program
    // then ends at once with exit code 0, without a window and without exit steps.
    bool ExitsAtOnce() const { return exitAtOnce_; }

    void WriteDebugLog(std::string_view text, int level);

protected:
    bool Sync_Create(WObject* source, WEventData* data) override;
    bool Sync_Close(WObject* source, WEventData* data) override;
    bool btn_cance_Click(WObject* source, WEventData* data) override;
    bool tim_sync_Timer(WObject* source, WEventData* data) override;

private:
    bool checkSingleInstance();
    bool checkHandheldExport();
    void readSecondarySettings();
    int readClientNumber();
    void recoverUnfinishedChanges();
    void waitForWorker();
    void startMainProgram();
    static void pumpFor(std::chrono::milliseconds duration);

    win::NamedEvent syncEvent_;
    upload::SyncLog log_;
    upload::SyncSwitches switches_;
    upload::DBMessage texts_;
    std::string programDirectory_;
    std::string productKey_;
    std::string journalDirectory_;
    std::string messageDataSource_;
    bool secondary_ = false;
    std::string secondaryDirectory_;
    bool exitAtOnce_ = false;
    // A main program of this account ran when the upload started: it started this upload at its
    // start or its end.
    bool mainProgramRuns_ = false;

    std::unique_ptr<upload::JournalReplay> replay_;
    // What the take-back before the upload removed, told once the window is made.
    journal::TakenBack takenBack_;
    std::thread worker_;
    std::atomic<bool> workerDone_{false};
};

// SyncBusy: the dialog shown at start-up while the server copy of the address database cannot
// be fetched. It retries the copy on its own every half second (never while journal files of
// this installation wait for upload; a try waits for no lock, so the buttons answer at once) and lets the user work offline (Ignore) or try again at
// once (Retry). After its last try it gives up with a result of its own, so the caller goes on
// with the local copy instead of trying again.
#pragma once

#include "platform/forms/wform.h"
#include "platform/forms/wtimer.h"

#include <string>

class ContactServices;
namespace journal {
class SqlJournal;
}
class WCommandButton;
class WFrame;
class WTextBox;

// The generated layer: the dialog resource, its controls and the retry timer.
class __SyncBusy_Base : public WDialog {
public:
    __SyncBusy_Base();

protected:
    bool CreateChildren(WObject* source, WEventData* data);

    WFrame* frame_1 = nullptr;
    WFrame* frame_2 = nullptr;
    WTextBox* tb_syncbusy_english = nullptr;
    WTextBox* tb_syncbusy_german = nullptr;
    WCommandButton* btn_syncbusy_ignore = nullptr;
    WCommandButton* btn_syncbusy_retry = nullptr;
    WTimer tim_syncbusy_retry;
};

class SyncBusy : public __SyncBusy_Base {
public:
    // How the dialog ended.
    enum Result {
        Copied = 1,          // the server file was copied over the local file
        Retry = 4,           // the user wants another attempt at once
        Ignore = 5,          // work offline: the user chose so, or journal files wait for upload
        GaveUp = 6,          // every automatic try failed
        OpenElsewhere = 7,   // another program of the installation has the local file open
    };

    SyncBusy();
    ~SyncBusy() override;

    // Set before Create.
    std::string local_file;
    std::string server_file;
    double days_since_download = 0.0;  // 0: not known
    ContactServices* main_window = nullptr;
    // The journal directory; empty: "Sync" in the main window's program directory.
    std::string journal_directory;
    // The journal whose writers' lock this run holds; none: one of the journal directory's own.
    journal::SqlJournal* journal = nullptr;
    int first_interval_ms = 100;
    int retry_interval_ms = 500;
    int max_tries = 30;  // the tick after this many failed ones gives up

    // Runs the dialog modally over the owner (none at start-up) and returns its Result; 0 when
    // it was closed otherwise (close box, or unattended without a script).
    int Create(WForm* owner = nullptr);
    int GetTries() const { return tries_; }
    // Why the dialog ended with OpenElsewhere.
    const std::string& GetReason() const { return reason_; }

private:
    bool SyncBusy_Create(WObject* source, WEventData* data);
    bool SyncBusy_Destroy(WObject* source, WEventData* data);
    bool btn_syncbusy_ignore_Click(WObject* source, WEventData* data);
    bool btn_syncbusy_retry_Click(WObject* source, WEventData* data);
    bool tim_syncbusy_retry_Timer(WObject* source, WEventData* data);

    void log(const std::string& text, int level) const;
    std::string journalDirectory() const;
    void storeLastDownload() const;

    int tries_ = 0;
    std::string reason_;
    bool registered_ = false;
};

// WabSyncForm: the modal window in which the user chooses how the address book is mirrored
// (deactivated, manual, automatic), starts or stops a run, removes the program's entries from
// the address book, and watches the status, the last message and the progress of rur.wabsync.
// The sync control reaches it only through the posted user event 114.
#pragma once

#include "platform/forms/wform.h"
#include "wabsync/control/sync_progress.h"
#include "wabsync/control/wab_sync.h"

class ContactServices;
class WCommandButton;
class WComboBox;
class WLabel;
class WProgressBar;

// The generated layer: the dialog resource "ID_WabSyncForm" and its controls.
class __WabSyncForm_Base : public WDialog {
public:
    __WabSyncForm_Base();

    WLabel* lbl_explanation = nullptr;
    WLabel* lbl_startart = nullptr;
    WComboBox* cb_startart = nullptr;
    WLabel* lbl_folder = nullptr;
    WLabel* lbl_folder_data = nullptr;  // the address-book folder the cards go to
    WLabel* lbl_lastupload = nullptr;
    WLabel* lbl_lastupload_data = nullptr;
    WLabel* lbl_syncstatus = nullptr;
    WLabel* lbl_syncstatus_data = nullptr;
    WLabel* lbl_lastmessage = nullptr;
    WLabel* lbl_progress_total = nullptr;
    WProgressBar* pb_progress_total = nullptr;
    WLabel* lbl_progress_total_data = nullptr;
    WLabel* lbl_progress_detail = nullptr;
    WProgressBar* pb_progress_detail = nullptr;
    WLabel* lbl_progress_detail_data = nullptr;
    WCommandButton* btn_start = nullptr;
    WCommandButton* btn_stop = nullptr;
    WCommandButton* btn_deleteall = nullptr;
    WLabel* lbl_start_off = nullptr;  // why "Mirror now" is unavailable, while it is; else empty
    WCommandButton* btn_close = nullptr;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
};

// The control's status event to the window.
inline constexpr int WabSyncStatusEvent = 114;

class WabSyncForm : public __WabSyncForm_Base, private WabSyncStatusReceiver {
public:
    WabSyncForm(WabSync& sync, ContactServices& services);
    ~WabSyncForm() override;

    // Runs the window modally over the owner; while it runs the control tells it of every
    // status change. False when its window could not be made.
    bool Create(WForm* owner);

private:
    // Called by the control's monitor, under the control's lock: posts event 114.
    void OnWabSyncStatus() override;

    bool WabSyncForm_Create(WObject* source, WEventData* data);
    bool WabSyncForm_Show(WObject* source, WEventData* data);
    bool WabSyncForm_User(WObject* source, WEventData* data);
    bool WabSyncForm_Destroy(WObject* source, WEventData* data);
    bool cb_startart_Select(WObject* source, WEventData* data);
    bool btn_start_Click(WObject* source, WEventData* data);
    bool btn_stop_Click(WObject* source, WEventData* data);
    bool btn_deleteall_Click(WObject* source, WEventData* data);
    bool btn_close_Click(WObject* source, WEventData* data);

    // What the Show event and event 114 bring up to date (the last sync time only on Show).
    void refresh(bool withLastSyncTime);
    void ShowSyncStatus();
    void ShowProgress();
    void ShowLastSyncTime();
    // "Mirror now" only while the mirror is switched on; otherwise the reason shows beside it
    // and as its tool tip.
    void ShowStartAvailable();

    WabSync& sync_;
    ContactServices& services_;
    SyncProgressWeights weights_;
    bool registered_ = false;
};

// The menu command of the main window: the window over the owner, with the control.
void ShowWabSyncForm(WabSync& sync, ContactServices& services, WForm* owner);

// __Sync_Base: the generated layout of the upload window, built from its control table in
// dialog units: the action label, the progress bar, the Cancel button, the 100 ms timer and
// the connection to the message database. The handlers are the derived window's.
#pragma once

#include "platform/data/wtransaction.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wform.h"
#include "platform/forms/wtimer.h"

class __Sync_Base : public WForm {
public:
    __Sync_Base();
    ~__Sync_Base() override;

    WLabel lbl_action;
    WProgressBar progb_sync;
    WCommandButton btn_cancel;
    WTimer tim_sync;
    WTransaction transaction_message;

protected:
    // The handlers the layout registers; Sync_Create runs last, after everything is laid out.
    virtual bool Sync_Create(WObject* source, WEventData* data) = 0;
    virtual bool Sync_Close(WObject* source, WEventData* data) = 0;
    virtual bool btn_cance_Click(WObject* source, WEventData* data) = 0;
    virtual bool tim_sync_Timer(WObject* source, WEventData* data) = 0;

private:
    bool LayOut(WObject* source, WEventData* data);
    bool Destroyed(WObject* source, WEventData* data);
    bool CloseRequested(WObject* source, WEventData* data);
    bool CancelClicked(WObject* source, WEventData* data);
    bool TimerTick(WObject* source, WEventData* data);
};

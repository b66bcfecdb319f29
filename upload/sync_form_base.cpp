// The layout of the upload window and the registration of its handlers.
#include "upload/sync_form_base.h"

#include "platform/forms/wapplication.h"

#include <string>

namespace {

enum class Kind { Label, ProgressBar, Button };

// One row of the control table: dialog id, name, place and size in dialog units, design text.
struct ControlRow {
    Kind kind;
    int id;
    const char* name;
    WRect dialogRect;
    unsigned style;
    const char* text;
};

constexpr ControlRow kControls[] = {
    {Kind::ProgressBar, 103, "progb_sync", {10, 20, 235, 10}, 0, ""},
    // As wide as the bar: the progress texts are longer than the design text.
    {Kind::Label, 104, "lbl_action", {10, 5, 235, 8}, 0, "aktueller Vorgang"},
    {Kind::Button, 105, "btn_cancel", {85, 35, 80, 15}, 0, "&Cancel"},
};

constexpr int kTimerInterval = 100;

}  // namespace

__Sync_Base::__Sync_Base()
{
    SetName("Sync");
    WFormResource spec;
    spec.caption = "rur.rorov Synchronisation";
    spec.dialogRect = {0, 0, 257, 56};
    spec.font = "8.MS Sans Serif";
    spec.sizable = false;
    SetFormResource(spec);
    transaction_message.SetName("Sync::transaction_message");
    transaction_message.SetUserID("dba");
    transaction_message.SetAutoConnect(false);
    // The chain runs newest first: the layout must come before every later Create handler.
    AddEventHandler(WEvent::Create, this, &__Sync_Base::LayOut);
    AddEventHandler(WEvent::Destroy, this, &__Sync_Base::Destroyed);
    AddEventHandler(WEvent::Close, this, &__Sync_Base::CloseRequested);
}

__Sync_Base::~__Sync_Base() = default;

bool __Sync_Base::LayOut(WObject*, WEventData* data)
{
    for (const ControlRow& row : kControls) {
        WControl* control = nullptr;
        switch (row.kind) {
        case Kind::Label:
            control = &lbl_action;
            break;
        case Kind::ProgressBar:
            control = &progb_sync;
            break;
        case Kind::Button:
            control = &btn_cancel;
            break;
        }
        control->SetName(row.name);
        control->Create(this, row.id, DialogToPixels(row.dialogRect), row.style, row.text);
    }
    progb_sync.SetRange(0, 100);
    progb_sync.SetPosition(50);
    SetControlOrder();
    btn_cancel.AddEventHandler(WEvent::Click, this, &__Sync_Base::CancelClicked);
    tim_sync.AddEventHandler(WEvent::Timer, this, &__Sync_Base::TimerTick);
    tim_sync.Start(kTimerInterval);
    return Sync_Create(this, data);
}

bool __Sync_Base::CloseRequested(WObject* source, WEventData* data)
{
    // The window then closes as usual; being the main window, it ends the message loop.
    Sync_Close(source, data);
    return false;
}

bool __Sync_Base::Destroyed(WObject*, WEventData*)
{
    tim_sync.Stop();
    PostQuitMessage(0);
    return false;
}

bool __Sync_Base::CancelClicked(WObject* source, WEventData* data)
{
    return btn_cance_Click(source, data);
}

bool __Sync_Base::TimerTick(WObject* source, WEventData* data)
{
    return tim_sync_Timer(source, data);
}

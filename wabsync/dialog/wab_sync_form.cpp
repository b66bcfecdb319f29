// The sync window: layout, texts, the start mode, the status, progress and last sync time as the
// control's copy shows them, and the Start, Stop and Delete all buttons.
#include "wabsync/dialog/wab_sync_form.h"

#include "base/core/contact_services.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wevent.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmessagebox.h"

namespace {

// Shows the control's status copy in a modal dialog and passes the user's clicks on to the
// control. The base class creates the controls, then WabSyncForm_Create fills in texts, start mode
// and handlers. While the dialog is open the form is the control's status receiver: a change
// arrives on the monitor thread, is posted as a user event and ends in refresh on the window's own
// thread. refresh reads the copy through the getters and redraws from it; the form itself keeps
// only the weights of the last known step and its popup registration.
constexpr int kRightAdministrator = 6;
constexpr int kLevelError = 1;
// The bars count tenths of a percent.
constexpr int kBarRange = 1000;

}  // namespace

__WabSyncForm_Base::__WabSyncForm_Base()
{
    SetName("WabSyncForm");
    WFormResource resource;
    resource.caption = "WabSyncForm";
    resource.dialogRect = {0, 0, 413, 264};
    resource.font = "8.MS Sans Serif";
    SetFormResource(resource);
    AddEventHandler(WEvent::Create, this, &__WabSyncForm_Base::CreateChildren);
}

// Rectangles are left, top, width and height: a caption at 5 with width 150 ends at 155, just
// before the data column at 160. The texts are placeholders; WabSyncForm_Create and the first
// refresh replace them. The last literal is split because a hex escape takes in all hex digits
// that follow, and the "e" of "en" is one.
bool __WabSyncForm_Base::CreateChildren(WObject*, WEventData*)
{
    // The captions on the left are as wide as the room before the data column, so that the
    // longer texts of either language fit.
    CreateControls(this, {
        {.slot = W_MEMBER(lbl_explanation), .id = 101, .rect = {10, 5, 395, 45}},
        {.slot = W_MEMBER(lbl_startart), .id = 102, .rect = {5, 55, 150, 8}, .text = "Start Art:"},
        {.slot = W_MEMBER(cb_startart), .id = 103, .rect = {160, 55, 235, 77}},
        {.slot = W_MEMBER(lbl_folder), .id = 120, .rect = {5, 72, 150, 8}, .text = "Ordner:"},
        {.slot = W_MEMBER(lbl_folder_data), .id = 121, .rect = {161, 70, 244, 12}},
        {.slot = W_MEMBER(lbl_lastupload), .id = 104, .rect = {5, 88, 150, 8}, .text = "Letzter Upload"},
        {.slot = W_MEMBER(lbl_lastupload_data), .id = 105, .rect = {161, 86, 226, 12}, .text = "<unknown>"},
        {.slot = W_MEMBER(lbl_syncstatus), .id = 106, .rect = {5, 102, 150, 8}, .text = "SyncStatus:"},
        {.slot = W_MEMBER(lbl_syncstatus_data), .id = 107, .rect = {161, 100, 226, 13}, .text = "<unknown>"},
        {.slot = W_MEMBER(lbl_lastmessage), .id = 108, .rect = {161, 116, 244, 42}, .text = "<no message>"},
        {.slot = W_MEMBER(lbl_progress_total), .id = 109, .rect = {5, 165, 150, 8}, .text = "Total Progress:"},
        {.slot = W_MEMBER(pb_progress_total), .id = 110, .rect = {160, 165, 195, 10}},
        {.slot = W_MEMBER(lbl_progress_total_data), .id = 111, .rect = {360, 164, 50, 11}, .text = "00.0 %"},
        {.slot = W_MEMBER(lbl_progress_detail), .id = 112, .rect = {5, 181, 150, 8}, .text = "Detailed Progress:"},
        {.slot = W_MEMBER(pb_progress_detail), .id = 113, .rect = {160, 180, 195, 10}},
        {.slot = W_MEMBER(lbl_progress_detail_data), .id = 114, .rect = {360, 178, 50, 13}, .text = "0000 / 0000"},
        {.slot = W_MEMBER(btn_start), .id = 115, .rect = {160, 205, 115, 16}, .text = "Jetzt Synchronisieren"},
        {.slot = W_MEMBER(btn_stop), .id = 116, .rect = {280, 205, 115, 16}, .text = "Synchronisation abbrechen"},
        {.slot = W_MEMBER(btn_deleteall), .id = 117, .rect = {160, 224, 235, 16},
         .text = "rur.rorov Kontakte in WAB l\xc3\xb6schen"},
        {.slot = W_MEMBER(lbl_start_off), .id = 118, .rect = {5, 205, 150, 35}},
        {.slot = W_MEMBER(btn_close), .id = 119, .rect = {300, 244, 95, 16}, .text = "Schlie\xc3\x9f" "en"},
    });
    return false;
}

WabSyncForm::WabSyncForm(WabSync& sync, ContactServices& services) : sync_(sync), services_(services)
{
    // Position 1 puts this handler behind CreateChildren, which the base constructor has already
    // added; it uses the controls, so it must not run before they exist.
    InsertEventHandler(WEvent::Create, 1, this, &WabSyncForm::WabSyncForm_Create);
    AddEventHandler(WEvent::Show, this, &WabSyncForm::WabSyncForm_Show);
    AddEventHandler(WEvent::User, this, &WabSyncForm::WabSyncForm_User);
    AddEventHandler(WEvent::Destroy, this, &WabSyncForm::WabSyncForm_Destroy);
}

// Covers the case that Destroy did not run. After a normal end registered_ is false and the popup
// is not unregistered twice.
WabSyncForm::~WabSyncForm()
{
    sync_.SetStatusWindow(nullptr);
    if (registered_)
        services_.UnregisterPopup(this);
}

// Blocks until the dialog ends. The control holds only a plain pointer to the form, so it is set
// for just this time and cleared before the form can go away. A negative result of the dialog
// means that it could not be made.
bool WabSyncForm::Create(WForm* owner)
{
    sync_.SetStatusWindow(this);
    const bool made = WDialog::Create(owner) >= 0;
    sync_.SetStatusWindow(nullptr);
    return made;
}

// Runs on the monitor thread with the control's lock held. It may only post: refreshing here would
// touch windows from the wrong thread and call back into the control under its own lock.
void WabSyncForm::OnWabSyncStatus() { PostUserEvent(this, WabSyncStatusEvent, 0); }

bool WabSyncForm::WabSyncForm_Create(WObject*, WEventData*)
{
    services_.RegisterPopup(this);
    registered_ = true;
    SetText(GetUiText("wabsync_caption"));
    const std::pair<WWindow*, const char*> texts[] = {
        {lbl_explanation, "wabsync_explanation"},
        {lbl_startart, "wabsync_startart"},
        {lbl_folder, "wabsync_folder"},
        {lbl_lastupload, "wabsync_lastupload"},
        {lbl_syncstatus, "wabsync_syncstatus"},
        {lbl_progress_total, "wabsync_progress_total"},
        {lbl_progress_detail, "wabsync_progress_detail"},
        {btn_start, "wabsync_start"},
        {btn_stop, "wabsync_stop"},
        {btn_deleteall, "wabsync_deleteall"},
        {btn_close, "wabsync_close"},
    };
    for (const auto& [control, tag] : texts)
        control->SetText(GetUiText(tag));
    // The order is that of the mode values 0, 1 and 2, since the index is passed to and from the
    // control as the mode.
    for (const char* tag : {"wabsync_startart_deactivated", "wabsync_startart_manual", "wabsync_startart_auto"})
        cb_startart->AddItem(GetUiText(tag));
    cb_startart->SetSelected(sync_.GetMode());
    cb_startart->Enable(services_.CheckUserRight(kRightAdministrator));
    // Where the cards go; a path longer than the room shows whole as the tool tip.
    const std::string folder = sync_.GetFolder();
    lbl_folder_data->SetText(folder);
    lbl_folder_data->SetToolTip(folder);
    pb_progress_total->SetRange(0, kBarRange);
    pb_progress_total->SetPosition(0);
    pb_progress_detail->SetRange(0, kBarRange);
    pb_progress_detail->SetPosition(0);
    // Connected only after the stored mode was selected above, so filling the box cannot reach
    // cb_startart_Select and write the mode back.
    cb_startart->AddEventHandler(WEvent::SelectionChanged, this, &WabSyncForm::cb_startart_Select);
    btn_start->AddEventHandler(WEvent::Click, this, &WabSyncForm::btn_start_Click);
    btn_stop->AddEventHandler(WEvent::Click, this, &WabSyncForm::btn_stop_Click);
    btn_deleteall->AddEventHandler(WEvent::Click, this, &WabSyncForm::btn_deleteall_Click);
    btn_close->AddEventHandler(WEvent::Click, this, &WabSyncForm::btn_close_Click);
    ShowStartAvailable();
    return false;
}

bool WabSyncForm::WabSyncForm_Show(WObject*, WEventData*)
{
    // The first refresh asks for the last sync time too; later ones read it again only when the
    // status calls for it.
    refresh(true);
    return false;
}

bool WabSyncForm::WabSyncForm_User(WObject*, WEventData* event)
{
    auto* data = dynamic_cast<WUserEventData*>(event);
    if (!data)
        return false;
    if (data->number == WabSyncStatusEvent)
        refresh(false);
    else
        services_.WriteDebugLog("WabSyncForm::WabSyncForm_User - unknown user event", kLevelError);
    return false;
}

// Detaches from the control while the window goes down. Clearing registered_ keeps the destructor
// from unregistering a second time.
bool WabSyncForm::WabSyncForm_Destroy(WObject*, WEventData*)
{
    sync_.SetStatusWindow(nullptr);
    if (registered_)
        services_.UnregisterPopup(this);
    registered_ = false;
    return false;
}

void WabSyncForm::refresh(bool withLastSyncTime)
{
    // Must come before ShowProgress, which computes the total with the weights_ set here; the
    // other order would use the shares of the step before.
    ShowSyncStatus();
    ShowProgress();
    std::string message = sync_.GetLastMessage();
    // The note about skipped files goes on a line of its own below the message, or stands alone
    // when there is no message.
    if (const std::string skipped = SkippedFilesNote(sync_.GetSkippedFiles(), GetUiText); !skipped.empty())
        message += (message.empty() ? "" : "\n") + skipped;
    lbl_lastmessage->SetText(message);
    btn_stop->Enable(sync_.GetIsSynchronizing());
    ShowStartAvailable();
    if (withLastSyncTime)
        ShowLastSyncTime();
}

void WabSyncForm::ShowSyncStatus()
{
    const SyncStatusView view = SyncStatusViewOf(sync_.GetStatus(), sync_.GetRunDeletesAll());
    lbl_syncstatus_data->SetText(GetUiText(view.tag));
    // A status without weights, such as an unknown one, leaves the last known step's in place, so
    // the total does not fall back to zero.
    if (view.weights)
        weights_ = *view.weights;
    if (view.showLastSyncTime)
        ShowLastSyncTime();
}

void WabSyncForm::ShowProgress()
{
    const SyncProgressView view =
        SyncProgressOf(sync_.GetStatus(), sync_.GetStepTotal(), sync_.GetStepDone(), weights_);
    lbl_progress_detail_data->SetText(view.detailText);
    lbl_progress_total_data->SetText(view.totalText);
    // The bars are optional in the view, the texts are not. A step without items, such as status
    // 10 with 0 of 0, changes the label but leaves the bar where it was.
    if (view.detailBar)
        pb_progress_detail->SetPosition(*view.detailBar);
    if (view.totalBar)
        pb_progress_total->SetPosition(*view.totalBar);
}

void WabSyncForm::ShowStartAvailable()
{
    const bool on = sync_.GetMode() != kWabSyncDeactivated;
    btn_start->Enable(on);
    // An empty reason also clears the tool tip and label left from an earlier deactivated mode.
    const std::string reason = on ? std::string() : GetUiText("wabsync_start_off");
    btn_start->SetToolTip(reason);
    lbl_start_off->SetText(reason);
}

void WabSyncForm::ShowLastSyncTime()
{
    lbl_lastupload_data->SetText(FormatLastSyncTime(sync_.GetLastSyncTime(), services_.GetPrimaryLanguage()));
}

bool WabSyncForm::cb_startart_Select(WObject*, WEventData*)
{
    sync_.SetMode(cb_startart->GetSelected());
    // A write that failed shows the stored mode again.
    cb_startart->SetSelected(sync_.GetMode());
    ShowStartAvailable();
    return false;
}

bool WabSyncForm::btn_start_Click(WObject*, WEventData*)
{
    // A flag left from an earlier DeleteAll would turn this mirror run into another delete. With a
    // run in progress it stays untouched, because Start asks first and the user may keep that run.
    if (!sync_.GetIsSynchronizing())
        sync_.ClearDeleteAllFlag();
    // Reported at its end, asked for by the user, and at normal priority.
    sync_.Start(true, true, false);
    return false;
}

bool WabSyncForm::btn_stop_Click(WObject*, WEventData*)
{
    // Only sends the command; the button and the status change when the program's next status
    // arrives.
    sync_.Stop();
    return false;
}

bool WabSyncForm::btn_deleteall_Click(WObject*, WEventData*)
{
    // Nothing is sent unless the answer is Yes; closing the question box counts as a No.
    if (HMessageBox::Ask(this, MB_ICONQUESTION | MB_YESNO, GetUiText("wabsync_caption"),
                         GetUiText("wabsync_query_deleteall")) == IDYES)
        sync_.DeleteAll();
    return false;
}

bool WabSyncForm::btn_close_Click(WObject*, WEventData*)
{
    // As the window's close box: nothing is pending, the caller reads no result.
    EndDialog(IDCANCEL);
    return false;
}

void ShowWabSyncForm(WabSync& sync, ContactServices& services, WForm* owner)
{
    // The form lives on the stack for the length of the modal call, and it keeps references, so
    // the control and the services must outlast that call.
    WabSyncForm form(sync, services);
    form.Create(owner);
}

// The download status window: layout, set-up from the download's current lines and state, the
// posted state and line events, and the start, stop, settings and close buttons.
#include "email/status/email_archive_status.h"

#include "base/core/contact_services.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wcursor.h"
#include "platform/forms/wevent.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"

#include <memory>

namespace {

// Passed to CheckUserRight at set-up and again for each state shown, so a right that changes while
// the window is open takes effect with the next state.
constexpr int kRightAdministrator = 6;
// The start button compares the database version with this before it calls Start: version 6 gets a
// message box, version 7 goes on.
constexpr int kMinDatabaseVersion = 7;

}  // namespace

// Start and stop exclude each other, and settings needs both an idle download and the right. A
// running download leaves an administrator only stop; an idle one leaves a user without the right
// only start.
StatusButtons StatusButtonsFor(bool running, bool administrator)
{
    return {.start = !running, .stop = running, .settings = !running && administrator};
}

__EmailArchiveStatus_Base::__EmailArchiveStatus_Base()
{
    SetName("EmailArchiveStatus");
    WFormResource resource;
    resource.caption = "ID_EmailArchiveStatus";
    resource.dialogRect = {0, 0, 330, 198};
    resource.font = "8.MS Sans Serif";
    SetFormResource(resource);
    // Has to run before EmailArchiveStatus_Create, which dereferences the control pointers that
    // are null until CreateChildren has filled them.
    AddEventHandler(WEvent::Create, this, &__EmailArchiveStatus_Base::CreateChildren);
}

bool __EmailArchiveStatus_Base::CreateChildren(WObject*, WEventData*)
{
    // Each entry names the member that receives the control. The two data labels have no text
    // because showState fills them; the English texts are replaced by GetUiText in
    // EmailArchiveStatus_Create.
    CreateControls(this, {
        {.slot = W_MEMBER(lbl_emailstate_state), .id = 101, .rect = {7, 7, 76, 8}, .text = "Status:"},
        {.slot = W_MEMBER(lbl_emailstate_state_data), .id = 102, .rect = {86, 7, 237, 8}},
        {.slot = W_MEMBER(lbl_emailstate_lastdownload), .id = 103, .rect = {7, 19, 76, 8}, .text = "Last download:"},
        {.slot = W_MEMBER(lbl_emailstate_lastdownload_data), .id = 104, .rect = {86, 19, 237, 8}},
        {.slot = W_MEMBER(lbl_emailstate_messages), .id = 105, .rect = {7, 33, 150, 8}, .text = "Messages:"},
        {.slot = W_MEMBER(lb_emailstate_messages), .id = 106, .rect = {7, 43, 316, 128},
         .style = WStyle::Border | WStyle::VScroll | WStyle::MultiLine},
        {.slot = W_MEMBER(btn_emailstate_start), .id = 107, .rect = {7, 177, 62, 14}, .style = WStyle::DefaultButton,
         .text = "Start"},
        {.slot = W_MEMBER(btn_emailstate_stop), .id = 108, .rect = {73, 177, 62, 14}, .text = "Stop"},
        {.slot = W_MEMBER(btn_emailstate_settings), .id = 109, .rect = {139, 177, 70, 14}, .text = "Settings..."},
        {.slot = W_MEMBER(btn_emailstate_close), .id = 110, .rect = {261, 177, 62, 14}, .text = "Close"},
    });
    return false;
}

// Keeps references to the services and the download, so both must outlive the window; the
// destructor may still call the download.
EmailArchiveStatus::EmailArchiveStatus(ContactServices& services, emailarchive::EmailDownload& download,
                                       EmailArchiveStatusHooks hooks)
    : services_(services), download_(download), hooks_(std::move(hooks))
{
    // Position 1 puts this handler behind CreateChildren, which the base constructor has already
    // added for the same event.
    InsertEventHandler(WEvent::Create, 1, this, &EmailArchiveStatus::EmailArchiveStatus_Create);
    AddEventHandler(WEvent::Close, this, &EmailArchiveStatus::EmailArchiveStatus_Close);
    AddEventHandler(WEvent::Destroy, this, &EmailArchiveStatus::EmailArchiveStatus_Destroy);
    AddEventHandler(WEvent::User, this, &EmailArchiveStatus::EmailArchiveStatus_User);
}

// Catches a window that goes away while still registered, since the download would otherwise keep
// a pointer to a destroyed receiver.
EmailArchiveStatus::~EmailArchiveStatus() { unregister(); }

// Only a negative result counts as failure, so the 0 that the close button hands to EndDialog
// still gives true.
bool EmailArchiveStatus::Create(WForm* owner) { return WDialog::Create(owner) >= 0; }

// Reached from Close, Destroy and the destructor. The flag lets only the first of them clear the
// receiver, so a late call cannot remove another receiver that has been set in the meantime.
void EmailArchiveStatus::unregister()
{
    if (registered_)
        download_.SetStatusWindow(nullptr);
    registered_ = false;
}

bool EmailArchiveStatus::EmailArchiveStatus_Create(WObject*, WEventData*)
{
    services_.RegisterPopup(this);
    download_.SetStatusWindow(this);
    registered_ = true;
    SetText(GetUiText("emailstate_caption"));
    const std::pair<WWindow*, const char*> texts[] = {
        {lbl_emailstate_state, "emailstate_state"},
        {lbl_emailstate_lastdownload, "emailstate_lastdownload"},
        {lbl_emailstate_messages, "emailstate_messages"},
        {btn_emailstate_settings, "emailstate_settings"},
        {btn_emailstate_close, "emailstate_close"},
        {btn_emailstate_start, "emailstate_start"},
        {btn_emailstate_stop, "emailstate_stop"},
    };
    for (const auto& [control, tag] : texts)
        control->SetText(GetUiText(tag));
    // Brings in the lines collected before the window opened, in the download's order, so that
    // addLine ends with the last one selected. Empty entries are left out.
    for (const std::string& line : download_.GetStatusLines())
        if (!line.empty())
            addLine(line);
    btn_emailstate_start->AddEventHandler(WEvent::Click, this, &EmailArchiveStatus::btn_emailstate_start_Click);
    btn_emailstate_stop->AddEventHandler(WEvent::Click, this, &EmailArchiveStatus::btn_emailstate_stop_Click);
    btn_emailstate_settings->AddEventHandler(WEvent::Click, this, &EmailArchiveStatus::btn_emailstate_settings_Click);
    btn_emailstate_close->AddEventHandler(WEvent::Click, this, &EmailArchiveStatus::btn_emailstate_close_Click);
    SetDefaultButton(btn_emailstate_start);
    // Until the first state arrives nothing can be started or stopped twice.
    btn_emailstate_start->Enable(false);
    btn_emailstate_stop->Enable(false);
    btn_emailstate_settings->Enable(services_.CheckUserRight(kRightAdministrator));
    // Asks for the present state. It comes back through OnDownloadState as a posted event, so
    // start and stop remain disabled until that event is handled, after this handler has returned.
    download_.NotifyStatusWindow();
    return false;
}

// Ends only the reporting to this window; a running download goes on.
bool EmailArchiveStatus::EmailArchiveStatus_Close(WObject*, WEventData*)
{
    unregister();
    return false;
}

// Does nothing more to the download if Close has already unregistered. The popup registration from
// the Create handler is given back here and not in Close.
bool EmailArchiveStatus::EmailArchiveStatus_Destroy(WObject*, WEventData*)
{
    unregister();
    services_.UnregisterPopup(this);
    return false;
}

// Touches no control, because the caller may be another thread that holds the download's lock. The
// event carries its own copy, as the caller's state may have changed or gone by the time it is
// handled.
void EmailArchiveStatus::OnDownloadState(const emailarchive::DownloadState& state)
{
    auto copy = std::make_unique<emailarchive::DownloadState>(state);
    PostUserEvent(this, UE_EMAILDOWNLOAD_STATUS, copy);
}

void EmailArchiveStatus::OnStatusLine(const std::string& line)
{
    auto copy = std::make_unique<std::string>(line);
    PostUserEvent(this, UE_EMAILDOWNLOAD_LINE, copy);
}

// Each event number must be read as the type its sender posted: DownloadState for the state,
// std::string for a line. A null from Get is passed over silently, while an unknown number is
// logged.
bool EmailArchiveStatus::EmailArchiveStatus_User(WObject*, WEventData* event)
{
    auto* data = dynamic_cast<WUserEventData*>(event);
    if (!data)
        return false;
    switch (data->number) {
    case UE_EMAILDOWNLOAD_STATUS:
        if (const auto* state = data->data.Get<emailarchive::DownloadState>())
            showState(*state);
        break;
    case UE_EMAILDOWNLOAD_LINE:
        if (const auto* line = data->data.Get<std::string>())
            addLine(*line);
        break;
    default:
        services_.WriteDebugLog("EmailArchiveStatus::EmailArchiveStatus_User - unhandled user event", 2);
        break;
    }
    return false;
}

// After set-up this is the only place that switches the buttons, so they follow what the download
// reports and not what was clicked.
void EmailArchiveStatus::showState(const emailarchive::DownloadState& state)
{
    lbl_emailstate_state_data->SetText(state.statusText);
    lbl_emailstate_lastdownload_data->SetText(state.lastDownload);
    const StatusButtons buttons = StatusButtonsFor(state.running, services_.CheckUserRight(kRightAdministrator));
    btn_emailstate_start->Enable(buttons.start);
    btn_emailstate_stop->Enable(buttons.stop);
    btn_emailstate_settings->Enable(buttons.settings);
}

void EmailArchiveStatus::addLine(const std::string& line)
{
    lb_emailstate_messages->AddItem(line);
    // Trims from the top to the download's own limit. With a limit of 200, the 201st line removes
    // item 0 and the list is back at 200.
    while (lb_emailstate_messages->GetCount() > static_cast<int>(emailarchive::kStatusLineCount))
        lb_emailstate_messages->RemoveItem(0);
    // Computed after trimming, because removing item 0 shifts the indexes: 200 lines give index
    // 199.
    lb_emailstate_messages->SetSelected(lb_emailstate_messages->GetCount() - 1);
}

bool EmailArchiveStatus::btn_emailstate_start_Click(WObject*, WEventData*)
{
    if (services_.GetDatabaseVersion() < kMinDatabaseVersion) {
        HMessageBox::Message(this, GetText(), GetUiText("emailarchive_needdbver7"));
        return false;
    }
    // Start returns false when it refuses, for example because a run is already going. On success
    // nothing is switched here; the buttons change when the new state arrives.
    if (!download_.Start(false))
        HMessageBox::Error(this, GetText(), GetUiText("emailstate_startfailed"));
    return false;
}

bool EmailArchiveStatus::btn_emailstate_stop_Click(WObject*, WEventData*)
{
    // Waits until the current mail is done and the run has ended; what the run posted
    // meanwhile is handled once this handler returns.
    WaitCursor wait;
    // Blocks the thread that handles the window's events, so the run may post to the window but
    // must not wait for it to handle anything.
    download_.Stop();
    return false;
}

bool EmailArchiveStatus::btn_emailstate_settings_Click(WObject*, WEventData*)
{
    if (!hooks_.runSettings) {
        services_.WriteDebugLog(
            "EmailArchiveStatus::btn_emailstate_settings_Click - the archive settings are not available in this program", 2);
        return false;
    }
    // The settings belong to the main window where there is one, otherwise to this window.
    WForm* owner = services_.GetMainWindow();
    // Start is called only if the hook returned true, so the error box means that a download was
    // asked for and refused. A false from the hook ends the click quietly.
    if (hooks_.runSettings(owner ? owner : this) && !download_.Start(false))
        HMessageBox::Error(this, GetText(), GetUiText("emailstate_startfailed"));
    return false;
}

bool EmailArchiveStatus::btn_emailstate_close_Click(WObject*, WEventData*)
{
    // Leaves the download alone: its lines go on collecting there and are shown when the window is
    // opened again.
    EndDialog(0);
    return false;
}

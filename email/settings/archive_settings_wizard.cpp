// The archive settings wizard: settings read at the start, pages filled when they become
// current, passed over through user event 115, checked when left with Next, written at Finish.
#include "email/settings/archive_settings_wizard.h"

#include "base/core/contact_services.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "base/ui/wizard_page.h"
#include "email/settings/core/pop3_port.h"
#include "platform/forms/wcursor.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/case_fold.h"

namespace {
// The caption of the wizard, of each of its pages and of each of its message boxes.
std::string caption() { return GetUiText("emailarchive_caption"); }
}  // namespace

// Runs the wizard over flow_, a copy of the archive settings that Create fills from the registry
// and only cb_Finish_Click writes back. Presses of the sheet's buttons reach hidden design
// buttons, whose click handlers tell flow_ the direction. The page events then call
// PageDeactivated, which checks a page and copies its controls into flow_, and PageActivated,
// which fills the next page from flow_. A page to be passed over is left again through a posted
// user event. The Create handler made here has to set the design buttons before Wizard_Create
// attaches its click handlers to them.
__EmailArchiveSettingsWizard_Base::__EmailArchiveSettingsWizard_Base()
{
    SetName("EmailArchiveSettingsWizard");
    WFormResource resource;
    resource.caption = caption();
    resource.font = "8.MS Sans Serif";  // no size of its own: the sheet takes its pages' size
    SetFormResource(resource);
    InsertEventHandler(WEvent::Create, 1, this, [this](WObject*, WObject*, WEventData*) {
        // The design buttons are never shown: the sheet's own buttons pass their presses on.
        CreateControls(this, {
            {.slot = W_MEMBER(cb_Back), .id = 201, .rect = {0, 0, 1, 1}, .style = WStyle::Hidden},
            {.slot = W_MEMBER(cb_Next), .id = 202, .rect = {0, 0, 1, 1}, .style = WStyle::Hidden},
            {.slot = W_MEMBER(cb_Finish), .id = 203, .rect = {0, 0, 1, 1}, .style = WStyle::Hidden},
            {.slot = W_MEMBER(cb_Cancel), .id = 204, .rect = {0, 0, 1, 1}, .style = WStyle::Hidden},
            {.slot = W_MEMBER(cb_Help), .id = 205, .rect = {0, 0, 1, 1}, .style = WStyle::Hidden},
        });
        SetDesignButton(WWizardButton::Back, cb_Back);
        SetDesignButton(WWizardButton::Next, cb_Next);
        SetDesignButton(WWizardButton::Finish, cb_Finish);
        SetDesignButton(WWizardButton::Cancel, cb_Cancel);
        SetDesignButton(WWizardButton::Help, cb_Help);
        return false;
    });
}

// The dial-up service is the caller's when hooks.dialUp is set, otherwise one made here and owned
// by platformDialUp_. page5 keeps a reference to it, so platformDialUp_ must stay declared before
// the pages: it is then made first and destroyed last. The initialisers read hooks_, not hooks,
// because the parameter has already been moved from.
EmailArchiveSettingsWizard::EmailArchiveSettingsWizard(ContactServices& services, ArchiveSettingsWizardHooks hooks)
    : services_(services),
      hooks_(std::move(hooks)),
      platformDialUp_(hooks_.dialUp != nullptr ? nullptr : emailarchive::MakeDefaultDialUpBackend()),
      page5(hooks_.dialUp != nullptr ? *hooks_.dialUp : *platformDialUp_,
            [this](std::string_view text, int level) { log(std::string(text), level); },
            [this](const std::string&) {
                HMessageBox::Error(this, GetUiText("hras_caption"), GetUiText("hras_hangupfailed"));
            })
{
    // The order of this array is the order of the pages in the sheet and has to agree with the
    // kPage constants that PageActivated and PageDeactivated switch on.
    EmailArchiveSettingsPageBase* const pages[] = {&page1, &page2, &page3, &page4, &page5, &page6, &page7, &page8};
    for (EmailArchiveSettingsPageBase* page : pages)
        AddPage(page, caption());
    InsertEventHandler(WEvent::Create, 1, this, &EmailArchiveSettingsWizard::Wizard_Create);
    AddEventHandler(WEvent::Destroy, this, &EmailArchiveSettingsWizard::Wizard_Destroy);
    AddEventHandler(WEvent::User, this, &EmailArchiveSettingsWizard::Wizard_User);
    AddEventHandler(WEvent::PageActivate, this, &EmailArchiveSettingsWizard::Sheet_PageActivate);
    AddEventHandler(WEvent::PageChange, this, &EmailArchiveSettingsWizard::Sheet_PageChange);
}

EmailArchiveSettingsWizard::~EmailArchiveSettingsWizard() = default;

// Starts from a fresh flow_, so nothing of an earlier run on the same object remains. When the
// registry key cannot be read, the defaults of ArchiveSettings stay and the wizard still opens.
// Any result of the sheet other than 1 counts as cancelled and also clears downloadNow, so
// GetDownloadNow cannot report a wish from a cancelled run.
int EmailArchiveSettingsWizard::Create(WForm* owner)
{
    flow_ = {};
    currentPage_ = -1;
    emailsettings::ReadArchiveSettings(win::RegistryKey(services_.GetRegistryRoot(), services_.GetProductKey()),
                                       flow_.values, [this](std::string_view text, int level) { log(std::string(text), level); });
    SetButtonTexts(WizardButtonTexts());
    SetHelpButton(false);
    const int result = WWizard::Create(owner) == 1 ? 1 : 0;
    if (result == 0)
        flow_.downloadNow = false;
    return result;
}

bool EmailArchiveSettingsWizard::Wizard_Create(WObject*, WEventData*)
{
    services_.RegisterPopup(this);
    cb_Back->AddEventHandler(WEvent::Click, this, &EmailArchiveSettingsWizard::cb_Back_Click);
    cb_Next->AddEventHandler(WEvent::Click, this, &EmailArchiveSettingsWizard::cb_Next_Click);
    cb_Finish->AddEventHandler(WEvent::Click, this, &EmailArchiveSettingsWizard::cb_Finish_Click);
    return false;
}

bool EmailArchiveSettingsWizard::Wizard_Destroy(WObject*, WEventData*)
{
    services_.UnregisterPopup(this);
    return false;
}

bool EmailArchiveSettingsWizard::Wizard_User(WObject*, WEventData* data)
{
    return SelectWizardPage(*this, data);
}

bool EmailArchiveSettingsWizard::Sheet_PageActivate(WObject*, WEventData* data)
{
    // Remembered for cb_Finish_Click, which gets no page number with its event.
    currentPage_ = static_cast<WPageChangeEventData*>(data)->to;
    PageActivated(currentPage_);
    return false;
}

bool EmailArchiveSettingsWizard::Sheet_PageChange(WObject*, WEventData* data)
{
    auto* change = static_cast<WPageChangeEventData*>(data);
    // A false from PageDeactivated becomes a cancelled change, which keeps the page being left
    // current.
    change->cancel = !PageDeactivated(change->from);
    return false;
}

bool EmailArchiveSettingsWizard::cb_Back_Click(WObject*, WEventData*)
{
    flow_.PressBack();
    return false;
}

bool EmailArchiveSettingsWizard::cb_Next_Click(WObject*, WEventData*)
{
    flow_.PressNext();
    return false;
}

bool EmailArchiveSettingsWizard::cb_Finish_Click(WObject*, WEventData*)
{
    // PageDeactivated stores nothing while flow_.validate is false, so the press is passed to
    // flow_ before the current page is read. On the last page this is what takes over the download
    // check box.
    flow_.PressNext();
    PageDeactivated(currentPage_);
    const win::RegistryKey key(services_.GetRegistryRoot(), services_.GetProductKey());
    // This call also creates a missing key, so it has to come before the values are written. On
    // failure the user is told and no value is written.
    if (!emailsettings::OpenSettingsForWriting(key, services_.IsRegistryWritable())) {
        log("EmailArchiveSettingsWizard::cb_Finish_Click - failed to open registry, cannot save settings", 1);
        message(GetUiText("emailarchive_failregistry"));
        return false;
    }
    emailsettings::WriteArchiveSettings(key, flow_.values,
                                        [this](std::string_view text, int level) { log(std::string(text), level); });
    return false;
}

// Called for each page that becomes current. It fills the controls from flow_.values, so input
// taken over earlier shows again when the user returns to a page.
void EmailArchiveSettingsWizard::PageActivated(int page)
{
    using namespace emailsettings;
    // A result of 0 or more is the page to go to instead, a negative one means stay. The switch is
    // posted and carried out in Wizard_User, not made inside the activation event, and the passed
    // page is not filled.
    const int passTo = flow_.PassOverFrom(page);
    if (passTo >= 0) {
        PostUserEvent(this, kWizardSelectPageEvent, passTo);
        return;
    }
    switch (page) {
    case kPageActivate:
        // An unset hook counts as no download running; calling an empty std::function would throw.
        // While a download runs, Next and Finish are disabled, so the settings cannot be changed
        // under it.
        if (hooks_.downloadRunning && hooks_.downloadRunning()) {
            message(GetUiText("emailarchive_isrunning"));
            EnableButton(WWizardButton::Next, false);
            EnableButton(WWizardButton::Finish, false);
            return;
        }
        page1.rb_activate->SetChecked(flow_.values.activated);
        page1.rb_deactivate->SetChecked(!flow_.values.activated);
        return;
    case kPageDeactivated:
        // With archiving off the wizard ends here, before the last page of the sheet, so Finish
        // has to be enabled by hand.
        EnableButton(WWizardButton::Finish, true);
        return;
    case kPageMailbox:
        page3.tb_emailadr->SetText(flow_.values.pop3Username);
        page3.tb_pop3server->SetText(flow_.values.pop3Server);
        page3.tb_pop3port->SetText(flow_.values.pop3Port);
        page3.tb_password->SetText(flow_.values.pop3Password);
        return;
    case kPageNetwork: {
        // Without an entry to dial, the dial-up page could not be left: the existing network,
        // and dial-up offered disabled with the reason beside it.
        const bool canDial = page5.cb_ras->GetCount() > 0;
        // Example: the settings ask for dial-up (useExistingNetwork false) but the entry list is
        // empty. canDial is false, existing becomes true, and the existing network is checked.
        // flow_.values itself changes only when the page is left.
        const bool existing = flow_.values.useExistingNetwork || !canDial;
        page4.rb_existing->SetChecked(existing);
        page4.rb_dfuenetwork->SetChecked(!existing);
        page4.rb_dfuenetwork->Enable(canDial);
        page4.lbl_nodialup->Show(!canDial);
        return;
    }
    case kPageDialUp: {
        // The first entry that begins with the stored name is chosen, ignoring case: "office"
        // finds "Office line". An empty stored name is a prefix of every entry and so chooses the
        // first. Without a match found stays -1 and no entry is selected.
        const std::string wanted = win::foldUpperText(flow_.values.rasConnection);
        int found = -1;
        for (int i = 0; i < page5.cb_ras->GetCount() && found < 0; ++i)
            if (win::foldUpperText(page5.cb_ras->GetItemText(i)).starts_with(wanted))
                found = i;
        page5.cb_ras->SetSelected(found);
        page5.tb_username->SetText(flow_.values.rasUsername);
        page5.tb_password->SetText(flow_.values.rasPassword);
        return;
    }
    case kPageSenders:
        page7.SetAddresses(flow_.values.senders);
        page7.UpdateButtons();
        // An address typed at once goes into the box it is added from, not into the list.
        page7.tb_newaddress->SetFocus();
        return;
    case kPageFinish:
        page8.ch_doitnow->SetChecked(flow_.downloadNow);
        return;
    // kPageAutomatic has no case of its own, since that page is meant to be passed over above; if
    // it were ever shown, it would be logged here.
    default:
        log("EmailArchiveSettingsWizard::PageActivated - invalid page number", 1);
    }
}

// Takes over and checks the page being left; false keeps it current. While flow_.validate is false
// the page may be left without a check, and what was typed on it is not taken over.
bool EmailArchiveSettingsWizard::PageDeactivated(int page)
{
    using namespace emailsettings;
    if (!flow_.validate)
        return true;
    switch (page) {
    case kPageActivate:
        // Archiving needs database version 7 or later: version 6 is refused, 7 passes. Switching
        // archiving off is accepted with any version.
        flow_.values.activated = page1.rb_activate->GetChecked();
        if (flow_.values.activated && services_.GetDatabaseVersion() < 7)
            return refuse("emailarchive_needdbver7");
        return true;
    case kPageDeactivated:
        return true;
    case kPageMailbox:
        return leaveMailbox();
    case kPageNetwork:
        flow_.values.useExistingNetwork = page4.rb_existing->GetChecked();
        return true;
    case kPageDialUp:
        return leaveDialUp();
    case kPageAutomatic:
        return true;
    case kPageSenders:
        flow_.values.senders = page7.GetAddresses();
        return true;
    case kPageFinish:
        flow_.downloadNow = page8.ch_doitnow->GetChecked();
        return true;
    default:
        log("EmailArchiveSettingsWizard::PageDeactivated - invalid page number", 1);
        return true;
    }
}

// Stores all four trimmed texts before checking them, so the input is kept in flow_ even when the
// page is refused. The checks do not stop at the first failure: an empty server together with port
// 70000 shows both messages.
bool EmailArchiveSettingsWizard::leaveMailbox()
{
    using emailsettings::TrimBlanks;
    auto& values = flow_.values;
    values.pop3Username = TrimBlanks(page3.tb_emailadr->GetText());
    values.pop3Server = TrimBlanks(page3.tb_pop3server->GetText());
    values.pop3Port = TrimBlanks(page3.tb_pop3port->GetText());
    values.pop3Password = TrimBlanks(page3.tb_password->GetText());
    bool leave = true;
    if (values.pop3Username.empty() || values.pop3Server.empty()) {
        message(GetUiText("emailarchive_p3_incomplete"));
        leave = false;
    }
    const emailsettings::Pop3PortCheck port = emailsettings::CheckPop3Port(values.pop3Port);
    if (!port.valid) {
        message(GetUiText("emailarchive_p3_portinvalid"));
        leave = false;
    } else {
        // Port 995 stays only after a Yes; any other answer keeps the page current. A valid port
        // is stored in its plain form, so "0110" becomes "110" and an empty one "110".
        if (port.askEncrypted &&
            HMessageBox::Ask(this, MB_YESNO | MB_ICONQUESTION, caption(), GetUiText("emailarchive_p3_sslport")) != IDYES)
            leave = false;
        values.pop3Port = port.stored;
    }
    if (!leave)
        flow_.validate = false;
    return leave;
}

// Dials only when TakeDialUp asks for a test; incomplete input is refused, and an entry already
// tested lets the page go without dialling again. The outcome is kept in flow_.dialTested.
bool EmailArchiveSettingsWizard::leaveDialUp()
{
    using Leave = emailsettings::ArchiveWizardFlow::DialUpLeave;
    switch (flow_.TakeDialUp(page5.GetEntry(), page5.tb_username->GetText(), page5.tb_password->GetText())) {
    case Leave::Incomplete:
        return refuse("emailarchive_p5_incomplete");
    case Leave::AlreadyTested:
        return true;
    case Leave::NeedsTest:
        break;
    }
    message(GetUiText("emailarchive_p5_checking"));
    {
        // The block ends the wait cursor's life before the result message appears.
        WaitCursor wait;
        flow_.dialTested = page5.TestConnection();
    }
    if (flow_.dialTested) {
        message(GetUiText("emailarchive_p5_dialok"));
        return true;
    }
    message(GetUiText("emailarchive_p5_dialfailed") + page5.GetDialError());
    return false;
}

// Returns false so that a check can end with "return refuse(tag)".
bool EmailArchiveSettingsWizard::refuse(const char* tag)
{
    message(GetUiText(tag));
    flow_.validate = false;
    return false;
}

void EmailArchiveSettingsWizard::message(const std::string& text) { HMessageBox::Message(this, caption(), text); }

void EmailArchiveSettingsWizard::log(const std::string& text, int level) { services_.WriteDebugLog(text, level); }

// The result of Create can be ignored because a cancelled run has already cleared the download
// wish.
bool RunEmailArchiveSettings(ContactServices& services, WForm* owner, ArchiveSettingsWizardHooks hooks)
{
    EmailArchiveSettingsWizard wizard(services, std::move(hooks));
    wizard.Create(owner);
    return wizard.GetDownloadNow();
}

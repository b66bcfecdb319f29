// The dial-up page: its entry list, read once from the dial-up service, and the test dial.
#include "email/settings/archive_settings_pages.h"

#include "base/ui/ui_text.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"

// Offers the dial-up entries in a combo box and tries out the chosen one with the typed user name
// and password. The dial object lives from Page5_Create to Page5_Destroy; outside that time
// TestConnection returns false and GetDialError an empty text. A test that gets through hangs up
// again, and after one that fails GetDialError hands on the dial object's error text.
EmailArchiveSettingsPage5::EmailArchiveSettingsPage5(emailarchive::DialUpBackend& backend, apptext::LogSink log,
                                                     std::function<void(const std::string&)> hangUpFailed)
    : backend_(backend), log_(std::move(log)), hangUpFailed_(std::move(hangUpFailed))
{
    InsertEventHandler(WEvent::Create, 1, this, &EmailArchiveSettingsPage5::Page5_Create);
    AddEventHandler(WEvent::Destroy, this, &EmailArchiveSettingsPage5::Page5_Destroy);
}

EmailArchiveSettingsPage5::~EmailArchiveSettingsPage5() = default;

bool EmailArchiveSettingsPage5::Page5_Create(WObject*, WEventData*)
{
    setTexts({{lbl_explanation, "emailarchive_p5_explanation"},
              {lbl_dfuenetwork, "emailarchive_p5_dfuenetwork"},
              {lbl_username, "emailarchive_p5_username"},
              {lbl_password, "emailarchive_p5_password"}});
    dial_ = std::make_unique<emailarchive::HRasDial>(backend_, log_, [](const std::string& tag) { return GetUiText(tag); },
                                                     hangUpFailed_);
    // The entries are read here and not again, so the list stays as it is for the life of the
    // window.
    for (const std::string& entry : dial_->GetEntries())
        cb_ras->AddItem(entry);
    return false;
}

bool EmailArchiveSettingsPage5::Page5_Destroy(WObject*, WEventData*)
{
    dial_.reset();
    return false;
}

std::string EmailArchiveSettingsPage5::GetEntry() const
{
    // Gives an empty name while the combo box does not exist yet or has no row selected, which is
    // an index below 0.
    return cb_ras != nullptr && cb_ras->GetSelected() >= 0 ? cb_ras->GetItemText(cb_ras->GetSelected()) : std::string();
}

bool EmailArchiveSettingsPage5::TestConnection()
{
    if (!dial_)
        return false;
    // Entry, name and password are read from the controls at each test, so what was typed since
    // the last one counts.
    dial_->SetEntry(GetEntry(), tb_username->GetText(), tb_password->GetText());
    if (!dial_->SetConnected(true)) {
        apptext::writeLog(log_, "EmailArchiveSettingsPage5::TestConnection - test failed", 2);
        return false;
    }
    // The result of hanging up is not looked at: the test counts as passed once the dialling has
    // worked.
    dial_->SetConnected(false);
    apptext::writeLog(log_, "EmailArchiveSettingsPage5::TestConnection - test successfull", 4);
    return true;
}

std::string EmailArchiveSettingsPage5::GetDialError() const { return dial_ ? dial_->ErrorText() : std::string(); }

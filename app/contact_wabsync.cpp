// The main window's hold on the address-book mirror control: made at the first show with the
// window's log, texts, boxes and login, told of every log-on and log-off, asked first when the
// window is to close, stopped at close and deleted when the resources are freed; the menu
// command shows its window.
#include "app/contact.h"

#include "base/core/message_event_data.h"
#include "base/debuglog/debug_log_line.h"
#include "base/rights/user_rights.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "wabsync/control/wab_sync.h"
#include "wabsync/dialog/wab_sync_form.h"

#include <memory>

void Contact::startWabSync()
{
    if (wabSync_)
        return;
    WabSyncSetup setup;
    setup.hive = registryRoot_;
    setup.productKey = productKey_;
    setup.settingsKey = settingsKey_;
    setup.programDirectory = programDirectory_;
    setup.loginName = loginInfo_.UserName;
    setup.administrator = CheckUserRight(apprights::RIGHT_ADMIN);
    WabSyncHooks hooks;
    hooks.log = [this](std::string_view text, int level) { WriteDebugLog(text, level); };
    hooks.uiText = [](const std::string& tag) { return GetUiText(tag); };
    hooks.ask = [this](unsigned flags, const std::string& caption, const std::string& text) {
        return HMessageBox::Ask(this, flags, caption, text);
    };
    hooks.message = [this](const std::string& caption, const std::string& text) {
        HMessageBox::Message(this, caption, text);
    };
    hooks.postMessage = [this](const std::string& caption, const std::string& text, unsigned flags) {
        WUserData data(std::make_unique<MessageEventData>(MessageEventData{caption, text, flags}));
        PostUserEvent(this, UE_MESSAGEBOX, data);
    };
    wabSync_ = new WabSync(std::move(setup), std::move(hooks));
}

void Contact::wabSyncLoginChanged()
{
    if (wabSync_)
        wabSync_->SetLogin(loginInfo_.UserName, CheckUserRight(apprights::RIGHT_ADMIN));
}

bool Contact::wabSyncKeepsWindowOpen()
{
    return wabSync_ && wabSync_->QueryClose();
}

void Contact::stopWabSync()
{
    if (wabSync_)
        wabSync_->Stop();
}

void Contact::releaseWabSync()
{
    // Its destructor ends the monitor and the rur.wabsync process, each with a bound.
    delete wabSync_;
    wabSync_ = nullptr;
}

void Contact::runWabSyncForm()
{
    if (!wabSync_) {
        WriteDebugLog("Contact::MenuItem_Click - the address-book mirror is not set up yet", debuglog::kWarning);
        return;
    }
    ShowWabSyncForm(*wabSync_, *this, this);
}

// The login dialog: its layout, its texts, the choice of the user and the OK and Cancel steps
// over the window-free login.
#include "app/login.h"

#include "app/application.h"
#include "base/core/contact_services.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/format_message.h"

namespace {

constexpr const char* kCaptionTag = "login_caption";

void addSplashLine(const std::string& tag)
{
    if (ApplicationClass* application = ApplicationClass::Get())
        application->AddSplashMessage(GetUiText(tag));
}

}  // namespace

__Login_Base::__Login_Base()
{
    SetName("Login");
    WFormResource resource;
    resource.caption = "Login";
    resource.dialogRect = {0, 0, 210, 96};
    resource.font = "8.MS Sans Serif";
    resource.sizable = false;
    SetFormResource(resource);
    AddEventHandler(WEvent::Create, this, &__Login_Base::CreateChildren);
}

__Login_Base::~__Login_Base() = default;

bool __Login_Base::CreateChildren(WObject*, WEventData*)
{
    CreateControls(this, {
        {.slot = W_MEMBER(lbl_login_text), .id = 101, .rect = {7, 7, 196, 18}},
        {.slot = W_MEMBER(lbl_login_username), .id = 102, .rect = {7, 31, 60, 8}},
        {.slot = W_MEMBER(cb_login_username), .id = 103, .rect = {70, 29, 133, 80}},
        {.slot = W_MEMBER(lbl_login_password), .id = 104, .rect = {7, 50, 60, 8}},
        {.slot = W_MEMBER(tb_login_password), .id = 105, .rect = {70, 48, 133, 12},
         .style = WStyle::Password | WStyle::Border},
        {.slot = W_MEMBER(btn_login_ok), .id = 106, .rect = {96, 72, 52, 15},
         .style = WStyle::DefaultButton},
        {.slot = W_MEMBER(btn_login_cancel), .id = 107, .rect = {151, 72, 52, 15},
         .style = WStyle::CancelButton},
    });
    return false;
}

Login::Login(ContactServices& services, apprights::LoginInfo& login, WTransaction* transaction,
             int databaseVersion, win::RegistryKey productKey, apptext::LogSink log)
    : services_(services), login_(login), databaseVersion_(databaseVersion),
      service_(transaction, std::move(log), std::move(productKey))
{
    // The texts and the list go into controls the base makes first.
    InsertEventHandler(WEvent::Create, 1, this, &Login::Login_Create);
    AddEventHandler(WEvent::Show, this, &Login::Login_Show);
    AddEventHandler(WEvent::Destroy, this, &Login::Login_Destroy);
}

Login::~Login() = default;

int Login::Create(WForm* owner)
{
    return WDialog::Create(owner);
}

bool Login::IsFirstStart() const
{
    return service_.IsFirstStart();
}

bool Login::Login_Create(WObject*, WEventData*)
{
    services_.RegisterPopup(this);
    SetText(GetUiText(kCaptionTag));
    lbl_login_text->SetText(GetUiText("login_text"));
    lbl_login_username->SetText(GetUiText("login_username"));
    lbl_login_password->SetText(GetUiText("login_password"));
    btn_login_ok->SetText(GetUiText("login_ok"));
    btn_login_cancel->SetText(GetUiText("login_cancel"));
    btn_login_ok->AddEventHandler(WEvent::Click, this, &Login::btn_login_ok_Click);
    btn_login_cancel->AddEventHandler(WEvent::Click, this, &Login::btn_login_cancel_Click);

    service_.Prepare(databaseVersion_);
    for (const std::string& name : service_.UserNames())
        cb_login_username->AddItem(name);
    cb_login_username->SetSelected(-1);
    for (int i = 0; i < cb_login_username->GetCount(); ++i) {
        // Exact, as the login compares names.
        if (cb_login_username->GetItemText(i) == service_.SelectedName()) {
            cb_login_username->SetSelected(i);
            break;
        }
    }
    cb_login_username->AddEventHandler(WEvent::SelectionChanged, this,
                                       &Login::cb_login_username_SelectionChanged);
    // With a user chosen, the password is what is typed first: a key in the list would choose
    // another user by its first letter.
    if (cb_login_username->GetSelected() >= 0)
        tb_login_password->SetFocus();
    // The restart hand-over logs in before the dialog is ever shown, so it also works where
    // nobody could see it.
    if (service_.IsRestart())
        btn_login_ok_Click(this, nullptr);
    return false;
}

bool Login::Login_Show(WObject*, WEventData*)
{
    if (shown_)
        return false;
    shown_ = true;
    SetTopMost(true);
    if (ApplicationClass* application = ApplicationClass::Get())
        application->HideSplash();
    if (service_.IsFirstStart())
        showMessage("login_firsttime");
    return false;
}

bool Login::Login_Destroy(WObject*, WEventData*)
{
    services_.UnregisterPopup(this);
    if (ApplicationClass* application = ApplicationClass::Get())
        application->ShowSplash();
    return false;
}

bool Login::cb_login_username_SelectionChanged(WObject*, WEventData*)
{
    service_.SelectUser(cb_login_username->GetText());
    return false;
}

void Login::showMessage(const std::string& textTag)
{
    SetTopMost(false);
    HMessageBox::Message(this, GetUiText(kCaptionTag), GetUiText(textTag));
    SetTopMost(true);
}

bool Login::btn_login_ok_Click(WObject*, WEventData*)
{
    const apprights::LoginResult result =
        service_.Login(tb_login_password ? tb_login_password->GetText() : std::string(), login_);
    if (result != apprights::LoginResult::LoggedIn) {
        showMessage(apprights::MessageTagOf(result));
        // The refused password is selected, so the next try replaces it instead of adding to it.
        if (result == apprights::LoginResult::WrongPassword && tb_login_password)
            tb_login_password->SelectForNextTry();
        return true;
    }
    addSplashLine("login_ok_splash");
    EndDialog(1);
    return true;
}

bool Login::btn_login_cancel_Click(WObject*, WEventData*)
{
    SetTopMost(false);
    // From the Logon command the user logged in before stays logged in; the box says so.
    const std::string text = login_.IsLoggedIn()
                                 ? win::formatMessage(GetUiText("login_cancel_keep_msg"), {login_.UserName})
                                 : GetUiText("login_cancel_msg");
    HMessageBox::Message(this, GetUiText(kCaptionTag), text);
    addSplashLine("login_cancel_splash");
    EndDialog(0);
    return true;
}

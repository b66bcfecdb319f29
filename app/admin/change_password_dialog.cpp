// The change-password dialog: layout, texts and the OK and Cancel steps over the window-free
// password change.
#include "app/admin/change_password_dialog.h"

#include "app/admin/change_password.h"
#include "base/core/contact_services.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wtextbox.h"

namespace {

// Names the text used both as the window title and as the title of the message boxes.
constexpr const char* kCaptionTag = "chgpwd_caption";

}  // namespace

__ChangePassword_Base::__ChangePassword_Base()
{
    SetName("ChangePassword");
    WFormResource resource;
    resource.caption = "Change password";
    resource.dialogRect = {0, 0, 200, 130};
    resource.font = "8.MS Sans Serif";
    resource.sizable = false;
    SetFormResource(resource);
    AddEventHandler(WEvent::Create, this, &__ChangePassword_Base::CreateChildren);
}

bool __ChangePassword_Base::CreateChildren(WObject*, WEventData*)
{
    CreateControls(this, {
        {.slot = W_MEMBER(lbl_chgpwd_text), .id = 101, .rect = {7, 7, 186, 18}},
        {.slot = W_MEMBER(lbl_chgpwd_username), .id = 102, .rect = {7, 32, 70, 8}},
        {.slot = W_MEMBER(tb_chgpwd_username), .id = 103, .rect = {80, 30, 113, 12},
         .style = WStyle::Border | WStyle::ReadOnly | WStyle::Disabled},
        {.slot = W_MEMBER(lbl_chgpwd_oldpwd), .id = 104, .rect = {7, 50, 70, 8}},
        {.slot = W_MEMBER(tb_chgpwd_oldpwd), .id = 105, .rect = {80, 48, 113, 12},
         .style = WStyle::Border | WStyle::Password},
        {.slot = W_MEMBER(lbl_chgpwd_newpwd), .id = 106, .rect = {7, 68, 70, 8}},
        {.slot = W_MEMBER(tb_chgpwd_newpwd), .id = 107, .rect = {80, 66, 113, 12},
         .style = WStyle::Border | WStyle::Password},
        {.slot = W_MEMBER(lbl_chgpwd_confirm), .id = 108, .rect = {7, 86, 70, 8}},
        {.slot = W_MEMBER(tb_chgpwd_confirm), .id = 109, .rect = {80, 84, 113, 12},
         .style = WStyle::Border | WStyle::Password},
        {.slot = W_MEMBER(btn_chgpwd_OK), .id = 110, .rect = {86, 108, 52, 15}, .style = WStyle::DefaultButton,
         .text = "OK"},
        {.slot = W_MEMBER(btn_chgpwd_cancel), .id = 111, .rect = {141, 108, 52, 15}},
    });
    return false;
}

// Keeps a reference, so the services must outlive the dialog. The Create handler goes in at
// position 1, behind the base's CreateChildren, because it uses the control pointers without
// testing them for null.
ChangePassword::ChangePassword(ContactServices& services) : services_(services)
{
    InsertEventHandler(WEvent::Create, 1, this, &ChangePassword::ChangePassword_Create);
    AddEventHandler(WEvent::Destroy, this, &ChangePassword::ChangePassword_Destroy);
}

int ChangePassword::Create(WForm* owner)
{
    WDialog::Create(owner);
    return 0;
}

void ChangePassword::message(const char* textTag)
{
    HMessageBox::Message(this, GetUiText(kCaptionTag), GetUiText(textTag));
}

bool ChangePassword::ChangePassword_Create(WObject*, WEventData*)
{
    // Registered before the early exit below, so the unregistering in ChangePassword_Destroy has
    // its counterpart on that path too.
    services_.RegisterPopup(this);
    SetText(GetUiText(kCaptionTag));
    lbl_chgpwd_text->SetText(GetUiText("chgpwd_text"));
    lbl_chgpwd_username->SetText(GetUiText("chgpwd_username"));
    lbl_chgpwd_oldpwd->SetText(GetUiText("chgpwd_oldpwd"));
    lbl_chgpwd_newpwd->SetText(GetUiText("chgpwd_newpwd"));
    lbl_chgpwd_confirm->SetText(GetUiText("chgpwd_confirm"));
    btn_chgpwd_cancel->SetText(GetUiText("chgpwd_cancel"));
    btn_chgpwd_OK->AddEventHandler(WEvent::Click, this, &ChangePassword::btn_chgpwd_OK_Click);
    btn_chgpwd_cancel->AddEventHandler(WEvent::Click, this, &ChangePassword::btn_chgpwd_cancel_Click);

    // Without a transaction this stays empty and is treated like a missing user.
    std::optional<std::string> stored;
    if (services_.GetTransaction())
        stored = appadmin::StoredPasswordHash(*services_.GetTransaction(), services_.GetUserId());
    // Tests for a missing value, not for an empty hash: a user whose stored password is NULL gets
    // past this point with an empty string.
    if (!stored) {
        message("chgpwd_nouser");
        EndDialog(0);
        return false;
    }
    // Read once at opening; each press of OK checks the old password against this copy, not
    // against a fresh read.
    storedHash_ = *stored;
    tb_chgpwd_username->SetText(UserNameText);
    return false;
}

bool ChangePassword::ChangePassword_Destroy(WObject*, WEventData*)
{
    services_.UnregisterPopup(this);
    return false;
}

bool ChangePassword::btn_chgpwd_OK_Click(WObject*, WEventData*)
{
    // The values are matched to the struct's fields by position: id, stored hash, old, new,
    // confirmation. The last four are all strings, so a changed field order would still compile
    // and mix them up.
    const appadmin::PasswordChangeRequest request{services_.GetUserId(), storedHash_, tb_chgpwd_oldpwd->GetText(),
                                                  tb_chgpwd_newpwd->GetText(), tb_chgpwd_confirm->GetText()};
    // No iteration count is passed, so the default applies. The lambda is the write path: the
    // finished UPDATE statement goes through the services, not through a query of the dialog.
    switch (appadmin::ChangeOwnPassword(request, [this](const std::string& sql) { return services_.UpdateDB(sql); })) {
    case appadmin::PasswordChange::NotEqual:
        message("chgpwd_pwdnotequal");
        // Returning without EndDialog keeps the dialog open, so the user can correct the boxes and
        // press OK again.
        return false;
    case appadmin::PasswordChange::WrongOld:
        message("chgpwd_wrongoldpwd");
        // As at the login: the next try replaces the refused password instead of adding to it.
        tb_chgpwd_oldpwd->SelectForNextTry();
        return false;
    case appadmin::PasswordChange::HashFailed:
        // No statement was handed to UpdateDB in this case; the log entry records why.
        services_.WriteDebugLog("ChangePassword::btn_chgpwd_OK_Click - password hash failed", 1);
        break;
    case appadmin::PasswordChange::Stored:
        break;
    }
    // Reached by Stored and HashFailed; the two refusals above have already returned.
    EndDialog(0);
    return false;
}

bool ChangePassword::btn_chgpwd_cancel_Click(WObject*, WEventData*)
{
    EndDialog(0);
    return false;
}

// The dialog lives on the stack, which works because Create is modal and returns after it has
// closed. The name must be set before Create, since the Create handler copies it into the box.
void RunChangePassword(WForm* owner, ContactServices& services, const std::string& userName)
{
    ChangePassword dialog(services);
    dialog.UserNameText = userName;
    dialog.Create(owner);
}

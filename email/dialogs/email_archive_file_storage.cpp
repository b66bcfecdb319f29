// The attachment folder dialog: layout, the current setting, Browse, and OK storing the folder
// with a final "/" (or switching storing off).
#include "email/dialogs/email_archive_file_storage.h"

#include "base/core/contact_services.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "email/store/attachment_folder.h"
#include "email/store/email.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wdirectorydialog.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wtextbox.h"

// Builds the attachment folder dialog and carries one setting between its text box and the mail
// store. Both Create handlers run when the window is made: CreateChildren lays out the controls,
// and EmailArchiveFileStorage_Create fills them with the texts and the stored path and connects
// the buttons. Browse only changes the box; the setting is written on OK alone, and the dialog
// ends there only if the write succeeds.
__EmailArchiveFileStorage_Base::__EmailArchiveFileStorage_Base()
{
    SetName("EmailArchiveFileStorage");
    WFormResource resource;
    resource.caption = "EmailArchiveFileStorage";
    resource.dialogRect = {0, 0, 260, 96};
    resource.font = "8.MS Sans Serif";
    SetFormResource(resource);
    AddEventHandler(WEvent::Create, this, &__EmailArchiveFileStorage_Base::CreateChildren);
}

bool __EmailArchiveFileStorage_Base::CreateChildren(WObject*, WEventData*)
{
    CreateControls(this, {
        {.slot = W_MEMBER(lbl_explanation), .id = 101, .rect = {7, 6, 246, 32}, .style = WStyle::MultiLineCaption,
         .text = "Explanation"},
        {.slot = W_MEMBER(lbl_directory), .id = 102, .rect = {7, 44, 246, 8}, .text = "Directory:"},
        {.slot = W_MEMBER(tb_directory), .id = 103, .rect = {7, 55, 186, 13}},
        {.slot = W_MEMBER(btn_browse), .id = 104, .rect = {197, 54, 56, 14}, .text = "Browse..."},
        {.slot = W_MEMBER(btn_ok), .id = 105, .rect = {137, 76, 56, 14}, .style = WStyle::DefaultButton, .text = "OK"},
        {.slot = W_MEMBER(btn_cancel), .id = 106, .rect = {197, 76, 56, 14}, .text = "Cancel"},
    });
    return false;
}

EmailArchiveFileStorage::EmailArchiveFileStorage(ContactServices& services) : services_(services)
{
    // This handler uses tb_directory and the three buttons without a null test, so it has to run
    // after CreateChildren, which the base constructor has already registered for the same event.
    InsertEventHandler(WEvent::Create, 1, this, &EmailArchiveFileStorage::EmailArchiveFileStorage_Create);
    AddEventHandler(WEvent::Destroy, this, &EmailArchiveFileStorage::EmailArchiveFileStorage_Destroy);
}

// Each result of the modal run other than 1 becomes 0, so the caller has to tell only OK from not
// OK.
int EmailArchiveFileStorage::Create(WForm* owner) { return WDialog::Create(owner) == 1 ? 1 : 0; }

bool EmailArchiveFileStorage::EmailArchiveFileStorage_Create(WObject*, WEventData*)
{
    // Paired with UnregisterPopup in the Destroy handler. Both go through the reference services_,
    // so the ContactServices object must outlive the dialog.
    services_.RegisterPopup(this);
    SetText(GetUiText("emailarchive_filestorage_caption"));
    const std::pair<WWindow*, const char*> texts[] = {
        {lbl_explanation, "emailarchive_filestorage_explanation"},
        {lbl_directory, "emailarchive_filestorage_directory"},
        {btn_browse, "emailarchive_filestorage_browse"},
        {btn_ok, "emailarchive_filestorage_ok"},
        {btn_cancel, "emailarchive_filestorage_cancel"},
    };
    for (const auto& [control, tag] : texts)
        if (control)
            control->SetText(GetUiText(tag));
    tb_directory->SetText(emailstore::Email::GetAttachmentPath());
    btn_browse->AddEventHandler(WEvent::Click, this, &EmailArchiveFileStorage::btn_browse_Click);
    btn_ok->AddEventHandler(WEvent::Click, this, &EmailArchiveFileStorage::btn_ok_Click);
    btn_cancel->AddEventHandler(WEvent::Click, this, &EmailArchiveFileStorage::btn_cancel_Click);
    SetDefaultButton(btn_ok);
    return false;
}

bool EmailArchiveFileStorage::EmailArchiveFileStorage_Destroy(WObject*, WEventData*)
{
    services_.UnregisterPopup(this);
    return false;
}

bool EmailArchiveFileStorage::btn_browse_Click(WObject*, WEventData*)
{
    WDirectoryDialog picker;
    picker.SetTitle(GetUiText("emailarchive_filestorage_browsetitle"));
    picker.SetInitialDirectory(tb_directory->GetText());
    // A cancelled picker leaves the box as it was, including a path typed by hand.
    if (picker.Browse(this))
        tb_directory->SetText(picker.GetPath());
    return false;
}

bool EmailArchiveFileStorage::btn_ok_Click(WObject*, WEventData*)
{
    // The typed text is normalised before it is stored: "/srv/anhang" becomes "/srv/anhang/", and
    // a box with only blanks gives an empty setting, which switches storing off.
    if (emailstore::Email::SetAttachmentPath(emailstore::AttachmentFolderSetting(tb_directory->GetText()))) {
        EndDialog(1);
        return false;
    }
    // The write failed: EndDialog is not called, so the dialog stays open with the typed text and
    // the user can try again or cancel.
    HMessageBox::Message(this, GetUiText("emailarchive_filestorage_caption"),
                         GetUiText("emailarchive_filestorage_failsave"));
    return false;
}

bool EmailArchiveFileStorage::btn_cancel_Click(WObject*, WEventData*)
{
    EndDialog(0);
    return false;
}

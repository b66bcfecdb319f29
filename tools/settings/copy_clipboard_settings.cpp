// The clipboard layout dialog and the pages' settings command.
#include "tools/settings/copy_clipboard_settings.h"

#include "base/core/contact_services.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wlayout.h"
#include "tools/settings/core/clipboard_settings.h"

// Builds the dialog that picks the default clipboard layout and runs the command around it.
// RunClipboardSettings loads the stored number into mode, then Create shows the form: the base
// handler makes the controls, and the derived one sets their texts and checks the matching option.
// OK puts the checked option into mode and ends the dialog with it, while Cancel ends it with 0. A
// nonzero result goes on to WriteClipboardDefault.
__CopyClipboardSettings_Base::__CopyClipboardSettings_Base()
{
    SetName("CopyClipboardSettings");
    WFormResource resource;
    resource.caption = "Clipboard";
    resource.dialogRect = {0, 0, 220, 132};
    resource.font = "8.MS Sans Serif";
    resource.sizable = false;
    SetFormResource(resource);
    AddEventHandler(WEvent::Create, this, &__CopyClipboardSettings_Base::CreateChildren);
}

bool __CopyClipboardSettings_Base::CreateChildren(WObject*, WEventData*)
{
    CreateControls(this, {
        {.slot = W_MEMBER(lbl_clipboard_info), .id = 101, .rect = {7, 7, 206, 26}},
        {.slot = W_MEMBER(gb_clipboard_default), .id = 102, .rect = {7, 36, 206, 64}},
        {.slot = W_MEMBER(rb_clipboard_street), .id = 103, .rect = {15, 49, 190, 10}},
        {.slot = W_MEMBER(rb_clipboard_pobox), .id = 104, .rect = {15, 64, 190, 10}},
        {.slot = W_MEMBER(rb_clipboard_fax), .id = 105, .rect = {15, 79, 190, 10}},
        {.slot = W_MEMBER(btn_clipboard_ok), .id = 106, .rect = {77, 109, 66, 15}, .style = WStyle::DefaultButton},
        {.slot = W_MEMBER(btn_clipboard_cancel), .id = 107, .rect = {147, 109, 66, 15}},
    });
    return false;
}

CopyClipboardSettings::CopyClipboardSettings(ContactServices& services) : services_(services)
{
    // The handler dereferences the control pointers, which are null until CreateChildren has
    // filled them, so it has to run after that handler, registered by the base constructor.
    InsertEventHandler(WEvent::Create, 1, this, &CopyClipboardSettings::CopyClipboardSettings_Create);
    AddEventHandler(WEvent::Destroy, this, &CopyClipboardSettings::CopyClipboardSettings_Destroy);
}

int CopyClipboardSettings::Create(WForm* parent)
{
    return WDialog::Create(parent);
}

bool CopyClipboardSettings::CopyClipboardSettings_Create(WObject*, WEventData*)
{
    // Paired with UnregisterPopup in the Destroy handler. The services are held by reference and
    // must outlive the dialog.
    services_.RegisterPopup(this);
    SetText(GetUiText("clipboard_caption"));
    lbl_clipboard_info->SetText(GetUiText("clipboard_info"));
    gb_clipboard_default->SetText(GetUiText("clipboard_defaultmode"));
    rb_clipboard_street->SetText(GetUiText("clipboard_street"));
    rb_clipboard_pobox->SetText(GetUiText("clipboard_pobox"));
    rb_clipboard_fax->SetText(GetUiText("clipboard_fax"));
    btn_clipboard_ok->SetText(GetUiText("clipboard_ok"));
    btn_clipboard_cancel->SetText(GetUiText("clipboard_cancel"));
    // mode is read here, so it must be set before Create. A stored 0 or 7 becomes option 1, which
    // means one button is checked from the start.
    const int option = toolsettings::ClipboardOptionFor(mode);
    rb_clipboard_street->SetChecked(option == 1);
    rb_clipboard_pobox->SetChecked(option == 2);
    rb_clipboard_fax->SetChecked(option == 3);
    btn_clipboard_ok->AddEventHandler(WEvent::Click, this, &CopyClipboardSettings::btn_clipboard_ok_Click);
    btn_clipboard_cancel->AddEventHandler(WEvent::Click, this, &CopyClipboardSettings::btn_clipboard_cancel_Click);
    return false;
}

bool CopyClipboardSettings::CopyClipboardSettings_Destroy(WObject*, WEventData*)
{
    services_.UnregisterPopup(this);
    return false;
}

bool CopyClipboardSettings::btn_clipboard_ok_Click(WObject*, WEventData*)
{
    // With the post-office box checked this gives 2. With no button checked it gives 0, which
    // RunClipboardSettings treats like Cancel.
    mode = rb_clipboard_street->GetChecked() ? 1 : rb_clipboard_pobox->GetChecked() ? 2 : rb_clipboard_fax->GetChecked() ? 3 : 0;
    EndDialog(mode);
    return false;
}

bool CopyClipboardSettings::btn_clipboard_cancel_Click(WObject*, WEventData*)
{
    EndDialog(0);
    return false;
}

int RunClipboardSettings(WForm* owner, ContactServices& services)
{
    CopyClipboardSettings dialog(services);
    dialog.mode = toolsettings::ReadClipboardDefault(services);
    // Cancel leaves the preset in mode, say 2, so the result of Create must be tested as well. The
    // test of mode keeps 0 from being stored as a layout.
    if (dialog.Create(owner) == 0 || dialog.mode == 0)
        return 0;
    return toolsettings::WriteClipboardDefault(services, dialog.mode) ? dialog.mode : 0;
}

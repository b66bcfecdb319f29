// The attachment settings dialog.
#include "tools/settings/report_config_file.h"

#include "base/core/contact_services.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "tools/settings/core/attachment_settings.h"

#include <string>

// Edits how files are attached: embedded or linked by default, the size limit for embedding, and
// whether embedding is reserved for administrators. Creation fills the lists and shows the stored
// choice, and applyAdminRule keeps the mode list in step with the check box from then on. OK
// collects the controls into an AttachmentChoice and hands it to SaveAttachmentChoice, which
// decides whether it may be stored. The dialog closes only after a successful save or on Cancel.
__ReportConfigFile_Base::__ReportConfigFile_Base()
{
    SetName("ReportConfigFile");
    WFormResource resource;
    resource.caption = "File attachments";
    resource.dialogRect = {0, 0, 260, 150};
    resource.font = "8.MS Sans Serif";
    resource.sizable = false;
    SetFormResource(resource);
    AddEventHandler(WEvent::Create, this, &__ReportConfigFile_Base::CreateChildren);
}

bool __ReportConfigFile_Base::CreateChildren(WObject*, WEventData*)
{
    // The heights of the two combo boxes cover their open lists, so these rectangles overlap the
    // controls below. The size label ends at 48 + 18 = 66, exactly where lbl_reportconf_larger
    // begins; a taller label would run into it.
    CreateControls(this, {
        {.slot = W_MEMBER(lbl_reportconf_info), .id = 101, .rect = {7, 7, 246, 34}},
        {.slot = W_MEMBER(lbl_reportconf_maxsize), .id = 102, .rect = {7, 48, 150, 18}},
        {.slot = W_MEMBER(lbl_reportconf_defaultmode), .id = 103, .rect = {7, 86, 150, 8}},
        {.slot = W_MEMBER(ch_reportconf_adminmode), .id = 104, .rect = {7, 104, 246, 10}},
        {.slot = W_MEMBER(cb_reportconf_maxsize), .id = 105, .rect = {162, 48, 91, 80}},
        {.slot = W_MEMBER(cb_reportconf_defaultmode), .id = 106, .rect = {162, 84, 91, 60}},
        {.slot = W_MEMBER(lbl_reportconf_larger), .id = 107, .rect = {7, 66, 246, 16}},
        {.slot = W_MEMBER(cb_reportconf_ok), .id = 108, .rect = {73, 126, 100, 15}, .style = WStyle::DefaultButton,
         .text = "&Einstellungen speichern"},
        {.slot = W_MEMBER(cb_reportconf_cancel), .id = 109, .rect = {177, 126, 76, 15}, .text = "&Abbrechen"},
    });
    return false;
}

ReportConfigFile::ReportConfigFile(ContactServices& services) : services_(services)
{
    // Has to come after CreateChildren, registered by the base constructor, because the handler
    // writes to the controls at once.
    InsertEventHandler(WEvent::Create, 1, this, &ReportConfigFile::ReportConfigFile_Create);
    AddEventHandler(WEvent::Destroy, this, &ReportConfigFile::ReportConfigFile_Destroy);
}

int ReportConfigFile::Create(WForm* parent)
{
    // The result of the modal run is dropped: saving and cancelling both end with 0, so a caller
    // cannot tell them apart.
    WDialog::Create(parent);
    return 0;
}

bool ReportConfigFile::ReportConfigFile_Create(WObject*, WEventData*)
{
    services_.RegisterPopup(this);
    SetText(GetUiText("reportconf_caption"));
    lbl_reportconf_info->SetText(GetUiText("reportconf_info"));
    lbl_reportconf_maxsize->SetText(GetUiText("reportconf_maxsize"));
    lbl_reportconf_defaultmode->SetText(GetUiText("reportconf_defaultmode"));
    ch_reportconf_adminmode->SetText(GetUiText("reportconf_adminmode"));
    lbl_reportconf_larger->SetText(GetUiText("reportconf_larger"));
    // The buttons take the interface language too, not only the German texts of the layout.
    cb_reportconf_ok->SetText(GetUiText("reportconf_save"));
    cb_reportconf_cancel->SetText(GetUiText("reportconf_cancel"));

    cb_reportconf_defaultmode->Clear();
    // Each entry carries its mode value as data. Selecting and reading go by that value and not by
    // the position, so the order of the entries is free.
    cb_reportconf_defaultmode->AddItem(GetUiText("reportconf_modeattach"), std::to_string(toolsettings::kAttachEmbed));
    cb_reportconf_defaultmode->AddItem(GetUiText("reportconf_modelink"), std::to_string(toolsettings::kAttachLink));
    cb_reportconf_maxsize->Clear();
    // Here the position does matter: entry n is kAttachSizes[n], and sizeIndex is used directly as
    // the list position when loading and saving.
    for (const std::int64_t size : toolsettings::kAttachSizes)
        cb_reportconf_maxsize->AddItem(toolsettings::AttachSizeText(size), std::to_string(size));

    // A stored size that is not in the list still gives a valid index: 300000 is shown as entry 5,
    // "400k".
    const toolsettings::AttachmentChoice choice = toolsettings::ReadAttachmentChoice(services_);
    cb_reportconf_defaultmode->SelectValue(std::to_string(choice.defaultMode));
    cb_reportconf_maxsize->SetSelected(static_cast<int>(choice.sizeIndex));
    ch_reportconf_adminmode->SetChecked(choice.adminOnly);
    // Called directly because the click handler is attached only further down; without it a stored
    // tick would leave the mode list enabled.
    applyAdminRule();

    ch_reportconf_adminmode->AddEventHandler(WEvent::Click, this, &ReportConfigFile::ch_reportconf_adminmode_Click);
    cb_reportconf_ok->AddEventHandler(WEvent::Click, this, &ReportConfigFile::cb_reportconf_ok_Click);
    cb_reportconf_cancel->AddEventHandler(WEvent::Click, this, &ReportConfigFile::cb_reportconf_cancel_Click);
    return false;
}

bool ReportConfigFile::ReportConfigFile_Destroy(WObject*, WEventData*)
{
    services_.UnregisterPopup(this);
    return false;
}

void ReportConfigFile::applyAdminRule()
{
    const bool adminOnly = ch_reportconf_adminmode->GetChecked();
    // With embedding reserved for administrators, link is the only default offered. Clearing the
    // tick enables the list again but leaves it on link; the earlier mode is not remembered.
    if (adminOnly)
        cb_reportconf_defaultmode->SelectValue(std::to_string(toolsettings::kAttachLink));
    cb_reportconf_defaultmode->Enable(!adminOnly);
}

bool ReportConfigFile::ch_reportconf_adminmode_Click(WObject*, WEventData*)
{
    applyAdminRule();
    return false;
}

bool ReportConfigFile::cb_reportconf_ok_Click(WObject*, WEventData*)
{
    toolsettings::AttachmentChoice choice;
    const int mode = cb_reportconf_defaultmode->GetSelected();
    // No selection, or a value other than link, counts as embed. A disabled list is read as well,
    // so a ticked admin rule stores link.
    choice.defaultMode = mode >= 0 && cb_reportconf_defaultmode->GetItemData(mode) == toolsettings::kAttachLink
                             ? toolsettings::kAttachLink
                             : toolsettings::kAttachEmbed;
    const int size = cb_reportconf_maxsize->GetSelected();
    // With no size selected the last entry of kAttachSizes is taken, which keeps the index within
    // the array.
    choice.sizeIndex = size < 0 ? toolsettings::kAttachSizes.size() - 1 : static_cast<std::size_t>(size);
    choice.adminOnly = ch_reportconf_adminmode->GetChecked();
    // After a refusal or a failed write the dialog stays open with its input, so the user can try
    // again or cancel.
    switch (toolsettings::SaveAttachmentChoice(services_, choice)) {
    case toolsettings::AttachSave::NeedAdministrator:
        HMessageBox::Message(this, GetText(), GetUiText("reportconf_needadmin"));
        return false;
    case toolsettings::AttachSave::WriteFailed:
        HMessageBox::Error(this, GetText(), GetUiText("reportconf_failregistry"));
        return false;
    case toolsettings::AttachSave::Saved:
        break;
    }
    EndDialog(0);
    return false;
}

bool ReportConfigFile::cb_reportconf_cancel_Click(WObject*, WEventData*)
{
    EndDialog(0);
    return false;
}

void RunReportConfigFile(WForm* owner, ContactServices& services)
{
    ReportConfigFile dialog(services);
    dialog.Create(owner);
}

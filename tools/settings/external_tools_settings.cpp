// The dialler settings dialog, the telephony settings command and the dial command.
#include "tools/settings/external_tools_settings.h"

#include "base/core/contact_services.h"
#include "base/ui/hfiledialog.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtextbox.h"
#include "tools/settings/core/telephony.h"

// Lets the user edit the program and parameters of the telephone dialler, and starts that dialler
// for a number. The base class builds the controls on the create event; the derived class then
// fills them with the texts and values its caller set before Create. The buttons end the dialog
// with 1 or 0, and RunTelephonySettings stores the edited values only on 1. DialNumber opens no
// settings dialog: it passes the number to MakePhoneCall and shows a message when that reports a
// failure.
__ExternalToolsSettings_Base::__ExternalToolsSettings_Base()
{
    SetName("ExternalToolsSettings");
    WFormResource resource;
    resource.caption = "External Tools";
    resource.dialogRect = {0, 0, 349, 152};
    resource.font = "8.MS Sans Serif";
    resource.sizable = false;
    SetFormResource(resource);
    AddEventHandler(WEvent::Create, this, &__ExternalToolsSettings_Base::CreateChildren);
}

bool __ExternalToolsSettings_Base::CreateChildren(WObject*, WEventData*)
{
    // The control pointers are null until this call fills the members named by the slots. A
    // rectangle is left, top, width and height: the browse button ends at 288 + 54 = 342, which
    // leaves a margin of 7 to the dialog width of 349.
    CreateControls(this, {
        {.slot = W_MEMBER(lbl_information), .id = 101, .rect = {7, 7, 335, 42}},
        {.slot = W_MEMBER(lbl_applicationname), .id = 102, .rect = {7, 54, 260, 8}},
        {.slot = W_MEMBER(tb_applicationname), .id = 103, .rect = {7, 64, 276, 12}, .style = WStyle::Border},
        {.slot = W_MEMBER(btn_browse), .id = 104, .rect = {288, 63, 54, 14}},
        {.slot = W_MEMBER(lbl_applicationparameters), .id = 105, .rect = {7, 84, 335, 8}},
        {.slot = W_MEMBER(tb_applicationparameters), .id = 106, .rect = {7, 94, 335, 12}, .style = WStyle::Border},
        {.slot = W_MEMBER(btn_ok), .id = 107, .rect = {178, 128, 80, 15}, .style = WStyle::DefaultButton},
        {.slot = W_MEMBER(btn_cancel), .id = 108, .rect = {262, 128, 80, 15}},
        {.slot = W_MEMBER(btn_delete), .id = 109, .rect = {7, 128, 110, 15}},
    });
    return false;
}

ExternalToolsSettings::ExternalToolsSettings()
{
    // The handler uses the control pointers, so it has to run after CreateChildren, which the base
    // constructor has already registered when this line is reached.
    InsertEventHandler(WEvent::Create, 1, this, &ExternalToolsSettings::ExternalToolsSettings_Create);
}

int ExternalToolsSettings::Create(WForm* parent)
{
    return WDialog::Create(parent);
}

bool ExternalToolsSettings::ExternalToolsSettings_Create(WObject*, WEventData*)
{
    // With no caption from the caller, the title of the resource stays.
    if (!Caption.empty())
        SetText(Caption);
    lbl_information->SetText(Information);
    lbl_applicationname->SetText(GetUiText("exttools_appname"));
    btn_browse->SetText(GetUiText("exttools_browse"));
    lbl_applicationparameters->SetText(GetUiText("exttools_parameter"));
    btn_ok->SetText(GetUiText("exttools_ok"));
    btn_cancel->SetText(GetUiText("exttools_cancel"));
    btn_delete->SetText(GetUiText("exttools_delete"));
    tb_applicationname->SetText(Application);
    tb_applicationparameters->SetText(Parameters);
    btn_browse->AddEventHandler(WEvent::Click, this, &ExternalToolsSettings::btn_browse_Click);
    btn_ok->AddEventHandler(WEvent::Click, this, &ExternalToolsSettings::btn_ok_Click);
    btn_cancel->AddEventHandler(WEvent::Click, this, &ExternalToolsSettings::btn_cancel_Click);
    btn_delete->AddEventHandler(WEvent::Click, this, &ExternalToolsSettings::btn_delete_Click);
    return false;
}

// Anything but Yes counts as a refusal, so btn_ok_Click then leaves the dialog open with the
// user's input in place.
bool ExternalToolsSettings::ask(const char* tag)
{
    return HMessageBox::Ask(this, MB_YESNO | MB_ICONWARNING, GetText(), GetUiText(tag)) == IDYES;
}

bool ExternalToolsSettings::btn_browse_Click(WObject*, WEventData*)
{
    HFileDialog dialog;
    dialog.SetOwner(this);
    dialog.SetTitle(GetUiText("exttool_fdlg_title"));
    // Programs here carry no extension, so the program filter shows every file.
    dialog.SetFilters({{GetUiText("exttool_fdlg_application"), "*"}, {GetUiText("exttool_fdlg_allfiles"), "*"}});
    dialog.SetFlags(OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY);
    // The file dialog starts at the program now in the text box, if DiallerProgramPath gets a path
    // out of it; otherwise it opens without a preset file.
    if (const std::string current = toolsettings::DiallerProgramPath(tb_applicationname->GetText()); !current.empty())
        dialog.SetInitialFile(current);
    if (dialog.OpenFile())
        tb_applicationname->SetText(dialog.GetFileName());
    return false;
}

bool ExternalToolsSettings::btn_ok_Click(WObject*, WEventData*)
{
    const std::string application = tb_applicationname->GetText();
    const std::string parameters = tb_applicationparameters->GetText();
    // An empty program is refused outright. A missing file, parameters without a placeholder and
    // empty parameters are only questioned, and the user may insist. The two parameter questions
    // exclude each other, so at most two questions appear for one click.
    if (application.empty()) {
        HMessageBox::Message(this, GetText(), GetUiText("exttools_noappname"));
        return false;
    }
    if (!toolsettings::DiallerProgramExists(application) && !ask("exttools_noappfile"))
        return false;
    if (!parameters.empty() && !toolsettings::HasPlaceholderAnyCase(parameters) && !ask("exttools_nofield"))
        return false;
    if (parameters.empty() && !ask("exttools_nopar"))
        return false;
    Application = application;
    Parameters = parameters;
    // An odd number of quotes cannot be confirmed away. A program text with a single leading quote
    // first brings up the question about the missing file and, after Yes, still ends here with the
    // dialog open.
    if (toolsettings::HasOddQuotes(application)) {
        HMessageBox::Message(this, GetText(), GetUiText("exttools_apppar"));
        return false;
    }
    if (toolsettings::HasOddQuotes(parameters)) {
        HMessageBox::Message(this, GetText(), GetUiText("exttools_parpar"));
        return false;
    }
    EndDialog(1);
    return false;
}

bool ExternalToolsSettings::btn_cancel_Click(WObject*, WEventData*)
{
    EndDialog(0);
    return false;
}

bool ExternalToolsSettings::btn_delete_Click(WObject*, WEventData*)
{
    // Ends with 1 like OK, but with both values empty, which the caller's save treats as deletion.
    // The checks of btn_ok_Click are bypassed because they would refuse an empty program.
    Application.clear();
    Parameters.clear();
    EndDialog(1);
    return false;
}

void RunTelephonySettings(WForm* owner, ContactServices& services)
{
    ExternalToolsSettings dialog;
    dialog.Information = GetUiText("contact_tapisettings");
    dialog.Caption = GetUiText("contact_tapi_caption");
    const toolsettings::DialSettings stored = toolsettings::ReadDialSettings(services);
    dialog.Application = stored.application;
    dialog.Parameters = stored.parameters;
    // Cancel leaves the stored settings untouched; the dialog's fields are read only after a
    // result of 1.
    if (dialog.Create(owner) != 1)
        return;
    // SaveDialSettings itself checks the right and may adjust the text: parameters entered as -n
    // %field% are stored as -n "%field%".
    if (toolsettings::SaveDialSettings(services, dialog.Application, dialog.Parameters) ==
        toolsettings::DialSave::NeedAdministrator)
        HMessageBox::Message(owner, GetUiText("contact_tapi_caption"), GetUiText("exttools_needadmin"));
}

bool DialNumber(WForm* owner, ContactServices& services, const std::string& number)
{
    const toolsettings::DialResult result = toolsettings::MakePhoneCall(services, number);
    // A call that did not start but carries no failure text, as when no dialler is configured,
    // returns false without a message.
    if (result.started || !result.failure)
        return result.started;
    // If the program file exists, the system's error text explains the failure; if not, the
    // message names the path that was not found.
    const std::string text = result.programExists
                                 ? GetUiText("contact_failstartapp") + " Systemmeldung: " + *result.failure
                                 : GetUiText("contact_failstartapp") + " " + GetUiText("contact_start_nofile") + " '" +
                                       result.program + "'";
    HMessageBox::Message(owner, GetUiText("contact_caption"), text);
    return false;
}

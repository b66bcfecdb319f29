// The print-form default dialog and the pages' settings command.
#include "printforms/settings/print_form_settings.h"

#include "base/core/contact_services.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/format_message.h"
#include "printforms/settings/print_form_choice.h"

// Runs the modal choice of a page's default form and stores it in the settings key.
// RunPrintFormSettings reads the stored name, presets the dialog's public templateName and
// pageName, and blocks in Create until the dialog ends. Meanwhile the Create handlers build and
// fill the controls, and showSelection refreshes the description and file after a change in the
// list. OK puts the chosen name back into templateName and ends with 1, and only that result leads
// to a write; the presets must therefore be set before Create and the choice read after it.
__PrintFormSettings_Base::__PrintFormSettings_Base()
{
    SetName("PrintFormSettings");
    WFormResource resource;
    resource.caption = "Print Form Settings";
    resource.dialogRect = {0, 0, 259, 192};
    resource.font = "8.MS Sans Serif";
    resource.sizable = false;
    SetFormResource(resource);
    AddEventHandler(WEvent::Create, this, &__PrintFormSettings_Base::CreateChildren);
}

bool __PrintFormSettings_Base::CreateChildren(WObject*, WEventData*)
{
    CreateControls(this, {
        {.slot = W_MEMBER(lbl_explanation_label), .id = 101, .rect = {7, 7, 245, 27}},
        {.slot = W_MEMBER(lbl_page_label), .id = 108, .rect = {7, 41, 70, 10}},
        {.slot = W_MEMBER(lbl_page), .id = 109, .rect = {80, 41, 172, 10}},
        {.slot = W_MEMBER(lbl_default_label), .id = 102, .rect = {7, 58, 70, 10}},
        {.slot = W_MEMBER(cb_template), .id = 103, .rect = {80, 56, 172, 100}},
        {.slot = W_MEMBER(lbl_description_label), .id = 104, .rect = {7, 77, 70, 10}},
        {.slot = W_MEMBER(lbl_description), .id = 105, .rect = {80, 77, 172, 28}},
        {.slot = W_MEMBER(lbl_filename_lbl), .id = 110, .rect = {7, 110, 70, 10}},
        {.slot = W_MEMBER(tb_filename), .id = 111, .rect = {80, 109, 172, 48},
         .style = WStyle::MultiLine | WStyle::ReadOnly | WStyle::Border | WStyle::VScroll},
        {.slot = W_MEMBER(btn_ok), .id = 106, .rect = {128, 169, 60, 15}, .style = WStyle::DefaultButton},
        {.slot = W_MEMBER(btn_cancel), .id = 107, .rect = {192, 169, 60, 15}},
    });
    return false;
}

PrintFormSettings::PrintFormSettings(ContactServices& services, const formstart::FormTemplateTable& templates)
    : services_(services), templates_(templates)
{
    // Position 1 puts this handler behind CreateChildren, which the base constructor registered
    // first: it uses the control pointers that CreateChildren fills, and they are null until then.
    InsertEventHandler(WEvent::Create, 1, this, &PrintFormSettings::PrintFormSettings_Create);
    AddEventHandler(WEvent::Destroy, this, &PrintFormSettings::PrintFormSettings_Destroy);
}

int PrintFormSettings::Create(WForm* parent)
{
    return WDialog::Create(parent);
}

bool PrintFormSettings::PrintFormSettings_Create(WObject*, WEventData*)
{
    // Paired with UnregisterPopup in the Destroy handler, so the registration ends with the window
    // whichever button closed it.
    services_.RegisterPopup(this);
    SetText(GetUiText("pfsettings_caption"));
    const std::pair<WControl*, const char*> captions[] = {
        {lbl_explanation_label, "pfsettings_explanation"}, {lbl_default_label, "pfsettings_default"},
        {lbl_description_label, "pfsettings_description"}, {btn_ok, "pfsettings_ok"},
        {btn_cancel, "pfsettings_cancel"},           {lbl_page_label, "pfsettings_page"},
        {lbl_filename_lbl, "pfsettings_filename"},
    };
    for (const auto& [control, tag] : captions)
        control->SetText(GetUiText(tag));
    const std::vector<std::string> names = templates_.Names();
    // The list has to keep the order of `names`, because PreselectedEntry returns an index into
    // `names` that is then used as a list position.
    for (const std::string& name : names)
        cb_template->AddItem(name);
    lbl_page->SetText(pageName);
    cb_template->SetSelected(formsettings::PreselectedEntry(names, templateName));
    // Called directly so that the texts are also filled for the preset or for no selection; the
    // selection handler is attached only afterwards.
    showSelection();
    cb_template->AddEventHandler(WEvent::SelectionChanged, this, &PrintFormSettings::cb_template_Select);
    btn_ok->AddEventHandler(WEvent::Click, this, &PrintFormSettings::btn_ok_Click);
    btn_cancel->AddEventHandler(WEvent::Click, this, &PrintFormSettings::btn_cancel_Click);
    return false;
}

bool PrintFormSettings::PrintFormSettings_Destroy(WObject*, WEventData*)
{
    services_.UnregisterPopup(this);
    return false;
}

void PrintFormSettings::showSelection()
{
    const int selected = cb_template->GetSelected();
    const std::string name = selected >= 0 ? cb_template->GetItemText(selected) : std::string();
    // A null pointer, not an empty name, stands for no selection: ShowSelection gives the two
    // cases different texts.
    const formsettings::ShownTemplate shown = formsettings::ShowSelection(
        templates_, selected >= 0 ? &name : nullptr, [](const std::string& tag) { return GetUiText(tag); },
        [this](std::string_view text, int level) { services_.WriteDebugLog(text, level); });
    lbl_description->SetText(shown.description);
    tb_filename->SetText(shown.fileName);
    // The end of a long path is the part that tells templates apart.
    if (!shown.fileName.empty())
        tb_filename->ShowEnd();
    cb_template->SetFocus();
}

bool PrintFormSettings::cb_template_Select(WObject*, WEventData*)
{
    showSelection();
    return false;
}

bool PrintFormSettings::btn_ok_Click(WObject*, WEventData*)
{
    const int selected = cb_template->GetSelected();
    // Without a selection the dialog stays open and templateName keeps its preset.
    if (selected < 0) {
        HMessageBox::Message(this, GetText(), GetUiText("pfsettings_noselection"));
        return false;
    }
    // Has to be copied before the dialog ends, since the caller reads templateName, not the list,
    // once Create returns 1.
    templateName = cb_template->GetItemText(selected);
    EndDialog(1);
    return false;
}

bool PrintFormSettings::btn_cancel_Click(WObject*, WEventData*)
{
    EndDialog(0);
    return false;
}

bool RunPrintFormSettings(WForm* owner, ContactServices& services, const formstart::FormTemplateTable& templates,
                          const std::string& valueName, const std::string& pageNameTag)
{
    const win::RegistryKey settings(services.GetRegistryRoot(), services.GetSettingsKey());
    PrintFormSettings dialog(services, templates);
    // A key or value that does not exist reads as an empty name, which preselects nothing.
    dialog.templateName = settings.text(valueName).value_or("");
    dialog.pageName = GetUiText(pageNameTag);
    if (dialog.Create(owner) != 1)
        return false;
    // A user with settings of his own has no settings key until his first setting is stored.
    if (!services.IsRegistryWritable() || settings.create() != win::RegStatus::Ok ||
        settings.setText(valueName, dialog.templateName) != win::RegStatus::Ok) {
        // Reached when one of the three steps fails; they run in order and stop at the first
        // failure, so no write is tried on a registry that is not writable.
        services.WriteDebugLog("PrintFormSettings - cannot write " + valueName + " in " + services.GetSettingsKey(), 1);
        HMessageBox::Message(owner, GetUiText("pfsettings_caption"),
                             win::formatMessage(GetUiText("contact_settings_novalue"), {valueName}));
        // The caller gets the same false as after Cancel although the user chose a form; only the
        // message box tells the two apart.
        return false;
    }
    return true;
}

/*
 * Builds a wizard page's form resource in code, fills controls and sheet buttons with the UI texts
 * installed at the moment of the call, and turns a user event into a page change.
 */
#include "base/ui/wizard_page.h"

#include "base/ui/ui_text.h"
#include "platform/forms/wcontrol.h"

WizardPage::WizardPage(const char* name, int width, int height)
{
    SetName(name);
    WFormResource resource;
    resource.dialogRect = {0, 0, width, height};
    resource.font = "8.MS Sans Serif";
    resource.sizable = false;
    SetFormResource(resource);
}

void WizardPage::setTexts(const std::vector<std::pair<WWindow*, const char*>>& texts)
{
    for (const auto& [control, tag] : texts)
        if (control != nullptr)
            control->SetText(GetUiText(tag));
}

WWizardTexts WizardButtonTexts()
{
    WWizardTexts texts;
    texts.back = GetUiText("wizard_back");
    texts.next = GetUiText("wizard_next");
    texts.finish = GetUiText("wizard_finish");
    texts.cancel = GetUiText("wizard_cancel");
    texts.help = GetUiText("wizard_help");
    return texts;
}

bool SelectWizardPage(WWizard& wizard, WEventData* data)
{
    // The cast is unchecked, so pass only the data of a user event; its number is tested before
    // the page index is read.
    auto* user = static_cast<WUserEventData*>(data);
    if (user->number != kWizardSelectPageEvent)
        return false;
    wizard.SelectPage(static_cast<int>(user->data.GetValue()));
    return true;
}

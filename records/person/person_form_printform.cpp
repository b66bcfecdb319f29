// The person page's print-form button and menu, built from the form printer's templates that
// the main window scanned; a template item prints the shown person with its form.
#include "records/person/person_form.h"

#include "platform/forms/wmenu.h"
#include "platform/forms/wtextbox.h"
#include "printforms/start/form_page_button.h"

bool PersonForm::PrintForm_Init()
{
    formstart::PageFormButton page;
    page.root = services_.GetRegistryRoot();
    page.settingsKey = services_.GetSettingsKey();
    page.valueName = "Person_qorform_DefaultTemplate";
    page.function = "PersonForm::PrintForm_Init";
    page.button = btn_person_printform;
    page.menu = menu_person_printform.get();
    page.bindItem = [this](WMenuItem& item) {
        item.AddEventHandler(WEvent::Click, this, &PersonForm::PrintForm_MenuItem_Click);
    };
    page.log = [this](std::string_view text, int level) { WriteLog(std::string(text), level); };
    return formstart::SetUpPageFormButton(page, hooks_.printFormTemplates ? hooks_.printFormTemplates() : nullptr,
                                          printFormTemplate_);
}

bool PersonForm::PrintForm_MenuItem_Click(WObject* source, WEventData*)
{
    auto* item = dynamic_cast<WMenuItem*>(source);
    // As the page's print button: a text kept for the record is asked about before the print.
    if (!item || !edits_.Leave())
        return false;
    if (hooks_.printForm)
        hooks_.printForm(item->GetText());
    else
        LogNotAvailable("PersonForm::PrintForm_MenuItem_Click", "the form printer");
    return false;
}

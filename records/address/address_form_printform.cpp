// The address page's print-form button and menu, built from the form printer's templates that
// the main window scanned; a template item prints the current address with its form.
#include "records/address/address_form.h"

#include "platform/forms/wmenu.h"
#include "platform/forms/wtextbox.h"
#include "printforms/start/form_page_button.h"

bool AddressForm::PrintForm_Init()
{
    formstart::PageFormButton page;
    page.root = services_.GetRegistryRoot();
    page.settingsKey = services_.GetSettingsKey();
    page.valueName = "Address_qorform_DefaultTemplate";
    page.function = "AddressForm::PrintForm_Init";
    page.button = btn_address_printform;
    page.menu = menu_address_printform.get();
    page.bindItem = [this](WMenuItem& item) {
        item.AddEventHandler(WEvent::Click, this, &AddressForm::PrintForm_MenuItem_Click);
    };
    page.log = [this](std::string_view text, int level) { WriteLog(std::string(text), level); };
    return formstart::SetUpPageFormButton(page, hooks_.printFormTemplates ? hooks_.printFormTemplates() : nullptr,
                                          printFormTemplate_);
}

bool AddressForm::PrintForm_MenuItem_Click(WObject* source, WEventData*)
{
    auto* item = dynamic_cast<WMenuItem*>(source);
    // As the page's print button: a text kept for the record is asked about before the print.
    if (!item || !edits_.Leave())
        return false;
    if (hooks_.printForm)
        hooks_.printForm(item->GetText());
    else
        LogNotAvailable("AddressForm::PrintForm_MenuItem_Click", "the form printer");
    return false;
}

// Printing through the form printer rur.form, the main window's side: the template table and
// the "Form Printing" popup, the print run, the print of the selected page's records with a
// form (the popup's items and the record pages' print-form buttons and menus), and the record
// pages' print-form settings.
#include "app/contact.h"

#include "base/core/contact_page.h"
#include "base/core/progress_window.h"
#include "base/debuglog/debug_log_line.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wtabcontrol.h"
#include "printforms/settings/print_form_settings.h"
#include "printforms/start/form_page_button.h"
#include "printforms/start/form_print_run.h"
#include "records/address/address_form.h"
#include "records/person/person_form.h"
#include "search/search_form.h"
#include "tools/print/core/page_print.h"

namespace {

// The "Form Printing" popup inside the print popup of the menu shown; null when there is none.
WMenuItem* formPrintingPopup(WMenu* menu)
{
    // The null test sits in the loop condition, so a window without a menu falls straight through
    // to the null return. The search goes down two levels, from the menu bar's items to their
    // entries.
    for (int i = 0; menu && i < menu->GetItemCount(); ++i) {
        WMenuItem* file = menu->GetItem(i);
        for (int j = 0; j < file->GetItemCount(); ++j) {
            WMenuItem* print = file->GetItem(j);
            // The print popup is recognised by the daily reports command it holds, not by its
            // caption or position, so moving that command to another popup moves the target of
            // this search too.
            if (!print->IsPopup() || !print->FindItem(MenuId(MenuCommand::DailyReports)))
                continue;
            // The first popup nested in the print popup is taken. Another submenu placed ahead of
            // it would be returned instead and have its items rebuilt from the template names.
            for (int k = 0; k < print->GetItemCount(); ++k)
                if (print->GetItem(k)->IsPopup())
                    return print->GetItem(k);
        }
    }
    return nullptr;
}

}  // namespace

std::string Contact::GetPrintForm_AppPath()
{
    return formstart::FormPrinterFolder([this](std::string_view text, int level) { WriteDebugLog(text, level); });
}

// The table is created on first use and then kept, so scans, lookups and print runs all work on
// the same one.
const formstart::FormTemplateTable& Contact::GetPrintFormTemplates()
{
    if (!printForms_)
        printForms_ = std::make_shared<formstart::FormTemplateTable>();
    return *printForms_;
}

// Fills the table and then rebuilds the popup from its names. Any scan result other than Scanned
// returns false before the menu is touched. A missing popup is only logged: the result still tells
// whether the table holds a template.
bool Contact::PrintForm_ScanTemplates()
{
    // Called for its side effect: it creates the table that printForms_ is dereferenced for below.
    GetPrintFormTemplates();
    const auto log = [this](std::string_view text, int level) { WriteDebugLog(text, level); };
    const auto scanned = printForms_->Scan(GetPrintForm_AppPath(), GetUiText("contact_pf_parname"), log);
    if (scanned != formstart::FormTemplateTable::ScanResult::Scanned)
        return false;
    WMenuItem* popup = formPrintingPopup(GetMenu());
    if (!popup) {
        WriteDebugLog("Contact::PrintForm_ScanTemplates - _printForm_PopupMenu not initialized", debuglog::kError);
    } else {
        // The callback connects the items it is handed to the click handler, which reads the
        // template name back from the item's text.
        formstart::RebuildTemplateItems(*popup, printForms_->Names(), [this](WMenuItem& item) {
            item.AddEventHandler(WEvent::Click, this, &Contact::PrintForm_MenuItem_Click);
        });
    }
    return !printForms_->Empty();
}

const formstart::PrintFormTemplate* Contact::GetPrintForm_Template(const std::string& formName)
{
    return GetPrintFormTemplates().Find(formName,
                                        [this](std::string_view text, int level) { WriteDebugLog(text, level); });
}

bool Contact::PrintRozavez(const std::string& formName, const std::string& sql, ProgressWindow* progress)
{
    return formstart::PrintRozavez(printServices(), GetPrintFormTemplates(), formName, sql, progress);
}

bool Contact::PrintForm_MenuItem_Click(WObject* source, WEventData*)
{
    // As the template prints: a text kept for the records is asked about before the print starts.
    if (auto* item = dynamic_cast<WMenuItem*>(source); item && MayLeaveRecord())
        PrintFormTemplate(item->GetText());
    return false;
}

bool Contact::PrintFormTemplate(const std::string& formName)
{
    // Without a tab control, or on a page other than search and person, the address is printed.
    // With the e-mail page selected, for example, the print covers the current address's default
    // person.
    WTabControl* tabs = GetTabControl();
    const int page = tabs ? tabs->GetSelected() : PAGE_ADDRESS;
    return printFormOfPage(page == PAGE_SEARCH || page == PAGE_PERSON ? page : PAGE_ADDRESS, formName,
                           "Contact::PrintForm_MenuItem_Click");
}

// Joins a base SELECT with a restriction chosen by page and hands the result to the print run.
// False comes back when nothing is selected; otherwise the run's own result is returned.
bool Contact::printFormOfPage(int page, const std::string& formName, const char* function)
{
    // Held here until the method returns, so early exits release it too. The print run gets only a
    // bare pointer.
    std::unique_ptr<ProgressWindow> progress = startPrintProgress();
    std::string sql = GetUiText("rur.form_sql");
    if (sql.empty() || sql.rfind("???", 0) == 0) {
        WriteDebugLog(std::string(function) + " - SQL missing", debuglog::kError);
        sql = GetUiText("search_sql");
    }
    const auto nothingToPrint = [this](const char* printer) {
        WriteDebugLog(std::string(printer) + " - no addresses selected for printing", debuglog::kImportant);
        HMessageBox::Message(this, GetUiText("contact_caption"), GetUiText("search_nothingtoprint"));
        return false;
    };
    std::string restriction;
    if (page == PAGE_SEARCH) {
        auto* search = dynamic_cast<SearchForm*>(GetContactPage(PAGE_SEARCH));
        const std::string searchSql = search ? search->query_search.GetSQL() : std::string();
        // The null test must come first, as the result count is read through the same pointer.
        if (!search || search->GetResultCount() <= 0 || searchSql.empty())
            return nothingToPrint("SearchForm::PrintForm_Print");
        restriction = printcore::SearchResultRestriction(searchSql);
    } else if (page == PAGE_PERSON) {
        // The person page shows the current person: the one printed.
        const int personId = GetPersonId();
        if (personId == 0)
            return nothingToPrint("PersonForm::PrintForm_Print");
        restriction = printcore::IdRestriction("person.personid", static_cast<std::uint32_t>(personId));
    } else {
        if (GetAddressId() == 0)
            return nothingToPrint("AddressForm::PrintForm_Print");
        // The address prints with its default person; without one nothing is selected.
        auto* address = dynamic_cast<AddressForm*>(GetContactPage(PAGE_ADDRESS));
        const int personId = address ? address->GetDefaultPersonId(GetAddressId()) : 0;
        // With no default person the id is 0 and the run still starts, without the message box
        // shown for a missing address.
        restriction = printcore::IdRestriction("person.personid", static_cast<std::uint32_t>(personId));
    }
    progress->SetActionText(GetUiText("search_buildprintsql"));
    progress->SetRange(0, 1);
    progress->SetPosition(0);
    // The restriction is appended as plain text, so the base statement must end where a further
    // condition can follow.
    return PrintRozavez(formName, sql + restriction, progress.get());
}

// A page other than the person page is handled as the address page. The setting name, the page
// name and the form refreshed afterwards must belong to the same page.
void Contact::runPrintFormSettings(int page)
{
    const bool person = page == PAGE_PERSON;
    RunPrintFormSettings(this, *this, GetPrintFormTemplates(),
                         person ? "Person_qorform_DefaultTemplate" : "Address_qorform_DefaultTemplate",
                         person ? "person_pagename" : "address_pagename");
    // Also after Cancel: the button shows the stored default as it stands.
    if (person) {
        if (auto* form = dynamic_cast<PersonForm*>(GetContactPage(PAGE_PERSON)))
            form->PrintForm_Init();
    } else if (auto* form = dynamic_cast<AddressForm*>(GetContactPage(PAGE_ADDRESS))) {
        form->PrintForm_Init();
    }
}

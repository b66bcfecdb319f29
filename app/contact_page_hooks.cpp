// What the search and address pages reach of the main window beyond its services: page
// selection, record navigation, the start-up splash, the main window's own lists and commands,
// a new address, the progress window of a grant, the history page's new follow-up, the e-mail
// page's splash line, dialling, field renaming and the settings dialogs of the tools. The record
// pages' clipboard copies run here.
#include "app/contact.h"

#include "app/contact_command_rules.h"
#include "base/core/contact_page.h"
#include "base/debuglog/debug_log_line.h"
#include "base/rights/user_rights.h"
#include "app/search_progress_window.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/win/format_message.h"
#include "platform/win/registry.h"
#include "records/address/address_form.h"
#include "records/address/admin/clipboard_block.h"
#include "base/core/progress_window.h"
#include "email/email_form.h"
#include "history/report_form.h"
#include "records/person/person_form.h"
#include "search/export_report.h"
#include "search/extended/extended_search_run.h"
#include "search/search_form.h"
#include "tools/print/core/word_print.h"
#include "tools/settings/copy_clipboard_settings.h"
#include "tools/settings/core/clipboard_settings.h"
#include "tools/settings/core/field_rename.h"
#include "tools/settings/external_tools_settings.h"
#include "tools/settings/rename_db_field.h"
#include "tools/settings/report_config_file.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"

#include <optional>

namespace {

constexpr int kCountryCodesQuery = 1;
constexpr int kAddressTypesQuery = 11;

}  // namespace

void Contact::PreparePage(int index, WModelessDialog* form)
{
    if (index == PAGE_SEARCH) {
        SearchPageHooks hooks;
        hooks.selectPage = [this](int page) { PostSelectForm(page); };
        hooks.refreshCountryCodes = [this] { query_countrycode.Requery(); };
        hooks.splashMessage = [this](const std::string& text) { AddSplashMessage(text); };
        hooks.editList = [this](int queryId) { EditLookupList(queryId); };
        hooks.newAddress = [this] { NewAddress(); };
        // The page's list buttons are the menu's commands, under the menu's login rule.
        const auto menuCommand = [this](MenuCommand command) {
            return [this, command] {
                const contactmenu::MenuAccess access{IsLoggedIn(), CheckUserRight(apprights::RIGHT_ADMIN), odbcConfigurationDisabled_};
                if (contactmenu::IsCommandEnabled(command, access) == false) {
                    WriteDebugLog(win::formatMessage("Contact::PreparePage - command %1!d! refused, nobody is logged in",
                                                     {MenuId(command)}),
                                  debuglog::kImportant);
                    return;
                }
                RunMenuCommand(command);
            };
        };
        hooks.birthdayList = menuCommand(MenuCommand::BirthdayList);
        hooks.followUpList = menuCommand(MenuCommand::FollowUpList);
        hooks.extendedSearch = [this, form] {
            extsearch::RunExtendedSearch(*static_cast<SearchForm*>(form), *this, this);
        };
        hooks.startProgress = [this] { return StartSearchProgress(*this); };
        hooks.askExportHistory = [this, form](std::int64_t persons, std::string& text, std::int64_t& typeId) {
            return AskExportHistory(form, *this, persons, text, typeId);
        };
        static_cast<SearchForm*>(form)->SetHooks(std::move(hooks));
    } else if (index == PAGE_ADDRESS) {
        AddressPageHooks hooks;
        hooks.moveRecord = [this](AddressMove move) {
            switch (move) {
            case AddressMove::First:
                AddressMoveFirstForm();
                break;
            case AddressMove::Previous:
                AddressMovePreviousForm();
                break;
            case AddressMove::Next:
                AddressMoveNextForm();
                break;
            case AddressMove::Last:
                AddressMoveLastForm();
                break;
            }
        };
        hooks.addressDeleted = [this](int addressId) { AddressDeletedForm(addressId); };
        hooks.selectPage = [this](int page) { PostSelectForm(page); };
        hooks.refreshMainList = [this](int queryId) {
            if (queryId == kCountryCodesQuery)
                query_countrycode.Requery();
            else if (queryId == kAddressTypesQuery)
                query_types.Requery();
        };
        hooks.editList = [this](int queryId) { EditLookupList(queryId); };
        hooks.splashMessage = [this](const std::string& text) { AddSplashMessage(text); };
        hooks.makePhoneCall = [this](const std::string& number) { MakePhoneCall(number); };
        hooks.openNextActions = [this](int addressId, int actionId, bool newAction) {
            OpenNextAction(addressId, actionId, newAction);
        };
        hooks.renameField = [this](int field) { OpenRenameDbField(field); };
        hooks.isFieldRenameable = [this](int field) { return IsFieldRenameable(field); };
        auto* page = static_cast<AddressForm*>(form);
        hooks.command = [this, page](AddressPageCommand command) { runAddressPageCommand(*page, command); };
        hooks.printFormTemplates = [this] { return &GetPrintFormTemplates(); };
        hooks.printForm = [this](const std::string& formName) {
            printFormOfPage(PAGE_ADDRESS, formName, "AddressForm::PrintForm_MenuItem_Click");
        };
        page->SetHooks(std::move(hooks));
    } else if (index == PAGE_PERSON) {
        PersonPageHooks hooks;
        hooks.splashMessage = [this](const std::string& text) { AddSplashMessage(text); };
        hooks.editList = [this](int queryId) { EditLookupList(queryId); };
        hooks.renameField = [this](int field) { OpenRenameDbField(field); };
        hooks.isFieldRenameable = [this](int field) { return IsFieldRenameable(field); };
        hooks.makePhoneCall = [this](const std::string& number) { MakePhoneCall(number); };
        hooks.birthdayReminder = [this] { RunMenuCommand(MenuCommand::BirthdayReminder); };
        auto* page = static_cast<PersonForm*>(form);
        hooks.command = [this, page](PersonPageCommand command) { runPersonPageCommand(*page, command); };
        hooks.printFormTemplates = [this] { return &GetPrintFormTemplates(); };
        hooks.printForm = [this](const std::string& formName) {
            printFormOfPage(PAGE_PERSON, formName, "PersonForm::PrintForm_MenuItem_Click");
        };
        page->SetHooks(std::move(hooks));
    } else if (index == PAGE_REPORT) {
        ReportPageHooks hooks;
        hooks.splashMessage = [this](const std::string& text) { AddSplashMessage(text); };
        hooks.editList = [this](int queryId) { EditLookupList(queryId); };
        hooks.renameField = [this](int field) { OpenRenameDbField(field); };
        hooks.isFieldRenameable = [this](int field) { return IsFieldRenameable(field); };
        hooks.configureAttachments = [this] { RunReportConfigFile(this, *this); };
        hooks.printEntry = [this](long long reportId) {
            printCurrentRecord("ReportDefaultPrintTemplate", "report_nodefaulttemplate",
                               "ReportForm::btn_person_print_Click", "report.reportid",
                               static_cast<std::uint32_t>(reportId), true);
        };
        hooks.newNextAction = [this](int addressId, const std::string& text) { OpenNextAction(addressId, 0, true, text); };
        static_cast<ReportForm*>(form)->SetHooks(std::move(hooks));
    } else if (index == PAGE_EMAIL) {
        EmailPageHooks hooks;
        hooks.splashMessage = [this](const std::string& text) { AddSplashMessage(text); };
        // Files and folders go to the desktop and the user's trash and the references wizard
        // runs on the main window (the page's own fallbacks).
        hooks.printDataFileName = [this] { return GetPrintDataFileName(); };
        hooks.nextReportFileName = [this] { return GetWordReportFileName(); };
        hooks.startPrintProgress = [this] { return startPrintProgress(); };
        hooks.runReport = [this](const std::string& templatePath, ProgressWindow* progress, std::uint32_t recordCount) {
            return RunWordReport(templatePath, progress, recordCount);
        };
        hooks.openReport = [this](const std::string& path) { return printServices().openReport(path); };
        static_cast<EmailForm*>(form)->SetHooks(std::move(hooks));
    }
}

void Contact::NewAddress()
{
    auto* address = dynamic_cast<AddressForm*>(GetContactPage(PAGE_ADDRESS));
    if (!address) {
        WriteDebugLog("Contact::NewAddress - there is no address page", debuglog::kError);
        return;
    }
    const int before = GetAddressId();
    address->RunNewAddress();
    // A refused or failed command has told the user and keeps the current record; the tab
    // stays, so that the address page does not offer the refused command once more.
    if (GetAddressId() == before || GetAddressId() == 0)
        return;
    if (WTabControl* tabs = GetTabControl())
        tabs->SetSelected(PAGE_ADDRESS);
}

namespace {

enum class ClipboardCommand { Default, Street, PostBox, Fax, Settings };

// The clipboard commands of a record page (both pages name them alike); none for the others.
template <class PageCommand>
std::optional<ClipboardCommand> clipboardCommand(PageCommand command)
{
    switch (command) {
    case PageCommand::CopyClipboard: return ClipboardCommand::Default;
    case PageCommand::CopyClipboardStreet: return ClipboardCommand::Street;
    case PageCommand::CopyClipboardPOBox: return ClipboardCommand::PostBox;
    case PageCommand::CopyClipboardFax: return ClipboardCommand::Fax;
    case PageCommand::CopyClipboardSettings: return ClipboardCommand::Settings;
    default: return std::nullopt;
    }
}

// A clipboard command of a page: the settings dialog, or the block of the chosen layout built
// from the page's clipboard query for the record id. The default copy takes the layout of the
// settings value CopyClipboardDefault (a missing or unknown number: the street address).
void runClipboardCommand(Contact& contact, ClipboardCommand command, WQuery& query, int recordId)
{
    addressadmin::ClipboardLayout layout = addressadmin::ClipboardLayout::Street;
    switch (command) {
    case ClipboardCommand::Settings:
        RunClipboardSettings(&contact, contact);
        return;
    case ClipboardCommand::Default:
        layout = addressadmin::ClipboardLayoutFromNumber(toolsettings::ReadClipboardDefault(contact));
        break;
    case ClipboardCommand::Street:
        break;
    case ClipboardCommand::PostBox:
        layout = addressadmin::ClipboardLayout::PostBox;
        break;
    case ClipboardCommand::Fax:
        layout = addressadmin::ClipboardLayout::Fax;
        break;
    }
    const auto block = addressadmin::LoadClipboardBlock(
        query, recordId, layout, contact.GetPrimaryLanguage() == 7,
        [&contact](std::string_view text, int level) { contact.WriteDebugLog(text, level); });
    if (block)
        contact.SetClipboardText(*block);
}

}  // namespace

// The address page's commands whose work lies with the main window: the print of the current
// address, its print with the default form and the form's settings, its clipboard copies and
// their settings.
void Contact::runAddressPageCommand(AddressForm& page, AddressPageCommand command)
{
    if (command == AddressPageCommand::Print) {
        printCurrentRecord("AddressDefaultPrintTemplate", "address_nodefaulttemplate", "AdddressForm::PrintItem_Click",
                           "address.addressid", static_cast<std::uint32_t>(GetAddressId()), false);
        return;
    }
    if (command == AddressPageCommand::PrintForm) {
        printFormOfPage(PAGE_ADDRESS, page.GetPrintFormTemplate(), "AddressForm::btn_address_rozavez_Click");
        return;
    }
    if (command == AddressPageCommand::PrintFormSettings) {
        runPrintFormSettings(PAGE_ADDRESS);
        return;
    }
    if (const auto clipboard = clipboardCommand(command)) {
        runClipboardCommand(*this, *clipboard, page.ClipboardQuery(), GetAddressId());
        return;
    }
    WriteDebugLog(win::formatMessage("Contact::runAddressPageCommand - command %1!d! is not available in this program",
                                     {static_cast<int>(command)}),
                  debuglog::kWarning);
}

// The person page's commands whose work lies with the main window: the print of the shown
// person, its print with the default form and the form's settings, its address block and the
// block's settings.
void Contact::runPersonPageCommand(PersonForm& page, PersonPageCommand command)
{
    if (command == PersonPageCommand::Print) {
        printCurrentRecord("PersonDefaultPrintTemplate", "person_nodefaulttemplate", "PersonForm::btn_person_print_Click",
                           "person.personid", static_cast<std::uint32_t>(GetPersonId()), false);
        return;
    }
    if (command == PersonPageCommand::PrintForm) {
        printFormOfPage(PAGE_PERSON, page.GetPrintFormTemplate(), "AddressForm::btn_person_printform_Click");
        return;
    }
    if (command == PersonPageCommand::PrintFormSettings) {
        runPrintFormSettings(PAGE_PERSON);
        return;
    }
    if (const auto clipboard = clipboardCommand(command)) {
        runClipboardCommand(*this, *clipboard, page.ClipboardQuery(), GetPersonId());
        return;
    }
    WriteDebugLog(win::formatMessage("Contact::PreparePage - person page command %1!d! is not available in this program",
                                     {static_cast<int>(command)}),
                  debuglog::kWarning);
}

void Contact::MakePhoneCall(const std::string& number)
{
    DialNumber(this, *this, number);
}

void Contact::TAPISettings()
{
    RunTelephonySettings(this, *this);
    // Also after Cancel: the pages show their dial buttons as the stored settings say.
    // A page made later reads them when it is created.
    if (auto* address = dynamic_cast<AddressForm*>(CreatedContactPage(PAGE_ADDRESS)))
        address->EnableDialButtons();
    if (auto* person = dynamic_cast<PersonForm*>(CreatedContactPage(PAGE_PERSON)))
        person->EnableDialButtons();
}

bool Contact::IsFieldRenameable(int field) const
{
    return toolsettings::IsTableField(GetPrimaryLanguage(), field);
}

void Contact::OpenRenameDbField(int field)
{
    if (RunRenameDbField(this, *this, field) != 1)
        return;
    resetGridSettings_ = true;
    HMessageBox::Message(this, GetText(), GetUiText("contact_inforestore"));
}

// What the search and address pages reach of the main window beyond its services: page
// selection, record navigation, the start-up splash, the main window's own lists and commands,
// a new address, the progress window of a grant and the history page's new follow-up. Dialling
// and field renaming come with their own subsystems: until then they log one line and show
// nothing. The address page's clipboard copies run here.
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
#include "search/search_form.h"

#include <cstdlib>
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
        // The extended search dialog comes with its own subsystem.
        hooks.extendedSearch = [this] {
            WriteDebugLog("SearchForm::btn_search_extended_Click - the extended search is not available in this program",
                          debuglog::kWarning);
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
        auto* page = static_cast<AddressForm*>(form);
        hooks.command = [this, page](AddressPageCommand command) { runAddressPageCommand(*page, command); };
        page->SetHooks(std::move(hooks));
    } else if (index == PAGE_PERSON) {
        PersonPageHooks hooks;
        hooks.splashMessage = [this](const std::string& text) { AddSplashMessage(text); };
        hooks.editList = [this](int queryId) { EditLookupList(queryId); };
        hooks.renameField = [this](int field) { OpenRenameDbField(field); };
        hooks.makePhoneCall = [this](const std::string& number) { MakePhoneCall(number); };
        hooks.birthdayReminder = [this] { RunMenuCommand(MenuCommand::BirthdayReminder); };
        // The clipboard copy of a person and the print forms come with their own parts.
        hooks.command = [this](PersonPageCommand command) {
            if (command == PersonPageCommand::Print) {
                printCurrentRecord("PersonDefaultPrintTemplate", "person_nodefaulttemplate",
                                   "PersonForm::btn_person_print_Click", "person.personid",
                                   static_cast<std::uint32_t>(GetPersonId()), false);
                return;
            }
            WriteDebugLog(win::formatMessage("Contact::PreparePage - person page command %1!d! is not available in this program",
                                             {static_cast<int>(command)}),
                          debuglog::kWarning);
        };
        static_cast<PersonForm*>(form)->SetHooks(std::move(hooks));
    } else if (index == PAGE_REPORT) {
        ReportPageHooks hooks;
        hooks.splashMessage = [this](const std::string& text) { AddSplashMessage(text); };
        hooks.editList = [this](int queryId) { EditLookupList(queryId); };
        hooks.renameField = [this](int field) { OpenRenameDbField(field); };
        // The attachment settings come with their own part.
        hooks.printEntry = [this](long long reportId) {
            printCurrentRecord("ReportDefaultPrintTemplate", "report_nodefaulttemplate",
                               "ReportForm::btn_person_print_Click", "report.reportid",
                               static_cast<std::uint32_t>(reportId), true);
        };
        hooks.newNextAction = [this](int addressId, const std::string& text) { OpenNextAction(addressId, 0, true, text); };
        static_cast<ReportForm*>(form)->SetHooks(std::move(hooks));
    } else if (index == PAGE_EMAIL) {
        EmailPageHooks hooks;
        hooks.runReport = [this](const std::string& templatePath, int recordCount) {
            std::unique_ptr<ProgressWindow> progress = startPrintProgress();
            return RunWordReport(templatePath, progress.get(), static_cast<std::uint32_t>(recordCount));
        };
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

// The page's commands whose work lies with the main window. The clipboard copies build the
// block of the chosen layout from the page's clipboard query; the default copy takes the layout
// of the settings value CopyClipboardDefault (a missing or unknown number: the street address).
void Contact::runAddressPageCommand(AddressForm& page, AddressPageCommand command)
{
    if (command == AddressPageCommand::Print) {
        printCurrentRecord("AddressDefaultPrintTemplate", "address_nodefaulttemplate", "AdddressForm::PrintItem_Click",
                           "address.addressid", static_cast<std::uint32_t>(GetAddressId()), false);
        return;
    }
    std::optional<addressadmin::ClipboardLayout> layout;
    switch (command) {
    case AddressPageCommand::CopyClipboard: {
        const auto stored = win::regGetValue(registryRoot_, settingsKey_, "CopyClipboardDefault");
        long number = 0;
        if (stored && stored->type == win::RegType::Text)
            number = std::strtol(stored->text.c_str(), nullptr, 10);
        else if (stored && stored->type == win::RegType::Number)
            number = static_cast<long>(stored->number);
        layout = addressadmin::ClipboardLayoutFromNumber(number);
        break;
    }
    case AddressPageCommand::CopyClipboardStreet:
        layout = addressadmin::ClipboardLayout::Street;
        break;
    case AddressPageCommand::CopyClipboardPOBox:
        layout = addressadmin::ClipboardLayout::PostBox;
        break;
    case AddressPageCommand::CopyClipboardFax:
        layout = addressadmin::ClipboardLayout::Fax;
        break;
    default:
        WriteDebugLog(win::formatMessage("Contact::runAddressPageCommand - command %1!d! is not available in this program",
                                         {static_cast<int>(command)}),
                      debuglog::kWarning);
        return;
    }
    const auto block = addressadmin::LoadClipboardBlock(
        page.ClipboardQuery(), GetAddressId(), *layout, GetPrimaryLanguage() == 7,
        [this](std::string_view text, int level) { WriteDebugLog(text, level); });
    if (block)
        SetClipboardText(*block);
}

void Contact::MakePhoneCall(const std::string&)
{
    // The number stays out of the log: it is a record's data.
    WriteDebugLog("Contact::MakePhoneCall - dialling is not available in this program", debuglog::kWarning);
}

void Contact::OpenRenameDbField(int field)
{
    WriteDebugLog(win::formatMessage("Contact::OpenRenameDbField - renaming field %1!d! is not available in this program",
                                     {field}),
                  debuglog::kWarning);
}

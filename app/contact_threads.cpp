// The main window's side of its background threads: started at the first show with the login
// and settings of the moment, their reports posted back to the window thread, where the
// reminders are handled, the follow-up menu item is checked and the address page's city
// lookup is switched on or off.
#include "app/contact.h"

#include "base/core/contact_page.h"
#include "base/debuglog/debug_log_line.h"
#include "base/startup/installation_settings.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wmenu.h"
#include "records/address/address_form.h"

namespace {

// The follow-up report travels as one number: bit 0 a follow-up is due, bit 1 the menu item
// is to be checked.
constexpr std::intptr_t kNextActionDue = 1;
constexpr std::intptr_t kNextActionChecked = 2;

}  // namespace

void Contact::startBackgroundThreads()
{
    MainWindowThreads::Setup setup{
        .addressDatabase = addresscore::DatabaseLocation::OfDataSource(addresscore::kAddressDataSource),
        .settingsKey = win::RegistryKey(registryRoot_, settingsKey_),
        .userId = loginInfo_.UserId,
        .firstGroupId = loginInfo_.DefaultGroupId(),
        .programDirectory = programDirectory_,
        .password = startup::kDatabasePassword,
    };
    MainWindowThreads::Reports reports;
    reports.birthdays = [this](bool due) { PostUserEvent(this, UE_BIRTHDATE_REMIND, due ? 1 : 0); };
    reports.nextActions = [this](bool showChecked, bool due) {
        PostUserEvent(this, UE_NEXTACTION_DUE, (due ? kNextActionDue : 0) | (showChecked ? kNextActionChecked : 0));
    };
    reports.postCodes = [this](bool available) { PostUserEvent(this, UE_LOOKUPCITY_CHECKED, available ? 1 : 0); };
    reports.log = [this](std::string_view text, int level) { WriteDebugLog(text, level); };
    backgroundThreads_.Start(setup, std::move(reports),
                             [this] { AddSplashMessage(GetUiText("contact_startbackground")); });
}

void Contact::stopBackgroundThreads()
{
    backgroundThreads_.Stop(std::chrono::milliseconds(500),
                            [this](std::string_view text, int level) { WriteDebugLog(text, level); });
}

void Contact::birthdaysReported(bool due)
{
    backgroundThreads_.ForgetBirthdays();
    // Due birthdays open the list on the coming days, whatever period was chosen before; with
    // nobody logged in (the login was cancelled) the list could show nobody, and nothing opens.
    if (due && !IsLoggedIn()) {
        WriteDebugLog("Contact::Contact_User - birthday reminder due, nobody logged in: no birthday list",
                      debuglog::kImportant);
    } else if (due) {
        WriteDebugLog("Contact::Contact_User - birthday reminder due, opening the birthday list", debuglog::kImportant);
        OpenBirthdayList(0);
    }
    birthdaysDue_ = due;
}

void Contact::nextActionsReported(std::intptr_t report)
{
    backgroundThreads_.ForgetNextActions();
    if (report & kNextActionChecked) {
        for (WMenu* menu : {GetGermanMenu(), GetEnglishMenu()}) {
            if (WMenuItem* item = menu ? menu->FindItem(MenuId(MenuCommand::ShowFollowUpAtStart)) : nullptr)
                item->SetChecked(true);
        }
    }
    if (report & kNextActionDue)
        OpenNextAction(0, 0, false);
}

void Contact::postCodesReported(bool available)
{
    zipcityAvailable_ = available;
    // An address page made later switches the lookup on when it is created.
    if (auto* address = dynamic_cast<AddressForm*>(CreatedContactPage(PAGE_ADDRESS)))
        address->EnableLookupCity(available);
}

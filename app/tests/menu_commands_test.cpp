// The main window's menu commands in this process: the enabling rule for nobody, a user and an
// administrator, the handlers' own login test, log-off and log-on, the language switch with
// its stored "Language", personal and global settings, the font size, the follow-up option at
// start, the File popup's test of the handheld conduit, a grid dialog and the notification of
// the pages after a lookup list changed.
#include "app/admin/kontakt_user_form.h"
#include "app/contact.h"
#include "app/contact_command_rules.h"
#include "base/core/contact_page.h"
#include "app/html_help.h"
#include "app/login.h"
#include "base/rights/user_rights.h"
#include "base/ui/ui_text.h"
#include "app/tests/contact_fixture.h"
#include "platform/data/text_collation.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/forms/wtextbox.h"
#include "platform/secret/password_hash.h"
#include "platform/win/named_event.h"
#include "records/address/address_form.h"
#include "records/person/lists/address_country_code.h"
#include "records/person/lists/detail_dialog.h"
#include "search/search_columns.h"
#include "search/search_form.h"

#include <gtest/gtest.h>

#include <QAction>


#include <set>

using testsupport::ContactTest;

namespace {

// Drives a real main window in-process through TestDriver, which chooses menu items and answers
// dialogs and message boxes, and then reads the effects back from the registry, both menus, the
// pages, the log and the database. The fixture prepares a password and a default logon name before
// each test, and the test itself calls create() to start the window with or without a login. Modal
// dialogs run inside the call that opens them, so their scripts and answers have to be queued
// before that call. Registry values carry state across restart(), which is how settings meant for
// the next start are checked.
constexpr const char* kProductKey = "Software\\RUR\\rur.rorov";
// Written as a hash by setPassword() and typed as plain text by queueLogin(), so both have to use
// this one constant for the login to succeed.
constexpr const char* kPassword = "menu-pw";

// Takes a full path so that a test can also read a key below the product key, as the personal
// settings test does with "\\Users\\Administrator".
win::RegistryKey registryKey(const std::string& path)
{
    return win::RegistryKey(win::Hive::LocalMachine, path);
}

win::RegistryKey productKey()
{
    return registryKey(kProductKey);
}

// Every command number of the menu resources.
std::vector<MenuCommand> allCommands()
{
    std::vector<MenuCommand> commands;
    // Walks the lines of the menu table in their order and skips those that carry no command. The
    // enabling test pins the size of the result.
    for (const ContactMenuLine& line : ContactMenuLines()) {
        if (line.command != MenuCommand::None)
            commands.push_back(line.command);
    }
    return commands;
}

// A main window whose synchronisation state a test may set.
class SyncContact : public Contact {
public:
    // Writes the inherited member directly, so a test can switch the state while the window is
    // open. The change shows in the menu when the File popup is next initialised.
    void SetSync(bool on) { syncEnabled_ = on; }
};

// The helpers that contain ASSERT macros return void because GoogleTest's fatal assertions leave
// the function with a plain return. They work on the contact_ and program_ members that come from
// ContactTest.
class MenuCommandsTest : public ContactTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because setPassword() opens the database file below
        // program_. Both preparations have to be done before create(), whose login dialog depends
        // on them.
        ContactTest::SetUp();
        setPassword(1);
        productKey().setText("DefaultLogonName", "Administrator");
    }

    // The user logs in with kPassword.
    void setPassword(int userId)
    {
        // Uses a connection of its own, so it can run before the main window exists. An SQL update
        // that matches no row is not an error, so the user's row must already be there: the test
        // with user 7 inserts it first.
        WTransaction transaction;
        transaction.SetDatabaseFile(program_ + "Database/qortarvo_database.DB");
        ASSERT_TRUE(transaction.Connect());
        WQuery update(&transaction);
        update.SetSQL("update kontaktuser set password = ? where userid = " + std::to_string(userId));
        update.SetParameter(1, WDataValue(secret::HashPassword(kPassword, 1000)));
        ASSERT_TRUE(update.Execute());
    }

    // The next login dialog logs the administrator in (or is cancelled).
    static void queueLogin(bool accept)
    {
        // The script runs when the next dialog opens, after this function has returned, so it
        // captures accept by value. The cast is static and relies on that next dialog being the
        // login. The script enters no user name: the dialog takes it from "DefaultLogonName".
        TestDriver::QueueDialogScript([accept](WDialog* dialog) {
            auto* login = static_cast<Login*>(dialog);
            if (!accept) {
                TestDriver::Click(login->btn_login_cancel);
                return;
            }
            TestDriver::SetText(login->tb_login_password, kPassword);
            TestDriver::Click(login->btn_login_ok);
        });
    }

    // Creates the main window; the start-up login succeeds or is cancelled.
    void create(bool loggedIn)
    {
        // Create() opens the login dialog itself, so the answer must already be queued. A
        // cancelled login still lets Create() succeed; the window then stands open with nobody
        // logged in.
        queueLogin(loggedIn);
        ASSERT_TRUE(contact_->Create());
        ASSERT_EQ(contact_->IsLoggedIn(), loggedIn);
    }

    // Ends the main window and starts a new one, as the next program start does.
    void restart(bool loggedIn)
    {
        // The old window is destroyed before the new one is made, so the two never exist together.
        // Reset() clears what TestDriver recorded, while registry and database stay as they are.
        // The new window is a plain Contact, not a SyncContact.
        contact_.reset();
        TestDriver::Reset();
        contact_ = std::make_unique<Contact>();
        create(loggedIn);
    }

    // True means that the item could be chosen, not that the command did its work: a command
    // refused for lack of a login returns true as well.
    bool choose(MenuCommand command) { return TestDriver::ChooseMenuCommand(contact_.get(), MenuId(command)); }

    // The menu is a parameter because the German and the English menu each hold their own items,
    // and a check mark has to be right in both.
    bool checked(WMenu* menu, MenuCommand command) { return menu->FindItem(MenuId(command))->GetChecked(); }

    // Gives the texts of the boxes recorded since the last TestDriver::Reset(), in the order of
    // the records.
    std::vector<std::string> boxTexts()
    {
        std::vector<std::string> texts;
        for (const auto& box : TestDriver::GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }
};

// The enabling rule for one login state, with the commands it grays out.
struct AccessCase {
    // Becomes the last part of the generated test name, so GoogleTest allows only letters, digits
    // and underscores here, and no two cases may share it.
    const char* name;
    // When false, the test leaves the login record as the cancelled login left it, and groupId is
    // not used.
    bool loggedIn;
    int groupId;  // 1: the administrators' group
    std::set<MenuCommand> disabled;
};

// Built by a lambda called on the spot, since a "using enum" needs a scope of its own to keep the
// names short. These 31 commands are gray for a logged-in user outside group 1 and also for
// nobody.
const std::set<MenuCommand> kAdministratorCommands = [] {
    using enum MenuCommand;
    return std::set<MenuCommand>{
        Import, UseGlobalSettings, Users, Groups, AddressTypes, ContactTypes, CompanySizes, AbcGrouping,
        BusinessTypes, Interests, CreditCardInstitutes, AddressFreeField1, AddressFreeField2,
        AddressFreeField3, CountryCodes, Areas, AcademicTitles, Salutations, Ranks, Functions,
        PersonFreeField1, ReportTypes, FileAttachSettings, EmailArchiveSettings, EmailAttachmentStorage,
        SelectDatabase, CheckDatabase, RenameFieldNames, RestoreFieldNames, SyncRorov, Telephony};
}();

std::set<MenuCommand> withoutLogin()
{
    using enum MenuCommand;
    // Starts from a copy because a command reserved for administrators is closed without a login
    // too. The 31 entries and the 23 added below do not overlap, which makes 54 disabled commands.
    std::set<MenuCommand> disabled = kAdministratorCommands;
    // The login commands of the table, plus every other command that reads or changes data.
    for (MenuCommand command : {
             LogOff, ExportOutlookText, ExportSerialLetterText, BirthdayList, FollowUpList,
             ChangePassword, SyncPalm, DailyReports, ReadEmails, ImportEmlFiles, ImportMsgFiles,
             HandOverAddresses, StatusNewAddress, StatusGeneralMailing, StatusCurrentlyProcessing,
             StatusMailingOnce, SearchColumns, SearchSorting, PersonColumns, PersonSorting,
             ReportColumns, ReportSorting, SyncAddressBook})
        disabled.insert(command);
    return disabled;
}

class MenuEnablingTest : public MenuCommandsTest, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(MenuEnablingTest, EveryCommandOfBothMenusFollowsTheLoginAndTheAdministratorRight)
{
    const AccessCase& c = GetParam();
    // The window starts without a login and the test then fills in the login record by hand. This
    // gives any user and group without needing a matching row in the database.
    create(false);
    // A reference to the window's own record: the values set below are what the menu handler sees.
    apprights::LoginInfo& login = contact_->GetLoginInfo();
    if (c.loggedIn) {
        login.UserId = 5;
        login.UserName = "someone";
        login.GroupIds[0] = c.groupId;
    }
    // Graying is worked out when this event arrives, not when the login record changes. Without it
    // the items would still show the state from before the lines above.
    contact_->FireEvent(WEvent::MenuInit);
    const std::vector<MenuCommand> commands = allCommands();
    // Guards the case table: a command added to or dropped from the menus fails here, so that
    // someone decides its place in the sets above before adjusting the number.
    ASSERT_EQ(commands.size(), 67u);
    // One MenuInit has to update both menus, although the window shows one of them at a time.
    for (WMenu* menu : {contact_->GetGermanMenu(), contact_->GetEnglishMenu()}) {
        for (MenuCommand command : commands) {
            if (command == MenuCommand::Synchronize)
                continue;
            EXPECT_EQ(menu->FindItem(MenuId(command))->IsEnabled(), !c.disabled.contains(command))
                << c.name << ", command " << MenuId(command);
        }
        // Synchronisation is off in this run: only the File popup's test would enable it.
        EXPECT_FALSE(menu->FindItem(MenuId(MenuCommand::Synchronize))->IsEnabled());
    }
}

INSTANTIATE_TEST_SUITE_P(LoginStates, MenuEnablingTest,
                         ::testing::Values(AccessCase{"nobody", false, 0, withoutLogin()},
                                           AccessCase{"user", true, 2, kAdministratorCommands},
                                           AccessCase{"administrator", true, 1, {}}),
                         [](const ::testing::TestParamInfo<AccessCase>& info) { return std::string(info.param.name); });

// Needs no window: the rule functions take the login state as a plain value and can be called
// directly.
TEST(MenuCommandRules, OdbcCommandsNeedTheConfigurationAndNoCommandRunsForAnAdministratorWithoutLogin)
{
    using contactmenu::IsCommandEnabled;
    // The fields are, in order, logged in, administrator and ODBC commands disabled. So {true,
    // true, true} is an administrator whose ODBC commands are switched off, and {false, true,
    // false} below has the administrator flag but no login.
    const contactmenu::MenuAccess disabledOdbc{true, true, true};
    // The rule returns an optional, and an empty optional does not equal false. The comparison
    // therefore demands a definite "disabled", not merely the absence of an "enabled".
    EXPECT_EQ(IsCommandEnabled(MenuCommand::SelectDatabase, disabledOdbc), false);
    EXPECT_EQ(IsCommandEnabled(MenuCommand::SyncRorov, disabledOdbc), false);
    EXPECT_EQ(IsCommandEnabled(MenuCommand::CheckDatabase, disabledOdbc), true);
    // A stale administrator flag without a login never opens anything.
    const contactmenu::MenuAccess staleAdministrator{false, true, false};
    for (MenuCommand command : allCommands()) {
        if (command != MenuCommand::Synchronize && contactmenu::NeedsLogin(command)) {
            EXPECT_EQ(IsCommandEnabled(command, staleAdministrator), false) << MenuId(command);
        }
    }
    // No value means that this rule makes no decision: Synchronize is left to the check made when
    // the File popup opens.
    EXPECT_FALSE(IsCommandEnabled(MenuCommand::Synchronize, staleAdministrator).has_value());
    // Each lookup list is found by its command and by the query id the pages are told.
    EXPECT_EQ(contactmenu::LookupLists().size(), 18u);
    for (const auto& list : contactmenu::LookupLists()) {
        // Compares addresses, not contents. The finders must return pointers into the table that
        // LookupLists() refers to, and no two entries may share a command or a query id, or the
        // second one would find the first.
        EXPECT_EQ(contactmenu::FindLookupListByCommand(list.command), &list);
        EXPECT_EQ(contactmenu::FindLookupListByQueryId(list.queryId), &list);
    }
    // The group list has an editor but no entry in this table, which is why the test that opens
    // every editor adds it by hand.
    EXPECT_EQ(contactmenu::FindLookupListByCommand(MenuCommand::Groups), nullptr);
}

TEST_F(MenuCommandsTest, AStaleMenuStateDoesNotLetACommandRunAfterLogOff)
{
    create(true);
    // Makes address 12 the current record, so that the 0 expected after the log-off shows that it
    // was cleared and not merely never set.
    contact_->SetAddressId(12, 0, 1, 1);
    // Enables the items for the administrator. No further MenuInit follows the log-off, so the
    // menu keeps this outdated state on purpose.
    contact_->FireEvent(WEvent::MenuInit);
    ASSERT_TRUE(choose(MenuCommand::LogOff));
    EXPECT_FALSE(contact_->IsLoggedIn());
    EXPECT_EQ(contact_->GetLoginInfo().DefaultGroupId(), 0);
    EXPECT_EQ(contact_->GetAddressId(), 0);
    // The menu was not opened again: Use Global Settings still looks enabled.
    ASSERT_TRUE(contact_->GetMenu()->FindItem(MenuId(MenuCommand::UseGlobalSettings))->IsEnabled());
    ASSERT_TRUE(choose(MenuCommand::UseGlobalSettings));
    ASSERT_TRUE(choose(MenuCommand::UsePersonalSettings));
    // A handler that had run would have stored "1" or "0" here. No value at all shows that both
    // choices stopped at the login test, and the refusal goes to the log without a message box.
    EXPECT_FALSE(productKey().text("UseGlobalSettings").has_value());
    EXPECT_TRUE(TestDriver::GetMessageBoxes().empty());
    const std::string log = logAfterEnd();
    EXPECT_NE(log.find("command " + std::to_string(MenuId(MenuCommand::UseGlobalSettings)) +
                       " refused, nobody is logged in"),
              std::string::npos);
}

TEST_F(MenuCommandsTest, LogOnAfterACancelledStartLoginAndACancelledLogOnKeepsTheLogin)
{
    create(false);
    queueLogin(true);
    ASSERT_TRUE(choose(MenuCommand::LogOn));
    EXPECT_TRUE(contact_->IsLoggedIn());
    EXPECT_EQ(contact_->GetLoginInfo().UserName, "Administrator");
    // The settings key of the run stays the one chosen at start.
    EXPECT_EQ(contact_->GetSettingsKey(), kProductKey);
    // Cancelling the dialog must leave the present user in place. The Users command, open to
    // administrators alone, is checked afterwards to show that the rights survived along with the
    // name.
    queueLogin(false);
    ASSERT_TRUE(choose(MenuCommand::LogOn));
    EXPECT_TRUE(contact_->IsLoggedIn());
    contact_->FireEvent(WEvent::MenuInit);
    EXPECT_TRUE(contact_->GetMenu()->FindItem(MenuId(MenuCommand::Users))->IsEnabled());
}

TEST_F(MenuCommandsTest, SwitchingToEnglishAppliesAtOnceAndIsKeptForTheNextStart)
{
    // 7 and 9 are the Windows primary language ids for German and English. The same numbers are
    // stored, returned by GetPrimaryLanguage() and used for sorting texts.
    productKey().setNumber("Language", 7);
    create(true);
    ASSERT_EQ(contact_->GetMenu(), contact_->GetGermanMenu());
    EXPECT_EQ(data::GetTextCollationLanguage(), 7);  // texts sort as German
    // This pointer is used again after the switch: the labels have to change on the existing page,
    // without the page being made anew.
    auto* search = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->lbl_search_company->GetText(), "Firma:");

    ASSERT_TRUE(choose(MenuCommand::English));
    // Reads the raw value to check its type as well. The language is stored as a number, unlike
    // "FontSize" and "UseGlobalSettings", which are stored as text.
    const auto stored = productKey().value("Language");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->type, win::RegType::Number);
    EXPECT_EQ(stored->number, 9u);
    EXPECT_EQ(contact_->GetMenu(), contact_->GetEnglishMenu());
    EXPECT_EQ(contact_->GetLanguage().GetPrimaryLanguage(), 9);
    EXPECT_EQ(data::GetTextCollationLanguage(), 9);
    WTabControl* tabs = contact_->GetTabControl();
    const std::vector<std::string> english = {"Search", "Address", "Person", "History", "Email"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tabs->GetTabText(i), english[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(search->lbl_search_company->GetText(), "Company:");
    EXPECT_EQ(productKey().text("AddressDefaultPrintTemplate"), "Address");
    // The login and the settings key are untouched by the switch.
    EXPECT_TRUE(contact_->IsLoggedIn());

    // The new window can learn the language from the registry alone, so an English menu here
    // proves that the stored value is read at start.
    restart(true);
    EXPECT_EQ(contact_->GetMenu(), contact_->GetEnglishMenu());
    EXPECT_EQ(contact_->GetTabControl()->GetTabText(0), "Search");

    ASSERT_TRUE(choose(MenuCommand::German));
    EXPECT_EQ(productKey().number("Language"), 7u);
    EXPECT_EQ(contact_->GetMenu(), contact_->GetGermanMenu());
    EXPECT_EQ(contact_->GetTabControl()->GetTabText(0), "Suche");
    EXPECT_EQ(data::GetTextCollationLanguage(), 7);
}

TEST_F(MenuCommandsTest, OnlyTheOptionsOfBothMenusCarryACheckBox)
{
    create(false);
    using enum MenuCommand;
    const std::set<MenuCommand> options = {UsePersonalSettings, UseGlobalSettings, LargeFont, NormalFont,
                                           ShowFollowUpAtStart, English, German};
    for (WMenu* menu : {contact_->GetGermanMenu(), contact_->GetEnglishMenu()}) {
        for (MenuCommand command : {LogOff, LogOn, Import, ExportSerialLetterText, Exit, SearchColumns, Users,
                                    UsePersonalSettings, UseGlobalSettings, LargeFont, NormalFont,
                                    ShowFollowUpAtStart, English, German}) {
            WMenuItem* item = menu->FindItem(MenuId(command));
            ASSERT_NE(item, nullptr) << MenuId(command);
            // Asks the Qt action whether it is checkable at all, not whether it is checked, so an
            // option that is currently off still counts as one.
            EXPECT_EQ(item->GetAction()->isCheckable(), options.contains(command)) << MenuId(command);
        }
    }
}

TEST_F(MenuCommandsTest, FontCommandsResizeThePagesAndStoreTheSizeInTheSettingsKey)
{
    create(false);
    struct Step {
        MenuCommand command;
        const char* stored;
        int pointSize;
    };
    // Large comes before normal, so the second step has to undo the first: size, stored text and
    // both check marks all change back. It also leaves "8" in the registry for the check after the
    // loop.
    for (const Step& step : {Step{MenuCommand::LargeFont, "10", 10}, Step{MenuCommand::NormalFont, "8", 8}}) {
        SCOPED_TRACE(MenuId(step.command));
        ASSERT_TRUE(choose(step.command));
        EXPECT_EQ(productKey().text("FontSize"), step.stored);
        EXPECT_EQ(contact_->GetFontSize(), step.pointSize);
        for (int page = PAGE_SEARCH; page <= PAGE_EMAIL; ++page)
            EXPECT_EQ(contact_->GetPageForm(page)->GetFont().GetDescription().pointSize, step.pointSize) << page;
        EXPECT_EQ(checked(contact_->GetMenu(), MenuCommand::LargeFont), step.pointSize == 10);
        EXPECT_EQ(checked(contact_->GetMenu(), MenuCommand::NormalFont), step.pointSize == 8);
    }
    // Without saving only the window changes.
    EXPECT_TRUE(contact_->eng_ViewGeneralFontLarge_Click(12, false));
    // The window now shows 12 points, but the stored size is still the "8" of the loop's last step
    // because the second argument was false.
    EXPECT_EQ(productKey().text("FontSize"), "8");
    EXPECT_EQ(contact_->GetPageForm(PAGE_ADDRESS)->GetFont().GetDescription().pointSize, 12);
}

TEST_F(MenuCommandsTest, PersonalSettingsMoveTheSettingsKeyBelowTheUserAtTheNextStart)
{
    create(true);
    ASSERT_TRUE(choose(MenuCommand::UsePersonalSettings));
    EXPECT_EQ(productKey().text("UseGlobalSettings"), "0");
    const std::vector<std::string> boxes = boxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].find("???"), std::string::npos) << boxes[0];
    // The two settings commands exclude each other, and the marks must agree in both menus, not
    // just in the one on show.
    for (WMenu* menu : {contact_->GetGermanMenu(), contact_->GetEnglishMenu()}) {
        EXPECT_TRUE(checked(menu, MenuCommand::UsePersonalSettings));
        EXPECT_FALSE(checked(menu, MenuCommand::UseGlobalSettings));
    }
    // This run keeps its settings key.
    EXPECT_EQ(contact_->GetSettingsKey(), kProductKey);

    restart(true);
    // The personal key is the product key followed by "\\Users\\" and the login name. It takes
    // effect at this start because "UseGlobalSettings" was "0" when the window was created.
    const std::string personal = std::string(kProductKey) + "\\Users\\Administrator";
    EXPECT_EQ(contact_->GetSettingsKey(), personal);
    ASSERT_TRUE(choose(MenuCommand::LargeFont));
    EXPECT_EQ(registryKey(personal).text("FontSize"), "10");
    EXPECT_FALSE(productKey().text("FontSize").has_value());

    // The choice is written to the product key even while a personal key is in use. It decides
    // which key applies, so it has to stay where the next start can find it before that decision.
    ASSERT_TRUE(choose(MenuCommand::UseGlobalSettings));
    EXPECT_EQ(productKey().text("UseGlobalSettings"), "1");
    EXPECT_FALSE(checked(contact_->GetMenu(), MenuCommand::UsePersonalSettings));
    EXPECT_TRUE(checked(contact_->GetMenu(), MenuCommand::UseGlobalSettings));
}

TEST_F(MenuCommandsTest, FollowUpAtStartIsSwitchedOnAndOnlyAYesSwitchesItOff)
{
    create(true);
    const win::RegistryKey settings = productKey();
    ASSERT_TRUE(choose(MenuCommand::ShowFollowUpAtStart));
    EXPECT_EQ(settings.text("ShowNextAction"), "1");
    EXPECT_TRUE(checked(contact_->GetGermanMenu(), MenuCommand::ShowFollowUpAtStart));
    EXPECT_TRUE(checked(contact_->GetEnglishMenu(), MenuCommand::ShowFollowUpAtStart));
    ASSERT_EQ(TestDriver::GetMessageBoxes().size(), 1u);  // the information that it is on

    struct Answer {
        int button;
        const char* stored;
    };
    // The option is on when the loop begins, and No and Cancel leave it on. Yes has to come last:
    // once the option is off, the next choice would switch it on instead of asking.
    for (const Answer& answer : {Answer{IDNO, "1"}, Answer{IDCANCEL, "1"}, Answer{IDYES, "0"}}) {
        SCOPED_TRACE(answer.button);
        TestDriver::QueueMessageBoxAnswer(answer.button);
        ASSERT_TRUE(choose(MenuCommand::ShowFollowUpAtStart));
        EXPECT_EQ(settings.text("ShowNextAction"), answer.stored);
        EXPECT_EQ(checked(contact_->GetMenu(), MenuCommand::ShowFollowUpAtStart), std::string(answer.stored) == "1");
    }
}

TEST_F(MenuCommandsTest, SynchronizeIsOfferedOnlyWithSynchronisationAndWhileTheConduitIsIdle)
{
    // The fixture's window is destroyed and replaced before create(), because the synchronisation
    // state can be set on a SyncContact alone.
    contact_.reset();
    auto contact = std::make_unique<SyncContact>();
    // Kept because contact_ takes over the ownership and knows the window just as a Contact, which
    // has no SetSync(). The pointer is valid as long as contact_ holds this window.
    SyncContact* window = contact.get();
    contact_ = std::move(contact);
    create(true);
    WMenu* menu = contact_->GetMenu();
    // The File popup is the first item of the menu. Its own PopupMenuInit event decides about
    // Synchronize, so the test fires it again after every change of state.
    WMenuItem* file = menu->GetItem(0);
    WMenuItem* synchronize = menu->FindItem(MenuId(MenuCommand::Synchronize));

    file->FireEvent(WEvent::PopupMenuInit);
    EXPECT_FALSE(synchronize->IsEnabled());

    window->SetSync(true);
    file->FireEvent(WEvent::PopupMenuInit);
    EXPECT_TRUE(synchronize->IsEnabled());

    // Plays the part of the running conduit: the window recognises it by this named event.
    // Synchronize is gray while the event stands and is offered again after reset().
    win::NamedEvent conduit;
    ASSERT_TRUE(conduit.create("rur.palmsync", win::NamedEvent::Reset::Manual, true));
    file->FireEvent(WEvent::PopupMenuInit);
    EXPECT_FALSE(synchronize->IsEnabled());
    conduit.reset();
    file->FireEvent(WEvent::PopupMenuInit);
    EXPECT_TRUE(synchronize->IsEnabled());
    window->SetSync(false);
}

TEST_F(MenuCommandsTest, SearchColumnsDialogGetsTheGridStatementWithoutRows)
{
    create(true);
    bool ran = false;
    int offered = 0;
    // Capturing by reference is fine here, since the script runs inside the choose() below, while
    // ran and offered are still in scope.
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* columns = dynamic_cast<SearchColumns*>(dialog);
        ran = columns != nullptr;
        if (columns)
            offered = columns->lb_available->GetCount() + columns->lb_selected->GetCount();
        // Outside the if, so that an unexpected dialog is closed too and the test fails on ran
        // instead of staying in a modal dialog.
        dialog->EndDialog(0);
    });
    ASSERT_TRUE(choose(MenuCommand::SearchColumns));
    EXPECT_TRUE(ran);
    // Adds up both lists, because a column may be available or already selected. No search has
    // run, so the names must come from the statement itself and not from found rows.
    EXPECT_GT(offered, 0);
}

TEST_F(MenuCommandsTest, AChangedLookupListRefreshesTheListsOfThePages)
{
    create(true);
    // A page not made yet is not made for the notice: it reads its lists when it is made.
    contact_->NotifyLookupListChanged(2);
    // CreatedContactPage() reports a page that already exists, while GetContactPage() below makes
    // it on demand. The order matters: asking with the latter first would spoil this check.
    EXPECT_EQ(contact_->CreatedContactPage(PAGE_ADDRESS), nullptr);
    EXPECT_EQ(WQuery::Find("AddressForm::query_address_area"), nullptr);
    ASSERT_NE(contact_->GetContactPage(PAGE_ADDRESS), nullptr);
    // The address page's list of areas is read again when the area list changed.
    WQuery* areas = WQuery::Find("AddressForm::query_address_area");
    ASSERT_NE(areas, nullptr);
    const auto before = areas->GetRowCount();
    // Written straight to the database without any notice, so the page's open query still holds
    // its old rows.
    ASSERT_TRUE(contact_->UpdateDB("insert into area (areaid, areaname) values (77, 'North')"));
    // 3 is the id of a different list and must leave the areas alone. It is sent before 2, since
    // afterwards the new row would already be loaded and an unwanted reload would go unnoticed.
    contact_->NotifyLookupListChanged(3);
    EXPECT_EQ(areas->GetRowCount(), before);
    contact_->NotifyLookupListChanged(2);
    EXPECT_EQ(areas->GetRowCount(), before + 1);
    // A query id of no list opens nothing.
    EXPECT_FALSE(contact_->EditLookupList(999));
}

TEST_F(MenuCommandsTest, EveryListCommandOpensItsEditor)
{
    create(true);
    std::vector<std::pair<MenuCommand, std::string>> lists = {{MenuCommand::Groups, "DetailDialog5"}};
    for (const contactmenu::LookupList& list : contactmenu::LookupLists())
        lists.emplace_back(list.command, list.editor);
    for (const auto& [command, editor] : lists) {
        // Fresh for each command, so a command that opens no dialog leaves it empty and fails the
        // comparison instead of passing on the name from the round before.
        std::string opened;
        TestDriver::QueueDialogScript([&opened](WDialog* dialog) {
            opened = dialog->GetName();
            dialog->EndDialog(0);
        });
        ASSERT_TRUE(choose(command));
        EXPECT_EQ(opened, editor) << MenuId(command);
    }
}

// The user form's groups button edits the group list over the form; the form offers the new
// group at once.
TEST_F(MenuCommandsTest, GroupsInTheUserFormEditsTheGroupListAndOffersTheNewGroup)
{
    create(true);
    std::string editor;
    bool offered = false;
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* users = dynamic_cast<KontaktUser*>(dialog);
        ASSERT_NE(users, nullptr);
        // Queued from inside the outer script, when the user form is already open, so that it
        // meets the dialog that the groups button opens.
        TestDriver::QueueDialogScript([&editor](WDialog* groups) {
            editor = groups->GetName();
            // The group editor reports the name DetailDialog5 but is handled through
            // DetailDialog1, whose text box and Add button it shares.
            if (auto* list = dynamic_cast<DetailDialog1*>(groups)) {
                TestDriver::SetText(list->tb_lbset, "Field staff");
                TestDriver::Click(list->btn_lbset_add);
            }
            groups->EndDialog(0);
        });
        TestDriver::Click(users->btn_user_groups);
        // Read before EndDialog() while the form is still open. FindText() gives an index from 0
        // upwards, so a negative result means that the entry is missing.
        offered = users->lb_user_groups_avail->FindText("Field staff") >= 0;
        dialog->EndDialog(0);
    });
    ASSERT_TRUE(choose(MenuCommand::Users));
    EXPECT_EQ(editor, "DetailDialog5");
    EXPECT_TRUE(offered);
    EXPECT_EQ(value("select count(*) from kontaktgroup where groupname = 'Field staff'"), "1");
}

TEST_F(MenuCommandsTest, AnEntryAddedFromTheMenuOrAPagePopupShowsInThePagesLists)
{
    create(true);
    // Only queues the script; the caller opens the editor afterwards. The name is captured by
    // value because the script outlives this call.
    auto add = [](const std::string& name) {
        TestDriver::QueueDialogScript([name](WDialog* dialog) {
            auto* editor = dynamic_cast<DetailDialog1*>(dialog);
            ASSERT_NE(editor, nullptr);
            TestDriver::SetText(editor->tb_lbset, name);
            TestDriver::Click(editor->btn_lbset_add);
            dialog->EndDialog(0);
        });
    };
    auto* address = dynamic_cast<AddressForm*>(contact_->GetContactPage(PAGE_ADDRESS));
    ASSERT_NE(address, nullptr);
    auto* areas = dynamic_cast<WComboBox*>(address->FindControl("cb_address_area"));
    ASSERT_NE(areas, nullptr);

    add("North");
    ASSERT_TRUE(choose(MenuCommand::Areas));
    EXPECT_GE(areas->FindText("North"), 0);

    TestDriver::RightClick(areas);
    // The right click records which box asked, here 2, the id that also stands for the area list
    // in the notification test. The popup's edit command relies on it, so the click has to come
    // before the command is chosen.
    ASSERT_EQ(address->GetPopupCaller(), 2);
    add("West");
    WPopupMenu* popup = address->GetPopupMenu("ID_AddressForm_EngEditList");
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(TestDriver::ChooseMenuItem(popup->FindItem(10000)));
    EXPECT_GE(areas->FindText("West"), 0);

    // The search page's country box asks for the country editor.
    SearchForm* search = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
    ASSERT_NE(search, nullptr);
    TestDriver::RightClick(search->cb_search_LKZ);
    TestDriver::QueueDialogScript([](WDialog* dialog) {
        auto* editor = dynamic_cast<AddressCountryCode*>(dialog);
        ASSERT_NE(editor, nullptr);
        TestDriver::SetText(editor->tb_lbset_country_code, "F");
        TestDriver::SetText(editor->tb_lbset_country_name, "France");
        TestDriver::Click(editor->btn_lbset_add);
        dialog->EndDialog(0);
    });
    ASSERT_NE(search->cb_search_LKZ->GetContextMenu(), nullptr);
    ASSERT_TRUE(TestDriver::ChooseMenuItem(search->cb_search_LKZ->GetContextMenu()->FindItem(10000)));
    EXPECT_GE(search->cb_search_LKZ->FindText("F"), 0);
}

// The countries are every user's: a user without the administrator right adds and deletes one
// in the editor a page's country box opens, and is asked nothing but the deletion.
TEST_F(MenuCommandsTest, AUserWithoutTheAdministratorRightKeepsTheCountries)
{
    // The row is inserted without a password, and setPassword() then fills it in. The default
    // logon name replaces the one from SetUp(), all before create() opens the login dialog.
    execute("insert into kontaktuser (userid, username, rightownread) values (7, 'Zora', 1)");
    setPassword(7);
    productKey().setText("DefaultLogonName", "Zora");
    create(true);
    ASSERT_EQ(contact_->GetLoginInfo().UserName, "Zora");
    // Makes sure of the premise: with the administrator right, the rest of the test would prove
    // nothing.
    ASSERT_FALSE(contact_->CheckUserRight(apprights::RIGHT_ADMIN));
    auto* search = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
    ASSERT_NE(search, nullptr);
    TestDriver::RightClick(search->cb_search_LKZ);
    TestDriver::QueueDialogScript([](WDialog* dialog) {
        auto* editor = dynamic_cast<AddressCountryCode*>(dialog);
        ASSERT_NE(editor, nullptr);
        TestDriver::SetText(editor->tb_lbset_country_code, "F");
        TestDriver::SetText(editor->tb_lbset_country_name, "France");
        TestDriver::Click(editor->btn_lbset_add);
        editor->lb_lbset->PickEntry(editor->lb_lbset->FindText("CH   Schweiz"));
        // Has to be queued before the click on Delete, because the confirmation box opens within
        // that click.
        TestDriver::QueueMessageBoxAnswer(IDYES);
        TestDriver::Click(editor->btn_lbset_delete);
        dialog->EndDialog(0);
    });
    ASSERT_NE(search->cb_search_LKZ->GetContextMenu(), nullptr);
    ASSERT_TRUE(TestDriver::ChooseMenuItem(search->cb_search_LKZ->GetContextMenu()->FindItem(10000)));
    EXPECT_EQ(value("select count(*) from countrycode where code = 'F' and country = 'France'"), "1");
    EXPECT_EQ(value("select count(*) from countrycode where code = 'CH'"), "0");
    // Compares the whole list of boxes: exactly one, with the confirmation text. Adding the
    // country therefore asked nothing, and no box refused the user.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{GetUiText("lbset_confirmdelete")});
    EXPECT_GE(search->cb_search_LKZ->FindText("F"), 0);
    EXPECT_LT(search->cb_search_LKZ->FindText("CH"), 0);
}

TEST_F(MenuCommandsTest, HelpAndManualNameTheFileWhenNoProgramCanShowIt)
{
    create(true);
    SetHelpViewer({});
    bool viewerFound = false;
    // Replaces the program that would open the document, so the test starts nothing outside. It
    // reads viewerFound by reference, which lets the second half change the answer without setting
    // a new opener.
    SetDocumentOpener([&viewerFound](const std::string&) { return viewerFound; });
    // Drops whatever the start of the window recorded, so that the two boxes counted below belong
    // to Help and Manual.
    TestDriver::Reset();
    for (MenuCommand command : {MenuCommand::Help, MenuCommand::Manual})
        ASSERT_TRUE(choose(command)) << MenuId(command);
    const std::vector<TestDriver::MessageBoxRecord> boxes = TestDriver::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const TestDriver::MessageBoxRecord& box : boxes) {
        EXPECT_EQ(box.caption, "rur.rorov");
        EXPECT_EQ(box.text, "No program was found to show this file:\r\n" + program_ + "manual.pdf");
    }

    // Where a program shows it, nothing else is said.
    viewerFound = true;
    TestDriver::Reset();
    for (MenuCommand command : {MenuCommand::Help, MenuCommand::Manual})
        ASSERT_TRUE(choose(command)) << MenuId(command);
    // The opener is set through a free function and would outlast this test, while its lambda
    // refers to the local viewerFound. It has to be taken out before that variable ends.
    SetDocumentOpener({});
    EXPECT_TRUE(TestDriver::GetMessageBoxes().empty());
}

}  // namespace

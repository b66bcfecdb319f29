// The main window as it stands after its creation: both menu bars with every command, the tab
// control with five tabs, the captions of the stored language, the connections and queries,
// and what the create step takes from the registry and the login (settings key, font size,
// client id, database version). Screenshots of the German and the English window are written
// to the test binary folder.
#include "app/contact.h"
#include "base/core/contact_page.h"
#include "app/login.h"
#include "base/rights/user_rights.h"
#include "app/tests/contact_fixture.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/forms/wtextbox.h"
#include "platform/secret/password_hash.h"

#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <set>

using testsupport::ContactTest;

namespace {

constexpr const char* kProductKey = "Software\\RUR\\rur.rorov";

win::RegistryKey productKey()
{
    return win::RegistryKey(win::Hive::LocalMachine, kProductKey);
}

// The popup of a menu that holds the command, searched from the menu's top level.
WMenuItem* popupHolding(WMenu* menu, MenuCommand command)
{
    for (int i = 0; i < menu->GetItemCount(); ++i) {
        std::vector<WMenuItem*> open = {menu->GetItem(i)};
        while (!open.empty()) {
            WMenuItem* popup = open.back();
            open.pop_back();
            for (int j = 0; j < popup->GetItemCount(); ++j) {
                WMenuItem* entry = popup->GetItem(j);
                if (entry->IsPopup())
                    open.push_back(entry);
                else if (entry->GetId() == MenuId(command))
                    return popup;
            }
        }
    }
    return nullptr;
}

class MainWindowTest : public ContactTest {
protected:
    void setPassword(const std::string& password)
    {
        WTransaction transaction;
        transaction.SetDatabaseFile(program_ + "Database/qortarvo_database.DB");
        ASSERT_TRUE(transaction.Connect());
        WQuery update(&transaction);
        update.SetSQL("update kontaktuser set password = ? where userid = 1");
        update.SetParameter(1, WDataValue(secret::HashPassword(password, 1000)));
        ASSERT_TRUE(update.Execute());
    }
};

struct LanguageCase {
    int language;
    const char* screenshot;
    std::vector<std::string> tabs;
};

void PrintTo(const LanguageCase& c, std::ostream* out)
{
    *out << "language " << c.language;
}

class MainWindowLanguageTest : public MainWindowTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(MainWindowLanguageTest, OpensWithBothMenuBarsFiveTabsAndTheCaptionsOfTheStoredLanguage)
{
    const LanguageCase& c = GetParam();
    // Items whose captions name database fields follow the UI texts in the menu shown.
    using enum MenuCommand;
    const std::set<MenuCommand> fieldNamed = {
        StatusNewAddress, StatusGeneralMailing, StatusCurrentlyProcessing, StatusMailingOnce, AddressTypes,
        ContactTypes, CompanySizes, AbcGrouping, BusinessTypes, Interests, CreditCardInstitutes,
        AddressFreeField1, AddressFreeField2, AddressFreeField3, Ranks, Functions, PersonFreeField1};
    productKey().setNumber("Language", static_cast<std::uint32_t>(c.language));
    ASSERT_TRUE(contact_->Create());
    const bool german = c.language == 7;
    WMenu* shown = contact_->GetMenu();
    WMenu* held = german ? contact_->GetEnglishMenu() : contact_->GetGermanMenu();
    ASSERT_EQ(shown, german ? contact_->GetGermanMenu() : contact_->GetEnglishMenu());
    EXPECT_EQ(contact_->GetText(), "rur.rorov");

    int commands = 0;
    for (const ContactMenuLine& line : ContactMenuLines()) {
        if (line.command == MenuCommand::None)
            continue;
        ++commands;
        SCOPED_TRACE(MenuId(line.command));
        for (WMenu* menu : {shown, held}) {
            const bool menuGerman = menu == contact_->GetGermanMenu();
            WMenuItem* item = menu->FindItem(MenuId(line.command));
            ASSERT_NE(item, nullptr);
            const std::string design = menuGerman ? line.german : line.english;
            if (menu == shown && fieldNamed.contains(line.command)) {
                EXPECT_FALSE(item->GetText().empty());
                EXPECT_EQ(item->GetText().find("???"), std::string::npos) << item->GetText();
            } else {
                EXPECT_EQ(item->GetText(), design);
            }
            EXPECT_EQ(item->GetHint(), menuGerman ? line.germanHint : line.englishHint);
        }
    }
    EXPECT_EQ(commands, 67);
    for (WMenu* menu : {shown, held}) {
        EXPECT_FALSE(menu->FindItem(MenuId(MenuCommand::Synchronize))->IsEnabled());
        EXPECT_TRUE(menu->FindItem(MenuId(MenuCommand::UseGlobalSettings))->GetChecked());
        EXPECT_EQ(menu->FindItem(MenuId(MenuCommand::German))->GetChecked(), menu == contact_->GetGermanMenu());
        EXPECT_EQ(menu->FindItem(MenuId(MenuCommand::English))->GetChecked(), menu == contact_->GetEnglishMenu());
        // The form-printing popup lost its placeholder and waits for the print forms; the
        // shown language's print popup begins with its three document templates.
        WMenuItem* print = popupHolding(menu, MenuCommand::DailyReports);
        ASSERT_NE(print, nullptr);
        const int templates = menu == shown ? 3 : 0;
        ASSERT_EQ(print->GetItemCount(), templates + 3);
        EXPECT_TRUE(print->GetItem(templates)->IsSeparator());
        EXPECT_TRUE(print->GetItem(templates + 2)->IsPopup());
        EXPECT_EQ(print->GetItem(templates + 2)->GetItemCount(), 0);
    }
    // Global settings and the normal font, as nothing else is stored.
    EXPECT_FALSE(shown->FindItem(MenuId(MenuCommand::UsePersonalSettings))->GetChecked());
    EXPECT_FALSE(shown->FindItem(MenuId(MenuCommand::LargeFont))->GetChecked());
    EXPECT_TRUE(shown->FindItem(MenuId(MenuCommand::NormalFont))->GetChecked());

    WTabControl* tabs = contact_->GetTabControl();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetTabCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tabs->GetTabText(i), c.tabs[static_cast<std::size_t>(i)]) << i;
    // Only the selected tab's page is made at start; the others when their tab is first selected.
    EXPECT_EQ(tabs->GetSelected(), PAGE_SEARCH);
    EXPECT_NE(contact_->CreatedContactPage(PAGE_SEARCH), nullptr);
    for (int page : {PAGE_ADDRESS, PAGE_PERSON, PAGE_REPORT, PAGE_EMAIL}) {
        EXPECT_EQ(contact_->CreatedContactPage(page), nullptr) << page;
        EXPECT_EQ(tabs->GetPage(page), nullptr) << page;
    }
    for (int page : {PAGE_ADDRESS, PAGE_PERSON, PAGE_REPORT, PAGE_EMAIL}) {
        ASSERT_TRUE(tabs->SetSelected(page));
        ASSERT_NE(contact_->CreatedContactPage(page), nullptr) << page;
        EXPECT_EQ(tabs->GetPage(page), contact_->CreatedPageForm(page)) << page;
        EXPECT_EQ(tabs->GetTabText(page), c.tabs[static_cast<std::size_t>(page)]) << page;
    }
    ASSERT_TRUE(tabs->SetSelected(PAGE_SEARCH));
    for (int page : {PAGE_SEARCH, PAGE_ADDRESS, PAGE_PERSON, PAGE_REPORT, PAGE_EMAIL}) {
        EXPECT_NE(contact_->GetContactPage(page), nullptr) << page;
        EXPECT_EQ(tabs->GetPage(page), contact_->GetPageForm(page)) << page;
        // Only the selected tab's page is in view.
        EXPECT_EQ(contact_->GetPageForm(page)->GetWidget()->isVisible(), page == tabs->GetSelected()) << page;
    }
    const QPixmap picture = contact_->GetWidget()->grab();
    EXPECT_GT(picture.width(), 500);
    EXPECT_TRUE(picture.save(QString::fromStdString(std::string(RUR_TEST_BIN_DIR) + c.screenshot)));
}

TEST_F(MainWindowTest, APageMadeAfterStartTakesTheFontSizeTheOthersWereGiven)
{
    ASSERT_TRUE(contact_->Create());
    ASSERT_EQ(contact_->CreatedContactPage(PAGE_ADDRESS), nullptr);
    ASSERT_EQ(contact_->CreatedContactPage(PAGE_PERSON), nullptr);
    // The font command reaches the pages made so far; the address page comes later, by its tab,
    // the person page when the window asks for it.
    EXPECT_TRUE(contact_->eng_ViewGeneralFontLarge_Click(10, false));
    EXPECT_EQ(contact_->CreatedPageForm(PAGE_SEARCH)->GetFont().GetDescription().pointSize, 10);
    ASSERT_TRUE(contact_->GetTabControl()->SetSelected(PAGE_ADDRESS));
    WModelessDialog* address = contact_->CreatedPageForm(PAGE_ADDRESS);
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->GetFont().GetDescription().pointSize, 10);
    EXPECT_EQ(address->GetFont().GetDescription().face, "Arial");  // the command keeps a page's face
    EXPECT_TRUE(address->GetWidget()->isVisible());
    WModelessDialog* person = contact_->GetPageForm(PAGE_PERSON);
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->GetFont().GetDescription().pointSize, 10);
    EXPECT_FALSE(person->GetWidget()->isVisible());
    EXPECT_EQ(contact_->GetTabControl()->GetPage(PAGE_PERSON), person);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, MainWindowLanguageTest,
    ::testing::Values(LanguageCase{7, "main_window_de.png", {"Suche", "Adresse", "Person", "Historie", "Email"}},
                      LanguageCase{9, "main_window_en.png", {"Search", "Address", "Person", "History", "Email"}}),
    [](const ::testing::TestParamInfo<LanguageCase>& info) {
        return info.param.language == 7 ? std::string("German") : std::string("English");
    });

TEST_F(MainWindowTest, ConnectionsAndQueriesAreReadyAfterCreation)
{
    ASSERT_TRUE(contact_->Create());
    EXPECT_TRUE(contact_->transaction_1.IsConnected());
    EXPECT_TRUE(contact_->transaction_message.IsConnected());
    EXPECT_EQ(WTransaction::Find("Contact::transaction_1"), &contact_->transaction_1);
    EXPECT_EQ(contact_->GetTransaction(), &contact_->transaction_1);
    // The shipped database holds the "none" type and the countries D, A and CH.
    EXPECT_TRUE(contact_->query_types.IsOpen());
    ASSERT_TRUE(contact_->query_countrycode.IsOpen());
    EXPECT_EQ(contact_->query_countrycode.GetRowCount(), 16);  // the shipped countries and "none"
    EXPECT_EQ(contact_->GetDatabaseVersion(), 7);
    // The follow-up thread's count runs on its own connection as written.
    ASSERT_TRUE(contact_->transaction_checknextaction.Connect());
    contact_->query_checknextaction.SetParameter(1, WDataValue(std::int64_t{1}));
    contact_->query_checknextaction.SetParameter(2, WDataValue(std::int64_t{1}));
    ASSERT_TRUE(contact_->query_checknextaction.Open());
    EXPECT_EQ(contact_->query_checknextaction.GetLong(1), 0);
    contact_->query_checknextaction.Close();
    // Every other query is bound to its connection by name.
    for (const char* name : {"Contact::query_update", "Contact::query_newaddressid", "Contact::query_checkdb",
                             "Contact::query_exportprintdata"}) {
        WQuery* query = WQuery::Find(name);
        ASSERT_NE(query, nullptr) << name;
        EXPECT_EQ(query->GetTransaction(), &contact_->transaction_1) << name;
    }
}

TEST_F(MainWindowTest, WithoutLoginNoRightIsGrantedAndIdsComeFromTheClientRange)
{
    productKey().setText("SyncClientId", "3");
    ASSERT_TRUE(contact_->Create());
    EXPECT_FALSE(contact_->IsLoggedIn());
    EXPECT_EQ(contact_->GetSettingsKey(), kProductKey);
    for (int operation : {apprights::RIGHT_READ, apprights::RIGHT_EDIT, apprights::RIGHT_CREATE,
                           apprights::RIGHT_DELETE, apprights::RIGHT_ADMIN})
        EXPECT_FALSE(contact_->CheckUserRight(operation)) << operation;
    EXPECT_EQ(contact_->GetNextId("address", "addressid"), 3u * 16777216u + 1u);
    EXPECT_EQ(contact_->GetNextId("address; drop table address", "addressid"), 0u);

    // The rights test judges the current record's owner.
    apprights::LoginInfo& login = contact_->GetLoginInfo();
    login.UserId = 7;
    login.Set(apprights::Right::OwnEdit, true);
    contact_->SetAddressId(12, 0, 4, 7);
    EXPECT_TRUE(contact_->CheckUserRight(apprights::RIGHT_EDIT));
    contact_->SetOwner(8, 4);
    EXPECT_FALSE(contact_->CheckUserRight(apprights::RIGHT_EDIT));
    EXPECT_EQ(contact_->GetAddressId(), 12);
    EXPECT_EQ(contact_->GetOwnerGroupId(), 4);
}

TEST_F(MainWindowTest, LoginAtCreationChoosesTheUsersSettingsKeyAndFontSize)
{
    setPassword("start-pw");
    productKey().setText("DefaultLogonName", "Administrator");
    productKey().setText("UseGlobalSettings", "0");
    win::RegistryKey(win::Hive::LocalMachine, std::string(kProductKey) + "\\Users\\Administrator")
        .setText("FontSize", "10");
    TestDriver::QueueDialogScript([](WDialog* dialog) {
        auto* login = static_cast<Login*>(dialog);
        TestDriver::SetText(login->tb_login_password, "start-pw");
        TestDriver::Click(login->btn_login_ok);
    });
    ASSERT_TRUE(contact_->Create());
    EXPECT_TRUE(contact_->IsLoggedIn());
    EXPECT_EQ(contact_->GetLoginInfo().UserName, "Administrator");
    EXPECT_TRUE(contact_->CheckUserRight(apprights::RIGHT_ADMIN));
    EXPECT_EQ(contact_->GetDefaultGroupId(), 1);
    EXPECT_EQ(contact_->GetSettingsKey(), std::string(kProductKey) + "\\Users\\Administrator");
    EXPECT_EQ(contact_->GetFontSize(), 10);
    WMenu* menu = contact_->GetMenu();
    EXPECT_TRUE(menu->FindItem(MenuId(MenuCommand::UsePersonalSettings))->GetChecked());
    EXPECT_FALSE(menu->FindItem(MenuId(MenuCommand::UseGlobalSettings))->GetChecked());
    EXPECT_TRUE(menu->FindItem(MenuId(MenuCommand::LargeFont))->GetChecked());
    EXPECT_FALSE(menu->FindItem(MenuId(MenuCommand::NormalFont))->GetChecked());
}

}  // namespace

// A window deleted without being closed (as at the end of a failed run, or in a test) still
// saves its search grid under its own settings key, and nothing lands elsewhere in the hive.
TEST_F(MainWindowTest, AWindowDeletedWithoutACloseSavesThePagesUnderItsSettingsKey)
{
    createLoggedIn();
    const std::string settingsKey = contact_->GetSettingsKey();
    // The user drags the first column of the search grid to a width of its own.
    WForm* search = contact_->GetPageForm(PAGE_SEARCH);
    ASSERT_NE(search, nullptr);
    auto* grid = dynamic_cast<WGrid*>(search->FindControl("grid_search_address"));
    ASSERT_NE(grid, nullptr);
    grid->SetColumnWidth(0, 150);
    contact_.reset();

    EXPECT_EQ(win::regSubKeys(win::Hive::LocalMachine, ""), std::vector<std::string>{"Software"});
    bool widthsSaved = false;
    const win::RegistryKey settings(win::Hive::LocalMachine, settingsKey);
    for (const std::string& name : settings.subKeyNames()) {
        if (name.rfind("SearchGrid", 0) == 0 && settings.subKey(name).text("ColumnWidth0") == "150")
            widthsSaved = true;
    }
    EXPECT_TRUE(widthsSaved);
}

// The window comes back on its screen, title bar included, and maximised when it was.
TEST_F(MainWindowTest, TheWindowComesBackOnItsScreenAndMaximisedWhenItWas)
{
    auto start = [this] {
        contact_.reset();  // one main window at a time
        contact_ = std::make_unique<Contact>();
        createLoggedIn();
        contact_->Show();
        ProcessPendingEvents();
    };
    // The frame's top left corner, title bar included, lies on the screen's work area (the
    // window may be wider than a small screen: its design size is its least).
    auto titleBarOnScreen = [this] {
        const WRect area = contact_->GetScreenWorkArea();
        const WRect frame = contact_->GetFrameRect();
        return frame.x >= area.x && frame.y >= area.y && frame.x < area.x + area.width &&
               frame.y < area.y + area.height;
    };
    start();
    ASSERT_FALSE(contact_->IsMaximized());
    contact_->SetMaximized(true);
    ProcessPendingEvents();
    ASSERT_TRUE(contact_->IsMaximized());
    ASSERT_TRUE(contact_->Close());  // the administrator is not asked

    start();
    EXPECT_TRUE(contact_->IsMaximized());
    contact_->SetMaximized(false);
    ProcessPendingEvents();
    EXPECT_TRUE(titleBarOnScreen());
    ASSERT_TRUE(contact_->Close());  // the administrator is not asked

    // The size the window was left at comes back as a normal window.
    start();
    EXPECT_FALSE(contact_->IsMaximized());
    EXPECT_TRUE(titleBarOnScreen());
}

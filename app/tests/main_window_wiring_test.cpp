// The main window at work after its first show: its background threads report back to the
// window thread (the follow-up menu item, the birthday reminder, the address page's city
// lookup) and are stopped at close; record navigation with F6 to F9 and the address page's
// buttons moves the search page's cursor and refreshes the selected page.
#include "app/contact.h"
#include "base/core/contact_page.h"
#include "app/login.h"
#include "app/tests/contact_fixture.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wclipboard.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/oledate.h"
#include "platform/win/registry.h"
#include "platform/secret/password_hash.h"
#include "records/address/address_form.h"
#include "records/person/person_form.h"
#include "search/search_form.h"
#include "syncctl/sync_state.h"
#include "tools/settings/rename_db_field.h"
#include "platform/forms/wlists.h"
#include "base/ui/ui_text.h"
#include "app/tests/process_until.h"

#include <gtest/gtest.h>

#include <cstdio>

using testsupport::ContactTest;

namespace {

// Registry path below HKEY_LOCAL_MACHINE that the tests share with the main window: they put
// settings here before the window is created and read back what it stored.
constexpr const char* kProductKey = "Software\\RUR\\rur.rorov";

win::RegistryKey productKey()
{
    return win::RegistryKey(win::Hive::LocalMachine, kProductKey);
}

using testsupport::processUntil;

// Adds to the contact fixture what the tests here repeat: reading the follow-up tick, reaching two
// pages by their real type, and the walk from login to an opened address.
class MainWindowWiringTest : public ContactTest {
protected:
    // A null menu or a missing item counts as unchecked, so a false result alone does not prove
    // that the item exists. The expectation that both menus become checked, in the first test,
    // covers that.
    bool followUpChecked(WMenu* menu)
    {
        WMenuItem* item = menu ? menu->FindItem(MenuId(MenuCommand::ShowFollowUpAtStart)) : nullptr;
        return item && item->GetChecked();
    }

    // Gives null when the page is not a SearchForm; callers assert on the result before they use
    // its controls.
    SearchForm* searchPage() { return dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH)); }
    AddressForm* addressPage() { return dynamic_cast<AddressForm*>(contact_->GetContactPage(PAGE_ADDRESS)); }

    // Logs in, shows the window, finds the addresses in Berlin and opens the first on the
    // address page.
    void openFirstBerlinAddress()
    {
        createLoggedIn();
        contact_->Show();
        ProcessPendingEvents();
        SearchForm* search = searchPage();
        // A failed ASSERT leaves only this helper, not the test that called it. Callers therefore
        // have to check HasFatalFailure() before they go on.
        ASSERT_NE(search, nullptr);
        TestDriver::SetText(search->tb_search_city, "Berlin");
        ASSERT_TRUE(TestDriver::Click(search->btn_search_search));
        // The cursor is put on the first hit before the tab changes, so that the address page has
        // a current record to show when it is selected.
        search->MoveFirst();
        ASSERT_TRUE(contact_->GetTabControl()->SetSelected(PAGE_ADDRESS));
    }
};

// Follows one window from Create to Close. The results of the threads are polled with
// processUntil, because they arrive as events in the window thread at no fixed time.
TEST_F(MainWindowWiringTest, BackgroundThreadsReportToTheWindowAndStopAtClose)
{
    // A person whose birthday is today, with the reminder on.
    const win::SystemTime today = win::localTimeNow();
    // Room for the ten characters of a date such as 1980-12-05 and the closing zero.
    char birthdate[16];
    // On 29 February the text becomes 1980-03-01. That birthday is tomorrow rather than today,
    // which still lies within the seven reminder days set below.
    std::snprintf(birthdate, sizeof birthdate, "1980-%02d-%02d", today.month == 2 && today.day == 29 ? 3 : today.month,
                  today.month == 2 && today.day == 29 ? 1 : today.day);
    execute("insert into address (addressid, userid, groupid, companyname, city) values (50, 1, 1, 'Birthday Ltd', "
            "'Bonn');"
            "insert into person (personid, addressid, defaultperson, surname, birthdate, birthdate_remind) values "
            "(60, 50, 1, 'Born', '" + std::string(birthdate) + "', 1)");
    // Both settings have to be in the registry before the window is created and its threads start,
    // or the run would use whatever was there before.
    productKey().setText("Birthdate_Remind_Days", "7");
    productKey().setText("ShowNextAction", "1");
    ASSERT_TRUE(contact_->Create());
    // Unchecked between Create and Show: this makes the tick seen later proof that something after
    // Show set it, and not the creation of the menu.
    ASSERT_FALSE(followUpChecked(contact_->GetGermanMenu()));

    contact_->Show();
    ProcessPendingEvents();
    // The three conditions must hold together in one poll, in whatever order the reports come in.
    // Both language menus are asked, since each has its own item.
    EXPECT_TRUE(processUntil([&] {
        return followUpChecked(contact_->GetGermanMenu()) && followUpChecked(contact_->GetEnglishMenu()) &&
               addressPage()->IsLookupCityEnabled();
    }));
    // Only the presence of the value is checked, as its content depends on the day of the run.
    // Waiting for it here also keeps Close from coming too early.
    EXPECT_TRUE(processUntil([&] { return productKey().text("DayOfYear").has_value(); }));

    // Queued before Close, because the question is asked while Close runs and nobody is there to
    // answer it.
    TestDriver::QueueMessageBoxAnswer(IDYES);  // the question before closing
    contact_->Close();
    // The log is taken after the close, so that messages written while the threads are being
    // stopped are in it as well.
    const std::string log = logAfterEnd();
    EXPECT_NE(log.find("birthday reminder due"), std::string::npos) << log;
    EXPECT_NE(log.find("Contact::CheckLookupCity - connected"), std::string::npos) << log;
    EXPECT_EQ(log.find("thread did not terminate"), std::string::npos) << log;
}

// The counterpart to the test above: with the setting at 0 nothing may tick the item. Since an
// absence cannot be waited for, the test waits for a later report instead.
TEST_F(MainWindowWiringTest, WithoutShowNextActionTheMenuItemStaysUnchecked)
{
    productKey().setText("ShowNextAction", "0");
    ASSERT_TRUE(contact_->Create());
    contact_->Show();
    // The post-code report arrives after the follow-up report; by then both were handled.
    ASSERT_TRUE(processUntil([&] { return addressPage()->IsLookupCityEnabled(); }));
    EXPECT_FALSE(followUpChecked(contact_->GetGermanMenu()));
    EXPECT_FALSE(followUpChecked(contact_->GetEnglishMenu()));
}

// The search gives the rows Alpha/Ant, Alpha/Bee, Beta/Cat and Gamma/Dog. Moves go by address and
// not by row: Next from Ant passes Bee and lands on Beta.
TEST_F(MainWindowWiringTest, NavigationMovesTheSearchCursorAndRefreshesTheSelectedPage)
{
    // Three addresses in Berlin; the first has two persons, so Next skips its second row.
    execute("insert into address (addressid, userid, groupid, companyname, city) values (1, 1, 1, 'Alpha', 'Berlin');"
            "insert into address (addressid, userid, groupid, companyname, city) values (2, 1, 1, 'Beta', 'Berlin');"
            "insert into address (addressid, userid, groupid, companyname, city) values (3, 1, 1, 'Gamma', 'Berlin');"
            "insert into person (personid, addressid, defaultperson, surname) values (11, 1, 1, 'Ant');"
            "insert into person (personid, addressid, defaultperson, surname) values (12, 1, 0, 'Bee');"
            "insert into person (personid, addressid, defaultperson, surname) values (21, 2, 1, 'Cat');"
            "insert into person (personid, addressid, defaultperson, surname) values (31, 3, 1, 'Dog')");
    createLoggedIn();
    contact_->Show();
    ProcessPendingEvents();

    SearchForm* search = searchPage();
    ASSERT_NE(search, nullptr);
    TestDriver::SetText(search->tb_search_city, "Berlin");
    ASSERT_TRUE(TestDriver::Click(search->btn_search_search));
    // One row for each person, not for each address: 2 + 1 + 1 = 4.
    ASSERT_EQ(search->GetResultCount(), 4);
    search->MoveFirst();
    ASSERT_EQ(contact_->GetAddressId(), 1);

    WTabControl* tabs = contact_->GetTabControl();
    // The address page has to be the selected one during the steps, because a move refreshes only
    // the selected page.
    ASSERT_TRUE(tabs->SetSelected(PAGE_ADDRESS));
    AddressForm* address = addressPage();
    auto* company = dynamic_cast<WTextBox*>(address->FindControl("tb_address_companyname"));
    ASSERT_NE(company, nullptr);
    EXPECT_EQ(company->GetText(), "Alpha");
    // Looks the button up once and returns a click for later use. It reports a missing button with
    // EXPECT, since ASSERT cannot be used in a function that returns a value.
    const auto button = [address](const char* name) {
        WControl* control = address->FindControl(name);
        EXPECT_NE(control, nullptr) << name;
        return [control] { TestDriver::Click(control); };
    };

    // One move and the state expected after it. The address id shows that the cursor moved, the
    // company name that the page was refreshed; either could fail without the other.
    struct Step {
        const char* name;
        std::function<void()> move;
        int addressId;
        const char* company;
    };
    // The accelerators F6 to F9 arrive as commands 11000 to 11003 with notification code 1.
    const auto key = [this](int command) { return [this, command] { contact_->ExecuteCommand(command, 1); }; };
    // The order matters, as each step starts where the one before it ended. For example, "last
    // button" leaves Gamma, so the first F7 gives Beta and the second Alpha.
    const Step steps[] = {
        {"next skips the second person of the address", [this] { contact_->AddressMoveNextForm(); }, 2, "Beta"},
        {"next button", button("btn_address_movenext"), 3, "Gamma"},
        {"next at the end stays", [this] { contact_->AddressMoveNextForm(); }, 3, "Gamma"},
        {"previous button", button("btn_address_moveprevious"), 2, "Beta"},
        {"first button", button("btn_address_movefirst"), 1, "Alpha"},
        {"last button", button("btn_address_movelast"), 3, "Gamma"},
        {"F7 from the last row", key(11001), 2, "Beta"},
        {"F7 to the first address", key(11001), 1, "Alpha"},
        {"F9", key(11003), 3, "Gamma"},
        {"F6", key(11000), 1, "Alpha"},
        {"F8", key(11002), 2, "Beta"},
    };
    for (const Step& step : steps) {
        // Adds the step's name to failure messages, which would otherwise all point to the same
        // two lines.
        SCOPED_TRACE(step.name);
        step.move();
        EXPECT_EQ(contact_->GetAddressId(), step.addressId);
        EXPECT_EQ(company->GetText(), step.company);
    }
    // The search page is refreshed only while it is the selected one.
    ASSERT_TRUE(tabs->SetSelected(PAGE_SEARCH));
    // The last step left the cursor on address 2, so the id 1 below can only come from this move.
    contact_->AddressMoveFirstForm();
    EXPECT_EQ(contact_->GetAddressId(), 1);
}

// Pages are made when first shown: the person page shown before the address page ever was
// still has its title and salutation lists, and a new surname gets its letter salutation.
TEST_F(MainWindowWiringTest, PersonPageShownFirstHasItsListsAndWritesTheSalutation)
{
    // The person refers to title 1 and salutation 1; these two rows supply the "Dr." and "Herr"
    // expected in the boxes and in the letter salutation.
    execute("insert into title (titleid, titletext, titletextaddr) values (1, 'Dr.', 'Dr.');"
            "insert into anrede (refid, reftext) values (1, 'Herr');"
            "insert into address (addressid, userid, groupid, companyname, city) values (1, 1, 1, 'Alpha', 'Berlin');"
            "insert into person (personid, addressid, defaultperson, titleid, refid, surname) values "
            "(11, 1, 1, 1, 1, 'Ant')");
    createLoggedIn();
    contact_->Show();
    ProcessPendingEvents();
    SearchForm* search = searchPage();
    ASSERT_NE(search, nullptr);
    TestDriver::SetText(search->tb_search_city, "Berlin");
    ASSERT_TRUE(TestDriver::Click(search->btn_search_search));
    search->MoveFirst();
    // Secures the precondition of the test: selecting the search page and moving its cursor have
    // not made the address page. CreatedContactPage is used because it reports a page without the
    // test asking for one.
    ASSERT_EQ(contact_->CreatedContactPage(PAGE_ADDRESS), nullptr);
    ASSERT_TRUE(contact_->GetTabControl()->SetSelected(PAGE_PERSON));
    ProcessPendingEvents();

    auto* person = dynamic_cast<PersonForm*>(contact_->CreatedContactPage(PAGE_PERSON));
    ASSERT_NE(person, nullptr);
    auto* title = dynamic_cast<WComboBox*>(person->FindControl("cb_person_title"));
    auto* salutation = dynamic_cast<WComboBox*>(person->FindControl("cb_person_salutation"));
    auto* surname = dynamic_cast<WTextBox*>(person->FindControl("tb_person_surname"));
    ASSERT_TRUE(title && salutation && surname);
    EXPECT_EQ(title->GetText(), "Dr.");
    EXPECT_EQ(salutation->GetText(), "Herr");
    // Entering, changing and leaving the field imitates a user. No save is called, so leaving the
    // field must be enough to store the name.
    TestDriver::FocusIn(surname);
    TestDriver::SetText(surname, "Berger");
    TestDriver::FocusOut(surname);
    ProcessPendingEvents();

    // Reads the row through a transaction of its own, so the check sees what reached the database
    // file and not what the page displays.
    WTransaction check;
    check.SetDatabaseFile(program_ + "Database/qortarvo_database.DB");
    ASSERT_TRUE(check.Connect());
    WQuery stored(&check);
    // ifnull makes a missing salutation readable as "<null>" in a failure, distinct from an empty
    // one. GetString counts the columns from 1.
    ASSERT_TRUE(stored.Open("select surname, ifnull(saluttext, '<null>') from person where personid = 11"));
    EXPECT_EQ(stored.GetString(1), "Berger");
    EXPECT_EQ(stored.GetString(2), "Sehr geehrter Herr Dr. Berger");
}

}  // namespace

// Clicks the same button twice and changes only the setting in between, so a difference in the
// clipboard text comes from the setting.
TEST_F(MainWindowWiringTest, TheClipboardButtonCopiesTheLayoutOfTheSettings)
{
    execute("insert into address (addressid, userid, groupid, companyname, street, zip_street, city)"
            " values (1, 1, 1, 'Alpha GmbH', 'Hauptstr. 1', '10115', 'Berlin');"
            "insert into person (personid, addressid, defaultperson, firstname, surname, fax)"
            " values (11, 1, 1, 'Eva', 'Ant', '030 123')");
    openFirstBerlinAddress();
    // Without this the test would go on with a page that may not be there.
    if (HasFatalFailure())
        return;
    WControl* button = addressPage()->FindControl("btn_address_clipboard");
    ASSERT_NE(button, nullptr);

    // No setting: the street address; "3": the fax address.
    TestDriver::Click(button);
    // Kept as a copy, because the second click replaces the clipboard's content.
    const std::string street = GetClipboardText();
    EXPECT_NE(street.find("Alpha GmbH"), std::string::npos) << street;
    EXPECT_NE(street.find("Hauptstr. 1"), std::string::npos) << street;
    EXPECT_NE(street.find("Berlin"), std::string::npos) << street;

    // Written under the root and key the window itself names, while it is running: the next click
    // has to pick it up without a restart.
    win::regSetValue(contact_->GetRegistryRoot(), contact_->GetSettingsKey(), "CopyClipboardDefault",
                     win::RegValue::ofText("3"));
    TestDriver::Click(button);
    const std::string fax = GetClipboardText();
    EXPECT_NE(fax.find("Fax: 030 123"), std::string::npos) << fax;
    EXPECT_EQ(fax.find("Hauptstr. 1"), std::string::npos) << fax;
}

TEST_F(MainWindowWiringTest, DiallingFollowUpsAndRenamingOfTheAddressPageReachTheMainWindow)
{
    execute("insert into address (addressid, userid, groupid, companyname, city) values (1, 1, 1, 'Alpha', 'Berlin');"
            "insert into person (personid, addressid, defaultperson, surname, phone1) values (11, 1, 1, 'Ant', '030 1')");
    openFirstBerlinAddress();
    if (HasFatalFailure())
        return;
    AddressForm* page = addressPage();
    // Comes after login and search, so that the check for no message boxes concerns only the
    // commands below.
    TestDriver::Reset();

    for (const char* name : {"btn_address_phone1", "btn_address_nextaction", "btn_address_newnextaction"})
        ASSERT_TRUE(TestDriver::Click(page->FindControl(name))) << name;
    TestDriver::RightClick(page->FindControl("cb_address_branch"));
    WPopupMenu* branchMenu = page->GetPopupMenu("ID_AddressForm_GerEditBranch");
    ASSERT_NE(branchMenu, nullptr);
    // The rename command opens the rename dialog for the branch field.
    int renamedField = -1;
    // Queued before the menu command that opens the dialog. EndDialog closes whatever dialog
    // appears, so the test does not hang on it; renamedField stays -1 if it was not the rename
    // dialog.
    TestDriver::QueueDialogScript([&renamedField](WDialog* dialog) {
        if (auto* rename = dynamic_cast<RenameDbField*>(dialog))
            renamedField = rename->FieldNumber;
        dialog->EndDialog(0);
    });
    ASSERT_TRUE(TestDriver::ChooseMenuItem(branchMenu->FindItem(10001)));
    ProcessPendingEvents();
    EXPECT_TRUE(TestDriver::GetMessageBoxes().empty());
    EXPECT_EQ(renamedField, 3);

    const std::string log = logAfterEnd();
    // Counts how often a text occurs. The search resumes one character after each hit, so
    // overlapping hits would count too.
    const auto count = [&log](const std::string& text) {
        std::size_t found = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++found;
        return found;
    };
    // No dialler is configured: the button is hidden, and its command only logs.
    EXPECT_EQ(count("Contact::MakePhoneCall - TAPI not configured(2)"), 1u) << log;
    // Both follow-up buttons open the follow-up window (closed at once when nobody attends).
    EXPECT_EQ(count("Contact::OpenNextAction"), 0u) << log;
    // The number dialled is a record's data and stays out of the log.
    EXPECT_EQ(log.find("030 1"), std::string::npos);
}

namespace {

TEST_F(MainWindowWiringTest, TheSynchronisationCommandOpensTheServerDatabaseSettings)
{
    // Set before login, so that the window starts with id 3 and the dialog has a known value to
    // show.
    productKey().setText("SyncClientId", "3");
    createLoggedIn();
    contact_->Show();
    ProcessPendingEvents();
    TestDriver::Reset();
    int shownId = -1;
    std::size_t popupsWhileOpen = 0;
    // Runs while the dialog is open: it notes the id shown before choosing another, counts the
    // popups, then closes with the dialog's own button so that the new id is taken over. Any other
    // dialog is just ended, which leaves shownId at -1.
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* settings = dynamic_cast<SyncState*>(dialog);
        if (!settings) {
            dialog->EndDialog(0);
            return;
        }
        shownId = settings->cb_syncstate_clientid->GetSelected();
        popupsWhileOpen = contact_->GetPopups().size();
        TestDriver::PickComboEntry(settings->cb_syncstate_clientid, 9);
        TestDriver::Click(settings->btn_syncstate_close);
    });
    ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::SyncRorov)));
    ProcessPendingEvents();
    EXPECT_EQ(shownId, 3);
    EXPECT_EQ(popupsWhileOpen, 1u);
    EXPECT_TRUE(contact_->GetPopups().empty());
    // The main window holds the new id at once.
    EXPECT_EQ(contact_->GetSyncClientId(), 9);
    EXPECT_EQ(productKey().text("SyncClientId"), "9");
    // Exactly one box, the restart notice, is expected; the Reset above keeps boxes from the login
    // out of this count.
    const auto boxes = TestDriver::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GetUiText("syncstate_restart"));
    EXPECT_EQ(logAfterEnd().find("command 1093 is not available"), std::string::npos);
}

}  // namespace

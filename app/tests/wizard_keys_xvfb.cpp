// Keys in wizards, at login and on the search page, pressed as the window system delivers them
// on an X server: Enter presses the button that stands as Next or Finish, every wizard page opens
// with a control focused (a page that begins with a box in that box, the handheld wizard's
// password page with its user chosen in the password box, the password typed before selected
// when it is shown again, the archive settings' sender page in its new-sender box), Enter in the
// archive settings' new-sender box adds the sender, the password typed at once after a login with
// a preselected user goes into the password box, a refused password (at the login, in the
// handheld wizard) is typed over at the next try, Escape in the login does what its Cancel does and the box after a
// cancel says who stays logged in, and Tab reaches every control of the search page. What the
// keys did is read back from the database and the registry. Runs under xvfb-run
// (app/CMakeLists.txt).
#include "app/login.h"
#include "app/tests/mail_of_fink.h"
#include "app/tests/process_until.h"
#include "app/tests/shown_boxes.h"
#include "app/tests/stored_address.h"
#include "app/tests/xvfb_keys_fixture.h"
#include "base/core/contact_page.h"
#include "base/ui/ui_text.h"
#include "conduit/hotsync/registrations.h"
#include "email/email_form.h"
#include "email/references/references_wizard.h"
#include "email/settings/archive_settings_wizard.h"
#include "email/settings/core/wizard_flow.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/format_message.h"
#include "platform/win/registry.h"
#include "search/search_form.h"
#include "syncctl/palmsync/install_palm_sync.h"
#include "tests/support/screenshot_folder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using testsupport::kActivationBoundMs;
using testsupport::kMailOfFink;
using testsupport::processUntil;
using testsupport::XvfbKeysTest;

namespace {

class WizardKeysTest : public XvfbKeysTest {
protected:
    EmailForm* emailPage() { return dynamic_cast<EmailForm*>(contact_->GetContactPage(PAGE_EMAIL)); }

    // The e-mail page on Fink's address with its one mail shown.
    void showFinksMail()
    {
        contact_->SetAddressId(1, 11, 1, 1);
        ASSERT_TRUE(contact_->GetTabControl()->SetSelected(PAGE_EMAIL));
        auto* grid = dynamic_cast<WGrid*>(emailPage()->FindControl("grid_email"));
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(processUntil([&] { return !emailPage()->IsLoading() && grid->GetRowCount() == 1; }));
        grid->SetCurrentRow(0);
        auto* senders = dynamic_cast<WListBox*>(emailPage()->FindControl("lb_email_from"));
        ASSERT_NE(senders, nullptr);
        ASSERT_TRUE(processUntil([&] { return !emailPage()->IsResolving() && senders->GetCount() == 1; }));
    }

    // The references wizard for the mail's sender, opened by the right mouse button on its entry.
    void openReferencesWizard()
    {
        auto* senders = qobject_cast<QListWidget*>(emailPage()->FindControl("lb_email_from")->GetWidget());
        ASSERT_NE(senders, nullptr);
        // Through the window, as the window system hands a click over: the right button raises the
        // context-menu event there.
        const QPoint at = senders->viewport()->mapTo(senders->window(),
                                                     senders->visualItemRect(senders->item(0)).center());
        QTest::mouseClick(senders->window()->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
        ProcessPendingEvents();
    }

    // A click on an option's round button, which the option's middle may lie beyond.
    static void clickOption(WControl* option)
    {
        QWidget* widget = option->GetWidget();
        click(widget, QPoint(6, widget->height() / 2));
    }

    // The archive switched on, a mailbox typed into its boxes and the existing network chosen,
    // each page left by Enter: the sender page.
    static void toSenderPage(EmailArchiveSettingsWizard& wizard)
    {
        clickOption(wizard.page1.rb_activate);
        press(Qt::Key_Return);
        ASSERT_EQ(wizard.GetActivePage(), emailsettings::kPageMailbox);
        const std::pair<WTextBox*, const char*> mailbox[] = {{wizard.page3.tb_emailadr, "anna@firma.de"},
                                                             {wizard.page3.tb_pop3server, "pop.firma.de"},
                                                             {wizard.page3.tb_pop3port, "110"},
                                                             {wizard.page3.tb_password, "Geheim-1"}};
        for (const auto& [box, text] : mailbox) {
            click(box);
            press(Qt::Key_A, Qt::ControlModifier);
            type(text);
        }
        press(Qt::Key_Return);
        ASSERT_EQ(wizard.GetActivePage(), emailsettings::kPageNetwork);
        clickOption(wizard.page4.rb_existing);
        press(Qt::Key_Return);
        ASSERT_EQ(wizard.GetActivePage(), emailsettings::kPageSenders);
    }

    std::string registryText(const std::string& name)
    {
        return win::RegistryKey(contact_->GetRegistryRoot(), contact_->GetProductKey()).text(name).value_or("<none>");
    }

    // The control that has the focus takes keys: enabled, shown, and reached by Tab.
    static bool focusOnAControl(QWidget* window)
    {
        QWidget* focus = QApplication::focusWidget();
        return focus && focus->window() == window && focus != window && focus->isEnabled() && focus->isVisible() &&
               (focus->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
    }
};

// --- Wizards -----------------------------------------------------------------------------------

// The references wizard opens on the chosen option "do nothing"; an arrow key chooses "remove the
// link" (Next then stands in Finish's place), Enter goes on to the confirming page, where Enter
// presses Finish, which stands in Next's place: the link is gone.
TEST_F(WizardKeysTest, ReferencesWizardOpensOnItsChosenOptionAndEnterPressesNextThenFinish)
{
    execute(kMailOfFink);
    start();
    showFinksMail();
    int confirmPage = -1;
    bool focusOnOpen = false, focusOnConfirm = false, ended = false;
    onDialog<EmailArchiveReferencesWizard>([&](EmailArchiveReferencesWizard& wizard) {
        focusOnOpen = hasFocus(wizard.page1.rb_donothing);
        press(Qt::Key_Up);
        ASSERT_TRUE(wizard.page1.rb_removeaddress->GetChecked());
        press(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return wizard.GetActivePage() == EmailArchiveReferencesWizard::kRemove; }, kActivationBoundMs));
        confirmPage = wizard.GetActivePage();
        focusOnConfirm = focusOnAControl(wizard.GetWidget());
        press(Qt::Key_Return);
        ended = !wizard.GetWidget()->isVisible();
    });
    openReferencesWizard();
    EXPECT_TRUE(focusOnOpen);
    EXPECT_EQ(confirmPage, EmailArchiveReferencesWizard::kRemove);
    EXPECT_TRUE(focusOnConfirm);
    EXPECT_TRUE(ended);
    EXPECT_EQ(value("select count(*) from EmailAdrRel"), "0");
    EXPECT_EQ(value("select count(*) from EmailAdr"), "1");
}

// On page 1 with "do nothing" chosen, Finish stands in Next's place: Enter ends the wizard at
// once, and nothing is changed.
TEST_F(WizardKeysTest, EnterOnTheFirstReferencesPageWithNothingChosenFinishes)
{
    execute(kMailOfFink);
    start();
    showFinksMail();
    bool ended = false;
    onDialog<EmailArchiveReferencesWizard>([&](EmailArchiveReferencesWizard& wizard) {
        ASSERT_TRUE(wizard.IsButtonShown(WWizardButton::Finish));
        press(Qt::Key_Return);
        ended = !wizard.GetWidget()->isVisible();
    });
    openReferencesWizard();
    EXPECT_TRUE(ended);
    EXPECT_EQ(value("select count(*) from EmailAdrRel"), "1");
}

// The archive settings: Enter in "new address" adds the typed sender and stays on the page; a
// second Enter, with the box empty, goes on; Enter on the last page finishes. The sender is
// stored.
TEST_F(WizardKeysTest, EnterInTheNewSenderBoxAddsTheSenderBeforeTheWizardGoesOn)
{
    start();
    int pageAfterAdd = -1, pageAfterSecondEnter = -1;
    std::vector<std::string> listAfterAdd;
    onDialog<EmailArchiveSettingsWizard>([&](EmailArchiveSettingsWizard& wizard) {
        ASSERT_NO_FATAL_FAILURE(toSenderPage(wizard));
        click(wizard.page7.tb_newaddress);
        type("chef@firma.de");
        press(Qt::Key_Return);
        pageAfterAdd = wizard.GetActivePage();
        listAfterAdd = wizard.page7.GetAddresses();
        ASSERT_EQ(pageAfterAdd, emailsettings::kPageSenders);
        press(Qt::Key_Return);
        pageAfterSecondEnter = wizard.GetActivePage();
        press(Qt::Key_Return);
    });
    ASSERT_TRUE(choose(MenuCommand::EmailArchiveSettings));
    EXPECT_EQ(pageAfterAdd, emailsettings::kPageSenders);
    EXPECT_EQ(listAfterAdd, std::vector<std::string>{"chef@firma.de"});
    EXPECT_EQ(pageAfterSecondEnter, emailsettings::kPageFinish);
    EXPECT_EQ(registryText("EmailArchive_SenderCount"), "1");
    EXPECT_EQ(registryText("EmailArchive_SenderAddress_00"), "chef@firma.de");
}

// The sender page opens in "new address": an address typed at once goes there, and Enter adds it
// to the senders. Pictured with the address typed, in German and English.
TEST_F(WizardKeysTest, TheSenderPageOpensInTheNewAddress)
{
    start();
    for (const auto& [language, suffix] : {std::pair{MenuCommand::German, "_de"}, {MenuCommand::English, "_en"}}) {
        SCOPED_TRACE(suffix);
        ASSERT_TRUE(choose(language));
        std::string typed;
        std::vector<std::string> senders;
        onDialog<EmailArchiveSettingsWizard>([&](EmailArchiveSettingsWizard& wizard) {
            ASSERT_NO_FATAL_FAILURE(toSenderPage(wizard));
            type("chef@firma.de");
            typed = wizard.page7.tb_newaddress->GetText();
            EXPECT_TRUE(wizard.GetWidget()->grab().save(QString::fromStdString(
                testsupport::screenshotFolder() + "keys_archive_sender_page" + suffix + ".png")));
            press(Qt::Key_Return);
            senders = wizard.page7.GetAddresses();
        });
        ASSERT_TRUE(choose(MenuCommand::EmailArchiveSettings));
        EXPECT_EQ(typed, "chef@firma.de");
        EXPECT_EQ(senders, std::vector<std::string>{"chef@firma.de"});
    }
}

// The handheld wizard: Enter in page 2's password box shows the rights page with a control
// focused, and Enter there presses Finish: the conduit is installed for the chosen user.
TEST_F(WizardKeysTest, HandheldWizardEnterFromThePasswordToFinish)
{
    std::filesystem::create_symlink(RUR_PROGRAM_DIR_BUILT "libMorlakon.so", program_ + "libMorlakon.so");
    ASSERT_TRUE(hotsync::RegisterHotSyncPath(RUR_PROGRAM_DIR_BUILT "rur.hotsync"));
    start();
    int rightsPage = -1;
    bool focusOnRights = false, ended = false;
    onDialog<InstallPalmSync>([&](InstallPalmSync& wizard) {
        ASSERT_TRUE(focusOnAControl(wizard.GetWidget()));
        press(Qt::Key_Return);
        ASSERT_EQ(wizard.GetActivePage(), InstallPalmSync::kPageUser);
        TestDriver::PickComboEntry(wizard.page2.cb_syncpalm_p2_user, wizard.page2.cb_syncpalm_p2_user->FindValue("1"));
        click(wizard.page2.tb_syncpalm_p2_pwd);
        type("nav-pw");
        press(Qt::Key_Return);
        rightsPage = wizard.GetActivePage();
        focusOnRights = focusOnAControl(wizard.GetWidget());
        press(Qt::Key_Return);
        ended = !wizard.GetWidget()->isVisible();
    });
    ASSERT_TRUE(choose(MenuCommand::SyncPalm));
    EXPECT_EQ(rightsPage, InstallPalmSync::kPageRights);
    EXPECT_TRUE(focusOnRights);
    EXPECT_TRUE(ended);
    EXPECT_EQ(registryText("PalmSyncUserID"), "1");
}

// The handheld wizard with the user of the last installation preset: page 2 opens in the password
// box, so the password typed at once and Enter lead on to the rights page.
TEST_F(WizardKeysTest, HandheldWizardWithAPresetUserOpensItsUserPageInThePasswordBox)
{
    std::filesystem::create_symlink(RUR_PROGRAM_DIR_BUILT "libMorlakon.so", program_ + "libMorlakon.so");
    ASSERT_TRUE(hotsync::RegisterHotSyncPath(RUR_PROGRAM_DIR_BUILT "rur.hotsync"));
    start();
    win::RegistryKey(contact_->GetRegistryRoot(), contact_->GetProductKey()).setText("PalmSyncUserID", "1");
    int rightsPage = -1;
    bool focusInPassword = false;
    std::string user;
    onDialog<InstallPalmSync>([&](InstallPalmSync& wizard) {
        press(Qt::Key_Return);
        ASSERT_EQ(wizard.GetActivePage(), InstallPalmSync::kPageUser);
        focusInPassword = hasFocus(wizard.page2.tb_syncpalm_p2_pwd);
        type("nav-pw");
        user = wizard.page2.cb_syncpalm_p2_user->GetText();
        press(Qt::Key_Return);
        rightsPage = wizard.GetActivePage();
    });
    ASSERT_TRUE(choose(MenuCommand::SyncPalm));
    EXPECT_TRUE(focusInPassword);
    EXPECT_EQ(user, "Administrator") << "the typed letters chose no other user";
    EXPECT_EQ(rightsPage, InstallPalmSync::kPageRights);
    EXPECT_TRUE(TestDriver::GetMessageBoxes().empty());
}

// The handheld wizard's user page refuses a wrong password with a box shown for real and
// answered by a click; the refused password stays selected, so what is typed next replaces it
// and the right password leads on to the rights page.
TEST_F(WizardKeysTest, HandheldWizardTypesOverAWrongPasswordAtTheNextTry)
{
    std::filesystem::create_symlink(RUR_PROGRAM_DIR_BUILT "libMorlakon.so", program_ + "libMorlakon.so");
    ASSERT_TRUE(hotsync::RegisterHotSyncPath(RUR_PROGRAM_DIR_BUILT "rur.hotsync"));
    start();
    win::RegistryKey(contact_->GetRegistryRoot(), contact_->GetProductKey()).setText("PalmSyncUserID", "1");
    std::vector<testsupport::ShownBoxes::Box> refused;
    int pageAfterRefusal = -1, rightsPage = -1;
    std::string retyped;
    onDialog<InstallPalmSync>([&](InstallPalmSync& wizard) {
        press(Qt::Key_Return);
        ASSERT_EQ(wizard.GetActivePage(), InstallPalmSync::kPageUser);
        ASSERT_TRUE(hasFocus(wizard.page2.tb_syncpalm_p2_pwd));
        {
            testsupport::ShownBoxes boxes;
            type("falsch");
            press(Qt::Key_Return);
            ProcessPendingEvents();
            refused = boxes.Shown();
        }
        pageAfterRefusal = wizard.GetActivePage();
        ASSERT_TRUE(QTest::qWaitFor([&wizard] { return testsupport::hasKeys(wizard.GetWidget()); }, kActivationBoundMs));
        type("nav-pw");
        retyped = wizard.page2.tb_syncpalm_p2_pwd->GetText();
        press(Qt::Key_Return);
        rightsPage = wizard.GetActivePage();
    });
    ASSERT_TRUE(choose(MenuCommand::SyncPalm));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].text, GetUiText("syncpalm_p2_wrongpwd"));
    EXPECT_EQ(pageAfterRefusal, InstallPalmSync::kPageUser);
    EXPECT_EQ(retyped, "nav-pw") << "the refused password is replaced";
    EXPECT_EQ(rightsPage, InstallPalmSync::kPageRights);
}

// Back from the rights page, the handheld wizard's user page shows the password typed before
// selected, as on the first visit after a refusal: a password typed at once replaces it, and
// Enter leads on to the rights page again.
TEST_F(WizardKeysTest, HandheldWizardSelectsThePasswordWhenTheUserPageIsShownAgain)
{
    std::filesystem::create_symlink(RUR_PROGRAM_DIR_BUILT "libMorlakon.so", program_ + "libMorlakon.so");
    ASSERT_TRUE(hotsync::RegisterHotSyncPath(RUR_PROGRAM_DIR_BUILT "rur.hotsync"));
    start();
    win::RegistryKey(contact_->GetRegistryRoot(), contact_->GetProductKey()).setText("PalmSyncUserID", "1");
    bool focusInPassword = false;
    std::string retyped;
    int rightsPage = -1;
    onDialog<InstallPalmSync>([&](InstallPalmSync& wizard) {
        press(Qt::Key_Return);
        ASSERT_EQ(wizard.GetActivePage(), InstallPalmSync::kPageUser);
        type("nav-pw");
        press(Qt::Key_Return);
        ASSERT_EQ(wizard.GetActivePage(), InstallPalmSync::kPageRights);
        click(wizard.GetSheetButton(WWizardButton::Back), wizard.GetSheetButton(WWizardButton::Back)->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([&wizard] { return wizard.GetActivePage() == InstallPalmSync::kPageUser; },
                                    kActivationBoundMs));
        focusInPassword = hasFocus(wizard.page2.tb_syncpalm_p2_pwd);
        type("nav-pw");
        retyped = wizard.page2.tb_syncpalm_p2_pwd->GetText();
        press(Qt::Key_Return);
        rightsPage = wizard.GetActivePage();
    });
    ASSERT_TRUE(choose(MenuCommand::SyncPalm));
    EXPECT_TRUE(focusInPassword);
    EXPECT_EQ(retyped, "nav-pw") << "the password typed before is replaced";
    EXPECT_EQ(rightsPage, InstallPalmSync::kPageRights);
    EXPECT_TRUE(TestDriver::GetMessageBoxes().empty());
}

// The archive settings' mailbox page, reached by Enter on Next, opens in its first box: the
// address typed at once goes there, and Tab leads on through the boxes.
TEST_F(WizardKeysTest, TheMailboxPageOpensInItsFirstBox)
{
    start();
    std::string address, server;
    onDialog<EmailArchiveSettingsWizard>([&](EmailArchiveSettingsWizard& wizard) {
        clickOption(wizard.page1.rb_activate);
        press(Qt::Key_Return);
        ASSERT_EQ(wizard.GetActivePage(), emailsettings::kPageMailbox);
        type("anna@firma.de");
        press(Qt::Key_Tab);
        type("pop.firma.de");
        address = wizard.page3.tb_emailadr->GetText();
        server = wizard.page3.tb_pop3server->GetText();
    });
    ASSERT_TRUE(choose(MenuCommand::EmailArchiveSettings));
    EXPECT_EQ(address, "anna@firma.de");
    EXPECT_EQ(server, "pop.firma.de");
}

// --- Login -------------------------------------------------------------------------------------

// A refused password stays selected: what is typed next replaces it, and the right password logs in.
TEST_F(WizardKeysTest, AWrongPasswordIsTypedOverAtTheNextTry)
{
    setPassword(1, "carl1");
    win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov").setText("DefaultLogonName", "Administrator");
    onDialog<Login>([](Login& login) {
        type("falsch");
        press(Qt::Key_Return);
        ASSERT_TRUE(login.GetWidget()->isVisible());
        type("carl1");
        press(Qt::Key_Return);
    });
    ASSERT_TRUE(contact_->Create());
    ASSERT_TRUE(contact_->IsLoggedIn());
    EXPECT_EQ(contact_->GetUserId(), 1);
    const std::vector<TestDriver::MessageBoxRecord> boxes = TestDriver::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GetUiText("login_wrongpwd"));
}

// Escape in the login does what its Cancel button does, box included; the box says what happens:
// at start-up the program goes on without a user, from Datei > Anmelden the user logged in before
// stays logged in.
struct LoginCancel {
    const char* name;
    bool fromLogonCommand;
    bool byEscape;
};
const LoginCancel kLoginCancels[] = {
    {"AtStartByEscape", false, true},
    {"AtStartByTheCancelButton", false, false},
    {"FromTheLogonCommandByEscape", true, true},
    {"FromTheLogonCommandByTheCancelButton", true, false},
};

class LoginCancelTest : public WizardKeysTest, public ::testing::WithParamInterface<LoginCancel> {};

TEST_P(LoginCancelTest, SaysWhoStaysLoggedIn)
{
    const LoginCancel& road = GetParam();
    const auto cancel = [&road](Login& login) {
        if (road.byEscape)
            press(Qt::Key_Escape);
        else
            click(login.btn_login_cancel);
    };
    if (road.fromLogonCommand) {
        start();
        TestDriver::Reset();
        onDialog<Login>(cancel);
        ASSERT_TRUE(chooseByMouse(MenuCommand::LogOn));  // Datei > Anmelden
    } else {
        onDialog<Login>(cancel);
        ASSERT_TRUE(contact_->Create());
    }
    ProcessPendingEvents();
    const std::string expected = road.fromLogonCommand
                                     ? win::formatMessage(GetUiText("login_cancel_keep_msg"), {"Administrator"})
                                     : GetUiText("login_cancel_msg");
    std::vector<std::string> shown;
    for (const TestDriver::MessageBoxRecord& box : TestDriver::GetMessageBoxes())
        if (box.caption == GetUiText("login_caption"))
            shown.push_back(box.text);
    EXPECT_EQ(shown, std::vector<std::string>{expected});
    EXPECT_EQ(contact_->IsLoggedIn(), road.fromLogonCommand);
    EXPECT_EQ(contact_->GetUserId(), road.fromLogonCommand ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Login, LoginCancelTest, ::testing::ValuesIn(kLoginCancels),
                         [](const ::testing::TestParamInfo<LoginCancel>& info) { return info.param.name; });

// A birthday due at the start and the login cancelled with Escape: no window opens after it; the
// birthday list, with nobody logged in, would show nobody.
TEST_F(WizardKeysTest, ACancelledLoginOpensNoBirthdayList)
{
    // A birthday three days ahead, to be reminded.
    execute("insert into address (addressid, userid, groupid, companyname) values (1, 1, 1, 'Fink');"
            "insert into person (personid, addressid, defaultperson, surname, birthdate, birthdate_remind) "
            "values (11, 1, 1, 'Fink', strftime('1975-%m-%d', 'now', '+3 days', 'localtime'), 1)");
    win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov").setText("Birthdate_Remind_Days", "14");
    onDialog<Login>([](Login&) { press(Qt::Key_Escape); });
    std::vector<std::string> opened;
    TestDriver::QueueDialogScript([&opened](WDialog* dialog) {
        opened.push_back(dialog->GetText());
        dialog->EndDialog(0);
    });
    ASSERT_TRUE(contact_->Create());
    ASSERT_FALSE(contact_->IsLoggedIn());
    contact_->Show();
    ASSERT_TRUE(processUntil([this] { return contact_->BirthdaysDue().has_value(); }));
    EXPECT_EQ(contact_->BirthdaysDue(), true) << "the birthday was not due";
    ProcessPendingEvents();
    EXPECT_EQ(opened, std::vector<std::string>{}) << "no window opens";
}

// With a user preselected, what is typed at once is the password: "carl1" logs the preselected
// administrator in, and does not choose Carl from the list by its first letter.
TEST_F(WizardKeysTest, ThePasswordTypedAtOnceAfterAPreselectedUserGoesIntoThePasswordBox)
{
    execute(testsupport::kThreeUsers);
    setPassword(1, "carl1");
    setPassword(8, "carl1");
    win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov").setText("DefaultLogonName", "Administrator");
    bool focusInPassword = false;
    onDialog<Login>([&focusInPassword](Login& login) {
        focusInPassword = hasFocus(login.tb_login_password);
        type("carl1");
        press(Qt::Key_Return);
    });
    ASSERT_TRUE(contact_->Create());
    EXPECT_TRUE(focusInPassword);
    ASSERT_TRUE(contact_->IsLoggedIn());
    EXPECT_EQ(contact_->GetUserId(), 1);
    EXPECT_TRUE(TestDriver::GetMessageBoxes().empty());
}

// --- The search page ---------------------------------------------------------------------------

// Tab from the company box reaches every control of the page, the phone box right after the
// e-mail box, and comes back to the company box from the result grid.
TEST_F(WizardKeysTest, TabReachesEveryControlOfTheSearchPage)
{
    execute(testsupport::kTwoBerlinAddresses);
    start();
    ASSERT_TRUE(contact_->GetTabControl()->SetSelected(PAGE_SEARCH));
    auto* search = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
    ASSERT_NE(search, nullptr);
    click(search->tb_search_company);
    ASSERT_TRUE(hasFocus(search->tb_search_company));
    std::vector<QWidget*> reached;
    for (int i = 0; i < 40 && (reached.empty() || !hasFocus(search->tb_search_company)); ++i) {
        press(Qt::Key_Tab);
        reached.push_back(QApplication::focusWidget());
    }
    const auto at = [&reached](WControl* control) {
        return std::find(reached.begin(), reached.end(), control->GetWidget()) - reached.begin();
    };
    const auto count = static_cast<std::ptrdiff_t>(reached.size());
    for (WControl* control : std::initializer_list<WControl*>{
             search->tb_search_phone, search->rb_search_withperson, search->btn_search_birthdate,
             search->btn_search_nextaction, search->btn_search_newaddress, search->grid_search_address})
        EXPECT_LT(at(control), count) << control->GetName();
    EXPECT_EQ(at(search->tb_search_phone), at(search->tb_search_email) + 1);
    EXPECT_TRUE(hasFocus(search->tb_search_company));
}

}  // namespace

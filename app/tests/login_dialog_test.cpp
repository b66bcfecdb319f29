// The login dialog over a copy of the shipped address database: a right and a wrong password
// typed into the dialog, a preselected user that no longer exists, and the restart hand-over
// with and without the matching one-time secret.
#include "app/login.h"
#include "base/rights/restart_secret.h"
#include "base/testsupport/services_stand_in.h"
#include "base/testsupport/temp_dir.h"
#include "base/text/db_message.h"
#include "base/ui/ui_text.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"
#include "platform/secret/password_hash.h"

#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

// Drives the real login dialog from a script and checks what it leaves behind. The fixture
// connects to a copied database and gives Administrator a known password. A test then sets
// registry values, and runLogin queues the script, builds the dialog and runs it to its end. The
// outcome is read from the result, info_, log_, the registry and the recorded message boxes.
// Registry values must be set and scripts queued before the dialog is created, because it acts on
// them while it opens and runs.
constexpr const char* kProductKey = "Software\\RUR\\rur.rorov";
// The umlaut matters: one test types gRÜN-42, the same characters with each letter's case flipped,
// so a check that ignored case, even outside ASCII, would show up.
constexpr const char* kPassword = "Gr\u00fcn-42";
constexpr const char* kWrongPassword = "Blau-17";

class LoginDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::useSystemFolders(dir_);
        const std::string database = dir_.path() + "address.DB";
        // The password update below, and whatever a login writes, go to this copy, so the shipped
        // database stays as it was for the next test.
        std::filesystem::copy_file(RUR_PROGRAM_DIR_BUILT "Database/qortarvo_database.DB", database);
        transaction_.SetDatabaseFile(database);
        // A fatal failure in SetUp makes gtest skip the test body; TearDown still runs.
        ASSERT_TRUE(transaction_.Connect());
        // A cheap hash keeps the test fast; the check reads the iteration count from the hash.
        WQuery update(&transaction_);
        update.SetSQL("update kontaktuser set password = ? where username = 'Administrator'");
        update.SetParameter(1, WDataValue(secret::HashPassword(kPassword, 1000)));
        ASSERT_TRUE(update.Execute());
        // Qt needs its application object before a widget is made, so this comes before a test can
        // open a window or dialog.
        EnsureGuiApplication();
        TestDriver::Reset();
    }

    void TearDown() override { TestDriver::Reset(); }

    win::RegistryKey productKey() const { return win::RegistryKey(win::Hive::LocalMachine, kProductKey); }

    // Runs the dialog with the script (none: nobody is there to answer it).
    int runLogin(std::function<void(Login&)> script = {}, WForm* owner = nullptr)
    {
        // Calling an empty std::function would throw, so without a script nothing is queued. The
        // cast is unchecked: the queued script has to meet the Login dialog and no other.
        if (script)
            TestDriver::QueueDialogScript([script](WDialog* dialog) { script(*static_cast<Login*>(dialog)); });
        admintest::ServicesStandIn services(transaction_);
        // The callback drops the number and ends each entry with a newline, so log_ holds one
        // entry after another for substring searches.
        Login login(services, info_, &transaction_, 7, productKey(), [this](std::string_view text, int) {
            log_ += std::string(text) + "\n";
        });
        // Returns once the dialog has closed: 1 after a login, 0 after Cancel or when nobody
        // logged in. The first-start flag has to be fetched before the local dialog is destroyed.
        const int result = login.Create(owner);
        firstStart_ = login.IsFirstStart();
        return result;
    }

    bool boxShown(const std::string& tag) const
    {
        // A substring match over the boxes recorded since the last reset. Without a text lookup
        // the box text carries the tag itself; with one installed, the caller has to pass the
        // translated text. An empty tag would match the first box.
        for (const auto& box : TestDriver::GetMessageBoxes()) {
            if (box.text.find(tag) != std::string::npos)
                return true;
        }
        return false;
    }

    // Members are destroyed in reverse order, so the transaction goes before the folder that holds
    // its database file.
    testsupport::TempDir dir_;
    WTransaction transaction_;
    apprights::LoginInfo info_;
    std::string log_;
    bool firstStart_ = false;
};

TEST_F(LoginDialogTest, RightPasswordLogsInWithRightsAndGroupsAndRemembersTheUser)
{
    productKey().setText("DefaultLogonName", "Administrator");
    // The value "1" makes this a first start: the dialog reports it and shows the first-time box,
    // and the login then deletes the value.
    productKey().setText("FirstTime", "1");
    std::string preselected;
    const int result = runLogin([&](Login& login) {
        preselected = login.cb_login_username->GetText();
        TestDriver::SetText(login.tb_login_password, kPassword);
        TestDriver::Click(login.btn_login_ok);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(preselected, "Administrator");
    EXPECT_TRUE(firstStart_);
    EXPECT_TRUE(boxShown("login_firsttime"));
    EXPECT_EQ(info_.UserName, "Administrator");
    EXPECT_EQ(info_.UserId, 1);
    EXPECT_EQ(info_.GroupIds[0], 1);
    EXPECT_TRUE(info_.Has(apprights::Right::AllEdit));
    EXPECT_FALSE(productKey().value("FirstTime"));
    EXPECT_EQ(productKey().text("DefaultLogonName"), "Administrator");
}

TEST_F(LoginDialogTest, WrongPasswordKeepsTheDialogOpenAndTheLoginUntouched)
{
    productKey().setText("DefaultLogonName", "Administrator");
    // The preset values differ from both an empty login and Administrator's id 1, so a refused try
    // or a Cancel that wrote to info_ would be noticed.
    info_.UserName = "earlier";
    info_.UserId = 5;
    std::vector<bool> stillOpen;
    const int result = runLogin([&](Login& login) {
        // A wrong password, then the right one in another letter case: both are refused.
        for (const char* typed : {"wrong", "gR\u00dcN-42"}) {
            TestDriver::SetText(login.tb_login_password, typed);
            TestDriver::Click(login.btn_login_ok);
            stillOpen.push_back(login.IsRunning());
        }
        TestDriver::Click(login.btn_login_cancel);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(stillOpen, (std::vector<bool>{true, true}));
    EXPECT_TRUE(boxShown("login_wrongpwd"));
    // The user logged in before stays so, and the box after Cancel says that.
    EXPECT_TRUE(boxShown("login_cancel_keep_msg"));
    // Neither cancel tag is contained in the other, so the substring search tells the two boxes
    // apart.
    EXPECT_FALSE(boxShown("login_cancel_msg"));
    EXPECT_EQ(info_.UserName, "earlier");
    EXPECT_EQ(info_.UserId, 5);
}

// A shown window for the dialog to open over, away from the screen's centre.
class OwnerWindow : public WForm {
public:
    OwnerWindow() { SetFormResource({"Owner", {20, 15, 200, 120}}); }
};

TEST_F(LoginDialogTest, AfterAWrongPasswordTheDialogStaysForAnotherTryAndTheRightOneLogsIn)
{
    // The shipped English texts, so that the picture shows what a user sees.
    WTransaction messages;
    messages.SetDatabaseFile(RUR_PROGRAM_DIR_BUILT "Database/Message.DB");
    ASSERT_TRUE(messages.Connect());
    apptext::DBMessage texts;
    texts.SetTransaction(&messages);
    texts.UpdateMessages(apptext::DBMessage::kEnglish);
    ASSERT_TRUE(texts.IsLoaded());
    // From here boxes show real sentences instead of tags, which is why boxShown below is given
    // the looked-up text.
    SetUiTextLookup([&texts](const std::string& tag) { return texts.GetMessage(tag); });

    OwnerWindow owner;
    ASSERT_TRUE(owner.Create());
    productKey().setText("DefaultLogonName", "Administrator");
    bool boxAfterFirstTry = false, againForInput = false;
    std::string picture;
    const int result = runLogin(
        [&](Login& login) {
            TestDriver::SetText(login.tb_login_password, kWrongPassword);
            TestDriver::Click(login.btn_login_ok);
            boxAfterFirstTry = boxShown(texts.GetMessage("login_wrongpwd"));
            // Back in the dialog's own message loop, as after a person closed the box.
            TestDriver::ContinueDialogScript([&](WDialog*) {
                QWidget* window = login.GetWidget();
                // IsRunning alone would not prove that the user can type again; a window left
                // hidden or disabled could still be running.
                againForInput = login.IsRunning() && window->isVisible() && window->isEnabled() &&
                                login.tb_login_password->IsEnabled() && login.btn_login_ok->IsEnabled() &&
                                login.cb_login_username->GetText() == "Administrator";
                const std::filesystem::path folder = RUR_TEST_BIN_DIR "../screenshots";
                std::filesystem::create_directories(folder);
                picture = (folder / "login_after_wrong_password.png").string();
                // A failed save is only noted by emptying the path. An ASSERT here would merely
                // leave the lambda, before the right password is typed to close the dialog.
                if (!window->grab().save(QString::fromStdString(picture), "PNG"))
                    picture.clear();
                TestDriver::SetText(login.tb_login_password, kPassword);
                TestDriver::Click(login.btn_login_ok);
            });
        },
        &owner);
    // The lookup refers to the local texts, so it is removed while they still exist.
    SetUiTextLookup({});
    EXPECT_TRUE(boxAfterFirstTry);
    EXPECT_TRUE(againForInput);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(info_.UserName, "Administrator");
    EXPECT_EQ(info_.UserId, 1);
    ASSERT_FALSE(picture.empty());
    EXPECT_FALSE(QPixmap(QString::fromStdString(picture)).isNull());
    // Both tries are in the log, by user name only.
    EXPECT_NE(log_.find("wrong password for user Administrator"), std::string::npos) << log_;
    EXPECT_NE(log_.find("user Administrator logged in"), std::string::npos) << log_;
    EXPECT_EQ(log_.find("wrong\n"), std::string::npos);
    EXPECT_EQ(log_.find(kPassword), std::string::npos);
}

TEST_F(LoginDialogTest, OpensCentredOverItsOwner)
{
    OwnerWindow owner;
    ASSERT_TRUE(owner.Create());
    owner.GetWidget()->move(60, 40);
    // Lets the move take effect before the owner's centre is measured.
    ProcessPendingEvents();
    const QPoint ownerCentre = owner.GetWidget()->frameGeometry().center();
    QPoint centre;
    runLogin([&](Login& login) {
        centre = login.GetWidget()->frameGeometry().center();
        login.EndDialog(0);
    }, &owner);
    // The distance is |dx| + |dy|: one pixel off in both directions gives 2 and passes, 2 and 1
    // gives 3 and fails.
    EXPECT_LE((centre - ownerCentre).manhattanLength(), 2) << centre.x() << "," << centre.y();
}

TEST_F(LoginDialogTest, DefaultLogonNameOfADeletedUserSelectsNobody)
{
    productKey().setText("DefaultLogonName", "Gone");
    int selectedAtStart = 0;
    bool refusedWithoutUser = false;
    const int result = runLogin([&](Login& login) {
        selectedAtStart = login.cb_login_username->GetSelected();
        TestDriver::SetText(login.tb_login_password, kPassword);
        TestDriver::Click(login.btn_login_ok);
        refusedWithoutUser = login.IsRunning() && boxShown("login_seluser");
        // Choosing the user in the list then logs in.
        const int entry = login.cb_login_username->FindText("Administrator");
        TestDriver::PickComboEntry(login.cb_login_username, entry);
        // The password is not typed again, so this also needs the earlier refusal to have left it
        // in its box.
        TestDriver::Click(login.btn_login_ok);
    });
    EXPECT_EQ(selectedAtStart, -1);
    EXPECT_TRUE(refusedWithoutUser);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(info_.UserId, 1);
    // The successful login replaces the stale name "Gone".
    EXPECT_EQ(productKey().text("DefaultLogonName"), "Administrator");
}

TEST_F(LoginDialogTest, RestartLogsInWithoutPasswordOnlyWithTheMatchingSecret)
{
    struct Case {
        const char* name;
        int secretUser;  // 0: no secret left behind
        int expectedResult;
    };
    const Case cases[] = {
        {"matching secret", 1, 1},
        {"no secret", 0, 0},
        {"secret of another user", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rounds share one fixture. Without this, id 1 from the first round would still be
        // there when the second expects 0.
        info_ = {};
        log_.clear();
        TestDriver::Reset();
        productKey().setText("DefaultLogonName", "Administrator");
        productKey().setText("Restart", "1");
        if (c.secretUser != 0) {
            ASSERT_TRUE(apprights::WriteRestartSecret(c.secretUser));
        }
        // Nobody answers the dialog: only the hand-over can log in.
        EXPECT_EQ(runLogin(), c.expectedResult);
        EXPECT_EQ(info_.UserId, c.expectedResult == 1 ? 1 : 0);
        // The request and its secret are used up by a refusal too, so neither can serve a later
        // start.
        EXPECT_FALSE(productKey().value("Restart"));
        EXPECT_FALSE(std::filesystem::exists(apprights::RestartSecretPath()));
        if (c.expectedResult == 0) {
            EXPECT_NE(log_.find("restart request refused"), std::string::npos) << log_;
        }
    }
}

TEST_F(LoginDialogTest, RestartValueOtherThanOneIsIgnoredAndKept)
{
    productKey().setText("DefaultLogonName", "Administrator");
    productKey().setText("Restart", "0");
    // Name and secret are those of the round that logs in above; only the value "0" differs, so it
    // alone keeps the user out.
    ASSERT_TRUE(apprights::WriteRestartSecret(1));
    EXPECT_EQ(runLogin(), 0);
    EXPECT_EQ(info_.UserId, 0);
    EXPECT_EQ(productKey().text("Restart"), "0");
}

}  // namespace

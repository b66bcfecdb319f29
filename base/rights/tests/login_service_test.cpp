// The login without its window on a database made from the address schema: password checks,
// rights and groups, the preselected user, the first-start mark and the restart hand-over with
// and without its one-time secret.
#include "base/rights/login_service.h"

#include "base/rights/restart_secret.h"
#include "base/text/tests/test_folders.h"
#include "platform/data/wtransaction.h"
#include "platform/secret/password_hash.h"
#include "platform/win/registry.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <sys/stat.h>

namespace {

using apprights::LoginInfo;
using apprights::LoginResult;
using apprights::LoginService;
using apprights::Right;

// Set-up hashes two passwords before each test, so this count is paid twice per test; raising it
// slows the whole suite.
constexpr int kTestIterations = 1000;

// Each test gets its own folder, database and registry. The services made by prepared() share one
// connection and one log, so a login leaves its traces in the product key for the next service, as
// one program run does for the following one.
class LoginServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry store and the runtime folder lie under folder_ from here on, so this has to
        // come before the first use of product_ or of the restart secret.
        testfolders::useSystemFolders(folder_);
        file_ = folder_.file("address.db");
        testfolders::makeAddressDatabase(file_);
        const std::string admin = secret::HashPassword("geheim", kTestIterations);
        const std::string anna = secret::HashPassword("Anna-Pass", kTestIterations);
        // The rows are chosen for the edge cases. User 3 holds plain text where the others hold a
        // hash. Group 30 of anna is inserted before group 20 but has the higher primgroup, so a
        // result in insertion order would put the wrong group first. Rights that are not named in
        // an insert are expected to count as not granted.
        testfolders::runStatements(
            file_,
            "insert into kontaktuser (userid, username, password, rightownread, rightowncreate, rightallread, "
            "  rightallextract) values (1, 'Administrator', '" + admin + "', 1, 1, 1, 1);"
            "insert into kontaktuser (userid, username, password, rightownread, rightownedit, rightgroupread) "
            "  values (2, 'anna', '" + anna + "', 1, 1, 1);"
            "insert into kontaktuser (userid, username, password) values (3, 'legacy', 'legacy');"
            "insert into group_user_rel (groupid, userid, primgroup) values (1, 1, 0);"
            "insert into group_user_rel (groupid, userid, primgroup) values (30, 2, 2);"
            "insert into group_user_rel (groupid, userid, primgroup) values (20, 2, 1);");
        connection_.SetDatabaseFile(file_);
        ASSERT_TRUE(connection_.Connect());
    }

    // Stands for one start of the program: registry values and a restart secret must be in place
    // before the call, because Prepare reads them and uses up the restart request. With the
    // default version 7 the groups are ordered by primgroup; with version 3 the statement has no
    // ORDER BY.
    std::unique_ptr<LoginService> prepared(int databaseVersion = 7)
    {
        // The log callback holds the fixture's this pointer, so a service must not outlive its
        // test.
        auto service = std::make_unique<LoginService>(
            &connection_, [this](std::string_view text, int level) { log_.emplace_back(std::string(text), level); });
        service->Prepare(databaseVersion);
        return service;
    }

    // Finds a line that contains the part and has exactly this level. It looks through all lines
    // since log_ was last cleared, including those of earlier services in the same test.
    bool logged(std::string_view part, int level) const
    {
        for (const auto& [line, lineLevel] : log_) {
            if (line.find(part) != std::string::npos && lineLevel == level)
                return true;
        }
        return false;
    }

    win::RegistryKey product_{win::Hive::LocalMachine, apprights::kProductKeyPath};
    // Members are destroyed in reverse order, so the connection declared below ends while the
    // folder with its database file still exists.
    testfolders::TempFolder folder_;
    std::string file_;
    WTransaction connection_;
    std::vector<std::pair<std::string, int>> log_;
};

TEST_F(LoginServiceTest, TheRightPasswordLogsInWithRightsAndGroupsAndIsRemembered)
{
    product_.setText("DefaultLogonName", "anna");
    product_.setText("FirstTime", "1");
    auto login = prepared();
    EXPECT_EQ(login->UserNames(), (std::vector<std::string>{"Administrator", "anna", "legacy"}));
    EXPECT_EQ(login->SelectedName(), "anna");
    EXPECT_TRUE(login->IsFirstStart());
    EXPECT_TRUE(logged("Login::Login_Create - first start of rur.rorov after installation", 4));
    EXPECT_FALSE(login->IsRestart());
    EXPECT_EQ(login->GroupsStatement(),
              "SELECT  GROUPUSERREL.GROUPID\nFROM DBA.GROUP_USER_REL GROUPUSERREL\nWHERE userid  = ?\n ORDER BY primgroup");

    LoginInfo info;
    ASSERT_EQ(login->Login("Anna-Pass", info), LoginResult::LoggedIn);
    EXPECT_EQ(info.UserName, "anna");
    EXPECT_EQ(info.UserId, 2);
    // Walks all rights, not just the granted ones, so a column read into the wrong place shows up
    // twice: once as a missing right and once as one too many. The enum value doubles as the index
    // into kRightColumns.
    for (std::size_t i = 0; i < apprights::kRightCount; ++i) {
        const auto right = static_cast<Right>(i);
        const bool granted = right == Right::OwnRead || right == Right::OwnEdit || right == Right::GroupRead;
        EXPECT_EQ(info.Has(right), granted) << apprights::kRightColumns[i];
    }
    EXPECT_EQ(info.GroupIds[0], 20);  // the group of the lowest PRIMGROUP is the default group
    EXPECT_EQ(info.GroupIds[1], 30);
    // Unused places of the group list are 0; anna has two groups, so the third place is the first
    // empty one.
    EXPECT_EQ(info.GroupIds[2], 0);

    EXPECT_EQ(product_.text("DefaultLogonName"), "anna");
    EXPECT_FALSE(product_.value("FirstTime"));
    // The mark is gone from the product key, so the next start no longer counts as the first.
    EXPECT_FALSE(prepared()->IsFirstStart());

    // Another user chosen in the list, with the earlier login overwritten completely.
    auto again = prepared();
    // The preselection is still anna from the login above; the choice in the list has to win over
    // it.
    again->SelectUser("Administrator");
    // The same info is passed in again on purpose: it still holds OwnEdit and group 30 in the
    // second place from anna. The administrator has neither, so both must be cleared and not
    // merely left unset.
    ASSERT_EQ(again->Login("geheim", info), LoginResult::LoggedIn);
    EXPECT_EQ(info.UserId, 1);
    EXPECT_TRUE(info.Has(Right::AllExtract));
    EXPECT_FALSE(info.Has(Right::OwnEdit));
    EXPECT_EQ(info.GroupIds[0], 1);
    EXPECT_EQ(info.GroupIds[1], 0);
    EXPECT_EQ(product_.text("DefaultLogonName"), "Administrator");
}

TEST_F(LoginServiceTest, WrongPasswordsAndPlainStoredValuesNeverLogIn)
{
    product_.setText("DefaultLogonName", "anna");
    // Recognisable values from an earlier login, to show that a refused one leaves the caller's
    // data as it was.
    LoginInfo before;
    before.UserName = "earlier";
    before.UserId = 9;
    before.GroupIds[0] = 4;
    // For anna: other case, no password, a trailing space, and the password of another user. For
    // legacy, the typed text equals the stored column exactly and is still refused, since the
    // stored value is not a password hash.
    const std::pair<const char*, const char*> attempts[] = {
        {"anna", "anna-pass"}, {"anna", "ANNA-PASS"}, {"anna", ""}, {"anna", "Anna-Pass "}, {"anna", "geheim"},
        {"legacy", "legacy"}, {"legacy", ""},
    };
    for (const auto& [user, password] : attempts) {
        auto login = prepared();
        login->SelectUser(user);
        LoginInfo info = before;
        EXPECT_EQ(login->Login(password, info), LoginResult::WrongPassword) << user << " / " << password;
        EXPECT_EQ(info.UserId, 9);
        EXPECT_EQ(info.UserName, "earlier");
    }
    EXPECT_STREQ(apprights::MessageTagOf(LoginResult::WrongPassword), "login_wrongpwd");
    // Refused logins, including those for legacy, do not change the remembered name.
    EXPECT_EQ(product_.text("DefaultLogonName"), "anna");
}

TEST_F(LoginServiceTest, EveryLoginAndFailedLoginIsLoggedWithTheUserNameButNoPassword)
{
    struct Case {
        const char* user;  // selected in the list; empty: nobody
        const char* password;
        LoginResult result;
        const char* line;
        int level;
    };
    // A successful login is logged at level 3 and a refusal at level 2. An empty password is
    // reported like any other wrong one.
    const Case cases[] = {
        {"anna", "Anna-Pass", LoginResult::LoggedIn, "Login::btn_login_ok_Click - user anna logged in", 3},
        {"anna", "Falsch-99", LoginResult::WrongPassword,
         "Login::btn_login_ok_Click - login refused: wrong password for user anna", 2},
        {"Administrator", "", LoginResult::WrongPassword,
         "Login::btn_login_ok_Click - login refused: wrong password for user Administrator", 2},
        {"", "Anna-Pass", LoginResult::NoUserSelected, "Login::btn_login_ok_Click - login refused: no user selected", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Without this, a line of an earlier case could satisfy the check for this one.
        log_.clear();
        auto login = prepared();
        // In the last case this has to undo a preselection: the first case logged anna in and so
        // stored her name, and the empty name must select nobody again.
        login->SelectUser(c.user);
        LoginInfo info;
        EXPECT_EQ(login->Login(c.password, info), c.result);
        EXPECT_TRUE(logged(c.line, c.level));
        for (const auto& [line, level] : log_) {
            // Searching for an empty string succeeds at position 0 of any line, so the case
            // without a password has to be left out here.
            if (*c.password) {
                EXPECT_EQ(line.find(c.password), std::string::npos) << line;
            }
        }
    }
}

TEST_F(LoginServiceTest, APreselectionWithoutItsUserSelectsNobody)
{
    // The user is created and deleted again, so the name below belongs to someone who once
    // existed.
    testfolders::runStatements(file_, "insert into kontaktuser (userid, username) values (4, 'bernd');"
                                      "delete from kontaktuser where userid = 4;");
    // A deleted user, a name that differs only in case, and an empty one: the preselection needs
    // an exact match.
    for (const char* name : {"bernd", "ANNA", ""}) {
        product_.setText("DefaultLogonName", name);
        auto login = prepared();
        EXPECT_EQ(login->SelectedName(), "") << name;
        LoginInfo info;
        EXPECT_EQ(login->Login("Anna-Pass", info), LoginResult::NoUserSelected) << name;
        EXPECT_EQ(info.UserId, 0);
    }
    EXPECT_STREQ(apprights::MessageTagOf(LoginResult::NoUserSelected), "login_seluser");

    // Without the product key nothing is preselected; the list still works.
    ASSERT_EQ(win::regDeleteKey(win::Hive::LocalMachine, apprights::kProductKeyPath), win::RegStatus::Ok);
    // The older database version is used here to show that the groups statement then comes without
    // its ordering.
    auto login = prepared(3);
    EXPECT_EQ(login->SelectedName(), "");
    EXPECT_EQ(login->GroupsStatement().find("ORDER BY"), std::string::npos);
    login->SelectUser("anna");
    LoginInfo info;
    EXPECT_EQ(login->Login("Anna-Pass", info), LoginResult::LoggedIn);
    EXPECT_EQ(product_.text("DefaultLogonName"), "anna");  // the key is created at the login
}

TEST_F(LoginServiceTest, RestartLogsInWithoutPasswordOnlyWithTheMatchingSecretAndOnlyOnce)
{
    product_.setText("DefaultLogonName", "anna");
    product_.setText("Restart", "1");
    // Id 2 is anna, the preselected user; the secret is accepted only because the two agree.
    ASSERT_TRUE(apprights::WriteRestartSecret(2));

    auto login = prepared();
    EXPECT_TRUE(login->IsRestart());
    // Prepare has already removed the request and the secret, before any call of Login, so a
    // program that ends at this point leaves nothing to be used again.
    EXPECT_FALSE(product_.value("Restart"));
    EXPECT_FALSE(std::filesystem::exists(apprights::RestartSecretPath()));
    LoginInfo info;
    // The empty password is enough only because of the accepted restart; the second service below
    // gets WrongPassword for the same call.
    ASSERT_EQ(login->Login("", info), LoginResult::LoggedIn);
    EXPECT_EQ(info.UserId, 2);
    EXPECT_EQ(info.GroupIds[0], 20);

    // The same request again: the secret was used up, so the password is asked for.
    product_.setText("Restart", "1");
    auto second = prepared();
    EXPECT_FALSE(second->IsRestart());
    // A refused request is removed too, so it does not come up again at the next start.
    EXPECT_FALSE(product_.value("Restart"));
    EXPECT_TRUE(logged("restart request refused", 2));
    LoginInfo none;
    EXPECT_EQ(second->Login("", none), LoginResult::WrongPassword);
}

TEST_F(LoginServiceTest, RestartValueAloneOrASecretOfAnotherUserLogsNobodyIn)
{
    product_.setText("DefaultLogonName", "Administrator");
    product_.setText("Restart", "1");
    EXPECT_FALSE(prepared()->IsRestart());  // no secret at all
    EXPECT_FALSE(product_.value("Restart"));

    product_.setText("Restart", "1");
    ASSERT_TRUE(apprights::WriteRestartSecret(2));  // left for anna, not for the administrator
    auto login = prepared();
    // The secret itself is valid, but it names user 2 while user 1 is preselected. It is used up
    // all the same.
    EXPECT_FALSE(login->IsRestart());
    EXPECT_FALSE(std::filesystem::exists(apprights::RestartSecretPath()));
    LoginInfo info;
    EXPECT_EQ(login->Login("", info), LoginResult::WrongPassword);
    EXPECT_EQ(info.UserId, 0);

    // A secret naming the administrator written by hand, or a used one put back, with
    // "Restart" set: the password is asked for, and the secret is gone.
    ASSERT_TRUE(apprights::WriteRestartSecret(1));
    // Read before the next start, which deletes the file; this is the copy put back in the loop
    // below.
    const std::string used = testfolders::readFile(apprights::RestartSecretPath());
    product_.setText("Restart", "1");
    ASSERT_TRUE(prepared()->IsRestart());
    // Header, user, token length and time are all in order, so what remains to refuse it is the
    // missing check value.
    const std::string handWritten = "rur.rorov restart secret\nuser 1\ntoken " + std::string(64, 'A') +
                                    "\ncreated " + std::to_string(static_cast<long long>(std::time(nullptr))) + "\n";
    for (const std::string& content : {handWritten, used}) {
        // Has to be set anew in each round, because the start before has removed it.
        product_.setText("Restart", "1");
        testfolders::writeFile(apprights::RestartSecretPath(), content);
        // The mode is the one a real secret has, so the refusal cannot come from the file's
        // permissions.
        ASSERT_EQ(::chmod(apprights::RestartSecretPath().c_str(), 0600), 0);
        auto refused = prepared();
        EXPECT_FALSE(refused->IsRestart());
        EXPECT_FALSE(std::filesystem::exists(apprights::RestartSecretPath()));
        EXPECT_EQ(refused->Login("", info), LoginResult::WrongPassword);
    }

    // "Restart" with any other text is left alone; a waiting secret is consumed all the same.
    product_.setText("Restart", "0");
    // The secret matches the preselected administrator, so only the text "0" keeps this start from
    // being a restart.
    ASSERT_TRUE(apprights::WriteRestartSecret(1));
    EXPECT_FALSE(prepared()->IsRestart());
    EXPECT_EQ(product_.text("Restart"), "0");
    EXPECT_FALSE(std::filesystem::exists(apprights::RestartSecretPath()));
}

}  // namespace

// User administration on a real address database: the hand-over of reports and addresses when
// a user is deleted (one batch: a failed write leaves everything as it was), the refusal to delete the built-in or the logged-in account, the name test
// that takes "%" and "_" literally, passwords stored only as hashes, and the group rules.
#include "app/admin/user_admin.h"

#include "admin_test_support.h"
#include "platform/secret/password_hash.h"

#include <algorithm>

using namespace appadmin;

namespace {

// The count of hash rounds used by the tests, kept low because hashing is slow on purpose and
// several tests hash passwords.
constexpr int kFastHash = 1000;

// Runs the rules without a form. The base class supplies the write functions, records the
// statements in written, and lets a test make a write fail by putting the start of its statement
// into refuse.
class UserAdmin : public admintest::AdminDatabase {
protected:
    // The users a_c and x%y have names that would act as patterns in a LIKE comparison. The
    // highest user id is 10, so the next one handed out is 11. Carl's report and address are the
    // control: a hand-over without a correct condition would change them too.
    void SetUp() override
    {
        AdminDatabase::SetUp();
        // Bob (5) owns 3 reports and 5 addresses; Carl (6) owns one of each, which stay his.
        ASSERT_EQ(run(R"(
            INSERT INTO KONTAKTGROUP (GROUPID, GROUPNAME) VALUES (7, 'Sales');
            INSERT INTO KONTAKTGROUP (GROUPID, GROUPNAME) VALUES (9, 'Office');
            INSERT INTO KONTAKTUSER (USERID, USERNAME, PASSWORD, RIGHTOWNREAD) VALUES (5, 'Bob', 'stored-hash', 1);
            INSERT INTO KONTAKTUSER (USERID, USERNAME, RIGHTOWNREAD) VALUES (6, 'Carl', 1);
            INSERT INTO KONTAKTUSER (USERID, USERNAME) VALUES (8, 'a_c');
            INSERT INTO KONTAKTUSER (USERID, USERNAME) VALUES (10, 'x%y');
            INSERT INTO GROUP_USER_REL (GROUPID, USERID, PRIMGROUP) VALUES (7, 5, 0);
            INSERT INTO GROUP_USER_REL (GROUPID, USERID, PRIMGROUP) VALUES (9, 6, 0);
            INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID) VALUES (1, 5, 7), (2, 5, 7), (3, 5, 7), (4, 5, NULL), (5, 5, 7);
            INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID) VALUES (6, 6, 9);
            INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON) VALUES (1, 1, 1);
            INSERT INTO REPORT (REPORTID, ADDRESSID, PERSONID, USERID) VALUES (1, 1, 1, 5), (2, 1, 1, 5), (3, 1, 1, 5);
            INSERT INTO REPORT (REPORTID, ADDRESSID, PERSONID, USERID) VALUES (4, 1, 1, 6);
        )"),
                  "");
    }

    // Builds the object under test for a given logged-in user. The two numbers matter at a
    // deletion: the first is the account that can't be deleted and that receives the records, the
    // second is the group the addresses get. The callbacks point into the fixture, so the object
    // must not outlive the test.
    UserAdministration admin(std::int32_t loggedIn, std::int32_t defaultGroup)
    {
        UserAdminServices services;
        services.updateDB = [this](const std::string& sql) { return updateDB(sql); };
        services.updateDBBatch = [this](const std::vector<std::string>& statements) {
            return updateDBBatch(statements);
        };
        services.nextId = [this](const std::string& table, const std::string& column) { return nextId(table, column); };
        services.loggedInUserId = loggedIn;
        services.loggedInDefaultGroupId = defaultGroup;
        services.hashIterations = kFastHash;
        return UserAdministration(db, services);
    }

    // Reads the users afresh on each call, so a test sees what is stored now and not an old copy.
    // The name must match exactly, including case; if there is none, an empty record comes back.
    UserRecord user(const std::string& name)
    {
        for (const UserRecord& u : LoadUsers(db))
            if (u.userName == name)
                return u;
        return {};
    }
};

TEST_F(UserAdmin, DeletingAUserHandsHisReportsAndAddressesToTheAdministratorAndHisFirstGroup)
{
    // An administrator other than user 1, whose default group is 9.
    ASSERT_EQ(run("INSERT INTO KONTAKTUSER (USERID, USERNAME) VALUES (20, 'Admin2');"
                  "INSERT INTO GROUP_USER_REL (GROUPID, USERID) VALUES (1, 20);"),
              "");
    // Neither the receiver nor his group is 1, so a hand-over that had the built-in
    // administrator's numbers fixed in it would fail here.
    UserAdministration users = admin(20, 9);
    // Address 4 has no group but counts as Bob's, because ownership goes by the user alone. That
    // gives 3 reports and 5 addresses.
    EXPECT_EQ(users.CountOwnedRecords(5), std::make_pair(std::int64_t{3}, std::int64_t{5}));

    EXPECT_EQ(users.DeleteUser(5), UserOutcome::Done);
    // Checks the order as well as the text: the records move first, then the memberships go, and
    // the user's own row goes last.
    EXPECT_EQ(written, (std::vector<std::string>{
                           "update report set userid = 20 where userid = 5",
                           "update address set userid = 20, groupid = 9 where userid = 5",
                           "delete from group_user_rel where userid = 5",
                           "delete from kontaktuser where UserId = 5",
                       }));
    EXPECT_EQ(rows("select reportid, userid from report order by 1"),
              (std::vector<std::string>{"1|20", "2|20", "3|20", "4|6"}));
    // All five of Bob's addresses take group 9, including number 4, which had none. Carl's address
    // 6 keeps his user and group.
    EXPECT_EQ(rows("select addressid, userid, groupid from address order by 1"),
              (std::vector<std::string>{"1|20|9", "2|20|9", "3|20|9", "4|20|9", "5|20|9", "6|6|9"}));
    EXPECT_EQ(value("select count(*) from kontaktuser where userid = 5"), "0");
    EXPECT_EQ(value("select count(*) from group_user_rel where userid = 5"), "0");
    EXPECT_EQ(users.CountOwnedRecords(5), std::make_pair(std::int64_t{0}, std::int64_t{0}));
}

TEST_F(UserAdmin, TheBuiltInAndTheLoggedInAccountsAreNeverDeleted)
{
    // User 1 is the built-in and the logged-in account at once here. The result shows that the
    // built-in rule is tested first.
    EXPECT_EQ(admin(1, 1).DeleteUser(1), UserOutcome::BuiltInUser);
    EXPECT_EQ(admin(5, 7).DeleteUser(5), UserOutcome::OwnAccount);
    EXPECT_STREQ(UserOutcomeText(UserOutcome::OwnAccount), "user_deleteown");
    // Id 0 stands for no selection and is turned away before any statement is made.
    EXPECT_EQ(admin(1, 1).DeleteUser(0), UserOutcome::NoUser);
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(value("select count(*) from report where userid = 5"), "3");
}

TEST_F(UserAdmin, AFailureInAnyWriteOfADeletionLeavesEverythingAsItWas)
{
    // The same four tables that a deletion changes, in a fixed order, so that a single moved or
    // missing row shows up as a difference.
    auto snapshot = [this] {
        std::vector<std::string> all;
        for (const char* sql : {"select reportid, userid from report order by 1",
                                "select addressid, userid, groupid from address order by 1",
                                "select groupid, userid from group_user_rel order by 1, 2",
                                "select userid, username from kontaktuser order by 1"})
            for (const std::string& row : rows(sql))
                all.push_back(row);
        return all;
    };
    const std::vector<std::string> before = snapshot();
    // The writes of a deletion in their order; each one fails in turn, the later ones too.
    for (const char* refused : {"update report", "update address", "delete from group_user_rel",
                                "delete from kontaktuser"}) {
        SCOPED_TRACE(refused);
        // Cleared in each round, so that the last entry read below belongs to this deletion.
        written.clear();
        refuse = refused;
        EXPECT_EQ(admin(1, 1).DeleteUser(5), UserOutcome::DeleteFailed);
        // The refused statement is recorded too. For "update address" the list therefore ends with
        // the second write, and neither of the two deletes may follow it.
        EXPECT_EQ(written.back().rfind(refused, 0), 0u) << "nothing is written after the failed step";
        EXPECT_EQ(snapshot(), before);
    }
    EXPECT_STREQ(UserOutcomeText(UserOutcome::DeleteFailed), "user_deletefailed");
}

TEST_F(UserAdmin, NamesCompareWithoutCaseAndTakeWildcardsLiterally)
{
    // Both directions of a pattern match are covered. "abc" would find a_c if the stored name were
    // the pattern, and "B_b" would find Bob if the searched name were. Only case may differ, as in
    // "bOB".
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"Bob", 5}, {"bOB", 5}, {"a_c", 8}, {"abc", std::nullopt}, {"x%y", 10},
        {"xanythingy", std::nullopt}, {"%", std::nullopt}, {"B_b", std::nullopt},
    };
    for (const auto& [name, id] : cases)
        EXPECT_EQ(FindUserByName(db, name), id) << name;

    UserAdministration users = admin(1, 1);
    // The blanks are cut off before the search, so this name meets Bob. "B_b" in the next step is
    // a different name and is free. Its empty password with an equally empty confirmation is
    // accepted.
    EXPECT_EQ(users.AddUser({"  BOB ", "", "", {}}), UserOutcome::NameExists);
    EXPECT_EQ(users.AddUser({"B_b", "", "", {}}), UserOutcome::Done);
}

TEST_F(UserAdmin, AddStoresTheTrimmedNameAndOnlyAHashOfThePassword)
{
    UserAdministration users = admin(1, 1);
    UserRights rights{};
    rights[static_cast<std::size_t>(UserRight::OwnRead)] = true;
    rights[static_cast<std::size_t>(UserRight::AllDelete)] = true;
    std::int32_t id = 0;
    // The quote in the name checks the escaping in the statement. The password is trimmed before
    // it is compared, so " secret " agrees with the confirmation "secret".
    EXPECT_EQ(users.AddUser({"  O'Neil ", " secret ", "secret", rights}, &id), UserOutcome::Done);
    EXPECT_EQ(id, 11);  // above the highest id in the copy's range

    const UserRecord added = user("O'Neil");
    EXPECT_EQ(added.userId, 11);
    EXPECT_EQ(added.rights, rights);
    EXPECT_NE(added.passwordHash.find("pbkdf2-sha256$"), std::string::npos);
    // Checking against the trimmed text proves that the hash was made from the password without
    // its blanks.
    EXPECT_TRUE(secret::CheckPassword("secret", added.passwordHash));
    // Looks for the plain password right before a closing quote, the way it would end as a text
    // value in the statement.
    for (const std::string& statement : written)
        EXPECT_EQ(statement.find("secret'"), std::string::npos) << "no plain password in a statement";
}

TEST_F(UserAdmin, InputMistakesAreRefusedBeforeAnythingIsWritten)
{
    UserAdministration users = admin(1, 1);
    EXPECT_EQ(users.AddUser({"   ", "a", "a", {}}), UserOutcome::NoName);
    // The confirmation is compared as typed while the password is trimmed. So "pw" is held against
    // " pw " and refused, although both boxes contain the same text.
    EXPECT_EQ(users.AddUser({"New", " pw ", " pw ", {}}), UserOutcome::PasswordMismatch);
    EXPECT_EQ(users.ChangeUser(user("Bob"), {"Bob", "a", "b", {}}), UserOutcome::PasswordMismatch);
    // The search ignores case and finds Carl (6), who is not the user being changed (5).
    EXPECT_EQ(users.ChangeUser(user("Bob"), {"carl", "", "", {}}), UserOutcome::NameOfOtherUser);
    // No other user is called Admin, so the test for a name in use lets it pass and the rule for
    // the built-in account has to refuse it.
    EXPECT_EQ(users.ChangeUser(user("Administrator"), {"Admin", "", "", {}}), UserOutcome::RenameAdministrator);
    EXPECT_TRUE(written.empty());
}

TEST_F(UserAdmin, ChangeKeepsTheStoredHashWhenBothPasswordBoxesAreEmpty)
{
    // Bob himself is logged in, so the first change must report that the own account was changed,
    // and the change to Carl must not.
    UserAdministration users = admin(5, 7);
    UserRights rights{};
    rights[static_cast<std::size_t>(UserRight::GroupEdit)] = true;
    bool own = false;
    EXPECT_EQ(users.ChangeUser(user("Bob"), {" Bobby ", "", "", rights}, &own), UserOutcome::Done);
    EXPECT_TRUE(own);
    const UserRecord changed = user("Bobby");
    EXPECT_EQ(changed.userId, 5);
    // The stored text is not a real hash, so finding it unchanged proves that it was carried over
    // and not computed anew.
    EXPECT_EQ(changed.passwordHash, "stored-hash");
    // The rights are replaced as a whole. Bob had own-read before, and it is gone because only
    // group-edit was passed in.
    EXPECT_EQ(changed.rights, rights);

    // The flag is still true from Bob's change, so this also checks that each call sets it again.
    EXPECT_EQ(users.ChangeUser(user("Carl"), {"Carl", "new", "new", {}}, &own), UserOutcome::Done);
    EXPECT_FALSE(own);
    EXPECT_TRUE(secret::CheckPassword("new", user("Carl").passwordHash));
}

TEST_F(UserAdmin, GroupMembershipsFollowTheRulesOfTheAdministratorsGroup)
{
    UserAdministration users = admin(1, 1);
    // Only the pair of the built-in administrator and his own group is protected. Without that
    // membership he would drop out of the administrators.
    EXPECT_EQ(users.LeaveGroup(1, 1), UserOutcome::AdministratorGroup);
    EXPECT_EQ(users.JoinGroup(0, 7), UserOutcome::NoUser);
    EXPECT_EQ(users.JoinGroup(5, std::nullopt), UserOutcome::NoAvailableGroupSelected);
    EXPECT_EQ(users.LeaveGroup(5, std::nullopt), UserOutcome::NoMemberGroupSelected);
    EXPECT_EQ(users.JoinGroup(5, 9), UserOutcome::Done);

    // Sorting here makes the comparison independent of the order the database picks for equal
    // rows.
    auto names = [](const std::vector<GroupEntry>& groups) {
        std::vector<std::string> out;
        for (const GroupEntry& g : groups)
            out.push_back(g.groupName);
        std::sort(out.begin(), out.end());  // both memberships have the same PRIMGROUP
        return out;
    };
    // The last argument is the database version, and from 4 on the query is sorted by the primary
    // group column.
    EXPECT_EQ(names(MemberGroups(db, 5, 7)), (std::vector<std::string>{"Office", "Sales"}));
    // Group 0 is never offered.
    EXPECT_EQ(names(AvailableGroups(db, 5)), (std::vector<std::string>{"Administratoren"}));
    // Only the named membership goes; Office, joined a few steps earlier, has to stay.
    EXPECT_EQ(users.LeaveGroup(5, 7), UserOutcome::Done);
    EXPECT_EQ(names(MemberGroups(db, 5, 7)), (std::vector<std::string>{"Office"}));
}

}  // namespace

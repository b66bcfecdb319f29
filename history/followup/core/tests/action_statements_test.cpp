// The follow-up list's filters run on a real address database for a user with his own, his
// group's, nobody's and other users' actions; the rights rule for each kind of user; and the
// statements of the commands, with hostile text kept inside its literal.
#include "history/followup/core/action_statements.h"

#include "base/rights/login_info.h"
#include "platform/win/clock.h"
#include "platform/win/tests/manual_clock.h"
#include "records/address/core/tests/address_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace followup;
using apprights::LoginInfo;
using apprights::Right;

namespace {

// 2024-03-04 12:00 UTC.
const wintest::ManualClock::WallTime kNoon{std::chrono::seconds(1709553600)};

// Checks the filters by running them on a temporary address database, and the rights rule and
// statement texts by direct calls. The fixture fills NEXTACTIONS with seven actions placed around
// a fixed clock, so that each is kept or dropped for a known reason. A test turns its check boxes
// into a ListFilter, and the helper returns the matching ids as one string to compare. The rights
// and statement tests need no database.
class ActionFilters : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        // The file has to exist before the connection is opened, and the rows can only be inserted
        // after that. ASSERT stops the set-up at the first step that fails.
        addresstest::createAddressDatabase(folder.path() + "address.db");
        db.SetDatabaseFile(folder.path() + "address.db");
        ASSERT_TRUE(db.Connect());
        // User 5 in group 7: 1 his, 2 his group's, 3 nobody's, 4 another user's, 5 another
        // group's, 6 his but done, 7 his but due next week.
        ASSERT_EQ(addresstest::runScript(db, R"(
            INSERT INTO NEXTACTIONS (ACTIONID, KONTAKTUSER, KONTAKTGROUP, DATEACTION, DATEDONE) VALUES
              (1, 5, NULL, '2024-03-01', NULL), (2, NULL, 7, '2024-03-04', NULL), (3, NULL, NULL, '2024-02-01', NULL),
              (4, 6, NULL, '2024-03-01', NULL), (5, NULL, 8, '2024-03-01', NULL),
              (6, 5, NULL, '2024-03-01', '2024-03-02'), (7, 5, NULL, '2024-03-11', NULL);)"),
                  "");
    }

    // The filter clauses all begin with AND, so 1=1 gives them a condition to follow. Ordering by
    // actionid makes the joined string independent of the order in which the database finds the
    // rows.
    std::string listed(const ListFilter& filter)
    {
        std::string ids;
        for (const std::string& row :
             addresstest::rows(db, "select actionid from nextactions where 1=1" + FilterClauses(filter) +
                                       " order by actionid")) {
            ids += ids.empty() ? row : "," + row;
        }
        return ids;
    }

    addresstest::TempFolder folder;
    WTransaction db;
    // Declared before the scoped object that is built from it, so it is constructed first and
    // destroyed last.
    wintest::ManualClock clock{kNoon};
    win::ScopedProgramClock scoped{clock};
};

}  // namespace

TEST_F(ActionFilters, CheckBoxesSelectTheUsersOpenDueActions)
{
    struct Case {
        bool today, done, all;
        int user;
        const char* ids;
    };
    // In the first case 4 and 5 fall to the owner clause, 6 is done and 7 is due on 11 March.
    // Action 2 is due on the clock's own day, 4 March, and shows that today counts as due. Each
    // later case lifts one or more of these limits: without the today box 7 comes back, with done
    // 6, with all 4 and 5.
    const Case cases[] = {
        {true, false, false, 5, "1,2,3"},
        {false, false, false, 5, "1,2,3,7"},
        {true, true, false, 5, "1,2,3,6"},
        {true, false, true, 5, "1,2,3,4,5"},
        {false, true, true, 5, "1,2,3,4,5,6,7"},
        {false, true, true, 0, ""},  // nobody logged in: nothing, whatever the boxes say
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.today << c.done << c.all << " user " << c.user);
        // The braces fill ListFilter in the order of its fields. User 5 gets group 7, and user 0
        // gets group 0.
        EXPECT_EQ(listed({c.today, c.done, c.all, c.user, c.user ? 7 : 0}), c.ids);
    }
}

TEST(ActionRights, FlagsAtAnyLevelGrantAndCreateNeedsTheOwnFlag)
{
    const auto user = [](std::initializer_list<Right> rights) {
        LoginInfo login;
        login.UserId = 5;
        for (Right right : rights)
            login.Set(right, true);
        return login;
    };
    struct Case {
        const char* name;
        LoginInfo login;
        bool read, edit, create, remove;
    };
    // The group and all rows do carry their create flags and still expect false for create, while
    // the same levels are enough for read, edit and delete.
    const Case cases[] = {
        {"own", user({Right::OwnRead, Right::OwnEdit, Right::OwnCreate, Right::OwnDelete}), true, true, true, true},
        {"group", user({Right::GroupRead, Right::GroupEdit, Right::GroupCreate, Right::GroupDelete}), true, true,
         false, true},
        {"all", user({Right::AllRead, Right::AllEdit, Right::AllCreate, Right::AllDelete}), true, true, false, true},
        {"none", user({}), false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UserHasRight(&c.login, 1, false), c.read);
        EXPECT_EQ(UserHasRight(&c.login, 2, false), c.edit);
        EXPECT_EQ(UserHasRight(&c.login, 3, false), c.create);
        EXPECT_EQ(UserHasRight(&c.login, 4, false), c.remove);
        // The administrator flag is passed as true here to show that it opens operation 6 and no
        // other number.
        EXPECT_FALSE(UserHasRight(&c.login, 5, true));
        EXPECT_TRUE(UserHasRight(&c.login, 6, true));
        EXPECT_FALSE(UserHasRight(&c.login, 6, false));
    }
    // Has the AllRead flag but no UserId, so the refusal comes from the login test and not from a
    // lacking right.
    LoginInfo nobody;
    nobody.Set(Right::AllRead, true);
    EXPECT_FALSE(UserHasRight(&nobody, 1, true));
    EXPECT_FALSE(UserHasRight(nullptr, 6, true));
}

TEST(ActionStatements, WritesKeepValuesInTheirPlace)
{
    EXPECT_EQ(InsertStatement(42, 0, 5), "insert into nextactions (actionid, addressid, rythm, datecreated, dateaction, "
                                         "kontaktuser) values ( 42, NULL, 1, now(), now(), 5) ");
    // The quote and the backslash turn into \x27 and \x5C, while the semicolons and the dashes
    // stay as they are: inside the literal they are plain text.
    EXPECT_EQ(TextStatement(42, "O'Neil \\ x'); drop table person; --"),
              "update nextactions set ACTIONTEXT = 'O\\x27Neil \\x5C x\\x27); drop table person; --', datecreated = "
              "now() where actionid = 42");
    EXPECT_EQ(DueDateStatement(42, Date{2024, 2, 9}), "update nextactions set dateaction = '2024-02-09' where actionid = 42");
    EXPECT_EQ(DueDateStatement(42, std::nullopt), "update nextactions set dateaction = NULL where actionid = 42");
    EXPECT_EQ(ListValueStatement(42, "importance", 0), "update nextactions set importance = NULL where actionid = 42");
    // The new holder is written first and the other column is cleared second; the comparison
    // checks this order too.
    EXPECT_EQ(HandOverStatements(42, true, 3, true),
              (std::vector<std::string>{"update nextactions set kontaktgroup = 3 where actionid = 42",
                                        "update nextactions set kontaktuser = NULL where actionid = 42"}));
    // With value 0 one statement is expected although clearOther is set, so kontaktgroup keeps its
    // value.
    EXPECT_EQ(HandOverStatements(42, false, 0, true),
              (std::vector<std::string>{"update nextactions set kontaktuser = NULL where actionid = 42"}));
    EXPECT_TRUE(HandsAway(6, 5, false));
    EXPECT_FALSE(HandsAway(6, 5, true));
    EXPECT_FALSE(HandsAway(5, 5, false));
    EXPECT_FALSE(HandsAway(0, 5, false));
}

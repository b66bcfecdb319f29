// Address commands on a real address database: a new address with its default person under a
// client number, the delete with its dependent rows, head office on and off, and that a
// command whose statement fails leaves the database exactly as before.
#include "records/address/core/address_commands.h"

#include "address_test_support.h"

#include <gtest/gtest.h>

using namespace addresscore;
using addresstest::rows;
using addresstest::value;

namespace {

// Runs the address commands against a fresh database file per test and checks both the SQL they
// issue and the rows they leave. A command gets its batch from a RecordingExecutor built on db,
// the same connection that snapshot, count and value read, so effects are visible at once. Tests
// of refused or failing commands record the rows first and compare them afterwards. folder is
// declared before db, so the path exists before SetUp needs it and the connection is destroyed
// before the folder object. The private-flag test at the end uses no database.
class AddressCommands : public ::testing::Test {
protected:
    // createAddressDatabase works through a connection of its own, which is gone when it returns;
    // db then opens the finished file. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        addresstest::createAddressDatabase(folder.path() + "address.db");
        db.SetDatabaseFile(folder.path() + "address.db");
        ASSERT_TRUE(db.Connect());
    }

    // Address 10 is the head office of 11 and 12, with two persons, two history entries and a
    // follow-up; address 20 has its own person, history entry and follow-up.
    void addHeadOfficeWithBranches() {
        // runScript returns an empty text on success and the database's message otherwise, so a
        // broken insert shows its reason in the failure. ASSERT only leaves this helper: the
        // calling test is marked as failed but goes on.
        ASSERT_EQ(addresstest::runScript(db, R"(
            INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME, ISHEADQUARTER) VALUES (10, 1, 1, 'Head', 1);
            INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME, HEADQUARTERID) VALUES (11, 1, 1, 'Branch A', 10);
            INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME, HEADQUARTERID) VALUES (12, 1, 1, 'Branch B', 10);
            INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME) VALUES (20, 1, 1, 'Other');
            INSERT INTO ADDR_HEADQUARTER_REL (ADDRESSID) VALUES (10);
            INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON) VALUES (100, 10, 1);
            INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON) VALUES (101, 10, 0);
            INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON) VALUES (200, 20, 1);
            INSERT INTO REPORT (REPORTID, ADDRESSID, PERSONID) VALUES (1000, 10, 100);
            INSERT INTO REPORT (REPORTID, ADDRESSID, PERSONID) VALUES (1001, 10, 101);
            INSERT INTO REPORT (REPORTID, ADDRESSID, PERSONID) VALUES (2000, 20, 200);
            INSERT INTO NEXTACTIONS (ACTIONID, ADDRESSID, ACTIONTEXT) VALUES (5000, 10, 'call back');
            INSERT INTO NEXTACTIONS (ACTIONID, ADDRESSID, ACTIONTEXT) VALUES (6000, 20, 'visit');
        )"), "");
    }

    // Everything the commands touch, for before/after comparisons.
    std::vector<std::string> snapshot() {
        // The rows of the five tables are joined into one flat list, so a changed value, a missing
        // row or an extra row makes two snapshots unequal. rows throws when a query fails, so all
        // five tables must exist.
        std::vector<std::string> all;
        for (const char* sql : {"select * from address order by addressid", "select * from person order by personid",
                                "select * from report order by reportid", "select * from addr_headquarter_rel",
                                "select * from nextactions order by actionid"}) {
            auto part = rows(db, sql);
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    }

    // Gives nullopt for a failed query as well as for one without rows, so a caller can tell
    // "could not count" from a count of 0. Columns are numbered from 1.
    std::optional<std::int64_t> count(const std::string& sql) {
        WQuery query(&db);
        if (!query.Open(sql) || query.IsEOF())
            return std::nullopt;
        return query.GetLong(1);
    }

    addresstest::TempFolder folder;
    WTransaction db;
};

TEST_F(AddressCommands, NewAddressUnderClientThreeGetsTheFirstIdOfItsRangeAndADefaultPerson) {
    // Rows of another copy's range, even with higher ids, do not count.
    ASSERT_EQ(addresstest::runScript(db, "INSERT INTO ADDRESS (ADDRESSID) VALUES (67108865);"
                                         "INSERT INTO PERSON (PERSONID, ADDRESSID) VALUES (67108866, 67108865);"),
              "");
    addresstest::RecordingExecutor executor(db);
    // The expected ids follow from the client number: 3 * 16777216 + 1 = 50331649. The row
    // inserted above has 67108865 = 4 * 16777216 + 1, so taking the highest id plus one over the
    // whole table would give a wrong result here.
    const NewAddressResult result =
        CreateNewAddress(executor.batch(), addresstest::nextIdOf(db, 3), NewAddressRequest{1, 1, 1});

    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.addressId, 50331649);
    EXPECT_EQ(result.personId, 50331649);
    EXPECT_EQ(executor.executed,
              (std::vector<std::string>{
                  "insert into address (addressid, userid, groupid, datecreated, datechanged, statusnew, ccodeid) "
                  "values (50331649, 1, 1, now(), now(), 1, 1 )",
                  "insert into person (personid, addressid, defaultperson) values (50331649, 50331649, 1 )"}));
    // The comparison datecreated = datechanged yields 1 because both columns are filled by now()
    // in the same insert. companyname is not in the insert's column list and so stays null.
    EXPECT_EQ(value(db, "select userid, groupid, statusnew, ccodeid, datecreated = datechanged, companyname "
                        "from address where addressid = 50331649"),
              "1|1|1|1|1|<null>");
    EXPECT_EQ(value(db, "select addressid, defaultperson, surname from person where personid = 50331649"),
              "50331649|1|<null>");
    // A single commit shows that the address and its person are written in one transaction.
    EXPECT_EQ(executor.committed, 1);
}

TEST_F(AddressCommands, NewAddressWithoutCountryWritesNull) {
    addresstest::RecordingExecutor executor(db);
    const NewAddressResult result =
        CreateNewAddress(executor.batch(), addresstest::nextIdOf(db, 0), NewAddressRequest{1, 1, std::nullopt});
    // Client number 0 starts its range at 1. The missing country has to appear as the bare word
    // NULL in the statement, since a 0 or a quoted text would be stored as a value.
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.addressId, 1);
    EXPECT_EQ(executor.executed.front(),
              "insert into address (addressid, userid, groupid, datecreated, datechanged, statusnew, ccodeid) "
              "values (1, 1, 1, now(), now(), 1, NULL )");
    EXPECT_EQ(value(db, "select ccodeid from address where addressid = 1"), "<null>");
}

// No id of this copy's range for the address or for its person: nothing is made, and the result
// says why; an id of another range (the server copy's 1) is never taken instead.
TEST_F(AddressCommands, NewAddressWithoutAnIdIsRefusedWholly) {
    const auto before = snapshot();
    for (const char* failing : {"address", "person"}) {
        SCOPED_TRACE(failing);
        addresstest::RecordingExecutor executor(db);
        const auto ids = addresstest::nextIdOf(db, 3);
        const NewAddressResult result = CreateNewAddress(
            executor.batch(),
            [&](const std::string& table, const std::string& column) {
                // An id of 0 means that none is available. The other table still gets its real id,
                // so the two passes fail at different points of the command.
                return table == failing ? 0u : ids(table, column);
            },
            NewAddressRequest{1, 1, {}});
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.noId);
        // The address id is asked for before anything is written, so its failure leaves 0
        // statements. The person's id is asked for after the address insert, so that failure
        // leaves 1 executed statement, which the command has to roll back for the snapshot to
        // match.
        EXPECT_EQ(executor.executed.size(), std::string(failing) == "address" ? 0u : 1u);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(AddressCommands, FailedPersonInsertUndoesTheNewAddress) {
    addHeadOfficeWithBranches();
    const auto before = snapshot();
    addresstest::RecordingExecutor executor(db);
    // failAt counts from 0, so statement 0, the address insert, really runs and statement 1 is
    // refused. The executor records a statement before refusing it, which is why executed holds 2
    // entries below.
    executor.failAt = 1;  // the default person's insert
    const NewAddressResult result =
        CreateNewAddress(executor.batch(), addresstest::nextIdOf(db, 3), NewAddressRequest{1, 1, {}});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(executor.executed.size(), 2u);
    EXPECT_EQ(executor.rolledBack, 1);
    EXPECT_EQ(executor.committed, 0);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(AddressCommands, DeleteWritesItsSixStatementsInOrderAndLeavesNoDependentRow) {
    addHeadOfficeWithBranches();
    // Two persons and two history entries exist beforehand, so the zero counts after the delete
    // prove that rows were removed.
    EXPECT_EQ(count(PersonCountQuery(10)), 2);
    EXPECT_EQ(count(ReportCountQuery(10)), 2);

    addresstest::RecordingExecutor executor(db);
    ASSERT_TRUE(DeleteAddress(executor.batch(), 10));
    // The address row goes last, after the rows that refer to it have been released or deleted.
    // History entries go before persons because they carry a personid as well.
    EXPECT_EQ(executor.executed, (std::vector<std::string>{
                                     "update address set headquarterid = NULL where headquarterid = 10",
                                     "delete from addr_headquarter_rel where addressid = 10",
                                     "delete from report where addressid = 10",
                                     "delete from person where addressid = 10",
                                     "update nextactions set addressid = NULL where addressid = 10",
                                     "delete from address where addressid = 10",
                                 }));
    EXPECT_EQ(value(db, "select count(*) from address where addressid = 10"), "0");
    // For nextactions the count is 0 because addressid was set to null, not because the row was
    // deleted; the check on action 5000 below covers that.
    for (const char* table : {"person", "report", "addr_headquarter_rel", "nextactions"})
        EXPECT_EQ(value(db, std::string("select count(*) from ") + table + " where addressid = 10"), "0") << table;
    EXPECT_EQ(rows(db, "select addressid, headquarterid from address where addressid in (11, 12) order by 1"),
              (std::vector<std::string>{"11|<null>", "12|<null>"}));
    // The follow-up stays, without an address; the other address keeps everything.
    EXPECT_EQ(value(db, "select addressid, actiontext from nextactions where actionid = 5000"), "<null>|call back");
    EXPECT_EQ(value(db, "select (select count(*) from person where addressid = 20), "
                        "(select count(*) from report where addressid = 20), "
                        "(select addressid from nextactions where actionid = 6000)"),
              "1|1|20");
}

TEST_F(AddressCommands, DeleteStoppedByAFailingStatementLeavesTheDatabaseAsBefore) {
    addHeadOfficeWithBranches();
    // The fifth statement fails for real: its table is gone.
    ASSERT_EQ(addresstest::runScript(db, "DROP TABLE NEXTACTIONS"), "");
    // snapshot cannot serve here: it also reads nextactions, which was just dropped, and rows
    // would throw. The same queries without that table are run before and after the command.
    std::vector<std::string> before;
    for (const char* sql : {"select * from address order by addressid", "select * from person order by personid",
                            "select * from report order by reportid", "select * from addr_headquarter_rel"}) {
        auto part = rows(db, sql);
        before.insert(before.end(), part.begin(), part.end());
    }

    addresstest::RecordingExecutor executor(db);
    EXPECT_FALSE(DeleteAddress(executor.batch(), 10));
    // Four statements succeed and the fifth fails; the failed one is counted because it is
    // recorded before it is executed. The comparison below therefore depends on the rollback
    // restoring what the first four changed.
    EXPECT_EQ(executor.executed.size(), 5u);  // nothing after the failed one
    EXPECT_EQ(executor.rolledBack, 1);

    std::vector<std::string> after;
    for (const char* sql : {"select * from address order by addressid", "select * from person order by personid",
                            "select * from report order by reportid", "select * from addr_headquarter_rel"}) {
        auto part = rows(db, sql);
        after.insert(after.end(), part.begin(), part.end());
    }
    EXPECT_EQ(after, before);
}

TEST_F(AddressCommands, BatchThatCannotBeginWritesNothing) {
    addHeadOfficeWithBranches();
    const auto before = snapshot();
    addresstest::RecordingExecutor executor(db);
    BatchExecutor batch = executor.batch();
    // Only begin is replaced; the other callbacks still work. A command that ignored the false
    // result would therefore write through execute and leave entries in executed.
    batch.begin = [] { return false; };
    EXPECT_FALSE(DeleteAddress(batch, 10));
    EXPECT_TRUE(executor.executed.empty());
    // The callbacks of a default BatchExecutor are empty, and calling an empty std::function
    // throws, so the command has to notice this and return false.
    EXPECT_FALSE(EndHeadquarter(BatchExecutor{}, 10));  // an incomplete executor runs nothing
    EXPECT_EQ(snapshot(), before);
}

TEST_F(AddressCommands, HeadOfficeOnAddsOneRowAndOffReleasesTheBranches) {
    addHeadOfficeWithBranches();
    // Adapts the fixture's count to the counter that StartHeadquarter takes. It reads over the
    // executor's connection, so the second call sees the row added by the first.
    auto counter = [this](const std::string& sql) { return count(sql); };
    addresstest::RecordingExecutor executor(db);

    ASSERT_TRUE(StartHeadquarter(executor.batch(), counter, 20));
    ASSERT_TRUE(StartHeadquarter(executor.batch(), counter, 20));  // already listed: no second row
    EXPECT_EQ(value(db, "select count(*) from addr_headquarter_rel where addressid = 20"), "1");
    EXPECT_EQ(value(db, "select isheadquarter from address where addressid = 20"), "1");
    // Two calls give three statements, not four: the flag update runs each time, while the insert
    // runs only when the count finds no row for the address yet.
    EXPECT_EQ(executor.executed, (std::vector<std::string>{
                                     "update address set isheadquarter = 1, datechanged = now() where addressid = 20",
                                     "insert into addr_headquarter_rel (addressid) values (20)",
                                     "update address set isheadquarter = 1, datechanged = now() where addressid = 20",
                                 }));

    EXPECT_EQ(count(BranchCountQuery(10)), 2);
    // Cleared so that the next comparison sees only the statements of EndHeadquarter.
    executor.executed.clear();
    ASSERT_TRUE(EndHeadquarter(executor.batch(), 10));
    EXPECT_EQ(executor.executed, EndHeadquarterStatements(10));
    EXPECT_EQ(count(BranchCountQuery(10)), 0);
    EXPECT_EQ(value(db, "select count(*) from addr_headquarter_rel where addressid = 10"), "0");
    // Switching off leaves the flag null, not 0, so code reading it has to treat null as "no head
    // office".
    EXPECT_EQ(value(db, "select isheadquarter from address where addressid = 10"), "<null>");
}

TEST_F(AddressCommands, HeadOfficeOnIsUndoneWhenItsCountCannotBeRead) {
    addHeadOfficeWithBranches();
    const auto before = snapshot();
    addresstest::RecordingExecutor executor(db);
    // The counter answers nullopt, which must not be taken for 0: that would insert a row although
    // the address might already be listed.
    EXPECT_FALSE(StartHeadquarter(executor.batch(), [](const std::string&) { return std::nullopt; }, 20));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(AddressCommands, TakeOwnershipStatementSetsUserGroupAndChangeDate) {
    addHeadOfficeWithBranches();
    // The address id is the middle argument, between user and group: (3, 20, 4) sets user 3 and
    // group 4 on address 20. The three are plain numbers, so swapped arguments would still
    // compile.
    const std::string sql = TakeOwnershipStatement(3, 20, 4);
    EXPECT_EQ(sql, "update address set userid = 3, groupid = 4, datechanged = NOW() where addressid = 20");
    // The function only returns the text, so it is executed here without a batch to show that the
    // database accepts it.
    WQuery query(&db);
    ASSERT_TRUE(query.Execute(sql));
    EXPECT_EQ(value(db, "select userid, groupid, datechanged is not null from address where addressid = 20"), "3|4|1");
}

TEST(PrivateFlag, OnlyTheOwnerByExactNameMayChangeIt) {
    struct Case {
        const char* owner;
        const char* login;
        std::int64_t loginId;
        bool allowed;
    };
    // Equal names are not enough: the third case matches exactly and is refused because the login
    // id is 0. The case with two empty names also has id 0, so it does not show which condition
    // refuses it.
    const std::vector<Case> cases = {
        {"Anna", "Anna", 5, true},
        {"anna", "Anna", 5, false},  // letter case counts
        {"Anna", "Anna", 0, false},  // nobody logged in
        {"", "", 0, false},
        {"Bert", "Anna", 5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MayChangePrivateFlag(c.owner, c.login, c.loginId), c.allowed) << c.owner << " / " << c.login;
}

}  // namespace

// The follow-up watcher of the address page, the main window's due-follow-up count and its
// post-code database check, each on its own connection to real files.
#include "records/address/core/due_next_actions.h"
#include "records/address/core/next_action_watch.h"
#include "records/address/core/postcode_database.h"

#include "address_test_support.h"
#include "platform/win/oledate.h"

#include <gtest/gtest.h>

using namespace addresscore;
using namespace std::chrono_literals;

namespace {

// Checks the caption function on its own, then runs three background checks against real SQLite
// files and registry keys. The fixture builds a new address database for each test and keeps one
// connection open to change rows, while a check opens the same file through its path. Results come
// back through callbacks into a Reports collector, so a test waits for a report or for the
// thread's end before it looks at them. Expected values depend on the rows inserted in SetUp and
// on what the test itself adds.
TEST(NextActionCaption, NamesTheResponsibleUserAndGroupAfterTheDate) {
    EXPECT_EQ(NextActionCaption("Next: %1", "for", "2024-05-02", "Anna", "Sales"), "Next: 2024-05-02 for Anna for Sales");
    EXPECT_EQ(NextActionCaption("Next: %1", "for", "2024-05-02", "", "Sales"), "Next: 2024-05-02 for Sales");
    EXPECT_EQ(NextActionCaption("Nächste Aktion:%n%1", "für", "2024-05-02", "Anna", ""),
              "Nächste Aktion:\r\n2024-05-02 für Anna");
    // A name is inserted as it is, never read as a template.
    EXPECT_EQ(NextActionCaption("%1", "for", "%2", "%1", ""), "%2 for %1");
}

// Takes the local date of 24 hours ago and sets the time to 09:00, so a follow-up with this text
// is already past at whatever hour the tests run.
std::string yesterday() {
    win::SystemTime t;
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    t = *win::localTimeFromTimeT(now - 24 * 3600);
    return win::formatDate(t) + " 09:00:00.000";
}

class BackgroundChecks : public ::testing::Test {
protected:
    void SetUp() override {
        addresstest::createAddressDatabase(databaseFile());
        db.SetDatabaseFile(databaseFile());
        ASSERT_TRUE(db.Connect());
        // For address 10 only actions 1 and 2 are open, and 1 comes first; action 3 is older but
        // done. Address 20 has just the finished action 4. runScript returns the error text, so an
        // empty string means success.
        ASSERT_EQ(addresstest::runScript(db, R"(
            INSERT INTO KONTAKTUSER (USERID, USERNAME) VALUES (2, 'Anna');
            INSERT INTO ADDRESS (ADDRESSID, USERID) VALUES (10, 1);
            INSERT INTO ADDRESS (ADDRESSID, USERID) VALUES (20, 1);
            INSERT INTO NEXTACTIONS (ACTIONID, ADDRESSID, KONTAKTUSER, KONTAKTGROUP, DATEACTION, DATEDONE)
                VALUES (1, 10, 2, 1, '2030-05-02 10:00:00.000', NULL);
            INSERT INTO NEXTACTIONS (ACTIONID, ADDRESSID, KONTAKTUSER, KONTAKTGROUP, DATEACTION, DATEDONE)
                VALUES (2, 10, NULL, NULL, '2031-01-01 10:00:00.000', NULL);
            INSERT INTO NEXTACTIONS (ACTIONID, ADDRESSID, KONTAKTUSER, KONTAKTGROUP, DATEACTION, DATEDONE)
                VALUES (3, 10, 1, NULL, '2020-01-01 10:00:00.000', '2020-01-02 10:00:00.000');
            INSERT INTO NEXTACTIONS (ACTIONID, ADDRESSID, KONTAKTUSER, KONTAKTGROUP, DATEACTION, DATEDONE)
                VALUES (4, 20, 2, NULL, '2020-01-01 10:00:00.000', '2020-01-02 10:00:00.000');
        )"), "");
    }
    std::string databaseFile() const { return folder.path() + "address.db"; }

    // The due-follow-up count for a user and group, run to its end.
    std::vector<DueNextActions> countDue(std::int64_t userId, std::int64_t groupId) {
        // Declared before the check because the callback writes into it from the check's thread;
        // it must outlive that thread. Returning the whole list lets a test see that exactly one
        // report came.
        addresstest::Reports<DueNextActions> reports;
        DueNextActionsCheck check(DatabaseLocation::OfFile(databaseFile()), settings, userId, groupId,
                                  [&](const DueNextActions& result) { reports.add(result); }, {}, 0ms);
        EXPECT_TRUE(check.Start());
        EXPECT_TRUE(check.WaitFinished(10s));
        return reports.values();
    }

    // Members are destroyed in reverse order, so db goes before the folder that holds its file.
    addresstest::TempFolder folder;
    WTransaction db;
    win::RegistryKey settings{win::Hive::CurrentUser, "Software\\RUR\\rur.rorov"};
};

TEST_F(BackgroundChecks, FollowUpWatcherReportsTheEarliestOpenFollowUpOfTheAddressShown) {
    addresstest::Reports<NextActionButton> buttons;
    NextActionWatch watch(DatabaseLocation::OfFile(databaseFile()),
                          [&](const NextActionButton& button) { buttons.add(button); });
    // The last argument decides how the date is written: 2030-05-02 becomes 02/05/2030 with 9 and
    // 02.05.2030 with 7.
    watch.SetTexts("Next: %1", "for", 9);
    ASSERT_TRUE(watch.Start());

    // Each wake is answered before the next one is sent, so the n-th report belongs to the n-th
    // wake and can be checked by its index below.
    watch.Wake(10);
    ASSERT_TRUE(buttons.waitFor(1));
    watch.Wake(20);  // only a finished follow-up
    ASSERT_TRUE(buttons.waitFor(2));
    // Changed while the watcher runs; the fourth report must already carry the new texts and date
    // form.
    watch.SetTexts("Nächste: %1", "für", 7);
    watch.Wake(0);  // no address shown
    ASSERT_TRUE(buttons.waitFor(3));
    watch.Wake(10);
    ASSERT_TRUE(buttons.waitFor(4));

    const auto shown = buttons.values();
    EXPECT_TRUE(shown[0].visible);
    EXPECT_EQ(shown[0].addressId, 10);
    EXPECT_EQ(shown[0].caption, "Next: 02/05/2030 for Anna for Administratoren");
    EXPECT_EQ(shown[0].firstActionId, 1);
    EXPECT_FALSE(shown[1].visible);
    EXPECT_EQ(shown[1].firstActionId, 0);
    EXPECT_FALSE(shown[2].visible);
    EXPECT_EQ(shown[2].addressId, 0);
    EXPECT_EQ(shown[3].caption, "Nächste: 02.05.2030 für Anna für Administratoren");

    // A watcher waits for work without a time-out: only the stop request can end it.
    EXPECT_TRUE(watch.Stop(20000ms));
    watch.Wake(10);  // a stopped watcher reports nothing more
    EXPECT_EQ(buttons.values().size(), 4u);
}

TEST_F(BackgroundChecks, DueCountFindsFollowUpsOfTheUserHisGroupOrNobody) {
    ASSERT_EQ(settings.setText(kShowNextActionValue, "1"), win::RegStatus::Ok);
    // Action 1 belongs to user 2 but is dated 2030, and his action 4 from 2020 is done, so neither
    // counts as due.
    auto due = countDue(2, 1);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_TRUE(due[0].showChecked);
    EXPECT_FALSE(due[0].due);  // open follow-ups lie in the future

    // A past, open follow-up of user 3 without a group; the steps below change only its owner and
    // ask again.
    ASSERT_EQ(addresstest::runScript(db, "INSERT INTO NEXTACTIONS (ACTIONID, KONTAKTUSER, DATEACTION) VALUES (7, 3, '" +
                                             yesterday() + "')"),
              "");
    due = countDue(2, 5);  // another user's follow-up
    ASSERT_EQ(due.size(), 1u);
    EXPECT_FALSE(due[0].due);
    due = countDue(3, 5);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_TRUE(due[0].due);

    // Without a user the group decides: group 6 finds the follow-up and group 5 does not, since a
    // row with a group is not yet nobody's.
    ASSERT_EQ(addresstest::runScript(db, "UPDATE NEXTACTIONS SET KONTAKTUSER = NULL, KONTAKTGROUP = 6 WHERE ACTIONID = 7"), "");
    EXPECT_TRUE(countDue(2, 6).at(0).due);   // his first group's
    EXPECT_FALSE(countDue(2, 5).at(0).due);
    ASSERT_EQ(addresstest::runScript(db, "UPDATE NEXTACTIONS SET KONTAKTGROUP = NULL WHERE ACTIONID = 7"), "");
    EXPECT_TRUE(countDue(2, 5).at(0).due);   // nobody's
}

TEST_F(BackgroundChecks, DueCountIsOffWithoutTheSetting) {
    // This follow-up is past and belongs to user 2, so only the setting can keep it from being
    // reported as due.
    ASSERT_EQ(addresstest::runScript(db, "INSERT INTO NEXTACTIONS (ACTIONID, KONTAKTUSER, DATEACTION) VALUES (7, 2, '" +
                                             yesterday() + "')"),
              "");
    // The empty entry writes nothing and must stay first: it tests the missing value, and later
    // rounds leave theirs in the registry.
    for (const char* setting : {"", "0", "no"}) {
        if (*setting) {
            ASSERT_EQ(settings.setText(kShowNextActionValue, setting), win::RegStatus::Ok);
        }
        const auto due = countDue(2, 1);
        ASSERT_EQ(due.size(), 1u) << setting;
        EXPECT_FALSE(due[0].showChecked) << setting;
        EXPECT_FALSE(due[0].due) << setting;
    }
}

TEST_F(BackgroundChecks, PostCodeCheckWritesTheDataSourceAndConnects) {
    const std::string program = folder.programDirectory();
    const std::string key = "Software\\ODBC\\ODBC.INI\\DSNzipcity";
    // Runs a new check to its end without delay, so each call sees the files and registry as they
    // are at that moment.
    auto check = [&] {
        addresstest::Reports<bool> reports;
        PostCodeDatabaseCheck thread(program, "secret", [&](bool available) { reports.add(available); }, {}, 0ms);
        EXPECT_TRUE(thread.Start());
        EXPECT_TRUE(thread.WaitFinished(10s));
        return reports.values();
    };

    EXPECT_EQ(check(), std::vector<bool>{false});
    EXPECT_FALSE(win::regKeyExists(win::Hive::LocalMachine, key));  // nothing written without the file

    // A leftover value from an earlier data source; the check must remove it and not just write
    // its own values over the key.
    ASSERT_EQ(win::regSetValue(win::Hive::LocalMachine, key, "TranslationDLL", win::RegValue::ofText("x.dll")),
              win::RegStatus::Ok);
    {
        // The inner block destroys this connection before the check opens the new file.
        WTransaction zipcity;
        zipcity.SetDatabaseFile(program + kZipcityDatabase);
        zipcity.SetCreateIfMissing(true);
        ASSERT_TRUE(zipcity.Connect());
        ASSERT_EQ(addresstest::runScript(zipcity, "CREATE TABLE ORTE (ort TEXT, plz TEXT, staat TEXT)"), "");
    }
    EXPECT_EQ(check(), std::vector<bool>{true});
    const auto value = [&](const char* name) {
        const auto v = win::regGetValue(win::Hive::LocalMachine, key, name);
        return v ? v->text : std::string("<none>");
    };
    EXPECT_EQ(value("DatabaseFile"), program + "Database/Zipcity.DB");
    EXPECT_EQ(value("PWD"), "secret");
    EXPECT_EQ(value("UID"), "dba");
    EXPECT_EQ(value("TranslationDLL"), "<none>");
    // Comparing the count catches any further value left in the key; the password changes a
    // value's content, not how many there are.
    EXPECT_EQ(win::regValueNames(win::Hive::LocalMachine, key).size(), ZipcityDataSourceValues(program, "").size());

    // A file that is no database: the data source is written, the connection refused.
    std::filesystem::remove(program + kZipcityDatabase);
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the check runs.
    std::ofstream(program + kZipcityDatabase) << "not a database, just some text that SQLite will refuse to read";
    EXPECT_EQ(check(), std::vector<bool>{false});
}

TEST_F(BackgroundChecks, StoppedChecksReportNothing) {
    addresstest::Reports<bool> reports;
    // It would wait an hour before it looks: only the stop request can end it within the bound.
    PostCodeDatabaseCheck thread(folder.programDirectory(), "", [&](bool available) { reports.add(available); }, {},
                                 std::chrono::hours(1));
    ASSERT_TRUE(thread.Start());
    // A true result means the thread has ended, so no report can arrive after the list is read.
    EXPECT_TRUE(thread.Stop(20000ms));
    EXPECT_TRUE(reports.values().empty());
}

}  // namespace

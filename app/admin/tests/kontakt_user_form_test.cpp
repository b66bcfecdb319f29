// The user administration form offscreen on a real address database: a user added with a
// password logs in with it, a new user gets the rights the boxes show but no groups, his rights and
// groups change through the form, a deletion hands his records to the administrator as one
// all-or-nothing change, and nobody can delete his own account.
#include "app/admin/kontakt_user_form.h"

#include "admin_test_support.h"
#include "base/testsupport/services_stand_in.h"
#include "base/rights/login_service.h"
#include "base/ui/ui_text.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtextbox.h"

namespace {

// The stand-in draws new ids from the test's database, as the main window does.
class Services : public admintest::ServicesStandIn {
public:
    Services(WTransaction& transaction, std::function<unsigned(const std::string&, const std::string&)> nextId)
        : ServicesStandIn(transaction), nextId_(std::move(nextId))
    {
    }
    // Sends the request for a new id to the callback, so the id a new user gets is worked out from
    // the rows the test has put into its own database.
    unsigned GetNextId(const std::string& table, const std::string& column) override { return nextId_(table, column); }

private:
    std::function<unsigned(const std::string&, const std::string&)> nextId_;
};

// Each test queues a script and then calls RunKontaktUser, which runs that script against the open
// form before it returns. The script therefore checks what the form shows, and the lines after the
// call check the message boxes and the database. A script queued after the call would come too
// late for that dialog.
class KontaktUserForm : public admintest::AdminDatabase {
protected:
    void SetUp() override
    {
        // The base class goes first because the inserts further down need its database. The test
        // driver is reset before a script is queued, so that nothing recorded by an earlier test
        // is counted here.
        AdminDatabase::SetUp();
        EnsureGuiApplication();
        TestDriver::Reset();
        // Each tag answers with its own name and two open placeholders, so a box text shows both
        // which message was used and whether numbers were filled in. "user_confirmowner" with 2
        // reports and 3 addresses becomes "user_confirmowner(2,3)", while a message without
        // arguments keeps "(%1,%2)".
        SetUiTextLookup([](const std::string& tag) { return tag + "(%1,%2)"; });
        // Bob (5) owns 2 reports and 3 addresses.
        ASSERT_EQ(run(R"(
            INSERT INTO KONTAKTGROUP (GROUPID, GROUPNAME) VALUES (7, 'Sales'), (9, 'Office');
            INSERT INTO KONTAKTUSER (USERID, USERNAME, RIGHTOWNREAD) VALUES (5, 'Bob', 1);
            INSERT INTO GROUP_USER_REL (GROUPID, USERID, PRIMGROUP) VALUES (7, 5, 0);
            INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID) VALUES (1, 5, 7), (2, 5, 7), (3, 5, NULL), (4, 1, 1);
            INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON) VALUES (1, 1, 1);
            INSERT INTO REPORT (REPORTID, ADDRESSID, PERSONID, USERID) VALUES (1, 1, 1, 5), (2, 1, 1, 5);
        )"),
                  "");
    }
    void TearDown() override
    {
        // The lookup is set for the whole program and not for this fixture, so it is taken back
        // before the next test runs.
        SetUiTextLookup({});
        AdminDatabase::TearDown();
    }

    // Built together with the fixture, before SetUp runs. The callback holds the fixture's this
    // pointer and is called later, when the form asks for an id.
    Services services{db, [this](const std::string& table, const std::string& column) { return nextId(table, column); }};

    // Picks an entry by its text, so a test does not depend on list positions. A missing text
    // fails the assertion, but that only leaves this helper: the calling script goes on with the
    // old selection, and its later checks may then fail as well.
    static void pick(WListBox* list, const std::string& text)
    {
        const int entry = list->FindText(text);
        ASSERT_GE(entry, 0) << text;
        list->PickEntry(entry);
    }
    // Returns the entries in list order, so comparing with the result checks the sorting of the
    // list as well as its contents.
    static std::vector<std::string> texts(WListBox* list)
    {
        std::vector<std::string> out;
        for (int i = 0; i < list->GetCount(); ++i)
            out.push_back(list->GetItemText(i));
        return out;
    }
    // Returns the texts in the order in which the boxes were recorded. Comparing the whole list
    // also catches a box that was not expected, or one that is missing.
    std::vector<std::string> boxTexts()
    {
        std::vector<std::string> out;
        for (const auto& box : TestDriver::GetMessageBoxes())
            out.push_back(box.text);
        return out;
    }
};

// Takes one new user through the whole path: add, change rights, join a group, close, and then log
// in through the login service on the same database.
TEST_F(KontaktUserForm, AnAddedUserLogsInWithHisPasswordAndGetsTheRightsAndGroupsSet)
{
    // Filled by the script and read after the form has closed. If the script never reaches the
    // assignment it stays 0, which the check for an id above 1 catches, as it does the
    // administrator's own id 1.
    std::int32_t maria = 0;
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* form = static_cast<KontaktUser*>(dialog);
        // The administrator comes first in the list and is selected at the start, which is why
        // deleting is disabled before anything has been picked.
        EXPECT_EQ(texts(form->lb_username), (std::vector<std::string>{"Administrator", "Bob"}));
        EXPECT_FALSE(form->btn_user_delete->IsEnabled()) << "the built-in administrator";
        EXPECT_FALSE(form->btn_user_add->IsEnabled());

        // The new user starts from the rights shown: Bob's own-read right, and group-read.
        pick(form->lb_username, "Bob");
        // The blanks around the name are there to be cut off: the form must show and store
        // "Maria".
        TestDriver::SetText(form->tb_user_username, "  Maria ");
        TestDriver::SetText(form->tb_user_password, "s3cret");
        TestDriver::SetText(form->tb_user_password_confirm, "s3cret");
        // Bob's row has only own-read set. This click adds group-read, so Maria is created with 1
        // for both.
        form->cb_user_rightsgroupread->Click();
        EXPECT_TRUE(form->HasUnsavedChanges());
        TestDriver::Click(form->btn_user_add);
        // The new user is loaded: his name, no password shown, nothing unsaved.
        EXPECT_EQ(form->tb_user_username->GetText(), "Maria");
        // The password boxes are cleared after a load because the form has only the hash. An empty
        // box later means that the password stays as it is.
        EXPECT_EQ(form->tb_user_password->GetText(), "");
        EXPECT_FALSE(form->HasUnsavedChanges());
        // Kept for the database checks, which run when the form no longer exists.
        maria = form->GetSelectedUserId();
        EXPECT_TRUE(form->btn_user_delete->IsEnabled());

        // Two clicks in opposite directions, all-read on and own-read off. Together with the
        // rights she was added with this gives own 0, group 1, all 1 and all-edit 0, the row
        // "Maria|0|1|1|0" expected at the end.
        form->cb_user_rightsallread->Click();
        form->cb_user_rightsownread->Click();
        TestDriver::Click(form->btn_user_modify);
        // Read after the change was saved, so these checks show that both clicks survived the save
        // and were not reset to the rights from the moment of adding.
        EXPECT_FALSE(form->cb_user_rightsownread->GetChecked());
        EXPECT_TRUE(form->cb_user_rightsallread->GetChecked());

        // Maria is in no group yet, so the available list holds Bob's group Sales too. Joining
        // must move Sales from this list to the other one.
        EXPECT_EQ(texts(form->lb_user_groups_avail), (std::vector<std::string>{"Administratoren", "Office", "Sales"}));
        // This click is answered with "user_group_navail", the single message box the test expects
        // after the form has closed.
        TestDriver::Click(form->btn_user_addgroup);  // nothing selected yet
        form->lb_user_groups_avail->SetSelected(form->lb_user_groups_avail->FindText("Sales"));
        TestDriver::Click(form->btn_user_addgroup);
        EXPECT_EQ(texts(form->lb_user_group_member), std::vector<std::string>{"Sales"});
        EXPECT_EQ(texts(form->lb_user_groups_avail), (std::vector<std::string>{"Administratoren", "Office"}));
        TestDriver::Click(form->btn_user_close);
    });
    EXPECT_EQ(RunKontaktUser(nullptr, services), 0);

    ASSERT_GT(maria, 1);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"user_group_navail(%1,%2)"});
    const std::string id = std::to_string(maria);
    // The columns of the row come back joined by "|", so one string compares the name and four
    // rights at once.
    EXPECT_EQ(value("select username, rightownread, rightgroupread, rightallread, rightalledit from kontaktuser "
                    "where userid = " + id),
              "Maria|0|1|1|0");
    EXPECT_EQ(value("select groupid from group_user_rel where userid = " + id), "7");
    // Searches the password column of all users for the typed text, wherever it might stand within
    // the value.
    EXPECT_EQ(value("select count(*) from kontaktuser where password like '%s3cret%'"), "0") << "only a hash is stored";
    EXPECT_EQ(services.popups, 0);

    // The login service reads the rows the form has written, so a hash or a membership stored in a
    // form it can't use would show here. The user has to be selected before Login is called.
    apprights::LoginService login(&db, {});
    login.Prepare(7);
    login.SelectUser("Maria");
    apprights::LoginInfo info;
    // The wrong password comes first to show that the later success depends on the password and
    // not merely on the name.
    EXPECT_EQ(login.Login("wrong", info), apprights::LoginResult::WrongPassword);
    ASSERT_EQ(login.Login("s3cret", info), apprights::LoginResult::LoggedIn);
    EXPECT_EQ(info.UserId, maria);
    // Sales (7) is the only group she joined, so it has to be the default group after the login.
    EXPECT_EQ(info.DefaultGroupId(), 7);
}

// Added while the boxes still show the administrator's rights, the new user is stored with
// exactly those rights (and no group); the form then shows what was stored.
TEST_F(KontaktUserForm, ANewUserGetsTheRightsTheBoxesShowButNoGroups)
{
    // The same order of rights as in the box loop below. The test compares the stored and the
    // shown rights as plain strings, so the two lists must be changed together.
    const std::string rightColumns = "rightownread, rightownedit, rightowncreate, rightowndelete, rightgroupread, "
                                     "rightgroupedit, rightgroupdelete, rightallread, rightalledit, rightalldelete";
    const std::string admin = value("select " + rightColumns + " from kontaktuser where userid = 1");
    // If the administrator had no right at all, the comparison would also succeed for a user who
    // had been given nothing.
    ASSERT_NE(admin.find('1'), std::string::npos) << "the administrator has rights to inherit";
    std::string shown;
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* form = static_cast<KontaktUser*>(dialog);
        // The administrator is shown first, with his rights and his group.
        ASSERT_EQ(form->GetSelectedUserId(), 1);
        // The group is visible just before the user is added, so the empty list afterwards shows
        // that only the rights were taken over.
        EXPECT_EQ(texts(form->lb_user_group_member), std::vector<std::string>{"Administratoren"});

        // The umlaut takes the name through the form, the statement and the query again, so a
        // wrong text encoding on the way would make the lookup by name fail.
        TestDriver::SetText(form->tb_user_username, "Müller");
        TestDriver::SetText(form->tb_user_password, "pw");
        TestDriver::SetText(form->tb_user_password_confirm, "pw");
        TestDriver::Click(form->btn_user_add);
        EXPECT_EQ(form->tb_user_username->GetText(), "Müller");
        EXPECT_GT(form->GetSelectedUserId(), 1);
        EXPECT_TRUE(form->lb_user_group_member->GetCount() == 0);
        // Builds a string such as "1|0|1", the same shape in which value() returns a row, so that
        // it can be compared with the stored columns directly.
        for (WCheckBox* box : {form->cb_user_rightsownread, form->cb_user_rightsownedit,
                               form->cb_user_rightsowncreate, form->cb_user_rightsowndelete,
                               form->cb_user_rightsgroupread, form->cb_user_rightsgroupedit,
                               form->cb_user_rightsgroupdelete, form->cb_user_rightsallread,
                               form->cb_user_rightsalledit, form->cb_user_rightsalldelete})
            shown += (shown.empty() ? "" : "|") + std::string(box->GetChecked() ? "1" : "0");
        TestDriver::Click(form->btn_user_close);
    });
    RunKontaktUser(nullptr, services);

    EXPECT_TRUE(boxTexts().empty());
    const std::string stored = value("select " + rightColumns + " from kontaktuser where username = 'Müller'");
    EXPECT_EQ(stored, admin);
    EXPECT_EQ(shown, stored) << "the form shows what was stored";
    // The join counts the new user's memberships by his name. The empty list in the form is thus
    // confirmed in the table itself.
    EXPECT_EQ(value("select count(*) from group_user_rel, kontaktuser where group_user_rel.userid = "
                    "kontaktuser.userid and username = 'Müller'"),
              "0");
}

TEST_F(KontaktUserForm, DeletingAUserAsksWithHisCountsAndHandsHisRecordsOver)
{
    // The logged-in user and his default group receive the records, so both are set here: Bob's
    // reports and addresses must end up with user 1 and group 1.
    services.userId = 1;
    services.groupId = 1;
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* form = static_cast<KontaktUser*>(dialog);
        pick(form->lb_username, "Bob");
        EXPECT_EQ(form->GetSelectedUserId(), 5);
        EXPECT_EQ(texts(form->lb_user_group_member), std::vector<std::string>{"Sales"});
        // Both answers are queued before the click, because the boxes open and are answered while
        // the click is still being handled. The first belongs to the deletion, the second to the
        // hand-over of his records.
        TestDriver::QueueMessageBoxAnswer(IDYES);
        TestDriver::QueueMessageBoxAnswer(IDYES);
        TestDriver::Click(form->btn_user_delete);
        EXPECT_EQ(texts(form->lb_username), std::vector<std::string>{"Administrator"});
        EXPECT_EQ(form->GetSelectedUserId(), 1) << "the list became shorter: its last entry";
        TestDriver::Click(form->btn_user_close);
    });
    RunKontaktUser(nullptr, services);

    // The second box carries Bob's counts, 2 reports and 3 addresses. Address 4 belongs to user 1
    // and must not be counted.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"user_confirmdelete(%1,%2)", "user_confirmowner(2,3)"}));
    EXPECT_EQ(rows("select reportid, userid from report order by 1"), (std::vector<std::string>{"1|1", "2|1"}));
    // Address 3 had no group before and gets group 1 like the others. Address 4 already had these
    // values and looks the same as before.
    EXPECT_EQ(rows("select addressid, userid, groupid from address order by 1"),
              (std::vector<std::string>{"1|1|1", "2|1|1", "3|1|1", "4|1|1"}));
    EXPECT_EQ(value("select count(*) from kontaktuser where userid = 5"), "0");
    EXPECT_EQ(value("select count(*) from group_user_rel where userid = 5"), "0");
}

// The trigger lets the first three writes through and stops the fourth. This is the hardest case
// for the all-or-nothing rule, since three changes that had already succeeded must be undone.
TEST_F(KontaktUserForm, ADeletionWhoseLastWriteFailsChangesNothing)
{
    // The database refuses to remove Bob's row, the last write of the deletion.
    ASSERT_EQ(run("CREATE TRIGGER keep_bob BEFORE DELETE ON KONTAKTUSER WHEN old.USERID = 5 "
                  "BEGIN SELECT RAISE(ABORT, 'refused'); END;"),
              "");
    // Reads the four tables a deletion writes to. Each query has a fixed order, so equal contents
    // give equal lists.
    const auto snapshot = [this] {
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
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* form = static_cast<KontaktUser*>(dialog);
        pick(form->lb_username, "Bob");
        TestDriver::QueueMessageBoxAnswer(IDYES);
        TestDriver::QueueMessageBoxAnswer(IDYES);
        TestDriver::Click(form->btn_user_delete);
        // After the failure the form still lists Bob, and his group is still shown, in line with
        // the unchanged database.
        EXPECT_EQ(texts(form->lb_username), (std::vector<std::string>{"Administrator", "Bob"}));
        EXPECT_EQ(texts(form->lb_user_group_member), std::vector<std::string>{"Sales"});
        TestDriver::Click(form->btn_user_close);
    });
    RunKontaktUser(nullptr, services);

    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"user_confirmdelete(%1,%2)", "user_confirmowner(2,3)",
                                                    "user_deletefailed(%1,%2)"}));
    // The whole deletion must reach the write path as one batch. Separate calls could not be
    // undone together when the last one fails.
    EXPECT_EQ(services.batches, 1) << "the four writes are one batch";
    EXPECT_EQ(snapshot(), before);
}

TEST_F(KontaktUserForm, NoAnswerOrOwnAccountKeepsTheUser)
{
    // One round of the test: who is logged in, which answers are queued, and exactly which boxes
    // must appear, in order.
    struct Case {
        const char* name;
        int loggedIn;
        std::vector<int> answers;
        std::vector<std::string> boxes;
    };
    // The rounds stop the deletion one step later each time. For the own account no question is
    // asked at all, so no answer is queued; a no to the first question must keep the second from
    // appearing.
    const Case cases[] = {
        {"own account", 5, {}, {"user_deleteown(%1,%2)"}},
        {"no to the deletion", 1, {IDNO}, {"user_confirmdelete(%1,%2)"}},
        {"no to the hand-over", 1, {IDYES, IDNO}, {"user_confirmdelete(%1,%2)", "user_confirmowner(2,3)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rounds share one fixture. Without the reset and the clearing of the recorded
        // statements, a round would also see the boxes and writes of the one before it.
        TestDriver::Reset();
        services.written.clear();
        services.userId = c.loggedIn;
        TestDriver::QueueDialogScript([&](WDialog* dialog) {
            auto* form = static_cast<KontaktUser*>(dialog);
            pick(form->lb_username, "Bob");
            for (int answer : c.answers)
                TestDriver::QueueMessageBoxAnswer(answer);
            TestDriver::Click(form->btn_user_delete);
            // Bob is still selected, so a deletion that was refused or called off does not move
            // the selection.
            EXPECT_EQ(form->GetSelectedUserId(), 5);
            TestDriver::Click(form->btn_user_close);
        });
        RunKontaktUser(nullptr, services);
        EXPECT_EQ(boxTexts(), c.boxes);
        EXPECT_TRUE(services.written.empty());
        EXPECT_EQ(value("select count(*) from report where userid = 5"), "2");
    }
}

TEST_F(KontaktUserForm, UnsavedChangesAreKeptWhenTheUserSaysNo)
{
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* form = static_cast<KontaktUser*>(dialog);
        // The changed name alone makes the form count as unsaved, which brings up the question at
        // the next selection.
        TestDriver::SetText(form->tb_user_username, "Administrator2");
        TestDriver::QueueMessageBoxAnswer(IDNO);
        pick(form->lb_username, "Bob");
        // The no must put the selection back to the administrator. Otherwise the list would point
        // at Bob while the boxes hold the edited data of someone else.
        EXPECT_EQ(form->lb_username->GetSelected(), form->lb_username->FindText("Administrator"));
        EXPECT_EQ(form->tb_user_username->GetText(), "Administrator2");
        // Renaming the built-in administrator is refused.
        TestDriver::Click(form->btn_user_modify);
        // The refused renaming saved nothing, so the form is still unsaved and closing asks again.
        // With no it stays open, and with yes it closes and drops the change.
        TestDriver::QueueMessageBoxAnswer(IDNO);
        TestDriver::Click(form->btn_user_close);
        EXPECT_TRUE(form->IsRunning());
        TestDriver::QueueMessageBoxAnswer(IDYES);
        TestDriver::Click(form->btn_user_close);
    });
    RunKontaktUser(nullptr, services);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"user_unsaved_select(%1,%2)", "user_norenameadmin(%1,%2)",
                                                    "user_unsaved_close(%1,%2)", "user_unsaved_close(%1,%2)"}));
    EXPECT_TRUE(services.written.empty());
}

}  // namespace

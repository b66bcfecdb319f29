// The follow-up window's commands driven offscreen: the show-all lock in the registry, deleting
// the completed actions, going to an action's address, the hand-over questions, the due-date
// messages, the popup menus and the Delete key with the neighbour reselected. Each table row is
// one user's way through the window; the rows check the boxes shown and the database.
#include "history/followup/tests/next_action_fixture.h"

#include "history/followup/core/action_statements.h"
#include "history/pickers/date_picker_dialog.h"
#include "platform/forms/wdatecontrols.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wmessagebox.h"
#include "platform/win/format_message.h"


namespace {

using followuptest::NextActionTest;

constexpr int kDeleteKey = 46;
constexpr int kAdmin = 1;   // user 1 in group 1, the administrators
constexpr int kEditor = 2;  // user 2 with every right but the administrator's

class NextActionCommandsTest : public NextActionTest {
protected:
    void SetUp() override
    {
        NextActionTest::SetUp();
        exec("INSERT INTO KONTAKTUSER (USERID, USERNAME) VALUES (2, 'Berger'), (3, 'Kranz');"
             "INSERT INTO KONTAKTGROUP (GROUPID, GROUPNAME) VALUES (2, 'Vertrieb');"
             "INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME) VALUES (101, 2, 5, 'Berger KG');");
    }

    // Logs in the administrator or the editor (group 5, every right but the administrator's).
    void logIn(int user)
    {
        services_->LogInAs(user, user == kAdmin ? 1 : 5, true);
    }

    // The texts of the message boxes shown since the last reset.
    static std::vector<std::string> boxTexts()
    {
        std::vector<std::string> texts;
        for (const auto& box : TestDriver::GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }

    std::string text(const std::string& tag) { return messages_.GetMessage(tag); }
};

}  // namespace

// Only an administrator answers the lock question; his answer is what the next window of any
// other user finds, Cancel and an unwritable registry change nothing.
TEST_F(NextActionCommandsTest, ShowAllLockIsTheAdministratorsAnswerInTheRegistry)
{
    const struct {
        const char* name;
        int user;
        bool writable;
        const char* stored;
        int answer;
        std::vector<std::string> boxes;  // tags; the question is "nextaction_showforall" + its tail
        const char* expected;
    } cases[] = {
        {"release", kAdmin, true, "0", IDYES, {"nextaction_showforall_no"}, "1"},
        {"lock", kAdmin, true, "1", IDNO, {"nextaction_showforall_yes"}, "0"},
        {"cancel", kAdmin, true, "1", IDCANCEL, {"nextaction_showforall_yes"}, "1"},
        {"registry read-only", kAdmin, false, "0", IDYES,
         {"nextaction_showforall_no", "nextaction_failopenregistry"}, "0"},
        {"not an administrator", kEditor, true, "0", IDYES, {}, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDriver::Reset();
        logIn(c.user);
        settings().setText("NextActionShowAllEnabled", c.stored);
        services_->registryWritable = c.writable;
        NextAction window(*services_);
        run(window, [&](NextAction& open) {
            EXPECT_EQ(open.btn_nextaction_lock->IsVisible(), c.user == kAdmin);
            TestDriver::QueueMessageBoxAnswer(c.answer);
            open.ToggleShowAllLock();
            EXPECT_EQ(open.ShowAllReleased(), std::string(c.expected) == "1");
        });
        std::vector<std::string> expected;
        for (const std::string& tag : c.boxes)
            expected.push_back(tag == "nextaction_failopenregistry"
                                   ? text(tag)
                                   : text("nextaction_showforall") + "\r\n\n" + text(tag));
        EXPECT_EQ(boxTexts(), expected);
        EXPECT_EQ(settings().text("NextActionShowAllEnabled").value_or(""), c.expected);
        // The next window of a user who is not an administrator offers show-all as stored.
        services_->registryWritable = true;
        logIn(kEditor);
        NextAction next(*services_);
        run(next, [&](NextAction& open) {
            EXPECT_EQ(open.ch_nextaction_showall->IsEnabled(), std::string(c.expected) == "1");
        });
    }
}

// Deleting the completed actions removes those of every user, listed or not, after the
// administrator's Yes; for anybody else the command does nothing and asks nothing.
TEST_F(NextActionCommandsTest, DeleteCompletedIsForTheAdministratorOnly)
{
    const struct {
        const char* name;
        int user;
        int answer;
        const char* remaining;
    } cases[] = {
        {"administrator says yes", kAdmin, IDYES, "1"},
        {"administrator says no", kAdmin, IDNO, "1,2,3"},
        {"not an administrator", kEditor, IDYES, "1,2,3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDriver::Reset();
        exec("DELETE FROM NEXTACTIONS;"
             "INSERT INTO NEXTACTIONS (ACTIONID, ADDRESSID, RYTHM, KONTAKTUSER, DATEACTION, DATEDONE) VALUES "
             "(1, 100, 1, 1, '2024-01-30', NULL), (2, 100, 1, 1, '2024-01-29', '2024-01-29'), "
             "(3, 101, 1, 2, '2024-01-28', '2024-01-30');");
        logIn(c.user);
        settings().setText("NextActionShowDone", "0");
        NextAction window(*services_);
        run(window, [&](NextAction& open) {
            open.ch_nextaction_showdone->Click();
            EXPECT_EQ(open.btn_nextaction_deletecompleted->IsVisible(), c.user == kAdmin);
            TestDriver::QueueMessageBoxAnswer(c.answer);
            open.DeleteCompleted();
        });
        EXPECT_EQ(boxTexts(), c.user == kAdmin ? std::vector<std::string>{text("nextaction_confirmdeletecomp")}
                                               : std::vector<std::string>{});
        EXPECT_EQ(db("select group_concat(actionid, ',') from (select actionid from nextactions order by actionid)"),
                  c.remaining);
    }
}

// Go to address needs an address and the right to read it; granted, the main window shows the
// address page with the address current and the window ends; refused, the current record stays
// the one the page on screen shows, and the window stays.
TEST_F(NextActionCommandsTest, GoToAddressNeedsAnAddressAndTheReadRight)
{
    exec("INSERT INTO NEXTACTIONS (ACTIONID, ADDRESSID, RYTHM, KONTAKTUSER, DATEACTION) VALUES "
         "(1, 100, 1, 2, '2024-01-10'), (2, 101, 1, 2, '2024-01-11'), (3, NULL, 1, 2, '2024-01-12');");
    const struct {
        const char* name;
        int row;
        bool doubleClick;
        const char* box;  // tag, or empty
        int currentAddress;
        bool pageSelected;
    } cases[] = {
        {"another user's address", 0, true, "nextaction_accessdenied", 55, false},
        {"own address", 1, false, "", 101, true},
        {"own address by double click", 1, true, "", 101, true},
        {"no address", 2, false, "nextaction_noaddress", 55, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDriver::Reset();
        // The editor reads his own addresses only.
        logIn(kEditor);
        services_->login.Set(apprights::Right::GroupRead, false);
        services_->login.Set(apprights::Right::AllRead, false);
        services_->SetAddressId(55);
        std::vector<int> pages;
        NextActionHooks hooks;
        hooks.selectPage = [&](int page) { pages.push_back(page); };
        NextAction window(*services_, hooks);
        run(window, [&](NextAction& open) {
            ASSERT_EQ(open.grid_nextaction->GetRowCount(), 3);
            open.grid_nextaction->SetCurrentRow(c.row);
            if (c.doubleClick)
                TestDriver::DoubleClick(open.grid_nextaction);
            else
                TestDriver::Click(open.btn_nextaction_gotoaddress);
            EXPECT_EQ(open.IsVisible(), !c.pageSelected);
        });
        EXPECT_EQ(boxTexts(), *c.box ? std::vector<std::string>{text(c.box)} : std::vector<std::string>{});
        EXPECT_EQ(services_->GetAddressId(), c.currentAddress);
        EXPECT_EQ(pages, c.pageSelected ? std::vector<int>{1} : std::vector<int>{});
    }
}

// Handing an action away from one's own list asks first (a user) or tells (an administrator);
// a group replaces the user in one batch and the user replaces the group; No keeps all.
TEST_F(NextActionCommandsTest, HandOverAsksBeforeTheActionLeavesTheList)
{
    enum Box { User, Group };
    const struct {
        const char* name;
        int user;
        Box box;
        int chosen;
        std::vector<int> answers;
        std::vector<std::string> boxes;  // tags; the questions carry the chosen name
        const char* stored;              // kontaktuser|kontaktgroup
        int shownUser;                   // the user box's value afterwards; -1: the action left the list
    } cases[] = {
        {"user says no", kEditor, User, 3, {IDNO}, {"nextaction_questionuser"}, "2|", 2},
        {"user says yes", kEditor, User, 3, {IDYES}, {"nextaction_questionuser"}, "3|", -1},
        {"administrator is told", kAdmin, User, 2, {}, {"nextaction_infouser"}, "2|", -1},
        {"group replaces the user", kAdmin, Group, 2, {IDOK, IDYES, IDOK},
         {"nextaction_infogroup", "nextaction_questiongroup", "nextaction_setuser0"}, "|2", -1},
        {"blank user clears the user", kEditor, User, 0, {}, {}, "|", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDriver::Reset();
        exec("DELETE FROM NEXTACTIONS; INSERT INTO NEXTACTIONS (ACTIONID, ADDRESSID, RYTHM, KONTAKTUSER, DATEACTION) "
             "VALUES (1, 100, 1, " + std::to_string(c.user) + ", '2024-01-30');");
        logIn(c.user);
        services_->written.clear();
        NextAction window(*services_);
        run(window, [&](NextAction& open) {
            ASSERT_EQ(open.ActionId, 1);
            WComboBox* combo = c.box == User ? open.cb_nextaction_kontaktuser : open.cb_nextaction_kontaktgroup;
            for (int answer : c.answers)
                TestDriver::QueueMessageBoxAnswer(answer);
            TestDriver::FocusIn(combo);
            ASSERT_TRUE(TestDriver::PickComboEntry(combo, combo->FindValue(c.chosen == 0 ? "" : std::to_string(c.chosen))));
            addresstest::pump();
            EXPECT_EQ(open.ActionId, c.shownUser < 0 ? 0 : 1);
            if (c.shownUser >= 0) {
                EXPECT_EQ(open.cb_nextaction_kontaktuser->GetSelected(),
                          open.cb_nextaction_kontaktuser->FindValue(c.shownUser == 0 ? "" : std::to_string(c.shownUser)));
            }
        });
        std::vector<std::string> expected;
        const std::string name = c.chosen == 3 ? "Kranz" : "Vertrieb";
        for (const std::string& tag : c.boxes)
            expected.push_back(tag.starts_with("nextaction_question") ? win::formatMessage(text(tag), {name}) : text(tag));
        EXPECT_EQ(boxTexts(), expected);
        EXPECT_EQ(db("select ifnull(kontaktuser, '') || '|' || ifnull(kontaktgroup, '') from nextactions"), c.stored);
        if (c.box == Group) {
            EXPECT_EQ(services_->written, (std::vector<std::string>{
                                              "update nextactions set kontaktgroup = 2 where actionid = 1",
                                              "update nextactions set kontaktuser = NULL where actionid = 1"}));
        }
    }
}

// A typed due date is saved when the box loses the focus; an impossible or short one is refused
// with a message and saves nothing, an empty box (typed or by the Delete key) clears the date,
// a later date while only due actions are listed is saved with a notice.
TEST_F(NextActionCommandsTest, DueDateMessagesForImpossibleMissingAndLaterDates)
{
    const struct {
        const char* name;
        const char* typed;  // nullptr: the Delete key
        const char* stored;
        const char* box;  // tag, or empty
    } cases[] = {
        {"31 February", "31022024", "2024-01-30", "nextaction_dateaction_dateformat"},
        {"month 13", "01132024", "2024-01-30", "nextaction_dateaction_dateformat"},
        {"too short", "3101", "2024-01-30", "nextaction_dateaction_dateformat"},
        {"emptied", "", "NULL", ""},
        {"Delete key", nullptr, "NULL", ""},
        {"tomorrow leaves the list", "01022024", "2024-02-01", "nextaction_infofuture"},
        {"29 February of a leap year", "29022024", "2024-02-29", "nextaction_infofuture"},
        {"earlier", "15012024", "2024-01-15", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDriver::Reset();
        exec("DELETE FROM NEXTACTIONS; INSERT INTO NEXTACTIONS (ACTIONID, ADDRESSID, RYTHM, KONTAKTUSER, DATEACTION) "
             "VALUES (1, 100, 1, 1, '2024-01-30');");
        NextAction window(*services_);
        run(window, [&](NextAction& open) {
            WMaskedTextBox* box = open.tb_nextaction_dateaction;
            ASSERT_EQ(box->GetText(), "30012024");
            TestDriver::FocusIn(box);
            if (c.typed)
                TestDriver::SetText(box, c.typed);
            else
                TestDriver::PressKey(box, kDeleteKey);
            TestDriver::FocusOut(box);
            addresstest::pump();
        });
        EXPECT_EQ(boxTexts(), *c.box ? std::vector<std::string>{text(c.box)} : std::vector<std::string>{});
        EXPECT_EQ(db("select ifnull(date(dateaction), 'NULL') from nextactions"), c.stored);
    }
}

// A repeating action without a due date has no date to move on from: done completes it.
TEST_F(NextActionCommandsTest, RepeatingActionWithoutDueDateIsCompleted)
{
    exec("INSERT INTO NEXTACTIONS (ACTIONID, ADDRESSID, RYTHM, KONTAKTUSER, DATEACTION) VALUES (1, 100, 3, 1, NULL);");
    settings().setText("NextActionShowToday", "0");  // an action without a due date is never due
    NextAction window(*services_);
    run(window, [&](NextAction& open) {
        ASSERT_EQ(open.ActionId, 1);
        EXPECT_EQ(open.tb_nextaction_dateaction->GetText(), "");
        TestDriver::Click(open.btn_nextaction_done);
    });
    EXPECT_EQ(db("select ifnull(dateaction, 'NULL') || '|' || date(datedone) || '|' || donebyuser from nextactions"),
              "NULL|2024-01-31|1");
}

// Done on a repeating action due late in 9999: a next date after the last date one may enter is
// never stored (no "10000-01-07"); the user is told and the action stays as it was. A step that
// lands on the last day is stored. (Today and the postponing from it cannot reach that year; the
// core's table covers those steps.)
TEST_F(NextActionCommandsTest, DoneNeverStoresADueDateAfterTheLastDay)
{
    const struct {
        int rythm;
        const char* due;
        const char* stored;
    } cases[] = {
        {3, "9999-12-25", "9999-12-25"},  // weekly
        {4, "9999-12-01", "9999-12-01"},  // monthly
        {5, "9999-01-01", "9999-01-01"},  // yearly
        {3, "9999-12-24", "9999-12-31"},  // weekly, onto the last day
    };
    settings().setText("NextActionShowToday", "0");  // actions due in 9999 are listed
    const std::string told = win::formatMessage(text("nextaction_beyondlastdate"), {std::string("31.12.9999")});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rythm " << c.rythm << " due " << c.due);
        TestDriver::Reset();
        exec(win::formatMessage("DELETE FROM NEXTACTIONS; INSERT INTO NEXTACTIONS (ACTIONID, ADDRESSID, RYTHM, "
                                "KONTAKTUSER, DATEACTION) VALUES (1, 100, %1!d!, 1, '%2!s!');",
                                {c.rythm, std::string(c.due)}));
        NextAction window(*services_);
        run(window, [&](NextAction& open) {
            ASSERT_EQ(open.ActionId, 1);
            TestDriver::Click(open.btn_nextaction_done);
            addresstest::pump();
        });
        const bool stays = std::string(c.stored) == c.due;
        EXPECT_EQ(boxTexts(), stays ? std::vector<std::string>{told} : std::vector<std::string>{});
        EXPECT_EQ(db("select dateaction || '|' || ifnull(datedone, 'open') from nextactions"),
                  std::string(c.stored) + "|open");
    }
}

// The popup menus: postponing from today by a day, a week and a month (31 January + 1 month is
// 29 February), the calendar of the date box and the column chooser.
TEST_F(NextActionCommandsTest, PopupMenusPostponeChooseADateAndColumns)
{
    enum Menu { Grid, Date };
    const struct {
        const char* name;
        Menu menu;
        int item;
        const char* stored;
    } cases[] = {
        {"a day", Grid, 10000, "2024-02-01"},
        {"a week", Grid, 10001, "2024-02-07"},
        {"a month", Grid, 10002, "2024-02-29"},
        {"calendar", Date, 10000, "2024-03-05"},
        {"columns", Grid, 10004, "2024-01-30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM NEXTACTIONS; INSERT INTO NEXTACTIONS (ACTIONID, ADDRESSID, RYTHM, KONTAKTUSER, DATEACTION) "
             "VALUES (1, 100, 1, 1, '2024-01-30');");
        settings().setText("NextActionShowToday", "0");  // the postponed action stays listed
        std::vector<std::string> chosen;
        NextActionHooks hooks;
        hooks.chooseColumns = [&](const std::string& statement, const std::string& grid, int language) {
            chosen.push_back(grid + " " + std::to_string(language) + " " +
                             (statement.ends_with(followup::kNoRows) ? "no rows" : statement));
        };
        bool calendarShown = false;
        NextAction window(*services_, hooks);
        run(window, [&](NextAction& open) {
            WControl* owner = c.menu == Grid ? static_cast<WControl*>(open.grid_nextaction)
                                             : static_cast<WControl*>(open.tb_nextaction_dateaction);
            ASSERT_NE(owner->GetContextMenu(), nullptr);
            WMenuItem* item = owner->GetContextMenu()->FindItem(c.item);
            ASSERT_NE(item, nullptr);
            TestDriver::QueueDialogScript([&](WDialog* dialog) {
                auto* picker = static_cast<DatePickerDialog*>(dialog);
                calendarShown = true;
                ASSERT_TRUE(picker->ctrl_datepicker->SetDate({2024, 3, 5}));
                picker->TakeDate();
            });
            ASSERT_TRUE(TestDriver::ChooseMenuItem(item));
            addresstest::pump();
            EXPECT_EQ(open.ActionId, 1);
        });
        EXPECT_EQ(calendarShown, c.menu == Date);
        EXPECT_EQ(chosen, c.item == 10004 && c.menu == Grid ? std::vector<std::string>{"NextActionGrid 7 no rows"}
                                                             : std::vector<std::string>{});
        EXPECT_EQ(db("select date(dateaction) from nextactions"), c.stored);
        TestDriver::Reset();  // drops the calendar's script where no calendar came
    }
}

// A text or a due date typed into the first action, then a click on the second: the edit goes to
// the first action and the second stays chosen, also where the new date moves the first below it.
TEST_F(NextActionCommandsTest, EditThenAClickOnAnotherRowKeepsThatRowChosen)
{
    const struct {
        const char* name;
        bool date;
        const char* typed;
        const char* stored;  // of action 1
        int rowOfSecond;     // afterwards
    } cases[] = {
        {"text", false, "nachfassen", "nachfassen|2024-01-10", 1},
        {"due date", true, "20012024", "|2024-01-20", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDriver::Reset();
        exec("DELETE FROM NEXTACTIONS; INSERT INTO NEXTACTIONS (ACTIONID, ADDRESSID, RYTHM, KONTAKTUSER, DATEACTION) "
             "VALUES (1, 100, 1, 1, '2024-01-10'), (2, 100, 1, 1, '2024-01-11');");
        NextAction window(*services_);
        run(window, [&](NextAction& open) {
            ASSERT_EQ(open.ActionId, 1);
            WTextBox* box = c.date ? static_cast<WTextBox*>(open.tb_nextaction_dateaction) : open.tb_nextaction_actiontext;
            TestDriver::FocusIn(box);
            TestDriver::SetText(box, c.typed);
            ASSERT_TRUE(TestDriver::ClickGridRow(open.grid_nextaction, 1));
            addresstest::pump();
            EXPECT_EQ(open.ActionId, 2);
            EXPECT_EQ(open.grid_nextaction->GetCurrentRow(), c.rowOfSecond);
        });
        EXPECT_EQ(db("select ifnull(actiontext, '') || '|' || date(dateaction) from nextactions where actionid = 1"),
                  c.stored);
    }
}

// The Delete key in the list deletes the selected action after the question and selects the
// row after it, or the row before it when it was the last; No deletes nothing.
TEST_F(NextActionCommandsTest, DeleteKeySelectsTheNeighbour)
{
    const struct {
        int row;
        int answer;
        int selectedAfter;  // action id
        const char* remaining;
    } cases[] = {
        {0, IDYES, 2, "2,3"},
        {1, IDYES, 3, "1,3"},
        {2, IDYES, 2, "1,2"},
        {1, IDNO, 2, "1,2,3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " answer " << c.answer);
        TestDriver::Reset();
        exec("DELETE FROM NEXTACTIONS; INSERT INTO NEXTACTIONS (ACTIONID, ADDRESSID, RYTHM, KONTAKTUSER, DATEACTION) "
             "VALUES (1, 100, 1, 1, '2024-01-10'), (2, 100, 1, 1, '2024-01-11'), (3, NULL, 1, 1, '2024-01-12');");
        NextAction window(*services_);
        run(window, [&](NextAction& open) {
            ASSERT_EQ(open.grid_nextaction->GetRowCount(), 3);
            open.grid_nextaction->SetCurrentRow(c.row);
            TestDriver::QueueMessageBoxAnswer(c.answer);
            TestDriver::PressKey(open.grid_nextaction, kDeleteKey);
            EXPECT_EQ(open.ActionId, c.selectedAfter);
            EXPECT_EQ(open.grid_nextaction->GetRowCount(), c.answer == IDYES ? 2 : 3);
        });
        EXPECT_EQ(boxTexts(), std::vector<std::string>{text("nextaction_confirmdelete")});
        EXPECT_EQ(db("select group_concat(actionid, ',') from (select actionid from nextactions order by actionid)"),
                  c.remaining);
    }
}

// "Today" is the local date: two hours east of UTC it is 1 February at 23:00 UTC on 31 January,
// so an action due on 1 February is due, and done with a daily repetition moves to 2 February.
TEST_F(NextActionCommandsTest, TodayIsTheLocalDate)
{
    ::setenv("TZ", "UTC-2", 1);
    ::tzset();
    clock_.Advance(std::chrono::hours(14));  // 31 January 2024, 23:00 UTC
    exec("INSERT INTO NEXTACTIONS (ACTIONID, ADDRESSID, RYTHM, KONTAKTUSER, DATEACTION) VALUES "
         "(1, 100, 2, 1, '2024-02-01'), (2, 100, 1, 1, '2024-02-02');");
    NextAction window(*services_);
    run(window, [&](NextAction& open) {
        ASSERT_EQ(open.grid_nextaction->GetRowCount(), 1);
        ASSERT_EQ(open.ActionId, 1);
        TestDriver::Click(open.btn_nextaction_done);
        EXPECT_EQ(open.grid_nextaction->GetRowCount(), 0);  // due tomorrow, local time
    });
    EXPECT_EQ(db("select date(dateaction) || '|' || ifnull(datedone, 'open') from nextactions where actionid = 1"),
              "2024-02-02|open");
}

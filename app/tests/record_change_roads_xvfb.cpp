// Every road that makes another record current while a text is kept because its journal file
// could not be written, taken as a user takes it in a real window on an X server: a new search
// by the search button or by Enter in a search box, "Zur Adresse" of the follow-up window,
// File > Log on while logged in, File > Synchronize; the history page left and shown again, a
// new history entry and a new address once the Sync folder takes files again. Each road that
// changes the record asks the one question once (try again / discard / stay); staying keeps the
// record and the text, discarding drops it, and with the right to write given back the road
// stores it. No road drops the text unasked. A record key that reaches no other record asks
// nothing, and a delete drops the texts kept for what it deletes instead of writing them after
// it. The database and the journal are read back once the program has ended. Runs under
// xvfb-run (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/journal_refusal_fixture.h"
#include "app/tests/shown_boxes.h"
#include "base/core/contact_page.h"
#include "base/journal/tests/journal_test_support.h"
#include "base/ui/ui_text.h"
#include "history/followup/next_action.h"
#include "records/person/person_report_delete.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wtextbox.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

using testsupport::JournalRefusalXvfbTest;
using testsupport::RefusedJournal;
using testsupport::ShownBoxes;
using testsupport::statementsSetting;

namespace {

// A second history entry of Alpha, newer than its entry 5 "Anruf A".
constexpr const char* kSecondEntryOfAlpha =
    "insert into report (reportid, addressid, personid, typeid, userid, datecreated, datechanged, "
    "reporttext) values (7, 1, 11, 1001, 1, '2024-04-01 09:30:00', '2024-04-01 09:30:00', 'Besuch A')";

// Bee, a second person of Alpha, with her history entry "Besuch B".
constexpr const char* kBeeWithAnEntry =
    "insert into person (personid, addressid, defaultperson, refid, surname, phone1) "
    "values (12, 1, 0, 1001, 'Bee', '030 2');"
    "insert into report (reportid, addressid, personid, typeid, userid, datecreated, datechanged, "
    "reporttext) values (8, 1, 12, 1001, 1, '2024-05-01 09:30:00', '2024-05-01 09:30:00', 'Besuch B')";

enum class Road { SearchButton, SearchEnter, FollowUpToAddress, LogOn, Synchronize };

class RecordChangeRoadsTest : public JournalRefusalXvfbTest {
protected:
    WGrid* grid(int page, const char* name) { return dynamic_cast<WGrid*>(control(page, name)); }

    // The customer number of Alpha typed and left with Tab while the journal is refused: one
    // box tells the refusal, and the box keeps the text.
    void keepCustomerNumber()
    {
        typeAtEnd(control(PAGE_ADDRESS, "tb_address_customerno"), "Z7");
        ShownBoxes boxes;
        press(Qt::Key_Tab);
        ASSERT_EQ(boxes.Shown().size(), 1u) << listed(boxes.Shown());
        ASSERT_EQ(boxes.Shown()[0].text, refusalText());
    }

    // The road taken; `answer` runs in the modal window the road opens (follow-up window, login),
    // which is ended afterwards when it is still open.
    void take(Road road, bool* windowShown = nullptr)
    {
        switch (road) {
        case Road::SearchButton:
        case Road::SearchEnter:
            clickTab(PAGE_SEARCH);
            clickInto(control(PAGE_SEARCH, "tb_search_company"));
            press(Qt::Key_End);
            if (control(PAGE_SEARCH, "tb_search_company")->GetText() != "Beta")
                type("Beta");
            if (road == Road::SearchButton)
                click(control(PAGE_SEARCH, "btn_search_search"));
            else
                press(Qt::Key_Return);
            break;
        case Road::FollowUpToAddress:
            onDialog<NextAction>([](NextAction& window) {
                for (int row = 0; row < window.grid_nextaction->GetRowCount() && window.ActionId != 2; ++row)
                    clickRow(window.grid_nextaction, row);
                ProcessPendingEvents();
                ASSERT_EQ(window.ActionId, 2) << "the follow-up of Beta";
                click(window.btn_nextaction_gotoaddress);
            });
            ASSERT_TRUE(chooseByMouse(MenuCommand::FollowUpList));
            break;
        case Road::LogOn:
            if (windowShown)
                onDialog<WDialog>([windowShown](WDialog&) { *windowShown = true; });
            ASSERT_TRUE(chooseByMouse(MenuCommand::LogOn));
            break;
        case Road::Synchronize:
            ASSERT_TRUE(chooseByMouse(MenuCommand::Synchronize));
            break;
        }
        ProcessPendingEvents();
    }
};

struct RoadCase {
    const char* name;
    Road road;
    bool stay;  // the answer: stay, or discard
};

// A kept customer number and each road that makes another record current (or another user's):
// one question, nothing else. Staying keeps Alpha current with the text in its box, and with the
// right given back the same road stores the text without a box; discarding takes the road and
// the text is not stored.
TEST_F(RecordChangeRoadsTest, EachRoadToAnotherRecordAsksOnce)
{
    const RoadCase cases[] = {
        {"search button, stay", Road::SearchButton, true},
        {"search button, discard", Road::SearchButton, false},
        {"Enter in a search box, stay", Road::SearchEnter, true},
        {"Enter in a search box, discard", Road::SearchEnter, false},
        {"follow-up window, Zur Adresse, stay", Road::FollowUpToAddress, true},
        {"follow-up window, Zur Adresse, discard", Road::FollowUpToAddress, false},
        {"File > Log on while logged in, stay", Road::LogOn, true},
        {"File > Log on while logged in, discard", Road::LogOn, false},
    };
    for (const RoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        begin(PAGE_ADDRESS);
        const std::string folder = journalFolder();
        WControl* box = control(PAGE_ADDRESS, "tb_address_customerno");
        bool loginShown = false;
        {
            const RefusedJournal refused(folder);
            ASSERT_NO_FATAL_FAILURE(keepCustomerNumber());
            ShownBoxes boxes;
            boxes.Answer(GetUiText(c.stay ? "contact_leave_stay" : "contact_leave_discard"));
            ASSERT_NO_FATAL_FAILURE(take(c.road, c.stay ? nullptr : &loginShown));
            ASSERT_EQ(boxes.Shown().size(), 1u) << "one question, nothing else:\n" << listed(boxes.Shown());
            EXPECT_TRUE(isQuestion(boxes.Shown()[0])) << boxes.Shown()[0].text;
        }
        if (c.stay) {
            EXPECT_EQ(contact_->GetAddressId(), 1) << "the user stays on Alpha";
            EXPECT_TRUE(contact_->IsLoggedIn());
            EXPECT_EQ(box->GetText(), "K-100Z7") << "the text stays in its box";
            // With the right given back, the same road stores the text and asks nothing.
            ShownBoxes boxes;
            ASSERT_NO_FATAL_FAILURE(take(c.road, &loginShown));
            EXPECT_TRUE(boxes.Shown().empty()) << listed(boxes.Shown());
        }
        if (c.road == Road::LogOn)
            EXPECT_TRUE(loginShown) << "the login window opens once the question is answered";
        else
            EXPECT_EQ(contact_->GetAddressId(), 2) << "the road shows Beta";
        contact_.reset();
        EXPECT_EQ(value("select customerno from address where addressid = 1"), c.stay ? "K-100Z7" : "K-100");
    }
}

// File > Synchronize with a kept text, and "stay": the program neither ends nor restarts, and a
// later File > Exit ends it without a restart.
TEST_F(RecordChangeRoadsTest, SynchronizeAndStayLeavesNoRestartBehind)
{
    begin(PAGE_ADDRESS);
    const std::string folder = journalFolder();
    {
        const RefusedJournal refused(folder);
        ASSERT_NO_FATAL_FAILURE(keepCustomerNumber());
        ShownBoxes boxes;
        boxes.Answer(GetUiText("contact_leave_stay"));
        ASSERT_NO_FATAL_FAILURE(take(Road::Synchronize));
        ASSERT_EQ(boxes.Shown().size(), 1u) << "one question, nothing else:\n" << listed(boxes.Shown());
        EXPECT_TRUE(isQuestion(boxes.Shown()[0])) << boxes.Shown()[0].text;
        EXPECT_TRUE(contact_->GetWidget()->isVisible());
        EXPECT_FALSE(contact_->IsRestartRequested()) << "staying is no restart";
        // The idle restart kept from happening the same way: the close asks, the user stays.
        boxes.Clear();
        boxes.Answer(GetUiText("contact_leave_stay"));
        PostUserEvent(contact_.get(), UE_IDLE_RESTART, 0);
        ProcessPendingEvents();
        ASSERT_EQ(boxes.Shown().size(), 1u) << listed(boxes.Shown());
        EXPECT_TRUE(contact_->GetWidget()->isVisible());
        EXPECT_FALSE(contact_->IsRestartRequested()) << "staying is no restart";
    }
    ShownBoxes boxes;
    ASSERT_TRUE(chooseByMouse(MenuCommand::Exit));
    ProcessPendingEvents();
    EXPECT_TRUE(boxes.Shown().empty()) << listed(boxes.Shown());
    EXPECT_FALSE(contact_->IsRestartRequested()) << "File > Exit ends the program";
    contact_.reset();
    EXPECT_EQ(value("select customerno from address where addressid = 1"), "K-100Z7");
}

// A report text kept for Alpha's older entry, and roads that show the history page anew: the
// page left for another and shown again keeps the entry and its text (a later way out asks), a
// new entry once the Sync folder takes files again stores the text before the new entry is shown.
TEST_F(RecordChangeRoadsTest, TheHistoryPageShownAnewKeepsTheTextOfItsEntry)
{
    for (const bool newEntry : {false, true}) {
        SCOPED_TRACE(newEntry ? "new entry once the folder takes files" : "another page and back");
        begin(PAGE_REPORT, kSecondEntryOfAlpha);
        const std::string folder = journalFolder();
        WGrid* list = grid(PAGE_REPORT, "grid_report");
        WControl* box = control(PAGE_REPORT, "tb_report_info");
        ASSERT_NE(list, nullptr);
        // The row of the entry, found by putting the list on each row in turn, then clicked.
        int row = -1;
        for (int r = 0; r < list->GetRowCount() && row < 0; ++r) {
            list->SetCurrentRow(r);
            ProcessPendingEvents();
            if (box->GetText() == "Anruf A")
                row = r;
        }
        ASSERT_GE(row, 0);
        list->SetCurrentRow(row == 0 ? 1 : 0);
        ProcessPendingEvents();
        clickRow(list, row);
        ASSERT_EQ(box->GetText(), "Anruf A");
        typeAtEnd(box, "Z7");
        {
            const RefusedJournal refused(folder);
            ShownBoxes boxes;
            clickInto(list);
            ASSERT_EQ(boxes.Shown().size(), 1u) << listed(boxes.Shown());
            boxes.Clear();
            if (!newEntry) {
                clickTab(PAGE_ADDRESS);
                clickTab(PAGE_REPORT);
                EXPECT_TRUE(boxes.Shown().empty()) << listed(boxes.Shown());
                EXPECT_EQ(box->GetText(), "Anruf AZ7") << "the entry and its text stay shown";
                boxes.Answer(GetUiText("contact_leave_stay"));
                press(Qt::Key_F8);
                ASSERT_EQ(boxes.Shown().size(), 1u) << "the way out asks:\n" << listed(boxes.Shown());
                EXPECT_TRUE(isQuestion(boxes.Shown()[0])) << boxes.Shown()[0].text;
                EXPECT_EQ(contact_->GetAddressId(), 1);
            }
        }
        ShownBoxes boxes;
        if (newEntry)
            click(control(PAGE_REPORT, "btn_report_new"));
        else
            press(Qt::Key_F8);
        EXPECT_TRUE(boxes.Shown().empty()) << listed(boxes.Shown());
        contact_.reset();
        EXPECT_EQ(value("select reporttext from report where reportid = 5"), "Anruf AZ7");
        EXPECT_EQ(value("select count(*) from report where addressid = 1"), newEntry ? "3" : "2");
    }
}

// A customer number kept, the Sync folder takes files again, and a new address: the text is
// stored before the new address is shown, and no box is shown.
TEST_F(RecordChangeRoadsTest, ANewAddressStoresTheKeptTextFirst)
{
    begin(PAGE_ADDRESS);
    const std::string folder = journalFolder();
    {
        const RefusedJournal refused(folder);
        ASSERT_NO_FATAL_FAILURE(keepCustomerNumber());
    }
    ShownBoxes boxes;
    click(control(PAGE_ADDRESS, "btn_address_new"));
    EXPECT_TRUE(boxes.Shown().empty()) << listed(boxes.Shown());
    EXPECT_NE(contact_->GetAddressId(), 1) << "the new address is shown";
    contact_.reset();
    EXPECT_EQ(value("select customerno from address where addressid = 1"), "K-100Z7");
}

// The address page keeps the customer number and a column of the default person it shows too;
// the user types over that column on the person page and does not leave the box. With the right
// given back (after a way out the user stayed from, or at once) the way out writes the column
// once, with the text typed last.
TEST_F(RecordChangeRoadsTest, AColumnKeptOnOnePageAndTypedOverOnTheOtherIsWrittenOnce)
{
    struct ColumnCase {
        const char* name;
        const char* addressBox;
        const char* personBox;
        const char* column;
        bool askFirst;  // the way out is taken once while the journal is refused, and the user stays
    };
    const ColumnCase cases[] = {
        {"Telefon 1, stayed first", "tb_address_phone1", "tb_person_phone1", "phone1", true},
        {"Vorname, stayed first", "tb_address_firstname", "tb_person_firstname", "firstname", true},
        {"Telefon 1", "tb_address_phone1", "tb_person_phone1", "phone1", false},
        {"Vorname", "tb_address_firstname", "tb_person_firstname", "firstname", false},
    };
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(c.name);
        begin(PAGE_ADDRESS);
        const std::string folder = journalFolder();
        {
            const RefusedJournal refused(folder);
            ASSERT_NO_FATAL_FAILURE(keepCustomerNumber());
            ShownBoxes boxes;
            WControl* onAddress = control(PAGE_ADDRESS, c.addressBox);
            clickInto(onAddress);
            TestDriver::SetText(onAddress, "");
            type("T1-A");
            press(Qt::Key_Tab);
            ASSERT_EQ(boxes.Shown().size(), 1u) << listed(boxes.Shown());
            clickTab(PAGE_PERSON);
            WControl* onPerson = control(PAGE_PERSON, c.personBox);
            ASSERT_EQ(onPerson->GetText(), "T1-A") << "the person page shows the text kept";
            clickInto(onPerson);
            press(Qt::Key_End);
            for (int i = 0; i < 4; ++i)
                press(Qt::Key_Backspace);
            type("T1-P");
            boxes.Clear();
            if (c.askFirst) {
                boxes.Answer(GetUiText("contact_leave_stay"));
                press(Qt::Key_F8);
                ASSERT_EQ(boxes.Shown().size(), 1u) << "one question, nothing else:\n" << listed(boxes.Shown());
                EXPECT_EQ(contact_->GetAddressId(), 1);
            }
        }
        const std::vector<std::string> before = journaltest::journalFolderEntries(folder);
        ShownBoxes boxes;
        press(Qt::Key_F8);
        EXPECT_TRUE(boxes.Shown().empty()) << listed(boxes.Shown());
        EXPECT_EQ(contact_->GetAddressId(), 2);
        EXPECT_EQ(statementsSetting(folder, before, c.column), 1) << "one statement for the person's column";
        EXPECT_EQ(statementsSetting(folder, before, "customerno"), 1);
        contact_.reset();
        EXPECT_EQ(value(std::string("select ") + c.column + " from person where personid = 11"), "T1-P");
        EXPECT_EQ(value("select customerno from address where addressid = 1"), "K-100Z7");
    }
}

// A record key or arrow button that reaches no other record (F6, F7 or the first arrow on the
// first record; F8, F9 or the last arrow on the last) asks nothing and leaves the kept text in its
// box; with the right given back, a move to the other record stores it.
TEST_F(RecordChangeRoadsTest, AMoveThatReachesNoOtherRecordAsksNothing)
{
    struct MoveCase {
        const char* name;
        bool onLast;
        Qt::Key key;         // or, for Qt::Key_unknown, the arrow button clicked
        const char* button;
    };
    const MoveCase cases[] = {
        {"F6 on the first", false, Qt::Key_F6, nullptr},
        {"F7 on the first", false, Qt::Key_F7, nullptr},
        {"first arrow on the first", false, Qt::Key_unknown, "btn_address_movefirst"},
        {"F9 on the last", true, Qt::Key_F9, nullptr},
        {"F8 on the last", true, Qt::Key_F8, nullptr},
        {"last arrow on the last", true, Qt::Key_unknown, "btn_address_movelast"},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        begin(PAGE_ADDRESS);
        const std::string folder = journalFolder();
        if (c.onLast) {
            press(Qt::Key_F9);
            ASSERT_EQ(contact_->GetAddressId(), 2);
        }
        const int shown = contact_->GetAddressId();
        WControl* box = control(PAGE_ADDRESS, "tb_address_customerno");
        const std::string typed = box->GetText() + "Z7";
        {
            const RefusedJournal refused(folder);
            typeAtEnd(box, "Z7");
            ShownBoxes told;
            press(Qt::Key_Tab);
            ASSERT_EQ(told.Shown().size(), 1u) << listed(told.Shown());
            ShownBoxes boxes;
            if (c.key != Qt::Key_unknown)
                press(c.key);
            else
                click(control(PAGE_ADDRESS, c.button));
            ProcessPendingEvents();
            EXPECT_TRUE(boxes.Shown().empty()) << "nothing moves, nothing is asked:\n" << listed(boxes.Shown());
            EXPECT_EQ(contact_->GetAddressId(), shown);
            EXPECT_EQ(box->GetText(), typed) << "the text stays in its box";
        }
        ShownBoxes boxes;
        press(c.onLast ? Qt::Key_F6 : Qt::Key_F9);
        EXPECT_TRUE(boxes.Shown().empty()) << listed(boxes.Shown());
        EXPECT_NE(contact_->GetAddressId(), shown);
        contact_.reset();
        EXPECT_EQ(value("select customerno from address where addressid = " + std::to_string(shown)), typed);
    }
}

// A text kept for a record, the Sync folder takes files again, and the record is deleted: the
// delete drops the texts kept for what it deletes, so no statement writes one after the delete
// and no later way out asks about one. The text of a record the delete leaves is stored.
TEST_F(RecordChangeRoadsTest, ADeleteDropsTheTextsKeptForWhatItDeletes)
{
    enum class Deleted { Address, PersonWithEntries, Person };
    struct DeleteCase {
        const char* name;
        Deleted deleted;
        int page;          // where the text is typed
        const char* box;
        const char* column;
        const char* gone;  // counts the deleted record
    };
    const DeleteCase cases[] = {
        {"the address, its customer number", Deleted::Address, PAGE_ADDRESS, "tb_address_customerno", "customerno",
         "select count(*) from address where addressid = 1"},
        {"a person with her entries, the text of her entry", Deleted::PersonWithEntries, PAGE_REPORT,
         "tb_report_info", "reporttext", "select count(*) from report where reportid = 8"},
        {"a person, her telephone", Deleted::Person, PAGE_PERSON, "tb_person_phone1", "phone1",
         "select count(*) from person where personid = 12"},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.name);
        begin(PAGE_PERSON, kBeeWithAnEntry);
        const std::string folder = journalFolder();
        // Bee is the current person; the text is typed on the page of its record.
        ASSERT_NO_FATAL_FAILURE(clickRowShowing(grid(PAGE_PERSON, "grid_person"), "Bee"));
        ASSERT_EQ(contact_->GetPersonId(), 12);
        clickTab(c.page);
        if (c.page == PAGE_REPORT) {
            // The list put on each row in turn to find Bee's entry.
            WGrid* list = grid(PAGE_REPORT, "grid_report");
            for (int r = 0; r < list->GetRowCount() && control(PAGE_REPORT, c.box)->GetText() != "Besuch B"; ++r) {
                list->SetCurrentRow(r);
                ProcessPendingEvents();
            }
            ASSERT_EQ(control(PAGE_REPORT, c.box)->GetText(), "Besuch B");
        }
        WControl* box = control(c.page, c.box);
        {
            const RefusedJournal refused(folder);
            typeAtEnd(box, "Z7");
            ShownBoxes told;
            press(Qt::Key_Tab);
            ASSERT_EQ(told.Shown().size(), 1u) << listed(told.Shown());
        }
        const std::vector<std::string> before = journaltest::journalFolderEntries(folder);
        ShownBoxes boxes;
        if (c.deleted == Deleted::Address) {
            boxes.Answer(GetUiText("msgbox_yes"));
            click(control(PAGE_ADDRESS, "btn_address_delete"));
        } else {
            clickTab(PAGE_PERSON);
            onDialog<PersonReportDelete>([&c](PersonReportDelete& dialog) {
                // The option's button at its left end, where its circle is.
                if (c.deleted == Deleted::PersonWithEntries) {
                    QWidget* option = dialog.rb_perrepdel_delete->GetWidget();
                    click(option, QPoint(6, option->height() / 2));
                }
                click(dialog.btn_perrepdel_ok);
            });
            click(control(PAGE_PERSON, "btn_person_delete"));
        }
        ProcessPendingEvents();
        // A way out of the record shown afterwards.
        press(Qt::Key_F6);
        press(Qt::Key_F8);
        ProcessPendingEvents();
        const std::size_t confirmations = c.deleted == Deleted::Address ? 1u : 0u;
        EXPECT_EQ(boxes.Shown().size(), confirmations) << "no box asks about the text:\n" << listed(boxes.Shown());
        EXPECT_EQ(statementsSetting(folder, before, c.column), 0) << "no statement writes the text after the delete";
        contact_.reset();
        EXPECT_EQ(value(c.gone), "0");
    }
}

}  // namespace

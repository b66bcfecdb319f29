// Every road that makes another record current while a text is kept because its journal file
// could not be written, taken as a user takes it in a real window on an X server: a new search
// by the search button or by Enter in a search box, "Zur Adresse" of the follow-up window,
// File > Log on while logged in, File > Synchronize; the history page left and shown again, a
// new history entry and a new address once the Sync folder takes files again. Each road that
// changes the record asks the one question once (try again / discard / stay); staying keeps the
// record and the text, discarding drops it, and with the right to write given back the road
// stores it. No road drops the text unasked. The database is read back once the program has
// ended. Runs under xvfb-run (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/journal_refusal_fixture.h"
#include "app/tests/shown_boxes.h"
#include "base/core/contact_page.h"
#include "base/journal/tests/journal_test_support.h"
#include "base/ui/ui_text.h"
#include "history/followup/next_action.h"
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

}  // namespace

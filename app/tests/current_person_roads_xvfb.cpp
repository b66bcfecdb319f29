// The roads that name the current person, taken as a user takes them in real windows on an X
// server, with Bee current, a person of Alpha who is not its default person (Ant is): "Zur
// Adresse" of the follow-up window names Alpha without a person, which is Ant, so a text kept for
// Bee is asked about once; the search page's list marks the person the pages show, and a double
// click on a row opens the pages on the record of that row. The database is read back once the
// program has ended. Runs under xvfb-run (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/journal_refusal_fixture.h"
#include "app/tests/shown_boxes.h"
#include "base/core/contact_page.h"
#include "base/ui/ui_text.h"
#include "history/followup/next_action.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wtabcontrol.h"
#include "search/search_form.h"

#include <QAbstractItemView>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

using testsupport::JournalRefusalXvfbTest;
using testsupport::RefusedJournal;
using testsupport::ShownBoxes;

namespace {

// Bee, a second person of Alpha and not its default person, beside kTwoBerlinAddresses.
constexpr const char* kBee = "insert into person (personid, addressid, defaultperson, refid, surname, phone1) "
                             "values (12, 1, 0, 1001, 'Bee', '030 2')";

class CurrentPersonRoadsTest : public JournalRefusalXvfbTest {
protected:
    WGrid* grid(int page, const char* name) { return dynamic_cast<WGrid*>(control(page, name)); }

    // Bee made current with a click on her row in the person page's list.
    void chooseBee()
    {
        ASSERT_NO_FATAL_FAILURE(clickRowShowing(grid(PAGE_PERSON, "grid_person"), "Bee"));
        ASSERT_EQ(contact_->GetPersonId(), 12);
    }

    // A double click on the first cell of the grid's row, as the window system delivers it: a
    // click, then the second press.
    static void doubleClickRow(WGrid* grid, int row)
    {
        auto* table = qobject_cast<QTableView*>(grid->GetWidget());
        ASSERT_NE(table, nullptr);
        const QPoint at = table->visualRect(table->model()->index(row, 0)).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        ProcessPendingEvents();
    }
};

// Telefon 2 typed for Bee and left while the journal is refused, then "Zur Adresse" on Alpha's
// follow-up: one question. Staying keeps Bee with her text, which a later way out stores;
// discarding shows Ant, Alpha's default person, and Bee's text is not stored.
TEST_F(CurrentPersonRoadsTest, ZurAdresseOfTheSameAddressAsksAboutTheOtherPersonsText)
{
    for (const bool stay : {true, false}) {
        SCOPED_TRACE(stay ? "stay" : "discard");
        begin(PAGE_PERSON, kBee);
        ASSERT_NO_FATAL_FAILURE(chooseBee());
        const std::string folder = journalFolder();
        WControl* box = control(PAGE_PERSON, "tb_person_phone2");
        {
            const RefusedJournal refused(folder);
            typeAtEnd(box, "T2-OTHER");
            {
                ShownBoxes told;
                press(Qt::Key_Tab);
                ASSERT_EQ(told.Shown().size(), 1u) << listed(told.Shown());
            }
            ShownBoxes boxes;
            boxes.Answer(GetUiText(stay ? "contact_leave_stay" : "contact_leave_discard"));
            onDialog<NextAction>([](NextAction& window) {
                for (int row = 0; row < window.grid_nextaction->GetRowCount() && window.ActionId != 1; ++row)
                    clickRow(window.grid_nextaction, row);
                ProcessPendingEvents();
                ASSERT_EQ(window.ActionId, 1) << "the follow-up of Alpha";
                click(window.btn_nextaction_gotoaddress);
            });
            ASSERT_TRUE(chooseByMouse(MenuCommand::FollowUpList));
            ProcessPendingEvents();
            ASSERT_EQ(boxes.Shown().size(), 1u) << "one question, nothing else:\n" << listed(boxes.Shown());
            EXPECT_TRUE(isQuestion(boxes.Shown()[0])) << boxes.Shown()[0].text;
        }
        EXPECT_EQ(contact_->GetAddressId(), 1);
        clickTab(PAGE_PERSON);
        EXPECT_EQ(control(PAGE_PERSON, "tb_person_surname")->GetText(), stay ? "Bee" : "Ant");
        EXPECT_EQ(box->GetText(), stay ? "T2-OTHER" : "");
        ShownBoxes boxes;
        press(Qt::Key_F8);
        EXPECT_TRUE(boxes.Shown().empty()) << listed(boxes.Shown());
        EXPECT_EQ(contact_->GetAddressId(), 2);
        contact_.reset();
        EXPECT_EQ(value("select coalesce(phone2, '') from person where personid = 12"), stay ? "T2-OTHER" : "");
    }
}

// Bee chosen on the person page: the search page's list marks her row, not Ant's. With one row
// for each address (its default person), the list marks Alpha's row, and a double click on that
// row opens the pages on Ant, the record of the row.
TEST_F(CurrentPersonRoadsTest, TheSearchListMarksThePersonShownAndADoubleClickOpensTheRowsRecord)
{
    begin(PAGE_PERSON, kBee);
    auto* search = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(search->ShowsAllPersons());
    ASSERT_NO_FATAL_FAILURE(chooseBee());
    clickTab(PAGE_SEARCH);
    WGrid* list = grid(PAGE_SEARCH, "grid_search_address");
    const int bee = rowShowing(list, "Bee");
    ASSERT_GE(bee, 0);
    EXPECT_EQ(list->GetCurrentRow(), bee);
    EXPECT_EQ(highlightedRow(list), bee) << "the list marks the person the pages show";
    EXPECT_EQ(contact_->GetPersonId(), 12) << "showing the list makes no other person current";

    // One row for each address: a new search for Berlin.
    click(control(PAGE_SEARCH, "rb_search_defaultperson"));
    WControl* city = control(PAGE_SEARCH, "tb_search_city");
    clickInto(city);
    press(Qt::Key_End);
    if (city->GetText() != "Berlin")
        type("Berlin");
    press(Qt::Key_Return);
    ASSERT_EQ(rowShowing(list, "Bee"), -1);
    const int alpha = rowShowing(list, "Ant");
    ASSERT_GE(alpha, 0);
    clickRow(list, alpha);
    clickTab(PAGE_PERSON);
    ASSERT_NO_FATAL_FAILURE(chooseBee());
    clickTab(PAGE_SEARCH);
    EXPECT_EQ(list->GetCurrentRow(), alpha) << "the row of Bee's address";
    EXPECT_EQ(contact_->GetPersonId(), 12);
    doubleClickRow(list, alpha);
    ASSERT_TRUE(QTest::qWaitFor([this] { return contact_->GetTabControl()->GetSelected() == PAGE_ADDRESS; },
                                testsupport::kXvfbBoundMs));
    EXPECT_EQ(contact_->GetPersonId(), 11) << "the record of the row double-clicked";
    clickTab(PAGE_PERSON);
    EXPECT_EQ(control(PAGE_PERSON, "tb_person_surname")->GetText(), "Ant");
}

}  // namespace

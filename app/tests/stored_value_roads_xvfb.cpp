// A box is judged against the value stored for its record, in real windows on an X server, with
// the journal writable: a text typed into a box, then the Datei menu opened with Alt and its
// letter and closed with Escape (the menu bar keeps the keys), a click back into the box and one
// into another box stores the text, on the address page (Fax, E-mail), the person page (Fax) and
// the history page; typed and taken back to the stored value on that road, or passed through
// with the value shown as it is stored, it writes nothing. In the follow-up window a due date
// typed and refused once, then the calendar opened by its button and closed with the right given
// back, is stored. The journal and the database are read back once the program has ended. Runs
// under xvfb-run (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/journal_refusal_fixture.h"
#include "app/tests/shown_boxes.h"
#include "app/tests/xvfb_contact_fixture.h"
#include "base/journal/tests/journal_test_support.h"
#include "history/followup/next_action.h"
#include "history/pickers/date_picker_dialog.h"
#include "platform/forms/wkeyletters.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wtextbox.h"

#include <QAction>
#include <QMenuBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::JournalRefusalXvfbTest;
using testsupport::RefusedJournal;
using testsupport::ShownBoxes;
using testsupport::statementsSetting;

namespace {

class StoredValueRoadsTest : public JournalRefusalXvfbTest {
protected:
    // The first menu of the menu bar (Datei) opened with Alt and its key letter, then closed with
    // Escape: the menu bar keeps the keys, the box keeps its text.
    void openAndCloseTheFirstMenuByKeys()
    {
        QAction* first = contact_->GetMenu()->GetItem(0)->GetAction();
        ASSERT_NE(first, nullptr);
        const QString letter = wkeys::KeyLetterOf(first->text()).toUpper();
        ASSERT_EQ(letter.size(), 1) << first->text().toStdString();
        press(static_cast<Qt::Key>(letter.at(0).unicode()), Qt::AltModifier);
        ASSERT_NO_FATAL_FAILURE(escape(openPopup()));
    }
};

struct MenuRoad {
    const char* name;
    int page;
    const char* box;
    const char* other;  // clicked last, to leave the box
    const char* table;
    const char* column;
    const char* key;
    const char* stored;  // the value as it is stored before the road
};

const MenuRoad kMenuRoads[] = {
    {"address page, Fax", PAGE_ADDRESS, "tb_address_fax", "tb_address_phone1", "person", "fax", "personid = 11", ""},
    {"address page, E-mail", PAGE_ADDRESS, "tb_address_email", "tb_address_phone1", "person", "email",
     "personid = 11", ""},
    {"person page, Fax", PAGE_PERSON, "tb_person_fax", "tb_person_phone1", "person", "fax", "personid = 11", ""},
    {"history page, text", PAGE_REPORT, "tb_report_info", "tb_report_owner", "report", "reporttext", "reportid = 5",
     "Anruf A"},
};

// Typed, the menu opened by keys and closed, a click back into the box and one into another box:
// the text is stored, by one statement.
TEST_F(StoredValueRoadsTest, ATextTypedBeforeAMenuOpenedByKeysIsStoredWhenItsBoxIsLeft)
{
    for (const MenuRoad& road : kMenuRoads) {
        SCOPED_TRACE(road.name);
        ASSERT_NO_FATAL_FAILURE(begin(road.page));
        const std::string folder = journalFolder();
        const std::vector<std::string> before = journaltest::journalFolderEntries(folder);
        WControl* box = control(road.page, road.box);
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->GetText(), road.stored);
        const std::string typed = std::string(road.stored) + "555";
        {
            ShownBoxes boxes;
            ASSERT_NO_FATAL_FAILURE(typeAtEnd(box, "555"));
            ASSERT_NO_FATAL_FAILURE(openAndCloseTheFirstMenuByKeys());
            ASSERT_NO_FATAL_FAILURE(clickInto(box));
            ASSERT_NO_FATAL_FAILURE(clickInto(control(road.page, road.other)));
            EXPECT_TRUE(boxes.Shown().empty()) << listed(boxes.Shown());
        }
        EXPECT_EQ(box->GetText(), typed);
        EXPECT_EQ(statementsSetting(folder, before, road.column), 1) << "one statement for the text";
        contact_.reset();
        EXPECT_EQ(value(std::string("select coalesce(") + road.column + ", '') from " + road.table + " where " +
                        road.key),
                  typed);
    }
}

// A box whose text is the stored value when it is left writes nothing: typed and taken back on
// the road of the menu opened by keys, or a value stored with blanks around it, typed at and
// taken back.
TEST_F(StoredValueRoadsTest, ABoxLeftWithItsStoredValueWritesNothing)
{
    struct Case {
        const char* name;
        const char* also;  // statements run before the start
        int page;
        const char* box;
        const char* other;
        const char* column;
        const char* query;
        const char* stored;
        bool byMenu;
    };
    const Case cases[] = {
        {"Fax typed and taken back over the menu", "", PAGE_ADDRESS, "tb_address_fax", "tb_address_phone1", "fax",
         "select coalesce(fax, '') from person where personid = 11", "", true},
        {"history text typed and taken back over the menu", "", PAGE_REPORT, "tb_report_info", "tb_report_owner",
         "reporttext", "select reporttext from report where reportid = 5", "Anruf A", true},
        {"Firma stored with blanks", "update address set companyname = ' Alpha ' where addressid = 1", PAGE_ADDRESS,
         "tb_address_companyname", "tb_address_street", "companyname",
         "select companyname from address where addressid = 1", " Alpha ", false},
        {"Telefon 1 stored with a blank", "update person set phone1 = '030 1 ' where personid = 11", PAGE_PERSON,
         "tb_person_phone1", "tb_person_fax", "phone1", "select phone1 from person where personid = 11", "030 1 ",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(begin(c.page, c.also));
        const std::string folder = journalFolder();
        const std::vector<std::string> before = journaltest::journalFolderEntries(folder);
        WControl* box = control(c.page, c.box);
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->GetText(), c.stored);
        ASSERT_NO_FATAL_FAILURE(typeAtEnd(box, "9"));
        if (c.byMenu) {
            ASSERT_NO_FATAL_FAILURE(openAndCloseTheFirstMenuByKeys());
            ASSERT_NO_FATAL_FAILURE(clickInto(box));
            press(Qt::Key_End);
        }
        press(Qt::Key_Backspace);
        ASSERT_EQ(box->GetText(), c.stored);
        ASSERT_NO_FATAL_FAILURE(clickInto(control(c.page, c.other)));
        EXPECT_EQ(statementsSetting(folder, before, c.column), 0) << "nothing written";
        EXPECT_EQ(statementsSetting(folder, before, "datechanged"), 0) << "no change date renewed";
        contact_.reset();
        EXPECT_EQ(value(c.query), c.stored);
    }
}

// The follow-up window: a due date typed and left with Tab while the journal refuses it (one
// box), then, with the right given back, the calendar opened by its button and closed without a
// date chosen. The date typed is stored, and the window closes without a question.
TEST_F(StoredValueRoadsTest, ADueDateKeptBeforeTheCalendarIsStored)
{
    ASSERT_NO_FATAL_FAILURE(begin(PAGE_ADDRESS));
    const std::string folder = journalFolder();
    bool calendar = false;
    bool closed = false;
    std::vector<ShownBoxes::Box> shown;
    onDialog<NextAction>([&](NextAction& window) {
        ProcessPendingEvents();
        ASSERT_EQ(window.ActionId, 1);
        WTextBox* due = window.tb_nextaction_dateaction;
        ShownBoxes boxes;
        ASSERT_NO_FATAL_FAILURE(clickInto(due));
        press(Qt::Key_Delete);  // empties the box
        press(Qt::Key_Home);
        type("01022020");
        ASSERT_EQ(due->GetText(), "01022020");
        {
            const RefusedJournal refused(folder);
            press(Qt::Key_Tab);
            ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.Shown().size() == 1; }, testsupport::kXvfbBoundMs));
            ProcessPendingEvents();
        }
        onDialog<DatePickerDialog>([&](DatePickerDialog& picker) {
            calendar = true;
            clickCloseBox(picker);
        });
        click(window.btn_nextaction_date);
        ProcessPendingEvents();
        EXPECT_EQ(due->GetText(), "01022020");
        click(window.btn_nextaction_cancel);
        QWidget* widget = window.GetWidget();
        closed = QTest::qWaitFor([widget] { return !widget || !widget->isVisible(); }, testsupport::kXvfbBoundMs);
        shown = boxes.Shown();
    });
    ASSERT_TRUE(choose(MenuCommand::FollowUpList));  // Kontakte > Wiedervorlage
    ProcessPendingEvents();
    EXPECT_TRUE(calendar);
    EXPECT_TRUE(closed) << "no question at the close";
    EXPECT_EQ(shown.size(), 1u) << "the refusal, nothing else:\n" << listed(shown);
    contact_.reset();
    EXPECT_EQ(value("select substr(dateaction, 1, 10) from nextactions where actionid = 1"), "2020-02-01");
}

}  // namespace

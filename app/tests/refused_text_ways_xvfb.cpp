// A text typed on a record page while its journal file cannot be written, and the ways out of
// its record or history entry taken as a user takes them in a real window on an X server: a
// record key, the window's close box, File > Exit, File > Log off and the language switch chosen
// with the mouse, a click on another person, a click or an arrow key on another entry of the
// history page's list, a click on a person of another address in the birthday list. The message
// boxes are shown for real and counted as they appear: each attempt shows one box, the question
// (try again, discard, stay); staying keeps the text in its box and the record or entry on the
// screen and highlighted, discarding drops the text for good. Staying on a person, the person
// page shows the person its commands act on.
// The database is read back once the program has ended. Runs under xvfb-run (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/journal_refusal_fixture.h"
#include "app/tests/shown_boxes.h"
#include "base/core/contact_page.h"
#include "base/journal/tests/journal_test_support.h"
#include "base/ui/ui_text.h"
#include "history/birthday/birthdate_list.h"
#include "history/followup/next_action.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wtextbox.h"
#include "search/search_form.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <sys/stat.h>

using testsupport::JournalRefusalXvfbTest;
using testsupport::RefusedJournal;
using testsupport::ShownBoxes;
using testsupport::statementsSetting;

namespace {

// A second person of Alpha and a second history entry of Alpha, beside kTwoBerlinAddresses.
constexpr const char* kSecondPersonAndEntry =
    "insert into person (personid, addressid, defaultperson, refid, surname, phone1) "
    "values (12, 1, 0, 1001, 'Bee', '030 2');"
    "insert into report (reportid, addressid, personid, typeid, userid, datecreated, datechanged, "
    "reporttext) values (7, 1, 11, 1001, 1, '2024-02-01 09:30:00', '2024-02-01 09:30:00', 'Besuch A')";

// The key of the line marked in a menu caption: "A&bmelden" is chosen with B.
Qt::Key mnemonicOf(const QAction* action)
{
    const QString text = action->text();
    const int at = text.indexOf('&');
    if (at < 0 || at + 1 >= text.size())
        return Qt::Key_unknown;
    return static_cast<Qt::Key>(text.at(at + 1).toUpper().unicode());
}

class RefusedTextWaysTest : public JournalRefusalXvfbTest {
protected:
    void layOutProgramFolder() override
    {
        JournalRefusalXvfbTest::layOutProgramFolder();
        execute(kSecondPersonAndEntry);
    }

    // As the fixture's begin, with the second person and history entry of Alpha before `also`.
    void begin(int page, const std::string& also = {})
    {
        JournalRefusalXvfbTest::begin(page, std::string(kSecondPersonAndEntry) + ";" + also);
    }

    WGrid* grid(int page, const char* name) { return dynamic_cast<WGrid*>(control(page, name)); }

    // The menu of the menu bar that holds the command; null when none does.
    QAction* menuOf(MenuCommand command)
    {
        for (int i = 0; i < contact_->GetMenu()->GetItemCount(); ++i)
            if (WMenuItem* popup = contact_->GetMenu()->GetItem(i); popup && popup->FindItem(MenuId(command)))
                return popup->GetAction();
        return nullptr;
    }

    // With the right to write in the Sync folder given back, F8 goes on to the next record and
    // shows no box.
    void goOnWithTheRightBack(const std::string& folder)
    {
        ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
        ShownBoxes boxes;
        press(Qt::Key_F8);
        EXPECT_EQ(contact_->GetAddressId(), 2);
        EXPECT_TRUE(boxes.Shown().empty()) << listed(boxes.Shown());
    }



    // A click on the grid's row that shows the text in one of its cells.
    static void clickRowOf(WGrid* grid, const std::string& text)
    {
        const int row = rowShowing(grid, text);
        ASSERT_GE(row, 0) << text;
        clickRow(grid, row);
    }

    // A command of a submenu chosen as a user does: a click on the menu bar, on the submenu's
    // line and on the command's line.
    bool chooseInSubmenuByMouse(MenuCommand command)
    {
        QMenu* menu = openMenuOf(command);
        QAction* action = actionOf(command);
        if (!menu || !action)
            return false;
        for (QAction* line : menu->actions()) {
            if (!line->menu() || !line->menu()->actions().contains(action))
                continue;
            clickItem(menu, line);
            QMenu* submenu = line->menu();
            if (!QTest::qWaitFor([submenu] { return submenu->isVisible(); }, testsupport::kXvfbBoundMs) ||
                !QTest::qWaitForWindowExposed(submenu, testsupport::kXvfbBoundMs))
                return false;
            clickItem(submenu, action);
            return true;
        }
        return false;
    }

    // Runs `script` in the next follow-up window once it has the keys and shows Alpha's action.
    static void onFollowUpOfAlpha(std::function<void(NextAction*)> script)
    {
        TestDriver::QueueDialogScript([script](WDialog* dialog) {
            auto* window = dynamic_cast<NextAction*>(dialog);
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([dialog] { return testsupport::hasKeys(dialog->GetWidget()); },
                                        testsupport::kXvfbBoundMs));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog->GetWidget(), testsupport::kXvfbBoundMs));
            ProcessPendingEvents();
            ASSERT_EQ(window->ActionId, 1);
            script(window);
        });
    }

    // The text box left for the date, which stores its text, and the window closed.
    static void leaveTheTextAndClose(NextAction* window)
    {
        clickInto(window->tb_nextaction_dateaction);
        click(window->btn_nextaction_cancel);
    }
    // The follow-up list opened from the menu, its script run: it asked one question, nothing else.
    void openFollowUpListAskingOnce(const std::vector<ShownBoxes::Box>& asked)
    {
        ASSERT_TRUE(choose(MenuCommand::FollowUpList));
        ProcessPendingEvents();
        ASSERT_EQ(asked.size(), 1u) << "one question, nothing else:\n" << listed(asked);
        EXPECT_TRUE(isQuestion(asked[0])) << asked[0].text;
    }

    // The row of the history list that shows the entry of the text; the list is put on each row
    // in turn to find it, before the road starts.
    int rowOfEntry(WGrid* list, const std::string& text)
    {
        for (int r = 0; r < list->GetRowCount(); ++r) {
            list->SetCurrentRow(r);
            ProcessPendingEvents();
            if (control(PAGE_REPORT, "tb_report_info")->GetText() == text)
                return r;
        }
        return -1;
    }

};

using testsupport::Way;

struct WayCase {
    const char* name;
    int page;
    const char* box;
    const char* other;  // clicked to leave the box once the right is back
    const char* column;
    const char* shown;
    Way way;
    bool stay;  // the answer: stay, or discard
};

// One box for each attempt: the question, never a refusal box before it or stacked on it, and
// never a box after it; staying keeps the text, discarding drops it, and nothing else is stored.
TEST_F(RefusedTextWaysTest, EachWayOutAsksOnceAndShowsNoOtherBox)
{
    const WayCase cases[] = {
        {"address page, F8, stay", PAGE_ADDRESS, "tb_address_customerno", "tb_address_companyname",
         "select customerno from address where addressid = 1", "K-100", Way::RecordKey, true},
        {"address page, close box, stay", PAGE_ADDRESS, "tb_address_customerno", "tb_address_companyname",
         "select customerno from address where addressid = 1", "K-100", Way::CloseBox, true},
        {"address page, File > Exit, discard", PAGE_ADDRESS, "tb_address_customerno", "tb_address_companyname",
         "select customerno from address where addressid = 1", "K-100", Way::Exit, false},
        {"address page, File > Log off, discard", PAGE_ADDRESS, "tb_address_customerno", "tb_address_companyname",
         "select customerno from address where addressid = 1", "K-100", Way::LogOff, false},
        {"address page, language, stay", PAGE_ADDRESS, "tb_address_customerno", "tb_address_companyname",
         "select customerno from address where addressid = 1", "K-100", Way::Language, true},
        {"person page, F8, stay", PAGE_PERSON, "tb_person_phone1", "tb_person_surname",
         "select phone1 from person where personid = 11", "030 1", Way::RecordKey, true},
        {"person page, File > Log off, discard", PAGE_PERSON, "tb_person_phone1", "tb_person_surname",
         "select phone1 from person where personid = 11", "030 1", Way::LogOff, false},
        {"person page, other person, stay", PAGE_PERSON, "tb_person_phone1", "tb_person_surname",
         "select phone1 from person where personid = 11", "030 1", Way::OtherPerson, true},
        {"person page, other person, discard", PAGE_PERSON, "tb_person_phone1", "tb_person_surname",
         "select phone1 from person where personid = 11", "030 1", Way::OtherPerson, false},
        {"history page, close box, stay", PAGE_REPORT, "tb_report_info", "grid_report",
         "select reporttext from report where reportid = 5", "Anruf A", Way::CloseBox, true},
        {"history page, File > Exit, discard", PAGE_REPORT, "tb_report_info", "grid_report",
         "select reporttext from report where reportid = 5", "Anruf A", Way::Exit, false},
    };
    for (const WayCase& c : cases) {
        SCOPED_TRACE(c.name);
        begin(c.page);
        const std::string folder = journalFolder();
        const int language = contact_->GetPrimaryLanguage();
        if (c.page == PAGE_REPORT) {
            ASSERT_GE(rowOfEntry(grid(PAGE_REPORT, "grid_report"), "Anruf A"), 0);
        }
        WGrid* persons = grid(PAGE_PERSON, "grid_person");
        WControl* box = control(c.page, c.box);
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->GetText(), c.shown);
        const std::string typed = std::string(c.shown) + "Z7";
        const auto gone = [&] { return wayTaken(c.way, language); };

        typeAtEnd(box, "Z7");
        {
            const RefusedJournal refused(folder);
            ShownBoxes boxes;
            boxes.Answer(GetUiText(c.stay ? "contact_leave_stay" : "contact_leave_discard"));
            switch (c.way) {
            case Way::RecordKey:
                press(Qt::Key_F8);
                break;
            case Way::CloseBox:
                contact_->GetWidget()->windowHandle()->close();
                break;
            case Way::Exit:
                ASSERT_TRUE(chooseByMouse(MenuCommand::Exit));
                break;
            case Way::LogOff:
                ASSERT_TRUE(chooseByMouse(MenuCommand::LogOff));
                break;
            case Way::Language:
                ASSERT_TRUE(chooseInSubmenuByMouse(language == 7 ? MenuCommand::English : MenuCommand::German));
                break;
            case Way::OtherPerson:
                clickRowOf(persons, "Bee");
                break;
            }
            ProcessPendingEvents();
            ASSERT_EQ(boxes.Shown().size(), 1u) << "one question, nothing else:\n" << listed(boxes.Shown());
            EXPECT_TRUE(isQuestion(boxes.Shown()[0])) << boxes.Shown()[0].text;
        }
        if (c.stay) {
            EXPECT_FALSE(gone()) << "the user stays";
            EXPECT_EQ(contact_->GetAddressId(), 1);
            EXPECT_EQ(box->GetText(), typed) << "the text stays in its box";
            EXPECT_TRUE(QTest::qWaitFor([box] { return hasFocus(box); }, testsupport::kXvfbBoundMs))
                << "the focus is back in the box of the text, not at what asked";
            if (c.way == Way::OtherPerson) {
                EXPECT_EQ(persons->GetCurrentRow(), rowShowing(persons, "Ant")) << "the grid shows the person shown";
                EXPECT_EQ(highlightedRow(persons), rowShowing(persons, "Ant"));
            }
            // With the right given back, leaving the box stores the text.
            ShownBoxes boxes;
            clickInto(box);
            clickInto(control(c.page, c.other));
            EXPECT_TRUE(boxes.Shown().empty()) << listed(boxes.Shown());
        } else {
            EXPECT_TRUE(QTest::qWaitFor(gone, testsupport::kXvfbBoundMs));
            if (c.way == Way::OtherPerson) {
                EXPECT_EQ(persons->GetCurrentRow(), rowShowing(persons, "Bee"));
                EXPECT_EQ(highlightedRow(persons), rowShowing(persons, "Bee"));
                EXPECT_EQ(control(PAGE_PERSON, "tb_person_phone1")->GetText(), "030 2") << "the boxes show Bee";
            }
        }
        contact_.reset();
        EXPECT_EQ(value(c.column), c.stay ? typed : std::string(c.shown));
    }
}

// Another person of the address clicked in the person list while texts are kept: a history
// entry's, and one of the person shown. One question counts every kept text. Staying, by a click
// or by Enter, keeps the person shown current: the list marks her, the boxes show her and the
// page's copy button puts her address block on the clipboard. Discarding makes the person
// clicked current and shows her. With the right given back, a way out stores what was kept.
TEST_F(RefusedTextWaysTest, AnotherPersonAsksOnceAndThePageShowsThePersonTheCommandsActOn)
{
    struct PersonCase {
        const char* name;
        bool personText;  // a text typed on the person page too, not left
        bool stay;
        bool byEnter;
    };
    const PersonCase cases[] = {
        {"history text, stay by a click", false, true, false},
        {"history text, stay by Enter", false, true, true},
        {"history and person texts, stay", true, true, false},
        {"history and person texts, discard", true, false, false},
    };
    for (const PersonCase& c : cases) {
        SCOPED_TRACE(c.name);
        begin(PAGE_PERSON);
        const std::string folder = journalFolder();
        WControl* phone = control(PAGE_PERSON, "tb_person_phone1");
        WGrid* persons = grid(PAGE_PERSON, "grid_person");
        ASSERT_NO_FATAL_FAILURE(clickRowOf(persons, "Ant"));
        ASSERT_EQ(contact_->GetPersonId(), 11);
        clickTab(PAGE_REPORT);
        ASSERT_GE(rowOfEntry(grid(PAGE_REPORT, "grid_report"), "Anruf A"), 0);
        {
            const RefusedJournal refused(folder);
            typeAtEnd(control(PAGE_REPORT, "tb_report_info"), "Z7");
            {
                ShownBoxes told;
                press(Qt::Key_Tab);
                ASSERT_EQ(told.Shown().size(), 1u) << listed(told.Shown());
            }
            clickTab(PAGE_PERSON);
            if (c.personText)
                typeAtEnd(phone, "Z8");
            ShownBoxes boxes;
            if (c.byEnter)
                boxes.AnswerByEnter();
            else
                boxes.Answer(GetUiText(c.stay ? "contact_leave_stay" : "contact_leave_discard"));
            clickRowOf(persons, "Bee");
            ProcessPendingEvents();
            ASSERT_EQ(boxes.Shown().size(), 1u) << "one question, nothing else:\n" << listed(boxes.Shown());
            EXPECT_TRUE(isQuestion(boxes.Shown()[0])) << boxes.Shown()[0].text;
        }
        const std::string shown = c.stay ? "Ant" : "Bee";
        EXPECT_EQ(contact_->GetPersonId(), c.stay ? 11 : 12);
        EXPECT_EQ(persons->GetCurrentRow(), rowShowing(persons, shown)) << "the list marks the current person";
        EXPECT_EQ(highlightedRow(persons), rowShowing(persons, shown));
        EXPECT_EQ(control(PAGE_PERSON, "tb_person_surname")->GetText(), shown) << "the boxes show the current person";
        EXPECT_EQ(phone->GetText(), !c.stay ? "030 2" : c.personText ? "030 1Z8" : "030 1");
        // The page's copy button acts on the person the page shows.
        QApplication::clipboard()->clear();
        click(control(PAGE_PERSON, "btn_person_clipboard"));
        ProcessPendingEvents();
        const std::string block = QApplication::clipboard()->text().toStdString();
        EXPECT_NE(block.find(shown), std::string::npos) << block;
        EXPECT_EQ(block.find(c.stay ? "Bee" : "Ant"), std::string::npos) << block;
        ShownBoxes boxes;
        press(Qt::Key_F8);
        EXPECT_TRUE(boxes.Shown().empty()) << listed(boxes.Shown());
        EXPECT_EQ(contact_->GetAddressId(), 2);
        contact_.reset();
        EXPECT_EQ(value("select reporttext from report where reportid = 5"), c.stay ? "Anruf AZ7" : "Anruf A");
        EXPECT_EQ(value("select phone1 from person where personid = 11"), c.stay && c.personText ? "030 1Z8" : "030 1");
    }
}

// Another row of a list chosen by a click or an arrow key, answered with stay or discard.
struct ListCase {
    const char* name;
    bool key;  // an arrow key in the list, or a click on the row
    bool stay;
};
const ListCase kListCases[] = {
    {"click, stay", false, true},
    {"click, discard", false, false},
    {"arrow key, stay", true, true},
    {"arrow key, discard", true, false},
};

// The history page's own list is a way out of the entry like any other: a click or an arrow key
// on another entry asks once; staying keeps the text with its entry shown and highlighted,
// discarding shows the entry chosen and drops the text for good.
TEST_F(RefusedTextWaysTest, AnotherEntryOfTheHistoryListAsksBeforeTheTextIsDropped)
{
    for (const ListCase& c : kListCases) {
        SCOPED_TRACE(c.name);
        begin(PAGE_REPORT);
        const std::string folder = journalFolder();
        WGrid* list = grid(PAGE_REPORT, "grid_report");
        ASSERT_NE(list, nullptr);
        const int other = rowOfEntry(list, "Besuch A");
        const int first = rowOfEntry(list, "Anruf A");
        ASSERT_GE(other, 0);
        ASSERT_GE(first, 0);
        WControl* box = control(PAGE_REPORT, "tb_report_info");
        ASSERT_EQ(box->GetText(), "Anruf A");

        typeAtEnd(box, "Z7");
        {
            const RefusedJournal refused(folder);
            ShownBoxes boxes;
            if (c.key) {
                // The list takes the focus on its entry shown: the box's leave is refused once.
                clickRow(list, first);
                ASSERT_EQ(boxes.Shown().size(), 1u) << listed(boxes.Shown());
                EXPECT_EQ(boxes.Shown()[0].text, refusalText());
                boxes.Clear();
                boxes.Answer(GetUiText(c.stay ? "contact_leave_stay" : "contact_leave_discard"));
                press(other > first ? Qt::Key_Down : Qt::Key_Up);
            } else {
                boxes.Answer(GetUiText(c.stay ? "contact_leave_stay" : "contact_leave_discard"));
                clickRow(list, other);
            }
            ProcessPendingEvents();
            ASSERT_EQ(boxes.Shown().size(), 1u) << "one question, nothing else:\n" << listed(boxes.Shown());
            EXPECT_TRUE(isQuestion(boxes.Shown()[0])) << boxes.Shown()[0].text;
        }
        if (c.stay) {
            EXPECT_EQ(list->GetCurrentRow(), first);
            EXPECT_EQ(highlightedRow(list), first) << "the list highlights the entry the boxes show";
            EXPECT_EQ(box->GetText(), "Anruf AZ7") << "the text stays in its box";
            EXPECT_TRUE(QTest::qWaitFor([box] { return hasFocus(box); }, testsupport::kXvfbBoundMs))
                << "the focus is back in the box of the text, not in the list";
            ShownBoxes boxes;
            clickInto(box);
            clickInto(list);
            EXPECT_TRUE(boxes.Shown().empty()) << listed(boxes.Shown());
        } else {
            EXPECT_EQ(list->GetCurrentRow(), other);
            EXPECT_EQ(highlightedRow(list), other);
            EXPECT_EQ(box->GetText(), "Besuch A") << "the boxes show the entry chosen";
        }
        contact_.reset();
        EXPECT_EQ(value("select reporttext from report where reportid = 5"), c.stay ? "Anruf AZ7" : "Anruf A");
        EXPECT_EQ(value("select reporttext from report where reportid = 7"), "Besuch A");
    }
}

// A text kept on the address page, and the search page's list: a click or an arrow key on
// another address asks once. Staying keeps the list on the address the pages show, highlighted;
// discarding shows the address chosen.
TEST_F(RefusedTextWaysTest, TheSearchListAsksAndThenShowsTheRecordThePagesShow)
{
    for (const ListCase& c : kListCases) {
        SCOPED_TRACE(c.name);
        begin(PAGE_ADDRESS);
        const std::string folder = journalFolder();
        WControl* box = control(PAGE_ADDRESS, "tb_address_customerno");
        WGrid* list = grid(PAGE_SEARCH, "grid_search_address");
        ASSERT_NE(list, nullptr);
        const int alpha = rowShowing(list, "Alpha");
        const int beta = rowShowing(list, "Beta");
        ASSERT_GE(alpha, 0);
        ASSERT_GE(beta, 0);
        const int from = beta > 0 ? beta - 1 : beta + 1;
        if (c.key) {
            // The arrow key starts from the row next to Beta's, a row of Alpha (the list may show
            // a row for each of Alpha's persons): the person of that row is the one shown.
            clickTab(PAGE_SEARCH);
            clickRow(list, from);
            ASSERT_EQ(contact_->GetAddressId(), 1);
            clickTab(PAGE_ADDRESS);
        }

        typeAtEnd(box, "Z7");
        {
            const RefusedJournal refused(folder);
            ShownBoxes boxes;
            clickInto(control(PAGE_ADDRESS, "tb_address_companyname"));
            ASSERT_EQ(boxes.Shown().size(), 1u) << listed(boxes.Shown());
            boxes.Clear();
            clickTab(PAGE_SEARCH);
            boxes.Answer(GetUiText(c.stay ? "contact_leave_stay" : "contact_leave_discard"));
            if (c.key) {
                clickRow(list, from);
                ASSERT_TRUE(boxes.Shown().empty()) << "the row of the record shown asks nothing";
                press(beta > from ? Qt::Key_Down : Qt::Key_Up);
            } else {
                clickRow(list, beta);
            }
            ProcessPendingEvents();
            ASSERT_EQ(boxes.Shown().size(), 1u) << "one question, nothing else:\n" << listed(boxes.Shown());
            EXPECT_TRUE(isQuestion(boxes.Shown()[0])) << boxes.Shown()[0].text;
        }
        const int shown = !c.stay ? beta : c.key ? from : alpha;
        EXPECT_EQ(contact_->GetAddressId(), c.stay ? 1 : 2);
        EXPECT_EQ(list->GetCurrentRow(), shown);
        EXPECT_EQ(highlightedRow(list), shown) << "the list highlights the address the pages show";
        contact_.reset();
        EXPECT_EQ(value("select customerno from address where addressid = 1"), "K-100");
    }
}

// A text kept on the person page for Ant, and the search page's list, which shows a row for
// each person: a click or an arrow key on Bee's row, another person of the same address, asks
// once. Staying keeps the list, the record and the person page on Ant, the text in its box, and
// with the right given back the way out stores it for Ant; discarding shows Bee everywhere.
TEST_F(RefusedTextWaysTest, TheSearchListAsksBeforeAnotherPersonOfTheSameAddress)
{
    for (const ListCase& c : kListCases) {
        SCOPED_TRACE(c.name);
        begin(PAGE_PERSON);
        ASSERT_NO_FATAL_FAILURE(clickRowOf(grid(PAGE_PERSON, "grid_person"), "Ant"));
        const std::string folder = journalFolder();
        WControl* box = control(PAGE_PERSON, "tb_person_phone1");
        WGrid* list = grid(PAGE_SEARCH, "grid_search_address");
        ASSERT_NE(list, nullptr);
        {
            auto* search = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
            ASSERT_NE(search, nullptr);
            ASSERT_TRUE(search->ShowsAllPersons()) << "the list shows a row for each person";
        }
        const int ant = rowShowing(list, "Ant");
        const int bee = rowShowing(list, "Bee");
        ASSERT_GE(ant, 0);
        ASSERT_GE(bee, 0);
        {
            const RefusedJournal refused(folder);
            ShownBoxes boxes;
            typeAtEnd(box, "Z7");
            press(Qt::Key_Tab);
            ASSERT_EQ(boxes.Shown().size(), 1u) << listed(boxes.Shown());
            boxes.Clear();
            clickTab(PAGE_SEARCH);
            // Ant's own row asks nothing.
            clickRow(list, ant);
            ASSERT_EQ(list->GetCurrentRow(), ant);
            ASSERT_TRUE(boxes.Shown().empty()) << listed(boxes.Shown());
            boxes.Answer(GetUiText(c.stay ? "contact_leave_stay" : "contact_leave_discard"));
            if (c.key) {
                for (int row = ant; row != bee; row += bee > ant ? 1 : -1)
                    press(bee > ant ? Qt::Key_Down : Qt::Key_Up);
            } else {
                clickRow(list, bee);
            }
            ProcessPendingEvents();
            ASSERT_EQ(boxes.Shown().size(), 1u) << "one question, nothing else:\n" << listed(boxes.Shown());
            EXPECT_TRUE(isQuestion(boxes.Shown()[0])) << boxes.Shown()[0].text;
            const int shown = c.stay ? ant : bee;
            EXPECT_EQ(contact_->GetAddressId(), 1);
            EXPECT_EQ(contact_->GetPersonId(), c.stay ? 11 : 12) << "the record the commands act on";
            EXPECT_EQ(list->GetCurrentRow(), shown);
            EXPECT_EQ(highlightedRow(list), shown) << "the list highlights the person the pages show";
            boxes.Clear();
            clickTab(PAGE_PERSON);
            ProcessPendingEvents();
            EXPECT_TRUE(boxes.Shown().empty()) << "the person page asks nothing:\n" << listed(boxes.Shown());
            EXPECT_EQ(control(PAGE_PERSON, "tb_person_surname")->GetText(), c.stay ? "Ant" : "Bee");
            EXPECT_EQ(box->GetText(), c.stay ? "030 1Z7" : "030 2") << "the boxes show the person shown";
            EXPECT_EQ(contact_->GetPersonId(), c.stay ? 11 : 12);
        }
        ASSERT_NO_FATAL_FAILURE(goOnWithTheRightBack(folder));
        contact_.reset();
        EXPECT_EQ(value("select phone1 from person where personid = 11"), c.stay ? "030 1Z7" : "030 1");
        EXPECT_EQ(value("select phone1 from person where personid = 12"), "030 2");
    }
}

// The birthday list beside a record page with a kept text (Kontakte > Geburtstagsliste, the
// period "Alle"): a click on Cat, the person of another address, asks once. Staying keeps the
// pages on their record and puts the list back on the row of the person they show, or on no row
// when the list does not show that person (Bee has no birth date); discarding shows Cat.
TEST_F(RefusedTextWaysTest, TheBirthdayListAsksAndThenHighlightsThePersonThePagesShow)
{
    struct BirthdayCase {
        const char* name;
        const char* person;  // shown by the pages, clicked in the person list first
        int personId;
        int page;
        const char* box;
        const char* other;
        const char* column;
        const char* shown;
        bool stay;
    };
    const BirthdayCase cases[] = {
        {"Ant on the address page, stay", "Ant", 11, PAGE_ADDRESS, "tb_address_customerno", "tb_address_companyname",
         "select customerno from address where addressid = 1", "K-100", true},
        {"Ant on the address page, discard", "Ant", 11, PAGE_ADDRESS, "tb_address_customerno",
         "tb_address_companyname", "select customerno from address where addressid = 1", "K-100", false},
        {"Bee, not in the list, on the person page, stay", "Bee", 12, PAGE_PERSON, "tb_person_phone1",
         "tb_person_surname", "select phone1 from person where personid = 12", "030 2", true},
    };
    for (const BirthdayCase& c : cases) {
        SCOPED_TRACE(c.name);
        begin(PAGE_ADDRESS);
        clickTab(PAGE_PERSON);
        ASSERT_NO_FATAL_FAILURE(clickRowOf(grid(PAGE_PERSON, "grid_person"), c.person));
        ASSERT_EQ(contact_->GetPersonId(), c.personId);
        clickTab(c.page);
        const std::string folder = journalFolder();
        WControl* box = control(c.page, c.box);
        ASSERT_EQ(box->GetText(), c.shown);
        const std::string typed = std::string(c.shown) + "Z7";
        typeAtEnd(box, "Z7");
        ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
        std::vector<ShownBoxes::Box> asked;
        int expected = -2, current = -2, highlighted = -2;
        {
            journaltest::ObeyFilePermissions obey;
            ShownBoxes boxes;
            clickInto(control(c.page, c.other));
            ASSERT_EQ(boxes.Shown().size(), 1u) << listed(boxes.Shown());
            boxes.Clear();
            bool used = false;
            onDialog<Birthdate>([&](Birthdate& list) {
                clickEntry(list.cb_daterange, 13);  // Alle
                ProcessPendingEvents();
                ASSERT_TRUE(boxes.Shown().empty()) << listed(boxes.Shown());
                boxes.Answer(GetUiText(c.stay ? "contact_leave_stay" : "contact_leave_discard"));
                ASSERT_NO_FATAL_FAILURE(clickRowOf(list.grid_birthdate, "Cat"));
                ProcessPendingEvents();
                asked = boxes.Shown();
                expected = rowShowing(list.grid_birthdate, c.stay ? c.person : "Cat");
                current = list.grid_birthdate->GetCurrentRow();
                highlighted = highlightedRow(list.grid_birthdate);
                used = true;
                click(list.btn_close);
            });
            ASSERT_TRUE(chooseByMouse(MenuCommand::BirthdayList));  // Kontakte > Geburtstagsliste
            ProcessPendingEvents();
            ASSERT_TRUE(used) << "the birthday list was opened and used";
        }
        ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
        ASSERT_EQ(asked.size(), 1u) << "one question, nothing else:\n" << listed(asked);
        EXPECT_TRUE(isQuestion(asked[0])) << asked[0].text;
        EXPECT_EQ(current, expected);
        EXPECT_EQ(highlighted, expected) << "the list highlights the person the pages show";
        EXPECT_EQ(contact_->GetAddressId(), c.stay ? 1 : 2);
        EXPECT_EQ(contact_->GetPersonId(), c.stay ? c.personId : 21);
        if (c.stay) {
            EXPECT_EQ(box->GetText(), typed) << "the text stays in its box";
            // With the right given back, leaving the box stores the text.
            ShownBoxes boxes;
            clickInto(box);
            clickInto(control(c.page, c.other));
            EXPECT_TRUE(boxes.Shown().empty()) << listed(boxes.Shown());
        }
        contact_.reset();
        EXPECT_EQ(value(c.column), c.stay ? typed : std::string(c.shown));
        EXPECT_EQ(value("select customerno || '/' || phone1 from address, person "
                        "where address.addressid = 2 and personid = 21"),
                  "K-200/040 2")
            << "Cat's address stays as it was";
    }
}

// A page switch stays on the record: the text kept on the address page stays kept without a
// question, the person page shows its person whole and saves what is typed there, and back on
// the address page the text is still in its box, tried again only by a way out of the record.
TEST_F(RefusedTextWaysTest, APageSwitchKeepsTheTextWithoutAQuestion)
{
    begin(PAGE_ADDRESS);
    const std::string folder = journalFolder();
    WControl* box = control(PAGE_ADDRESS, "tb_address_customerno");
    typeAtEnd(box, "Z7");
    {
        const RefusedJournal refused(folder);
        ShownBoxes boxes;
        clickInto(control(PAGE_ADDRESS, "tb_address_companyname"));
        ASSERT_EQ(boxes.Shown().size(), 1u) << listed(boxes.Shown());
        boxes.Clear();
        clickTab(PAGE_PERSON);
        ProcessPendingEvents();
        EXPECT_TRUE(boxes.Shown().empty()) << listed(boxes.Shown());
        const std::string surname = control(PAGE_PERSON, "tb_person_surname")->GetText();
        EXPECT_EQ(surname, contact_->GetPersonId() == 11 ? "Ant" : "Bee") << "the person page shows its person";
        WGrid* persons = grid(PAGE_PERSON, "grid_person");
        EXPECT_EQ(highlightedRow(persons), rowShowing(persons, surname));
        clickTab(PAGE_ADDRESS);
        ProcessPendingEvents();
        EXPECT_TRUE(boxes.Shown().empty()) << listed(boxes.Shown());
        EXPECT_EQ(box->GetText(), "K-100Z7") << "the text stays in its box";
    }
    std::string phone;
    int person = 0;
    {
        ShownBoxes boxes;
        clickTab(PAGE_PERSON);
        phone = control(PAGE_PERSON, "tb_person_phone1")->GetText() + "9";
        person = contact_->GetPersonId();
        typeAtEnd(control(PAGE_PERSON, "tb_person_phone1"), "9");
        clickInto(control(PAGE_PERSON, "tb_person_surname"));
        press(Qt::Key_F8);
        EXPECT_EQ(contact_->GetAddressId(), 2);
        EXPECT_TRUE(boxes.Shown().empty()) << listed(boxes.Shown());
    }
    contact_.reset();
    EXPECT_EQ(value("select customerno from address where addressid = 1"), "K-100Z7");
    EXPECT_EQ(value("select phone1 from person where personid = " + std::to_string(person)), phone);
}

// The ways out of a person with a birth date that is no date, typed and not left.
enum class DateWay {
    CloseBox,
    Key,          // the key of the case, pressed in the box
    PageTab,      // a click on the tab of the page of the case
    OtherPerson,  // a click on Bee in the person list
    NewPerson,    // a click on the person page's new button
    MenuByMouse,  // the command of the case, chosen with the mouse
    MenuByKeys,   // the command of the case, chosen with Alt and the letters of the menu and line
};

struct DateCase {
    const char* name;
    DateWay way;
    Qt::Key key = Qt::Key_unknown;
    int page = PAGE_PERSON;
    MenuCommand command = MenuCommand::Exit;
    bool keptBeside = false;  // a text of the person refused for its journal and kept before
};

// A birth date that is no date, typed and then a way out of the box, the page, the person or the
// window: its box says so once, the window, the page and the person stay, and the typed text
// stays in its box with the focus, to be corrected; the corrected date is stored.
TEST_F(RefusedTextWaysTest, ABirthDateThatIsNoDateStaysInItsBoxToBeCorrected)
{
    const DateCase cases[] = {
        {"close box", DateWay::CloseBox},
        {"F8", DateWay::Key, Qt::Key_F8},
        {"Tab", DateWay::Key, Qt::Key_Tab},
        {"tab Suche", DateWay::PageTab, Qt::Key_unknown, PAGE_SEARCH},
        {"tab Adresse", DateWay::PageTab, Qt::Key_unknown, PAGE_ADDRESS},
        {"another person", DateWay::OtherPerson},
        {"a new person", DateWay::NewPerson},
        {"F8 beside a kept text", DateWay::Key, Qt::Key_F8, PAGE_PERSON, MenuCommand::Exit, true},
        {"F9 beside a kept text", DateWay::Key, Qt::Key_F9, PAGE_PERSON, MenuCommand::Exit, true},
        {"Datei > Beenden by mouse", DateWay::MenuByMouse, Qt::Key_unknown, PAGE_PERSON, MenuCommand::Exit},
        {"Datei > Abmelden by mouse", DateWay::MenuByMouse, Qt::Key_unknown, PAGE_PERSON, MenuCommand::LogOff},
        {"Datei > Beenden by keys", DateWay::MenuByKeys, Qt::Key_unknown, PAGE_PERSON, MenuCommand::Exit},
        {"Datei > Abmelden by keys", DateWay::MenuByKeys, Qt::Key_unknown, PAGE_PERSON, MenuCommand::LogOff},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.name);
        begin(PAGE_ADDRESS);
        clickTab(PAGE_PERSON);
        WGrid* persons = grid(PAGE_PERSON, "grid_person");
        ASSERT_NO_FATAL_FAILURE(clickRowOf(persons, "Ant"));
        const std::string folder = journalFolder();
        WControl* box = control(PAGE_PERSON, "tb_person_birthdate");
        ASSERT_EQ(box->GetText(), "14031975");
        const std::string personsBefore = value("select count(*) from person where addressid = 1");
        {
            std::optional<RefusedJournal> refused;
            if (c.keptBeside) {
                refused.emplace(folder);
                ShownBoxes boxes;
                typeAtEnd(control(PAGE_PERSON, "tb_person_phone1"), "Z7");
                press(Qt::Key_Tab);
                ASSERT_EQ(boxes.Shown().size(), 1u) << listed(boxes.Shown());
                EXPECT_EQ(boxes.Shown()[0].text, refusalText());
            }
            clickInto(box);
            press(Qt::Key_Home);
            type("32131999");
            ASSERT_EQ(box->GetText(), "32131999");
            ShownBoxes boxes;
            switch (c.way) {
            case DateWay::CloseBox:
                contact_->GetWidget()->windowHandle()->close();
                break;
            case DateWay::Key:
                press(c.key);
                break;
            case DateWay::PageTab: {
                auto* tabs = qobject_cast<QTabWidget*>(contact_->GetTabControl()->GetWidget());
                click(tabs->tabBar(), tabs->tabBar()->tabRect(c.page).center());
                break;
            }
            case DateWay::OtherPerson:
                clickRowOf(persons, "Bee");
                break;
            case DateWay::NewPerson:
                click(control(PAGE_PERSON, "btn_person_new"));
                break;
            case DateWay::MenuByMouse:
                ASSERT_TRUE(chooseByMouse(c.command));
                break;
            case DateWay::MenuByKeys:
                press(mnemonicOf(menuOf(c.command)), Qt::AltModifier);
                ASSERT_NE(openPopup(), nullptr);
                press(mnemonicOf(actionOf(c.command)));
                break;
            }
            ProcessPendingEvents();
            ASSERT_EQ(boxes.Shown().size(), 1u) << "one box:\n" << listed(boxes.Shown());
            EXPECT_EQ(boxes.Shown()[0].text, GetUiText("person_birthdate_dateformat"));
        }
        ASSERT_TRUE(contact_->GetWidget() && contact_->GetWidget()->isVisible()) << "the window stays open";
        EXPECT_TRUE(contact_->IsLoggedIn());
        EXPECT_EQ(contact_->GetTabControl()->GetSelected(), PAGE_PERSON) << "the page stays";
        EXPECT_EQ(contact_->GetAddressId(), 1);
        EXPECT_EQ(contact_->GetPersonId(), 11);
        EXPECT_EQ(highlightedRow(persons), rowShowing(persons, "Ant")) << "the list shows the person shown";
        EXPECT_EQ(box->GetText(), "32131999") << "the typed text stays in its box";
        ASSERT_TRUE(QTest::qWaitFor([box] { return hasFocus(box); }, testsupport::kXvfbBoundMs))
            << "the focus is back in the box";
        {
            ShownBoxes boxes;
            press(Qt::Key_Home);
            type("13121999");
            press(Qt::Key_Tab);
            ProcessPendingEvents();
            EXPECT_TRUE(boxes.Shown().empty()) << listed(boxes.Shown());
        }
        contact_.reset();
        EXPECT_EQ(value("select birthdate from person where personid = 11"), "1999-12-13");
        EXPECT_EQ(value("select count(*) from person where addressid = 1"), personsBefore) << "no person made meanwhile";
    }
}

// The follow-up window's list: a click on another action asks once. Staying keeps the text with
// its action shown and highlighted; discarding shows the action chosen, and the next text typed
// is stored for it.
TEST_F(RefusedTextWaysTest, AnotherActionOfTheFollowUpListAsksOnceAndShowsTheActionChosen)
{
    for (const bool stay : {true, false}) {
        SCOPED_TRACE(stay ? "stay" : "discard");
        begin(PAGE_ADDRESS);
        const std::string folder = journalFolder();
        std::vector<ShownBoxes::Box> asked;
        int highlighted = -1, expected = -2, action = 0;
        std::string text;
        onFollowUpOfAlpha([&](NextAction* window) {
            // The rows of the two actions, found by putting the list on each row in turn.
            WGrid* list = window->grid_nextaction;
            int first = -1, other = -1;
            for (int r = 0; r < list->GetRowCount(); ++r) {
                list->SetCurrentRow(r);
                ProcessPendingEvents();
                if (window->ActionId == 1)
                    first = r;
                else if (window->ActionId == 2)
                    other = r;
            }
            ASSERT_GE(first, 0);
            ASSERT_GE(other, 0);
            list->SetCurrentRow(first);
            ProcessPendingEvents();
            typeAtEnd(window->tb_nextaction_actiontext, "Z7");
            {
                const RefusedJournal refused(folder);
                ShownBoxes boxes;
                boxes.Answer(GetUiText(stay ? "contact_leave_stay" : "contact_leave_discard"));
                clickRow(list, other);
                ProcessPendingEvents();
                asked = boxes.Shown();
            }
            highlighted = highlightedRow(list);
            expected = stay ? first : other;
            action = window->ActionId;
            text = window->tb_nextaction_actiontext->GetText();
            // The next text typed is stored for the action shown.
            typeAtEnd(window->tb_nextaction_actiontext, "Q");
            leaveTheTextAndClose(window);
        });
        ASSERT_NO_FATAL_FAILURE(openFollowUpListAskingOnce(asked));
        EXPECT_EQ(highlighted, expected) << "the list highlights the action the boxes show";
        EXPECT_EQ(action, stay ? 1 : 2);
        EXPECT_EQ(text, stay ? "anrufenZ7" : "schreiben");
        contact_.reset();
        EXPECT_EQ(value("select actiontext from nextactions where actionid = 1"), stay ? "anrufenZ7Q" : "anrufen");
        EXPECT_EQ(value("select actiontext from nextactions where actionid = 2"), stay ? "schreiben" : "schreibenQ");
    }
}

// A text of the follow-up window kept, then "Zur Adresse": staying keeps the window open with the
// focus in the box of the text, not on the button that asked, so the next keys go on in the text.
TEST_F(RefusedTextWaysTest, StayingAtZurAdresseOfTheFollowUpListPutsTheFocusIntoTheTextKept)
{
    begin(PAGE_ADDRESS);
    const std::string folder = journalFolder();
    std::vector<ShownBoxes::Box> asked;
    bool inTheBox = false, stillOpen = false;
    std::string text;
    onFollowUpOfAlpha([&](NextAction* window) {
        {
            const RefusedJournal refused(folder);
            typeAtEnd(window->tb_nextaction_actiontext, "Z7");
            ShownBoxes boxes;
            boxes.Answer(GetUiText("contact_leave_stay"));
            click(window->btn_nextaction_gotoaddress);
            ProcessPendingEvents();
            asked = boxes.Shown();
        }
        inTheBox = QTest::qWaitFor([window] { return hasFocus(window->tb_nextaction_actiontext); },
                                   testsupport::kXvfbBoundMs);
        stillOpen = window->GetWidget()->isVisible();
        // The next keys go on in the text, which is stored once the box is left.
        press(Qt::Key_End);
        type("Q");
        text = window->tb_nextaction_actiontext->GetText();
        leaveTheTextAndClose(window);
    });
    ASSERT_NO_FATAL_FAILURE(openFollowUpListAskingOnce(asked));
    EXPECT_TRUE(stillOpen) << "the window stays open";
    EXPECT_TRUE(inTheBox) << "the focus is in the box of the text kept";
    EXPECT_EQ(text, "anrufenZ7Q");
    contact_.reset();
    EXPECT_EQ(value("select actiontext from nextactions where actionid = 1"), "anrufenZ7Q");
}

// Texts kept on two pages of the record: the one question says that it decides for several
// texts, and discarding drops both.
TEST_F(RefusedTextWaysTest, OneQuestionForTextsOnTwoPagesSaysThereAreSeveral)
{
    begin(PAGE_ADDRESS);
    const std::string folder = journalFolder();
    {
        const RefusedJournal refused(folder);
        ShownBoxes boxes;
        typeAtEnd(control(PAGE_ADDRESS, "tb_address_customerno"), "Z7");
        clickInto(control(PAGE_ADDRESS, "tb_address_companyname"));
        clickTab(PAGE_PERSON);
        ASSERT_NO_FATAL_FAILURE(clickRowOf(grid(PAGE_PERSON, "grid_person"), "Ant"));
        typeAtEnd(control(PAGE_PERSON, "tb_person_phone1"), "Z7");
        clickInto(control(PAGE_PERSON, "tb_person_surname"));
        ASSERT_EQ(boxes.Shown().size(), 2u) << "one refusal for each text:\n" << listed(boxes.Shown());
        boxes.Clear();
        boxes.Answer(GetUiText("contact_leave_discard"));
        press(Qt::Key_F8);
        ASSERT_EQ(boxes.Shown().size(), 1u) << listed(boxes.Shown());
        EXPECT_TRUE(boxes.Shown()[0].text.ends_with(
            win::formatMessage(GetUiText("contact_leave_question_several"), {std::string("2")})))
            << boxes.Shown()[0].text;
    }
    EXPECT_EQ(contact_->GetAddressId(), 2);
    contact_.reset();
    EXPECT_EQ(value("select customerno from address where addressid = 1"), "K-100");
    EXPECT_EQ(value("select phone1 from person where personid = 11"), "030 1");
}

// A column of the default person shown on two pages (Vorname on the address and the person page):
// the text kept on one page is shown by the other, a text typed there replaces it, the question
// counts one text, and with the right given back the way out stores the latest text.
TEST_F(RefusedTextWaysTest, OneColumnKeptOnTwoPagesIsOneText)
{
    struct Order {
        const char* name;
        int first;
        const char* firstBox;
        int second;
        const char* secondBox;
    };
    const Order orders[] = {
        {"person page, then address page", PAGE_PERSON, "tb_person_firstname", PAGE_ADDRESS, "tb_address_firstname"},
        {"address page, then person page", PAGE_ADDRESS, "tb_address_firstname", PAGE_PERSON, "tb_person_firstname"},
    };
    for (const Order& o : orders) {
        SCOPED_TRACE(o.name);
        begin(PAGE_PERSON, "update person set firstname = 'Anna' where personid = 11");
        ASSERT_NO_FATAL_FAILURE(clickRowOf(grid(PAGE_PERSON, "grid_person"), "Ant"));
        clickTab(o.first);
        const std::string folder = journalFolder();
        WControl* first = control(o.first, o.firstBox);
        WControl* second = control(o.second, o.secondBox);
        ASSERT_EQ(first->GetText(), "Anna");
        {
            const RefusedJournal refused(folder);
            ShownBoxes boxes;
            typeAtEnd(first, " X1");
            press(Qt::Key_Tab);
            ASSERT_EQ(boxes.Shown().size(), 1u) << listed(boxes.Shown());
            clickTab(o.second);
            EXPECT_EQ(second->GetText(), "Anna X1") << "the other page shows the text kept";
            typeAtEnd(second, " X2");
            press(Qt::Key_Tab);
            ASSERT_EQ(boxes.Shown().size(), 2u) << listed(boxes.Shown());
            boxes.Clear();
            boxes.Answer(GetUiText("contact_leave_stay"));
            press(Qt::Key_F8);
            ProcessPendingEvents();
            ASSERT_EQ(boxes.Shown().size(), 1u) << "one question, nothing else:\n" << listed(boxes.Shown());
            EXPECT_TRUE(isQuestion(boxes.Shown()[0])) << boxes.Shown()[0].text;
            EXPECT_TRUE(boxes.Shown()[0].text.ends_with(GetUiText("contact_leave_question")))
                << "one text:\n" << boxes.Shown()[0].text;
            EXPECT_EQ(contact_->GetAddressId(), 1);
            clickTab(o.first);
            EXPECT_EQ(first->GetText(), "Anna X1 X2") << "the first page shows the latest text";
        }
        ASSERT_NO_FATAL_FAILURE(goOnWithTheRightBack(folder));
        contact_.reset();
        EXPECT_EQ(value("select firstname from person where personid = 11"), "Anna X1 X2");
    }
}

// A column of the default person shown on the address and the person page, typed on the person
// page and not left while the address page keeps another text; the way out is refused and the
// user stays. With the right given back, the way out writes each change once: one statement for
// the person's column, one for the customer number, whichever page shows the column.
TEST_F(RefusedTextWaysTest, AColumnShownOnTwoPagesIsWrittenOnce)
{
    struct ColumnCase {
        const char* name;
        const char* box;
        const char* column;
        const char* shown;
    };
    const ColumnCase cases[] = {
        {"Name", "tb_person_surname", "surname", "Ant"},
        {"Vorname", "tb_person_firstname", "firstname", ""},
        {"Telefon 1", "tb_person_phone1", "phone1", "030 1"},
    };
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(c.name);
        begin(PAGE_ADDRESS);
        const std::string folder = journalFolder();
        WControl* box = control(PAGE_PERSON, c.box);
        {
            const RefusedJournal refused(folder);
            ShownBoxes boxes;
            typeAtEnd(control(PAGE_ADDRESS, "tb_address_customerno"), "Z7");
            press(Qt::Key_Tab);
            ASSERT_EQ(boxes.Shown().size(), 1u) << listed(boxes.Shown());
            clickTab(PAGE_PERSON);
            ASSERT_NO_FATAL_FAILURE(clickRowOf(grid(PAGE_PERSON, "grid_person"), "Ant"));
            ASSERT_EQ(box->GetText(), c.shown);
            typeAtEnd(box, "Z7");
            boxes.Clear();
            boxes.Answer(GetUiText("contact_leave_stay"));
            press(Qt::Key_F8);
            ASSERT_EQ(boxes.Shown().size(), 1u) << "one question, nothing else:\n" << listed(boxes.Shown());
            EXPECT_TRUE(isQuestion(boxes.Shown()[0])) << boxes.Shown()[0].text;
            EXPECT_EQ(contact_->GetAddressId(), 1);
        }
        const std::vector<std::string> before = journaltest::journalFolderEntries(folder);
        ASSERT_NO_FATAL_FAILURE(goOnWithTheRightBack(folder));
        EXPECT_EQ(statementsSetting(folder, before, c.column), 1) << "one statement for the person's column";
        EXPECT_EQ(statementsSetting(folder, before, "customerno"), 1) << "one statement for the customer number";
        contact_.reset();
        EXPECT_EQ(value(std::string("select ") + c.column + " from person where personid = 11"),
                  std::string(c.shown) + "Z7");
        EXPECT_EQ(value("select customerno from address where addressid = 1"), "K-100Z7");
    }
}

// Texts kept in boxes of a page, then a fresh text typed into a box that comes after them in the
// page's list, or before them, and a way out of the record taken from that box: the one question
// counts every text, staying keeps each in its box, and with the right given back the way out
// stores them all.
TEST_F(RefusedTextWaysTest, AFreshTextAfterKeptOnesIsCountedAndKept)
{
    struct Field {
        const char* box;
        const char* column;
    };
    struct FreshCase {
        const char* name;
        int page;
        std::vector<Field> kept;  // typed and left with Tab, refused, each in turn
        Field fresh;              // typed last, the focus stays in it
        const char* table;
        const char* key;
        Way way;
    };
    const FreshCase cases[] = {
        {"Firma kept, Straße typed, F8", PAGE_ADDRESS, {{"tb_address_companyname", "companyname"}},
         {"tb_address_street", "street"}, "address", "addressid = 1", Way::RecordKey},
        {"Firma kept, Straße typed, close box", PAGE_ADDRESS, {{"tb_address_companyname", "companyname"}},
         {"tb_address_street", "street"}, "address", "addressid = 1", Way::CloseBox},
        {"Ort and USt-IdNr. kept, PLZ typed, F8", PAGE_ADDRESS,
         {{"tb_address_city", "city"}, {"tb_address_vatno", "vatno"}}, {"tb_address_ZIP", "zip_street"}, "address",
         "addressid = 1", Way::RecordKey},
        {"Vorname kept, Textfeld typed, F8", PAGE_PERSON, {{"tb_person_firstname", "firstname"}},
         {"tb_person_info", "info"}, "person", "personid = 11", Way::RecordKey},
        // The fresh text in a box before the kept one in the page's list.
        {"Straße kept, Firma typed, F8", PAGE_ADDRESS, {{"tb_address_street", "street"}},
         {"tb_address_companyname", "companyname"}, "address", "addressid = 1", Way::RecordKey},
        {"Textfeld kept, Vorname typed, close box", PAGE_PERSON, {{"tb_person_info", "info"}},
         {"tb_person_firstname", "firstname"}, "person", "personid = 11", Way::CloseBox},
    };
    for (const FreshCase& c : cases) {
        SCOPED_TRACE(c.name);
        begin(c.page);
        if (c.page == PAGE_PERSON) {
            ASSERT_NO_FATAL_FAILURE(clickRowOf(grid(PAGE_PERSON, "grid_person"), "Ant"));
        }
        const std::string folder = journalFolder();
        std::vector<Field> fields = c.kept;
        fields.push_back(c.fresh);
        std::vector<std::string> typed;
        for (const Field& field : fields)
            typed.push_back(control(c.page, field.box)->GetText() + "K1");
        ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
        {
            journaltest::ObeyFilePermissions obey;
            ShownBoxes boxes;
            for (const Field& field : c.kept) {
                typeAtEnd(control(c.page, field.box), "K1");
                press(Qt::Key_Tab);
            }
            ASSERT_EQ(boxes.Shown().size(), c.kept.size()) << "one refusal for each text:\n" << listed(boxes.Shown());
            typeAtEnd(control(c.page, c.fresh.box), "K1");
            boxes.Clear();
            boxes.Answer(GetUiText("contact_leave_stay"));
            if (c.way == Way::RecordKey)
                press(Qt::Key_F8);
            else
                contact_->GetWidget()->windowHandle()->close();
            ProcessPendingEvents();
            ASSERT_EQ(boxes.Shown().size(), 1u) << "one question, nothing else:\n" << listed(boxes.Shown());
            EXPECT_TRUE(isQuestion(boxes.Shown()[0])) << boxes.Shown()[0].text;
            EXPECT_TRUE(boxes.Shown()[0].text.ends_with(win::formatMessage(
                GetUiText("contact_leave_question_several"), {std::to_string(fields.size())})))
                << boxes.Shown()[0].text;
            EXPECT_FALSE(wayTaken(c.way, contact_->GetPrimaryLanguage()));
            for (std::size_t i = 0; i < fields.size(); ++i)
                EXPECT_EQ(control(c.page, fields[i].box)->GetText(), typed[i])
                    << fields[i].box << ": the text stays in its box";
        }
        ASSERT_NO_FATAL_FAILURE(goOnWithTheRightBack(folder));
        contact_.reset();
        for (std::size_t i = 0; i < fields.size(); ++i)
            EXPECT_EQ(value(std::string("select ") + fields[i].column + " from " + c.table + " where " + c.key),
                      typed[i])
                << fields[i].box;
    }
}


// A text typed and not left, then a command chosen with the keys: Alt and the menu's letter open
// the menu, the command's letter chooses it. Opening the menu leaves no box: the command is the
// way out and asks once, and staying keeps the text in its box.
TEST_F(RefusedTextWaysTest, AMenuOpenedByKeysAsksOnceForTheCommandChosen)
{
    struct KeysCase {
        const char* name;
        MenuCommand command;
        Way way;
        bool stay;
    };
    const KeysCase cases[] = {
        {"File > Log off, stay", MenuCommand::LogOff, Way::LogOff, true},
        {"File > Exit, discard", MenuCommand::Exit, Way::Exit, false},
    };
    for (const KeysCase& c : cases) {
        SCOPED_TRACE(c.name);
        begin(PAGE_ADDRESS);
        const std::string folder = journalFolder();
        WControl* box = control(PAGE_ADDRESS, "tb_address_customerno");
        QAction* line = actionOf(c.command);
        QAction* menu = menuOf(c.command);
        ASSERT_NE(line, nullptr);
        ASSERT_NE(menu, nullptr);
        const int language = contact_->GetPrimaryLanguage();
        typeAtEnd(box, "Z7");
        {
            const RefusedJournal refused(folder);
            ShownBoxes boxes;
            boxes.Answer(GetUiText(c.stay ? "contact_leave_stay" : "contact_leave_discard"));
            press(mnemonicOf(menu), Qt::AltModifier);
            ASSERT_NE(openPopup(), nullptr) << "the menu is open:\n" << listed(boxes.Shown());
            EXPECT_TRUE(boxes.Shown().empty()) << "opening the menu shows no box:\n" << listed(boxes.Shown());
            press(mnemonicOf(line));
            ProcessPendingEvents();
            ASSERT_EQ(boxes.Shown().size(), 1u) << "one question, nothing else:\n" << listed(boxes.Shown());
            EXPECT_TRUE(isQuestion(boxes.Shown()[0])) << boxes.Shown()[0].text;
        }
        if (c.stay) {
            EXPECT_FALSE(wayTaken(c.way, language)) << "the user stays";
            EXPECT_EQ(box->GetText(), "K-100Z7") << "the text stays in its box";
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return wayTaken(c.way, language); }, testsupport::kXvfbBoundMs));
        }
        contact_.reset();
        EXPECT_EQ(value("select customerno from address where addressid = 1"), "K-100");
    }
}

// A text typed and not left, then Kontakte > Geburtstagsliste or Kontakte > Wiedervorlage chosen
// with the mouse: the text is refused once, told by one box once the list is closed (not inside
// the list's window, opened after the menu left the box), and stays in its box.
TEST_F(RefusedTextWaysTest, AListOpenedFromTheMenuTellsTheRefusalOnce)
{
    for (const MenuCommand command : {MenuCommand::BirthdayList, MenuCommand::FollowUpList}) {
        SCOPED_TRACE(command == MenuCommand::BirthdayList ? "Geburtstagsliste" : "Wiedervorlage");
        begin(PAGE_ADDRESS);
        const std::string folder = journalFolder();
        WControl* box = control(PAGE_ADDRESS, "tb_address_customerno");
        typeAtEnd(box, "Z7");
        {
            const RefusedJournal refused(folder);
            ShownBoxes boxes;
            bool opened = false;
            if (command == MenuCommand::BirthdayList)
                onDialog<Birthdate>([&](Birthdate& list) {
                    opened = true;
                    click(list.btn_close);
                });
            else
                onDialog<NextAction>([&](NextAction& window) {
                    opened = true;
                    click(window.btn_nextaction_cancel);
                });
            ASSERT_TRUE(chooseByMouse(command));
            ProcessPendingEvents();
            EXPECT_TRUE(opened);
            EXPECT_TRUE(QTest::qWaitFor([&boxes] { return !boxes.Shown().empty(); }, testsupport::kXvfbBoundMs));
            ProcessPendingEvents();
            ASSERT_EQ(boxes.Shown().size(), 1u) << "one box:\n" << listed(boxes.Shown());
            EXPECT_EQ(boxes.Shown()[0].text, refusalText());
        }
        EXPECT_EQ(box->GetText(), "K-100Z7") << "the text stays in its box";
        contact_.reset();
        EXPECT_EQ(value("select customerno from address where addressid = 1"), "K-100");
    }
}

// A text typed and not left, then another page of the record chosen with a click on its tab and
// this page again: the switch that leaves the box tells the refusal at once in one box, as Tab
// does. The way back tries nothing again and shows no box, unless the other page shows the text
// in a box of its own (a column of the default person) with the focus in it: the click on the tab
// leaves that box as Tab leaves it, and the text is tried again and told in one box. The text
// stays in its box, and back on its page the focus is in that box. With the right given back,
// the next record stores it.
TEST_F(RefusedTextWaysTest, APageSwitchTellsTheRefusalOnceAndComesBackToTheText)
{
    struct SwitchCase {
        const char* name;
        int page;
        const char* box;
        int other;
        const char* column;
        const char* shown;
        const char* otherBox;  // the box of the other page that shows the text with the focus, if any
    };
    const SwitchCase cases[] = {
        {"Adresse, Person", PAGE_ADDRESS, "tb_address_companyname", PAGE_PERSON,
         "select companyname from address where addressid = 1", "Alpha", nullptr},
        {"Person, Historie", PAGE_PERSON, "tb_person_phone1", PAGE_REPORT,
         "select phone1 from person where personid = 11", "030 1", nullptr},
        {"Person, Adresse", PAGE_PERSON, "tb_person_phone1", PAGE_ADDRESS,
         "select phone1 from person where personid = 11", "030 1", "tb_address_phone1"},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        begin(PAGE_ADDRESS);
        if (c.page == PAGE_PERSON) {
            clickTab(PAGE_PERSON);
            ASSERT_NO_FATAL_FAILURE(clickRowOf(grid(PAGE_PERSON, "grid_person"), "Ant"));
        }
        const std::string folder = journalFolder();
        WControl* box = control(c.page, c.box);
        ASSERT_EQ(box->GetText(), c.shown);
        const std::string typed = std::string(c.shown) + "Z7";
        typeAtEnd(box, "Z7");
        ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
        {
            journaltest::ObeyFilePermissions obey;
            ShownBoxes boxes;
            clickTab(c.other);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.Shown().empty(); }, testsupport::kXvfbBoundMs));
            ProcessPendingEvents();
            ASSERT_EQ(boxes.Shown().size(), 1u) << "to the other page:\n" << listed(boxes.Shown());
            EXPECT_EQ(boxes.Shown()[0].text, refusalText());
            boxes.Clear();
            if (c.otherBox) {
                // The focus goes into the box showing the text once the box is answered; the click
                // back leaves that box.
                WControl* there = control(c.other, c.otherBox);
                ASSERT_EQ(there->GetText(), typed);
                ASSERT_TRUE(QTest::qWaitFor([there] { return hasFocus(there); }, testsupport::kXvfbBoundMs));
            }
            clickTab(c.page);
            if (c.otherBox) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.Shown().empty(); }, testsupport::kXvfbBoundMs));
            }
            ProcessPendingEvents();
            EXPECT_EQ(boxes.Shown().size(), c.otherBox ? 1u : 0u) << "back:\n" << listed(boxes.Shown());
            for (const ShownBoxes::Box& told : boxes.Shown())
                EXPECT_EQ(told.text, refusalText());
            EXPECT_EQ(box->GetText(), typed) << "the text stays in its box";
            EXPECT_TRUE(QTest::qWaitFor([box] { return hasFocus(box); }, testsupport::kXvfbBoundMs))
                << "the focus is back in the box";
        }
        ASSERT_NO_FATAL_FAILURE(goOnWithTheRightBack(folder));
        contact_.reset();
        EXPECT_EQ(value(c.column), typed);
    }
}

}  // namespace

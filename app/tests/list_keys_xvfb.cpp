// List boxes and grids with keys pressed as the window system delivers them, on an X server:
// the country editor, the user administration and the hand-over dialog act on the row the keys
// highlighted (the database read back shows it), as do the history page's list, type list and
// Delete, and Tab leaves the grids of the follow-up window and the person page for the other
// controls. Runs under xvfb-run (app/CMakeLists.txt).
#include "app/admin/kontakt_user_form.h"
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/contact_fixture.h"
#include "app/tests/stored_address.h"
#include "app/tests/xvfb_keys_fixture.h"
#include "base/core/contact_page.h"
#include "history/followup/next_action.h"
#include "history/report_form.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/forms/wtextbox.h"
#include "records/address/admin/grant_address_dialog.h"
#include "records/address/admin/grant_all_single_address_dialog.h"
#include "records/person/lists/address_country_code.h"
#include "search/search_form.h"

#include <QApplication>
#include <QListWidget>
#include <QTabBar>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

using testsupport::XvfbKeysTest;

namespace {

class ListKeysXvfbTest : public XvfbKeysTest {};

// A click on Austria, End to the last country, Delete, Yes: the last country goes, Austria and
// its addresses stay.
TEST_F(ListKeysXvfbTest, TheCountryEditorDeletesTheCountryEndHighlighted)
{
    execute(testsupport::kTwoBerlinAddresses);
    execute("insert into countrycode (ccodeid, code, country) values (2000, 'XK', 'Kosovo'); update address set ccodeid = 2");
    start();
    std::string last;
    onDialog<AddressCountryCode>([&last](AddressCountryCode& editor) {
        clickRow(editor.lb_lbset, "A    Österreich");
        ASSERT_EQ(QApplication::focusWidget(), editor.lb_lbset->GetWidget());
        press(Qt::Key_End);
        last = editor.lb_lbset->GetItemText(editor.lb_lbset->GetCount() - 1);
        EXPECT_EQ(editor.tb_lbset_country_code->GetText() + " " + editor.tb_lbset_country_name->GetText(), "XK Kosovo");
        TestDriver::QueueMessageBoxAnswer(IDYES);
        click(editor.btn_lbset_delete);
    });
    ASSERT_TRUE(choose(MenuCommand::CountryCodes));
    EXPECT_EQ(last, "XK   Kosovo");
    EXPECT_EQ(value("select count(*) from countrycode where ccodeid = 2000"), "0");
    EXPECT_EQ(value("select country from countrycode where ccodeid = 2"), "Österreich");
    EXPECT_EQ(value("select count(*) from address where ccodeid = 2"), "2");
}

// A click on a user, Up to the user above, Space on a right, Change: the right is the
// highlighted user's. Then a click, Up, Delete and Enter on the question: the highlighted user
// goes, the one clicked stays with his addresses.
TEST_F(ListKeysXvfbTest, TheUserAdministrationChangesAndDeletesTheUserUpHighlighted)
{
    execute(testsupport::kTwoBerlinAddresses);
    execute(testsupport::kThreeUsers);
    execute("update address set userid = 9");
    start();
    onDialog<KontaktUser>([this](KontaktUser& users) {
        clickRow(users.lb_username, "Carl");
        press(Qt::Key_Up);
        EXPECT_EQ(users.tb_user_username->GetText(), "Bert");
        ASSERT_TRUE(tabTo(users.cb_user_rightsalledit));
        press(Qt::Key_Space);
        click(users.btn_user_modify);
        EXPECT_EQ(value("select rightalledit from kontaktuser where userid = 7"), "1");
        EXPECT_EQ(value("select rightalledit from kontaktuser where userid = 8"), "0");

        clickRow(users.lb_username, "Dora");
        press(Qt::Key_Up);
        EXPECT_EQ(users.tb_user_username->GetText(), "Carl");
        TestDriver::QueueMessageBoxAnswer(IDYES);
        click(users.btn_user_delete);
        // The focus is back where it was before the question.
        EXPECT_EQ(QApplication::focusWidget(), users.btn_user_delete->GetWidget());
    });
    ASSERT_TRUE(choose(MenuCommand::Users));
    EXPECT_EQ(value("select group_concat(username) from kontaktuser where userid > 1"), "Bert,Dora");
    EXPECT_EQ(value("select count(*) from address where userid = 9"), "2");
}

// The hand-over dialog by keys alone: Tab into the user list, Down to a user, Tab to Grant and
// Space; the address goes to the user highlighted.
TEST_F(ListKeysXvfbTest, TheHandOverIsDoneByKeysAlone)
{
    execute(testsupport::kTwoBerlinAddresses);
    execute(testsupport::kThreeUsers);
    start();
    ASSERT_NE(findFirstOfCity("Berlin"), nullptr);
    ASSERT_EQ(contact_->GetAddressId(), 1);

    onDialog<GrantAllSingleAdressDialog>([](GrantAllSingleAdressDialog& scope) {
        ASSERT_TRUE(tabTo(scope.btn_ok));
        press(Qt::Key_Space);
    });
    std::string chosen;
    onDialog<GrantAddressDialog>([&chosen](GrantAddressDialog& grant) {
        ASSERT_TRUE(tabTo(grant.lb_users));
        for (int i = 0; i < 3; ++i)
            press(Qt::Key_Down);
        chosen = grant.tb_user->GetText();
        ASSERT_TRUE(tabTo(grant.btn_ok));
        press(Qt::Key_Space);
    });
    ASSERT_TRUE(choose(MenuCommand::HandOverAddresses));
    EXPECT_EQ(chosen, "Carl");
    EXPECT_EQ(value("select userid from address where addressid = 1"), "8");
}

// The history page by keys: a click on the latest changed entry, Down to the next, Tab to the
// type list and Up there: the type is the highlighted entry's, which stays highlighted as it
// moves to the top. Then Down from it, Tab to Delete, Space and Yes: the entry highlighted goes,
// the others stay.
TEST_F(ListKeysXvfbTest, TheHistoryPageActsOnTheEntryDownHighlighted)
{
    execute(testsupport::kTwoBerlinAddresses);
    execute("insert into report (reportid, addressid, personid, typeid, userid, datecreated, datechanged, reporttext) "
            "values (7, 1, 11, 1001, 1, '2024-03-03 09:30:00', '2024-03-05 09:30:00', 'Angebot A');"
            "insert into report (reportid, addressid, personid, typeid, userid, datecreated, datechanged, reporttext) "
            "values (8, 1, 11, 1001, 1, '2024-03-02 09:30:00', '2024-03-04 09:30:00', 'Besuch A')");
    start();
    ASSERT_NE(findFirstOfCity("Berlin"), nullptr);
    ASSERT_EQ(contact_->GetAddressId(), 1);
    ASSERT_TRUE(contact_->GetTabControl()->SetSelected(PAGE_REPORT));
    ProcessPendingEvents();
    auto* page = dynamic_cast<ReportForm*>(contact_->GetContactPage(PAGE_REPORT));
    ASSERT_NE(page, nullptr);
    auto* grid = dynamic_cast<WGrid*>(page->FindControl("grid_report"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->GetRowCount(), 3);
    TestDriver::ClickGridRow(grid, 0);
    ProcessPendingEvents();
    ASSERT_EQ(page->GetCurrentReportId(), 7);
    grid->GetWidget()->setFocus(Qt::MouseFocusReason);
    press(Qt::Key_Down);
    EXPECT_EQ(page->GetCurrentReportId(), 8);
    ASSERT_TRUE(tabTo(page->FindControl("cb_report_type")));
    press(Qt::Key_Up);
    EXPECT_NE(value("select typeid from report where reportid = 8"), "1001");
    EXPECT_EQ(value("select typeid from report where reportid = 7"), "1001");
    // The changed entry, now the latest changed, is still the one highlighted.
    EXPECT_EQ(grid->GetCurrentRow(), 0);
    EXPECT_EQ(grid->GetCell(0, 1), "2024-03-02 09:30:00");

    grid->GetWidget()->setFocus(Qt::MouseFocusReason);
    press(Qt::Key_Down);
    EXPECT_EQ(page->GetCurrentReportId(), 7);
    ASSERT_TRUE(tabTo(page->FindControl("btn_report_delete")));
    TestDriver::QueueMessageBoxAnswer(IDYES);
    press(Qt::Key_Space);
    EXPECT_EQ(value("select group_concat(reportid) from (select reportid from report where addressid = 1 "
                    "order by reportid)"),
              "5,8");
}

// Tab and Shift+Tab leave the follow-up window's grid for the window's other controls, and once
// the window is closed the focus is back where it was; on the person page, whose grid takes the
// focus, Tab reaches the person's boxes, its buttons and the page tabs.
TEST_F(ListKeysXvfbTest, TabLeavesAGridForTheOtherControls)
{
    execute(testsupport::kTwoBerlinAddresses);
    start();
    std::set<QWidget*> afterGrid;
    onDialog<NextAction>([&afterGrid](NextAction& window) {
        ProcessPendingEvents();
        QWidget* grid = window.grid_nextaction->GetWidget();
        ASSERT_GT(window.grid_nextaction->GetRowCount(), 0);
        TestDriver::ClickGridRow(window.grid_nextaction, 0);
        for (Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
            grid->setFocus(Qt::MouseFocusReason);
            press(Qt::Key_Tab, modifiers);
            afterGrid.insert(QApplication::focusWidget());
        }
        EXPECT_TRUE(tabTo(window.tb_nextaction_actiontext));
    });
    // The window closed, the focus is back in the box that had it.
    auto* search = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
    ASSERT_NE(search, nullptr);
    click(search->tb_search_city);
    ASSERT_EQ(QApplication::focusWidget(), search->tb_search_city->GetWidget());
    ASSERT_TRUE(choose(MenuCommand::FollowUpList));
    EXPECT_EQ(afterGrid.size(), 2u);
    EXPECT_EQ(afterGrid.count(nullptr), 0u);
    // The focus is in the window once the window system has given it back.
    ASSERT_EQ(testsupport::keyWindow(), contact_->GetWidget());
    EXPECT_EQ(QApplication::focusWidget(), search->tb_search_city->GetWidget());

    TestDriver::SetText(search->tb_search_city, "Berlin");
    ASSERT_TRUE(TestDriver::Click(search->btn_search_search));
    ASSERT_TRUE(search->MoveFirst());
    ASSERT_TRUE(contact_->GetTabControl()->SetSelected(PAGE_PERSON));
    ProcessPendingEvents();
    auto* page = dynamic_cast<WForm*>(contact_->GetContactPage(PAGE_PERSON));
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), page->FindControl("grid_person")->GetWidget());
    std::set<QWidget*> reached;
    for (int i = 0; i < 80; ++i) {
        press(Qt::Key_Tab);
        reached.insert(QApplication::focusWidget());
    }
    for (const char* name : {"tb_person_surname", "btn_person_new", "btn_person_delete", "btn_person_print"})
        EXPECT_EQ(reached.count(page->FindControl(name)->GetWidget()), 1u) << name;
    bool tabs = false;
    for (QWidget* widget : reached)
        tabs = tabs || qobject_cast<QTabBar*>(widget) != nullptr;
    EXPECT_TRUE(tabs);
}

}  // namespace

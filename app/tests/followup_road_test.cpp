// The follow-up roads through the main window: a follow-up made from a history entry (its
// question, the follow-up window the main window opens, the text it stores) and the follow-up
// list of the menu with its text, importance and reopen edits, as the database keeps them.
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/contact_fixture.h"
#include "base/core/contact_page.h"
#include "base/ui/ui_text.h"
#include "history/followup/next_action.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/format_message.h"

#include <gtest/gtest.h>

using testsupport::ContactTest;

namespace {

class FollowUpRoadTest : public ContactTest {
protected:
    // Logs in, shows the window and makes the only address of Berlin the current record.
    void openBerlinAddress() { ASSERT_NE(openFirstOfCity("Berlin"), nullptr); }


    // Runs `script` in the next modal window once its posted events are handled, then closes it.
    static void onNextWindow(std::function<void(NextAction&)> script)
    {
        TestDriver::QueueDialogScript([script](WDialog*) {
            TestDriver::ContinueDialogScript([script](WDialog* dialog) {
                ProcessPendingEvents();
                auto* window = dynamic_cast<NextAction*>(dialog);
                ASSERT_NE(window, nullptr);
                script(*window);
                window->EndDialog(0);
            });
        });
    }

    // Chooses the row of the action in the window's list.
    static void chooseAction(NextAction& window, int actionId)
    {
        for (int row = 0; row < window.grid_nextaction->GetRowCount() && window.ActionId != actionId; ++row)
            TestDriver::ClickGridRow(window.grid_nextaction, row);
        ProcessPendingEvents();
        ASSERT_EQ(window.ActionId, actionId);
    }
};

// The history text wraps in its box; the follow-up gets it as typed, without the wrap marks.
TEST_F(FollowUpRoadTest, AFollowUpFromAHistoryEntryTakesItsTextAsTyped)
{
    std::string text = "Angebot besprochen:";
    for (int word = 0; word < 60; ++word)
        text += " Dachstuhl";
    text += "\r\nRückruf in einer Woche";
    execute("insert into address (addressid, userid, groupid, companyname, city) values (1, 1, 1, 'Alpha', 'Berlin');"
            "insert into person (personid, addressid, defaultperson, firstname, surname) "
            "values (11, 1, 1, 'Anna', 'Ant');"
            "insert into report (reportid, addressid, personid, typeid, userid, datecreated, datechanged, reporttext) "
            "values (5, 1, 11, NULL, 1, '2024-03-01 09:30:00', '2024-03-01 09:30:00', '" + text + "')");
    openBerlinAddress();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(contact_->GetTabControl()->SetSelected(PAGE_REPORT));
    ProcessPendingEvents();
    auto* page = dynamic_cast<WForm*>(contact_->GetContactPage(PAGE_REPORT));
    ASSERT_NE(page, nullptr);
    auto* info = dynamic_cast<WTextBox*>(page->FindControl("tb_report_info"));
    ASSERT_EQ(info->GetText(), text);
    const std::string person = page->FindControl("cb_report_person")->GetText();
    ASSERT_FALSE(person.empty());

    TestDriver::Reset();
    TestDriver::QueueMessageBoxAnswer(IDYES);
    int actionId = 0;
    std::string shown;
    onNextWindow([&](NextAction& window) {
        actionId = window.ActionId;
        shown = window.tb_nextaction_actiontext->GetText();
    });
    ASSERT_TRUE(TestDriver::Click(page->FindControl("btn_report_newnextaction")));
    ASSERT_EQ(TestDriver::GetMessageBoxes().size(), 1u);
    EXPECT_EQ(TestDriver::GetMessageBoxes()[0].text, GetUiText("report_querynextaction"));
    const std::string expected = win::formatMessage(GetUiText("report_newactiontext"), {person}) + "\r\n" + text;
    ASSERT_NE(actionId, 0);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(value("select actiontext from nextactions where actionid = " + std::to_string(actionId)), expected);
    EXPECT_EQ(value("select addressid from nextactions where actionid = " + std::to_string(actionId)), "1");
}

// The follow-up list of the menu: a text of the box's full length with apostrophes is stored
// whole, a chosen importance is stored, and a completed action is reopened after its question.
TEST_F(FollowUpRoadTest, TheFollowUpListStoresTextImportanceAndReopening)
{
    execute("insert into address (addressid, userid, groupid, companyname, city) values (1, 1, 1, 'Alpha', 'Berlin');"
            "insert into nextactions (actionid, addressid, rythm, kontaktuser, dateaction, datecreated, actiontext) "
            "values (1, 1, 1, 1, '2024-01-10', '2024-01-02', 'anrufen');"
            "insert into nextactions (actionid, addressid, rythm, kontaktuser, dateaction, datecreated, datedone, "
            "donebyuser, actiontext) values (2, 1, 1, 1, '2024-01-11', '2024-01-02', '2024-01-12', 1, 'erledigt')");
    std::string text;
    while (text.size() < 32000)
        text += "O'Neil ";
    text.resize(32000);
    createLoggedIn();
    contact_->Show();
    ProcessPendingEvents();
    TestDriver::Reset();
    TestDriver::QueueMessageBoxAnswer(IDYES);
    std::string importance;
    onNextWindow([&](NextAction& window) {
        if (!window.ch_nextaction_showdone->GetChecked())
            TestDriver::Click(window.ch_nextaction_showdone);
        chooseAction(window, 1);
        TestDriver::FocusIn(window.tb_nextaction_actiontext);
        TestDriver::SetText(window.tb_nextaction_actiontext, text);
        TestDriver::FocusOut(window.tb_nextaction_actiontext);
        ProcessPendingEvents();
        WComboBox* combo = window.cb_nextaction_importance;
        TestDriver::FocusIn(combo);
        const int high = combo->FindValue("1");
        ASSERT_GE(high, 0);
        TestDriver::PickComboEntry(combo, high);
        chooseAction(window, 2);
        TestDriver::Click(window.btn_nextaction_done);
        ProcessPendingEvents();
    });
    ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::FollowUpList)));
    EXPECT_EQ(value("select actiontext from nextactions where actionid = 1"), text);
    EXPECT_EQ(value("select importance from nextactions where actionid = 1"), "1");
    EXPECT_EQ(value("select datedone from nextactions where actionid = 2"), "<null>");
    ASSERT_EQ(TestDriver::GetMessageBoxes().size(), 1u);
    EXPECT_EQ(TestDriver::GetMessageBoxes()[0].text, GetUiText("nextaction_alreadydone"));
}

// The history and follow-up grids head their columns in the program's language, as the other
// grids do, not by the statement's column names; the follow-up window's questions offer their
// buttons in the program's language.
TEST_F(FollowUpRoadTest, HistoryAndFollowUpGridsSpeakTheProgramsLanguage)
{
    execute("insert into address (addressid, userid, groupid, companyname, city) values (1, 1, 1, 'Alpha', 'Berlin');"
            "insert into person (personid, addressid, defaultperson, firstname, surname) values (11, 1, 1, 'Anna', 'Ant');"
            "insert into report (reportid, addressid, personid, typeid, userid, datecreated, datechanged, reporttext) "
            "values (5, 1, 11, NULL, 1, '2024-03-01 09:30:00', '2024-03-01 09:30:00', 'Besuch');"
            "insert into nextactions (actionid, addressid, rythm, kontaktuser, dateaction, datecreated, actiontext) "
            "values (1, 1, 1, 1, '2024-01-10', '2024-01-02', 'anrufen')");
    openBerlinAddress();
    if (HasFatalFailure())
        return;
    const auto headings = [](WGrid* grid) {
        std::vector<std::string> titles;
        for (int column = 0; column < grid->GetColumnCount(); ++column)
            titles.push_back(grid->GetColumnTitle(column));
        return titles;
    };
    ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::English)));
    ASSERT_TRUE(contact_->GetTabControl()->SetSelected(PAGE_REPORT));
    ProcessPendingEvents();
    auto* page = dynamic_cast<WForm*>(contact_->GetContactPage(PAGE_REPORT));
    ASSERT_NE(page, nullptr);
    auto* history = dynamic_cast<WGrid*>(page->FindControl("grid_report"));
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(headings(history), (std::vector<std::string>{"Type", "Created", "Changed", "Contact", "Owner", "Action",
                                                           "Action date"}));

    std::vector<std::string> followUps;
    onNextWindow([&](NextAction& window) { followUps = headings(window.grid_nextaction); });
    ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::FollowUpList)));
    EXPECT_EQ(followUps, (std::vector<std::string>{"Type", "Importance", "Company", "Surname", "Date", "User",
                                                   "Group", "Created", "Done"}));

    ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::German)));
    TestDriver::Reset();
    TestDriver::QueueMessageBoxAnswer(IDNO);
    onNextWindow([&](NextAction& window) {
        chooseAction(window, 1);
        TestDriver::Click(window.btn_nextaction_delete);
        ProcessPendingEvents();
    });
    ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::FollowUpList)));
    ASSERT_EQ(TestDriver::GetMessageBoxes().size(), 1u);
    EXPECT_EQ(TestDriver::GetMessageBoxes()[0].buttons, (std::vector<std::string>{"&Ja", "&Nein", "Abbrechen"}));
    EXPECT_EQ(value("select count(*) from nextactions"), "1");
}

}  // namespace

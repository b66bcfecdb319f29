// The follow-up window driven offscreen on a real address database with the journalled write
// path: an action entered for an address as the address page opens it, completed with a monthly
// repetition, stays open with its due date a month later in the list, the database and the
// journal; a user without the create right gets no action; and pictures of the window with
// rows in German and English, in the normal and the large font.
#include "history/followup/tests/next_action_fixture.h"

using followuptest::NextActionTest;

TEST_F(NextActionTest, MonthlyActionEnteredForAnAddressMovesOnAndStaysOpen)
{
    services_->journal().setEnabled(true);
    NextAction window(*services_);
    window.NewAction = true;
    window.AddressId = 100;
    window.ActionText = "Angebot nachfassen";
    int actionId = 0;
    run(window, [&](NextAction& open) {
        actionId = open.ActionId;
        ASSERT_NE(actionId, 0);
        EXPECT_EQ(open.grid_nextaction->GetRowCount(), 1);
        EXPECT_EQ(open.tb_nextaction_companyname->GetText(), "Holzbau Fink GmbH");
        EXPECT_EQ(open.tb_nextaction_actiontext->GetText(), "Angebot nachfassen");
        EXPECT_EQ(open.tb_nextaction_dateaction->GetText(), "31012024");
        // Monthly, then done: the due date moves to the last day of February.
        open.ComboBoxGotFocus(open.cb_nextaction_rythm);
        TestDriver::PickComboEntry(open.cb_nextaction_rythm, open.cb_nextaction_rythm->FindValue("4"));
        open.CompleteSelected();
        // Due later: the due-only list no longer shows it; without that filter it is open.
        EXPECT_EQ(open.grid_nextaction->GetRowCount(), 0);
        open.ch_nextaction_showtoday->Click();
        ASSERT_EQ(open.grid_nextaction->GetRowCount(), 1);
        EXPECT_EQ(open.ActionId, actionId);
        EXPECT_EQ(open.tb_nextaction_dateaction->GetText(), "29022024");
        EXPECT_EQ(open.lbl_nextaction_nextaction->GetText(), messages_.GetMessage("nextaction_nextaction"));
    });
    const std::string id = std::to_string(actionId);
    EXPECT_EQ(db("select count(*) from nextactions"), "1");
    EXPECT_EQ(db("select date(dateaction) || '|' || ifnull(datedone, 'open') || '|' || rythm || '|' || addressid || "
                 "'|' || actiontext from nextactions where actionid = " + id),
              "2024-02-29|open|4|100|Angebot nachfassen");
    std::string all;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.programDirectory() + "Sync")) {
        std::ifstream in(entry.path(), std::ios::binary);
        all += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) + "\n";
    }
    EXPECT_NE(all.find("update nextactions set rythm = 4 where actionid = " + id), std::string::npos) << all;
    EXPECT_NE(all.find("update nextactions set dateaction = '2024-02-29' where actionid = " + id), std::string::npos)
        << all;
    EXPECT_EQ(all.find("datedone = now()"), std::string::npos);
}

TEST_F(NextActionTest, UserWithoutCreateRightGetsNoActionButTheList)
{
    exec("INSERT INTO NEXTACTIONS (ACTIONID, ADDRESSID, RYTHM, KONTAKTUSER, DATEACTION) VALUES (7, 100, 1, 2, '2024-01-30');");
    services_->LogInAs(2, 3, false);
    NextAction window(*services_);
    window.NewAction = true;
    window.AddressId = 100;
    run(window, [&](NextAction& open) {
        EXPECT_EQ(open.grid_nextaction->GetRowCount(), 1);
        EXPECT_EQ(open.ActionId, 7);
        EXPECT_FALSE(open.ch_nextaction_showall->IsEnabled());
        EXPECT_FALSE(open.btn_nextaction_lock->IsVisible());
        open.DeleteSelected();  // no delete right
    });
    EXPECT_EQ(db("select count(*) from nextactions"), "1");
    EXPECT_TRUE(services_->written.empty());
}

TEST_F(NextActionTest, WindowWithRowsInBothLanguages)
{
    exec("INSERT INTO NEXTACTIONS (ACTIONID, ADDRESSID, RYTHM, IMPORTANCE, KONTAKTUSER, DATEACTION, DATECREATED, "
         "ACTIONTEXT) VALUES (1, 100, 3, 1, 1, '2024-01-29', '2024-01-02', 'Rückruf wegen Dachstuhl'), "
         "(2, NULL, 1, NULL, NULL, '2024-01-31', '2024-01-05', 'Messe vorbereiten');");
    const struct {
        int language;
        int pointSize;
        const char* file;
    } views[] = {{7, 8, "next_action_de.png"},
                 {9, 8, "next_action_en.png"},
                 {7, followuptest::kLargePointSize, "next_action_de_large.png"},
                 {9, followuptest::kLargePointSize, "next_action_en_large.png"}};
    for (const auto& view : views) {
        SCOPED_TRACE(view.file);
        loadTexts(view.language);
        NextAction window(*services_);
        run(window, [&](NextAction& open) {
            EXPECT_EQ(open.grid_nextaction->GetRowCount(), 2);
            EXPECT_EQ(open.tb_nextaction_actiontext->GetText(), "Rückruf wegen Dachstuhl");
            screenshot(open, view.file, view.pointSize);
        });
    }
}

// The follow-up window driven offscreen on a real address database with the journalled write
// path: an action entered for an address as the address page opens it, completed with a monthly
// repetition, stays open with its due date a month later in the list, the database and the
// journal; a user without the create right gets no action; and pictures of the window with
// rows in German and English.
#include "history/followup/next_action.h"

#include "platform/win/clock.h"
#include "platform/win/tests/manual_clock.h"
#include "records/address/tests/address_page_fixture.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"

#include <QPixmap>
#include <QWidget>

namespace {

// 2024-01-31 09:00 UTC; the tests run in UTC.
const wintest::ManualClock::WallTime kMorning{std::chrono::seconds(1706691600)};

class Services : public addresstest::StandInServices {
public:
    using StandInServices::StandInServices;
    const apprights::LoginInfo* GetCurrentLogin() const override { return &login; }
};

class NextActionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        EnsureGuiApplication();
        TestDriver::Reset();
        database_ = folder_.programDirectory() + "Database/qortarvo_database.DB";
        addresstest::createAddressDatabase(database_);
        std::filesystem::create_directories(folder_.programDirectory() + "Sync");
        services_ = std::make_unique<Services>(folder_.programDirectory(), database_);
        win::RegistryKey(win::Hive::CurrentUser, services_->GetSettingsKey()).create();
        exec("INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME) VALUES (100, 1, 1, 'Holzbau Fink GmbH');"
             "INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, FIRSTNAME, SURNAME) "
             "VALUES (200, 100, 1, 'Martin', 'Fink');");
        loadTexts(7);
        host_.SetFormResource({"Kontakt", {0, 0, 300, 200}, "8.MS Sans Serif", false, true});
        host_.Create();
    }

    void TearDown() override
    {
        host_.Destroy();
        SetUiTextLookup({});
        TestDriver::Reset();
    }

    void loadTexts(int language)
    {
        services_->language = language;
        messages_.SetTransaction(&messageConnection_);
        messageConnection_.SetDatabaseFile(RUR_PROGRAM_DIR_BUILT "Database/Message.DB");
        messageConnection_.SetAccessMode(WTransaction::AccessMode::ReadOnly);
        if (!messageConnection_.IsConnected())
            messageConnection_.Connect();
        messages_.UpdateMessages(language);
        SetUiTextLookup([this](const std::string& tag) { return messages_.GetMessage(tag); });
    }

    void exec(const std::string& sql)
    {
        const std::string error = addresstest::runScript(services_->transaction(), sql);
        ASSERT_TRUE(error.empty()) << error << "\n" << sql;
    }

    std::string db(const std::string& sql) { return addresstest::value(services_->transaction(), sql); }

    // Runs the window; `script` runs once it is shown and the posted events have been handled.
    void run(NextAction& window, std::function<void(NextAction&)> script)
    {
        bool ran = false;
        TestDriver::QueueDialogScript([&](WDialog*) {
            TestDriver::ContinueDialogScript([&](WDialog* dialog) {
                auto* open = static_cast<NextAction*>(dialog);
                addresstest::pump();
                script(*open);
                ran = true;
                open->EndDialog(0);
            });
        });
        window.Create(&host_);
        EXPECT_TRUE(ran);
    }

    void screenshot(NextAction& window, const std::string& file)
    {
        addresstest::pump();
        QWidget* widget = window.GetWidget();
        ASSERT_NE(widget, nullptr);
        const QPixmap picture = widget->grab();
        ASSERT_FALSE(picture.isNull());
        std::filesystem::create_directories(std::string(RUR_TEST_BIN_DIR) + "../screenshots");
        EXPECT_TRUE(picture.save(QString::fromStdString(std::string(RUR_TEST_BIN_DIR) + "../screenshots/" + file)));
    }

    addresstest::TempFolder folder_;
    wintest::ManualClock clock_{kMorning};
    win::ScopedProgramClock scoped_{clock_};
    std::string database_;
    std::unique_ptr<Services> services_;
    WTransaction messageConnection_;
    apptext::DBMessage messages_;
    WForm host_;
};

}  // namespace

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
    for (int language : {7, 9}) {
        SCOPED_TRACE(language);
        loadTexts(language);
        NextAction window(*services_);
        run(window, [&](NextAction& open) {
            EXPECT_EQ(open.grid_nextaction->GetRowCount(), 2);
            EXPECT_EQ(open.tb_nextaction_actiontext->GetText(), "Rückruf wegen Dachstuhl");
            screenshot(open, language == 7 ? "next_action_de.png" : "next_action_en.png");
        });
    }
}

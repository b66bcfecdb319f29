// The sync window offscreen over the real control and fake rur.wabsync programs that speak
// through the shared block: a run from Start to its end with status, progress and last message,
// Stop, Delete all with its question, the start mode by the administrator right, the window
// without a process, other user events, and pictures during a run in German and English.
#include "wabsync/dialog/wab_sync_form.h"

#include "base/testsupport/services_stand_in.h"
#include "base/text/db_message.h"
#include "base/ui/ui_text.h"
#include "email/dialogs/tests/dialog_test_support.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wlists.h"
#include "wabsync/control/tests/wab_sync_fixture.h"

#include <QCoreApplication>

namespace wabsynctest {
namespace {

// Drives the sync window against a real WabSync whose launcher hands out fake programs. The window
// tests build the control with MakeWithTexts and then pass a script to run, which executes it
// while the modal window is open. Inside the script a click or a Publish sets work going on
// another thread, so the checks wait through settle or shows, which keep the window's events
// moving. Checks after run look at what outlasts the window: posted boxes, launched programs and
// registered popups.
constexpr int kStop = 2;
constexpr int kYes = 6, kNo = 7;

class WabSyncFormTest : public WabSyncTest {
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        TestDriver::Reset();
        // The override replaces the base fixture's set-up, so that is called by hand. English
        // loaded here is the language of each test that loads no other.
        WabSyncTest::SetUp();
        texts_.Load(apptext::DBMessage::kEnglish);
    }
    void MakeWithTexts()
    {
        WabSyncHooks hooks = Hooks();
        // Without this hook the control would put the bare tag into its boxes; with it a posted
        // box can be compared with GetUiText of the same tag.
        hooks.uiText = [](const std::string& tag) { return GetUiText(tag); };
        sync_ = std::make_unique<WabSync>(MakeSetup(), std::move(hooks));
    }
    // Runs the window with the script; false when it could not be made.
    bool run(const std::function<void(WabSyncForm*)>& script)
    {
        // Queued before Create, because Create does not return until the modal window has ended; a
        // script queued after it would find no window.
        TestDriver::QueueDialogScript([&](WDialog* shown) { script(static_cast<WabSyncForm*>(shown)); });
        WabSyncForm form(*sync_, services_);
        return form.Create(nullptr);
    }
    // Handles the window's events until the condition holds.
    static bool settle(const std::function<bool()>& condition)
    {
        // Status changes reach the window as posted events, so a plain sleep would never show
        // them: this thread has to handle events itself, in rounds of at most 20 ms. The condition
        // is tested before the clock, so one that became true in the last round still counts.
        const auto limit = std::chrono::steady_clock::now() + kFailureBound;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    static bool shows(WabSyncForm* w, const char* statusTag)
    {
        // refresh runs to its end within one event, and the condition is tested between events.
        // Once the status label matches, the other controls belong to the same refresh and can be
        // checked at once.
        return settle([&] { return w->lbl_syncstatus_data->GetText() == GetUiText(statusTag); });
    }
    // Clicks Start and waits until the program took the start command and the window shows it idle.
    std::shared_ptr<FakeProgram> start(WabSyncForm* w, std::size_t index = 0)
    {
        // The index counts the programs started through the fixture's launcher, not those of this
        // window: index 1 waits for a second start and takes the second program. The wait for one
        // command keeps the caller from publishing a status before the start command has arrived.
        EXPECT_TRUE(TestDriver::Click(w->btn_start));
        EXPECT_TRUE(launcher_.WaitStarted(index + 1));
        std::shared_ptr<FakeProgram> program = launcher_.Program(index);
        EXPECT_TRUE(program && program->WaitCommands(1));
        return program;
    }

    emailtest::BuiltUiTexts texts_;
    admintest::ServicesStandIn services_;
};

TEST_F(WabSyncFormTest, ShowsARunFromStartToItsEnd)
{
    // A date number counts days, with the time as its fraction: 46000.5 is 9 December 2025 at
    // noon, shown day first.
    settings().setText("WabSync_LastUpload", "46000.5");
    MakeWithTexts();
    EXPECT_TRUE(run([&](WabSyncForm* w) {
        EXPECT_EQ(w->GetText(), GetUiText("wabsync_caption"));
        EXPECT_TRUE(shows(w, "wabsync_notrunning"));
        EXPECT_EQ(w->lbl_lastupload_data->GetText(), "09/12/2025 12:00");
        EXPECT_FALSE(w->btn_stop->IsEnabled());

        std::shared_ptr<FakeProgram> program = start(w);
        // 50 of 200 items is a quarter, so the detail bar stands at 250 of 1000. The total of 41.5
        // % puts the total bar at 415 tenths.
        program->Publish(8, 200, 50, "wabsync_lm_readingqortarvo");
        ASSERT_TRUE(shows(w, "wabsync_sta_reading_qortarvo"));
        EXPECT_EQ(w->lbl_progress_total_data->GetText(), "41.5 %");
        EXPECT_EQ(w->lbl_progress_detail_data->GetText(), "  50 / 200");
        EXPECT_EQ(w->pb_progress_total->GetPosition(), 415);
        EXPECT_EQ(w->pb_progress_detail->GetPosition(), 250);
        EXPECT_EQ(w->lbl_lastmessage->GetText(), GetUiText("wabsync_lm_readingqortarvo"));
        EXPECT_TRUE(w->btn_stop->IsEnabled());

        // A step without items shows its base and leaves the bars.
        program->Publish(10, 0, 0);
        ASSERT_TRUE(shows(w, "wabsync_sta_updating_wab_grp"));
        EXPECT_EQ(w->lbl_progress_total_data->GetText(), "85.0 %");
        // Text and bar part here: the label has moved on to 85.0 % while the bar keeps the 415 of
        // the step before.
        EXPECT_EQ(w->pb_progress_total->GetPosition(), 415);
        EXPECT_EQ(w->lbl_lastmessage->GetText(), "");

        // Stored before the completed status is published, since the window reads the time again
        // when it shows that status; the other way round it could still show the old one.
        settings().setText("WabSync_LastUpload", "46001.25");
        program->Publish(11, 12, 12);
        ASSERT_TRUE(shows(w, "wabsync_sta_sync_completed"));
        // A completed run shows the whole run done.
        EXPECT_EQ(w->pb_progress_total->GetPosition(), 1000);
        EXPECT_EQ(w->pb_progress_detail->GetPosition(), 1000);
        EXPECT_EQ(w->lbl_progress_total_data->GetText(), "100.0 %");
        EXPECT_EQ(w->lbl_progress_detail_data->GetText(), "  12 / 12");
        EXPECT_EQ(w->lbl_lastupload_data->GetText(), "10/12/2025 06:00");
        EXPECT_FALSE(w->btn_stop->IsEnabled());
        w->EndDialog(0);
    }));
    // The end box is posted after the window has been told of the status, so it may arrive only
    // after the script has closed the window.
    ASSERT_TRUE(WaitPosted(1));
    EXPECT_EQ(Posted()[0].text, GetUiText("wabsync_synccomplete_ok"));
    // The window registers as a popup when it is created and must have unregistered exactly once,
    // although both Destroy and the destructor can do it.
    EXPECT_EQ(services_.popups, 0);
}

TEST_F(WabSyncFormTest, StopSendsTheStopCommand)
{
    MakeWithTexts();
    EXPECT_TRUE(run([&](WabSyncForm* w) {
        std::shared_ptr<FakeProgram> program = start(w);
        program->Publish(4, 10, 1);
        // The button is enabled by the refresh that follows the published status; a click before
        // that would meet a disabled button.
        ASSERT_TRUE(settle([&] { return w->btn_stop->IsEnabled(); }));
        TestDriver::Click(w->btn_stop);
        ASSERT_TRUE(program->WaitCommands(2));
        // Entry 0 is the start command that start waited for, so the stop command is entry 1.
        EXPECT_EQ(program->Commands()[1].command, kStop);
        program->Publish(12, 0, 0, "wabsync_lm_syncaborted");
        ASSERT_TRUE(shows(w, "wabsync_sta_failed"));
        EXPECT_EQ(w->lbl_lastmessage->GetText(), GetUiText("wabsync_lm_syncaborted"));
        EXPECT_FALSE(w->btn_stop->IsEnabled());
        w->EndDialog(0);
    }));
    EXPECT_TRUE(Posted().empty()) << "a stopped run reports no end";
}

TEST_F(WabSyncFormTest, DeleteAllAsksFirst)
{
    MakeWithTexts();
    EXPECT_TRUE(run([&](WabSyncForm* w) {
        // The answer is queued ahead of the click because the click handler stays inside the
        // question box until it is answered.
        TestDriver::QueueMessageBoxAnswer(kNo);
        TestDriver::Click(w->btn_deleteall);
        EXPECT_EQ(launcher_.Started(), 0u) << "No sends nothing";
        TestDriver::QueueMessageBoxAnswer(kYes);
        TestDriver::Click(w->btn_deleteall);
        ASSERT_TRUE(launcher_.WaitStarted(1));
        ASSERT_TRUE(launcher_.Program(0)->WaitCommands(1));
        // The request to delete travels as the user name of the command, not as a command of its
        // own.
        EXPECT_EQ(launcher_.Program(0)->Commands()[0].userName, "DeleteAll");
        w->EndDialog(0);
    }));
    const auto boxes = TestDriver::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, GetUiText("wabsync_query_deleteall"));
    EXPECT_EQ(boxes[0].caption, GetUiText("wabsync_caption"));
}

TEST_F(WabSyncFormTest, OnlyAnAdministratorChangesTheStartMode)
{
    for (const bool administrator : {true, false}) {
        SCOPED_TRACE(administrator ? "administrator" : "user");
        services_.administrator = administrator;
        SetMode(kWabSyncManual);
        MakeWithTexts();
        EXPECT_TRUE(run([&](WabSyncForm* w) {
            ASSERT_EQ(w->cb_startart->GetCount(), 3);
            EXPECT_EQ(w->cb_startart->GetItemText(2), GetUiText("wabsync_startart_auto"));
            // The entries are added in the order of the modes, so the selected index is the mode
            // itself: 1 is manual, and picking entry 2 below stores "2".
            EXPECT_EQ(w->cb_startart->GetSelected(), kWabSyncManual);
            EXPECT_EQ(w->cb_startart->IsEnabled(), administrator);
            EXPECT_TRUE(w->btn_start->IsEnabled());
            EXPECT_TRUE(w->btn_deleteall->IsEnabled());
            if (administrator) {
                TestDriver::PickComboEntry(w->cb_startart, kWabSyncAutomatic);
                EXPECT_EQ(settings().text("WabSync_Mode").value_or(""), "2");
                EXPECT_EQ(w->cb_startart->GetSelected(), kWabSyncAutomatic);
            }
            w->EndDialog(0);
        }));
        // Ends this control before the next round builds one. Assigning over it would construct
        // the new control first, and for a moment two would share the block and the events.
        sync_.reset();
    }
}

TEST_F(WabSyncFormTest, MirrorNowIsUnavailableWhileTheMirrorIsDeactivatedAndSaysWhy)
{
    SetMode(kWabSyncDeactivated);
    MakeWithTexts();
    EXPECT_TRUE(run([&](WabSyncForm* w) {
        EXPECT_FALSE(w->btn_start->IsEnabled());
        EXPECT_EQ(w->btn_start->GetToolTip(), GetUiText("wabsync_start_off"));
        EXPECT_EQ(w->lbl_start_off->GetText(), GetUiText("wabsync_start_off"));
        EXPECT_TRUE(w->lbl_start_off->IsVisible());
        // Fails only when the click was taken and a program was started as well; how the driver
        // reports a click on a disabled button does not matter.
        EXPECT_FALSE(TestDriver::Click(w->btn_start) && launcher_.Started() > 0);
        // The administrator switches the mirror on: the button is there, the reason gone.
        TestDriver::PickComboEntry(w->cb_startart, kWabSyncManual);
        // No status event is needed for this: the selection handler stores the mode and updates
        // the button itself.
        EXPECT_TRUE(w->btn_start->IsEnabled());
        EXPECT_EQ(w->btn_start->GetToolTip(), "");
        EXPECT_EQ(w->lbl_start_off->GetText(), "");
        w->EndDialog(0);
    }));
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(launcher_.Started(), 0u);
}

TEST_F(WabSyncFormTest, CloseButtonEndsTheWindow)
{
    MakeWithTexts();
    EXPECT_TRUE(run([&](WabSyncForm* w) {
        EXPECT_EQ(w->btn_close->GetText(), GetUiText("wabsync_close"));
        EXPECT_TRUE(TestDriver::Click(w->btn_close));
        // 2 is IDCANCEL, the value that btn_close_Click passes to EndDialog.
        EXPECT_EQ(w->GetEndValue(), 2) << "ended by the button, not by the end of the script";
    }));
    EXPECT_EQ(services_.popups, 0);
}

TEST_F(WabSyncFormTest, WithoutAProcessAndWithAnUnknownKeyOrEvent)
{
    MakeWithTexts();
    EXPECT_TRUE(run([&](WabSyncForm* w) {
        EXPECT_TRUE(shows(w, "wabsync_notrunning"));
        EXPECT_EQ(w->lbl_progress_total_data->GetText(), " 0.0 %");
        EXPECT_EQ(w->lbl_progress_detail_data->GetText(), "0 / 0");
        EXPECT_EQ(w->lbl_lastupload_data->GetText(), "") << "no last run";
        EXPECT_EQ(w->lbl_lastmessage->GetText(), "");

        std::shared_ptr<FakeProgram> program = start(w);
        // The status is a known one and only the message key is not, so the status label is right
        // while the message shows the key behind question marks.
        program->Publish(7, 3, 1, "wabsync_lm_nosuchkey");
        ASSERT_TRUE(shows(w, "wabsync_sta_setdelete"));
        EXPECT_EQ(w->lbl_lastmessage->GetText(), "???: wabsync_lm_nosuchkey");
        // Status 42 brings no weights, so the window keeps those of status 7 and applies them to
        // the new count, 2 of 3 items.
        program->Publish(42, 3, 2);
        ASSERT_TRUE(shows(w, "wabsync_sta_invalid"));
        EXPECT_EQ(w->lbl_progress_total_data->GetText(), "31.7 %") << "the shares of the last known step";

        // 115 is not the window's status event, so the handler takes its logging branch. The 1 at
        // the start of the expected line is the error level.
        PostUserEvent(w, 115, 0);
        ASSERT_TRUE(settle([&] { return services_.logged("1 WabSyncForm::WabSyncForm_User - unknown user event"); }));
        w->EndDialog(0);
    }));
}

TEST_F(WabSyncFormTest, EveryTextOfTheWindowAndTheControlIsInBothLanguages)
{
    std::vector<std::string> tags = {
        "wabsync_caption", "wabsync_explanation", "wabsync_startart", "wabsync_startart_deactivated",
        "wabsync_startart_manual", "wabsync_startart_auto", "wabsync_lastupload", "wabsync_syncstatus",
        "wabsync_progress_total", "wabsync_progress_detail", "wabsync_start", "wabsync_stop", "wabsync_deleteall",
        "wabsync_start_off", "wabsync_close",
        "wabsync_query_deleteall", "wabsync_queryrestart", "wabsync_queryclose", "wabsync_nosync",
        "wabsync_failstartprocess", "wabsync_synccomplete_ok", "wabsync_synccomplete_failed",
        "wabsync_syncdelete_ok", "wabsync_syncdelete_failed", "wabsync_folder", "wabsync_skipped_one", "wabsync_skipped"};
    // Runs through the status values from 0 to 14, with 13 for no process among them, so a status
    // whose tag has no text is caught here.
    for (int status = 0; status <= 14; ++status)
        tags.push_back(SyncStatusViewOf(status).tag);
    for (const int language : {apptext::DBMessage::kGerman, apptext::DBMessage::kEnglish}) {
        texts_.Load(language);
        for (const std::string& tag : tags) {
            const std::string text = texts_.Get(tag);
            EXPECT_FALSE(text.empty() || text.starts_with("???")) << tag << " in language " << language;
        }
    }
}

TEST_F(WabSyncFormTest, PicturesDuringARunAndSwitchedOffInBothLanguagesAndFontSizes)
{
    struct Case {
        int language;
        int pointSize;  // 8 normal, 10 large
        bool switchedOff;
    };
    const int de = apptext::DBMessage::kGerman, en = apptext::DBMessage::kEnglish;
    for (const Case& c : {Case{de, 8, false}, Case{en, 8, false}, Case{de, 10, false}, Case{en, 10, false},
                          Case{de, 8, true}, Case{en, 10, true}}) {
        const std::string file = std::string("wabsync_form_") + (c.language == de ? "de" : "en") +
                                 (c.pointSize == 10 ? "_large" : "") + (c.switchedOff ? "_off" : "") + ".png";
        SCOPED_TRACE(file);
        texts_.Load(c.language);
        settings().setText("WabSync_LastUpload", "46000.5");
        SetMode(c.switchedOff ? kWabSyncDeactivated : kWabSyncManual);
        MakeWithTexts();
        // The launcher keeps counting across the rounds while each round has a new control: the
        // second picture's program has index 1, the third's index 2.
        const std::size_t index = launcher_.Started();
        EXPECT_TRUE(run([&](WabSyncForm* w) {
            if (c.pointSize != 8)
                w->SetFont(std::to_string(c.pointSize) + ".MS Sans Serif");
            // A deactivated control refuses to start, so waiting for a program in those rounds
            // would run into the time limit.
            if (!c.switchedOff) {
                std::shared_ptr<FakeProgram> program = start(w, index);
                program->Publish(9, 340, 122, "wabsync_lm_writechanges");
                ASSERT_TRUE(shows(w, "wabsync_sta_updating_wab_con"));
            }
            EXPECT_EQ(w->btn_deleteall->GetText(), texts_.Get("wabsync_deleteall"));
            emailtest::CheckControlsAndSavePicture(w, file);
            w->EndDialog(0);
        }));
        // As in the start mode test, the old control has to be gone before the next round makes
        // its own.
        sync_.reset();
    }
}

}  // namespace
}  // namespace wabsynctest

// The download status window offscreen over a real download whose dial-up waits until the test
// lets it go: the newest 200 lines with the newest selected, the buttons by running state and
// administrator right (also after the run ends), a refused start, the stop button waiting for
// the run, closing and reopening during a run; a long line shown whole; pictures in German and
// English.
#include "email/status/email_archive_status.h"

#include "base/text/db_message.h"
#include "base/ui/ui_text.h"
#include "email/dialogs/tests/dialog_test_support.h"
#include "email/archive/tests/download_receiver.h"
#include "email/archive/tests/scripted_dial_up.h"
#include "email/store/tests/email_store_fixture.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wlists.h"

#include <QCoreApplication>
#include <QListWidget>

#include <thread>

namespace {

// Queued as the answer to the one message box that each refused start shows.
constexpr int IDOK_ANSWER = 1;

// The window's side of the main window: the administrator right can be taken away.
struct WindowServices : emailtest::Services {
    using Services::Services;
    bool administrator = true;
    // Registrations less unregistrations, so 0 after a window has closed shows that the two were
    // paired.
    int popups = 0;
    // Operation 6 is the right the window asks for and follows the switch above; every other
    // operation is granted.
    bool CheckUserRight(int operation) override { return operation != 6 || administrator; }
    void RegisterPopup(WForm*) override { ++popups; }
    void UnregisterPopup(WForm*) override { --popups; }
};

class StatusWindowTest : public emailtest::EmailStoreTest {
protected:
    // The base set-up comes before the window services, which are built from its connection and
    // journal. The registry values are written before the first download is made; with the
    // existing network switched off, a run goes through the scripted dial-up.
    void SetUp() override
    {
        EnsureGuiApplication();
        TestDriver::Reset();
        EmailStoreTest::SetUp();
        loadTexts(apptext::DBMessage::kEnglish);
        const win::RegistryKey key(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov");
        ASSERT_EQ(win::regCreateKey(win::Hive::LocalMachine, key.path()), win::RegStatus::Ok);
        key.setText("EmailArchive_Activated", "1");
        key.setText("EmailArchive_UseExistingNetwork", "0");
        key.setText("EmailArchive_RASConnection", "Firma");
        windowServices_ = std::make_unique<WindowServices>(connection_, *journal_);
        makeDownload();
    }
    void TearDown() override
    {
        // A run left waiting in the dial-up must be let go first, or it could not end while the
        // download is being destroyed.
        backend_->Release();
        download_.reset();
        EmailStoreTest::TearDown();
    }
    void loadTexts(int language) { texts_.Load(language); }
    // A new idle download whose dial-up waits for the test and then fails.
    void makeDownload()
    {
        // The order matters: the old run is released, then its download destroyed, and only then
        // is the dial-up replaced, because the download holds a plain pointer to it. On the first
        // call, from SetUp, there is nothing to release.
        if (backend_)
            backend_->Release();
        download_.reset();
        backend_ = std::make_unique<emailtest::ScriptedDialUp>();
        backend_->slowDial = true;
        backend_->dialSucceeds = false;
        emailarchive::DownloadHooks hooks;
        // Looks the tag up at each call, so a run started after loadTexts gets its texts in that
        // language.
        hooks.uiText = [](const std::string& tag) { return GetUiText(tag); };
        hooks.dialUp = backend_.get();
        // Takes the fixture's services and not windowServices_, so a database version or right
        // changed there affects only the window.
        download_ = std::make_unique<emailarchive::EmailDownload>(*services_, std::move(hooks));
    }
    // Runs the window with the script; false when it could not be made.
    bool run(const std::function<void(EmailArchiveStatus*)>& script)
    {
        EmailArchiveStatus window(*windowServices_, *download_, windowHooks_);
        // Queued before Create, because Create is modal and returns only when the dialog has
        // ended. Each script therefore has to finish with EndDialog or a click on close. Capturing
        // by reference is enough since the script runs inside Create.
        TestDriver::QueueDialogScript([&](WDialog* shown) { script(static_cast<EmailArchiveStatus*>(shown)); });
        return window.Create(nullptr);
    }
    // Handles the window's events until the condition holds (at most a minute).
    static bool settle(const std::function<bool()>& condition)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        // The condition is tested before any event is handled, so one that already holds returns
        // at once and leaves posted events waiting.
        while (!condition()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        return true;
    }
    static std::vector<std::string> items(EmailArchiveStatus* w)
    {
        std::vector<std::string> out;
        for (int i = 0; i < w->lb_emailstate_messages->GetCount(); ++i)
            out.push_back(w->lb_emailstate_messages->GetItemText(i));
        return out;
    }
    static bool endsWith(const std::string& text, const std::string& end)
    {
        // The size test comes first because the unsigned subtraction would wrap for a text shorter
        // than the ending. For "zeile 209" and "209" the comparison starts at 9 - 3 = 6. Comparing
        // endings makes anything the download puts in front of a line irrelevant.
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    }
    static bool hasLineEnding(const std::vector<std::string>& lines, const std::string& end)
    {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return endsWith(l, end); });
    }
    static StatusButtons buttons(EmailArchiveStatus* w)
    {
        // The values are given by position and must keep the order of StatusButtons: start, stop,
        // settings.
        return {w->btn_emailstate_start->IsEnabled(), w->btn_emailstate_stop->IsEnabled(),
                w->btn_emailstate_settings->IsEnabled()};
    }
    static void expectButtons(EmailArchiveStatus* w, StatusButtons expected, const char* when)
    {
        const StatusButtons shown = buttons(w);
        EXPECT_EQ(shown.start, expected.start) << when;
        EXPECT_EQ(shown.stop, expected.stop) << when;
        EXPECT_EQ(shown.settings, expected.settings) << when;
    }
    // Clicks start and handles events until the window shows the run.
    void startRun(EmailArchiveStatus* w)
    {
        // Two waits are needed: WaitDialling shows that the run has reached the dial-up, and the
        // enabled stop button shows that the window has handled the posted running state.
        ASSERT_TRUE(TestDriver::Click(w->btn_emailstate_start));
        ASSERT_TRUE(backend_->WaitDialling());
        ASSERT_TRUE(settle([&] { return w->btn_emailstate_stop->IsEnabled(); }));
    }
    // Lets the waiting dial fail and waits for the end of the run without the window.
    void finishRunUnseen()
    {
        // Stands in for the closed window. It is set before the dial is released, so the end of
        // the run cannot be missed, and taken out again before this local object goes out of
        // scope.
        emailtest::DownloadReceiver receiver;
        download_->SetStatusWindow(&receiver);
        backend_->Release();
        ASSERT_TRUE(receiver.waitEnded());
        download_->SetStatusWindow(nullptr);
        download_->Stop();
    }

    emailtest::BuiltUiTexts texts_;
    std::unique_ptr<WindowServices> windowServices_;
    // Declared before download_ and so destroyed after it, as the download's hooks point to it.
    std::unique_ptr<emailtest::ScriptedDialUp> backend_;
    std::unique_ptr<emailarchive::EmailDownload> download_;
    // Copied into each window that run makes; runSettings is unset unless a test fills it.
    EmailArchiveStatusHooks windowHooks_;
};

// 150 lines exist before the window opens and 60 more arrive while it is open. Of these 210 the
// oldest ten, 0 to 9, must drop out, which leaves "zeile 10" to "zeile 209" with index 199
// selected.
TEST_F(StatusWindowTest, KeepsTheNewest200LinesWithTheNewestSelected)
{
    for (int i = 0; i < 150; ++i)
        download_->AddStatusLine("zeile " + std::to_string(i));
    std::vector<std::string> shownAtOpening, shown;
    int selected = -1;
    EXPECT_TRUE(run([&](EmailArchiveStatus* w) {
        // Taken before any posted event is handled, so these lines can only come from the copy
        // made in the Create handler.
        shownAtOpening = items(w);
        for (int i = 150; i < 210; ++i)
            download_->AddStatusLine("zeile " + std::to_string(i));
        // Item 199 first holds "zeile 199" and moves on by one with each line trimmed at the top,
        // so "zeile 209" there means that all 60 posted lines are in.
        ASSERT_TRUE(settle([&] { return endsWith(w->lb_emailstate_messages->GetItemText(199), "zeile 209"); }));
        shown = items(w);
        selected = w->lb_emailstate_messages->GetSelected();
        w->EndDialog(0);
    }));
    ASSERT_EQ(shownAtOpening.size(), 150u);
    EXPECT_TRUE(endsWith(shownAtOpening.front(), "zeile 0"));
    ASSERT_EQ(shown.size(), 200u);
    EXPECT_TRUE(endsWith(shown.front(), "zeile 10"));
    EXPECT_TRUE(endsWith(shown.back(), "zeile 209"));
    EXPECT_EQ(selected, 199);
    EXPECT_EQ(download_->GetStatusLines().size(), 200u);
    EXPECT_EQ(windowServices_->popups, 0);
}

TEST_F(StatusWindowTest, ButtonsFollowTheRunAndTheAdministratorRightAlsoAfterTheRunEnds)
{
    for (const bool administrator : {true, false}) {
        SCOPED_TRACE(administrator ? "administrator" : "user");
        windowServices_->administrator = administrator;
        // A fresh download for each round, since the first round's failed run would otherwise
        // already show in the last-download label and the lines.
        makeDownload();
        EXPECT_TRUE(run([&](EmailArchiveStatus* w) {
            // Start is disabled at set-up, so its becoming enabled shows that the first posted
            // state has been handled.
            ASSERT_TRUE(settle([&] { return w->btn_emailstate_start->IsEnabled(); }));
            expectButtons(w, {.start = true, .stop = false, .settings = administrator}, "idle");
            EXPECT_EQ(w->lbl_emailstate_lastdownload_data->GetText(), GetUiText("emaildownload_nodownload"));
            startRun(w);
            expectButtons(w, {.start = false, .stop = true, .settings = false}, "running");
            backend_->Release();
            // The buttons must return by the posted end state alone; nothing is clicked between
            // the release and this wait.
            ASSERT_TRUE(settle([&] { return w->btn_emailstate_start->IsEnabled(); }));
            expectButtons(w, {.start = true, .stop = false, .settings = administrator}, "ended");
            EXPECT_EQ(w->lbl_emailstate_state_data->GetText(), GetUiText("emaildownload_status_failed"));
            EXPECT_TRUE(hasLineEnding(items(w), GetUiText("emaildownload_msg_dialfailed") + " " + backend_->dialError));
            w->EndDialog(0);
        }));
    }
}

// Covers the refusal by database version, which never reaches Start, and the refusal by Start
// itself, reached from the start button and from the settings button.
TEST_F(StatusWindowTest, ARefusedStartShowsItsBoxAndLeavesTheButtons)
{
    struct Case {
        const char* name;
        int databaseVersion;
        bool runHeld;        // a run was started behind the window's back
        bool viaSettings;    // the settings asked for a download at once
        const char* text;
    } cases[] = {
        {"old database", 6, false, false, "emailarchive_needdbver7"},
        {"run held", 7, true, false, "emailstate_startfailed"},
        {"settings with download now while a run is held", 7, true, true, "emailstate_startfailed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDriver::Reset();
        // Two of the cases leave a run waiting in the dial-up; this releases it and begins again
        // with an idle download.
        makeDownload();
        windowServices_->databaseVersion = c.databaseVersion;
        int settingsRuns = 0;
        // Counts the call and answers true, so that the window goes on to Start, which refuses
        // while the run is held.
        windowHooks_.runSettings = [&](WForm*) { return ++settingsRuns, true; };
        EXPECT_TRUE(run([&](EmailArchiveStatus* w) {
            ASSERT_TRUE(settle([&] { return w->btn_emailstate_start->IsEnabled(); }));
            if (c.runHeld) {
                // No events are handled between this start and the click below, so the window
                // still shows the idle buttons and lets the click through.
                ASSERT_TRUE(download_->Start(false));
            }
            // The window has not yet heard of that run.
            const StatusButtons before = buttons(w);
            // Has to be queued before the click, because the message box opens and is answered
            // inside it.
            TestDriver::QueueMessageBoxAnswer(IDOK_ANSWER);
            TestDriver::Click(c.viaSettings ? w->btn_emailstate_settings : w->btn_emailstate_start);
            expectButtons(w, before, "after the refusal");
            w->EndDialog(0);
        }));
        const std::vector<TestDriver::MessageBoxRecord> boxes = TestDriver::GetMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, GetUiText(c.text));
        EXPECT_EQ(boxes[0].caption, GetUiText("emailstate_caption"));
        EXPECT_EQ(settingsRuns, c.viaSettings ? 1 : 0);
        // A refusal neither starts a download nor ends the one that was held.
        EXPECT_EQ(download_->IsRunning(), c.runHeld);
    }
}

// The click on stop blocks this thread until the run has ended, so a second thread has to release
// the dial. Without it the stop would wait for a dial that nobody lets go.
TEST_F(StatusWindowTest, StopWaitsForTheRunToEnd)
{
    EXPECT_TRUE(run([&](EmailArchiveStatus* w) {
        startRun(w);
        // The dial ends once the stop has asked the run to end.
        std::thread releaser([&] {
            // The abort line is the sign that the stop has been asked for. Releasing earlier could
            // let the run end by itself and leave nothing to stop.
            while (!hasLineEnding(download_->GetStatusLines(), GetUiText("emaildownload_msg_userabort")))
                std::this_thread::yield();
            backend_->Release();
        });
        TestDriver::Click(w->btn_emailstate_stop);
        releaser.join();
        // Holds without handling events, as the stop returns only after the run has ended. The
        // buttons and the list need the settle below, because what the run posted is still
        // waiting.
        EXPECT_FALSE(download_->IsRunning());
        ASSERT_TRUE(settle([&] { return w->btn_emailstate_start->IsEnabled(); }));
        EXPECT_TRUE(hasLineEnding(items(w), GetUiText("emaildownload_msg_userabort")));
        EXPECT_TRUE(hasLineEnding(items(w), GetUiText("emaildownload_msg_dialfailed") + " " + backend_->dialError));
        w->EndDialog(0);
    }));
}

// The run ends while no window is registered, so the second window can only learn of it from the
// stored lines and the state it asks for on opening.
TEST_F(StatusWindowTest, ClosingDuringARunAndReopeningShowsTheLinesCollectedMeanwhile)
{
    EXPECT_TRUE(run([&](EmailArchiveStatus* w) {
        startRun(w);
        TestDriver::Click(w->btn_emailstate_close);
    }));
    EXPECT_TRUE(download_->IsRunning()) << "closing does not stop the download";
    finishRunUnseen();
    std::vector<std::string> shown;
    EXPECT_TRUE(run([&](EmailArchiveStatus* w) {
        ASSERT_TRUE(settle([&] { return w->btn_emailstate_start->IsEnabled(); }));
        shown = items(w);
        EXPECT_EQ(w->lbl_emailstate_state_data->GetText(), GetUiText("emaildownload_status_failed"));
        w->EndDialog(0);
    }));
    EXPECT_TRUE(hasLineEnding(shown, GetUiText("emaildownload_msg_dialfailed") + " " + backend_->dialError));
    // Compares the whole lists, so a line missing, doubled or out of order would show as well.
    EXPECT_EQ(shown, download_->GetStatusLines());
}

// The longest line a run writes, a login refused for a stored password that cannot be read, is
// shown whole: broken over lines inside the list, in both languages and at both font sizes.
TEST_F(StatusWindowTest, ALongLineIsShownWholeInsideTheList)
{
    const struct {
        int language;
        int pointSize;
        const char* file;
    } views[] = {{apptext::DBMessage::kGerman, 8, "email_status_long_de.png"},
                 {apptext::DBMessage::kEnglish, 8, "email_status_long_en.png"},
                 {apptext::DBMessage::kGerman, 10, "email_status_long_de_large.png"},
                 {apptext::DBMessage::kEnglish, 10, "email_status_long_en_large.png"}};
    const win::RegistryKey key(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov");
    // With the existing network the run does not wait in the scripted dial-up, so this test never
    // has to release it.
    key.setText("EmailArchive_UseExistingNetwork", "1");
    // Makes the login fail with the unreadable-password text that forms the second half of the
    // expected line.
    ASSERT_EQ(key.setBytes("EmailArchive_POP3Password", {1, 2, 3, 4, 5, 6, 7, 8}), win::RegStatus::Ok);
    for (const auto& view : views) {
        SCOPED_TRACE(view.file);
        loadTexts(view.language);
        makeDownload();
        const std::string line =
            GetUiText("emaildownload_msg_pop3con_failed") + " " + GetUiText("emaildownload_passwordunreadable");
        EXPECT_TRUE(run([&](EmailArchiveStatus* w) {
            // The dialog resource already uses 8 points, so only the larger views set a font.
            if (view.pointSize != 8) {
                ASSERT_TRUE(w->SetFont(std::to_string(view.pointSize) + ".MS Sans Serif"));
            }
            ASSERT_TRUE(settle([&] { return w->btn_emailstate_start->IsEnabled(); }));
            ASSERT_TRUE(TestDriver::Click(w->btn_emailstate_start));
            // The button alone would not do: it is still enabled just after the click, until the
            // running state has been handled. The line and the button together mark the end of the
            // run.
            ASSERT_TRUE(settle([&] { return hasLineEnding(items(w), line) && w->btn_emailstate_start->IsEnabled(); }))
                << testing::PrintToString(items(w));
            // Lets pending layout work run before the item's rectangle is measured.
            QCoreApplication::processEvents();
            auto* list = qobject_cast<QListWidget*>(w->lb_emailstate_messages->GetWidget());
            ASSERT_NE(list, nullptr);
            QListWidgetItem* shown = nullptr;
            // Runs through to the end, so the last matching item is the one measured.
            for (int i = 0; i < list->count(); ++i)
                if (endsWith(list->item(i)->text().toStdString(), line))
                    shown = list->item(i);
            ASSERT_NE(shown, nullptr);
            const QRect rect = list->visualItemRect(shown);
            EXPECT_LE(rect.right(), list->viewport()->width()) << "the line runs past the list's edge";
            // A rectangle inside the list's width could still be a cut-off line; at least two text
            // heights show that it was wrapped. At a font height of 13 that means 26 pixels or
            // more.
            EXPECT_GE(rect.height(), 2 * list->fontMetrics().height()) << "the line is not broken";
            emailtest::CheckControlsAndSavePicture(w, view.file);
            w->EndDialog(0);
        }));
    }
}

TEST_F(StatusWindowTest, PicturesInBothLanguagesShowEveryControlApart)
{
    for (const int language : {apptext::DBMessage::kGerman, apptext::DBMessage::kEnglish}) {
        loadTexts(language);
        makeDownload();
        const std::string file = language == apptext::DBMessage::kGerman ? "email_status_de.png" : "email_status_en.png";
        EXPECT_TRUE(run([&](EmailArchiveStatus* w) {
            startRun(w);
            // Ends the run before the picture, so that it shows a filled list and the idle
            // buttons.
            backend_->Release();
            ASSERT_TRUE(settle([&] { return w->btn_emailstate_start->IsEnabled(); }));
            EXPECT_EQ(w->GetText(), texts_.Get("emailstate_caption"));
            EXPECT_EQ(w->btn_emailstate_settings->GetText(), texts_.Get("emailstate_settings"));
            // A run that fails at the dial leaves five lines in a new download, so the picture is
            // taken with the complete list.
            EXPECT_EQ(w->lb_emailstate_messages->GetCount(), 5);
            emailtest::CheckControlsAndSavePicture(w, file);
            w->EndDialog(0);
        }));
    }
}

}  // namespace

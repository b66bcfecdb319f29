// The progress window: opening after Start, texts kept until it opens, the percentage rule on
// the screen, the Cancel question, the system-modal boxes while it runs, and its end, also when
// the window was closed before the caller ended it.
#include "app/progress_cancel_form.h"
#include "app/tests/contact_fixture.h"
#include "base/testsupport/program_run.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wcontrol.h"
#include "platform/win/clock.h"
#include "platform/win/tests/manual_clock.h"

#include <QProgressBar>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

using testsupport::ContactTest;

namespace {

// The tests run on the GUI thread, so a window opens, closes or is freed only while a test lets
// events through. After End() the form may be freed by any pass of the event loop, so the tests
// then watch the main window's popups, the system-modal mode or the log instead of the pointer.
class ProgressCancelFormTest : public ContactTest {
protected:
    void TearDown() override
    {
        // The lookup is set for the whole program, so one installed by a test would otherwise
        // still answer in the tests after it.
        SetUiTextLookup({});
        ContactTest::TearDown();
    }

    // Lets the GUI thread work until the condition holds.
    template <class Condition>
    bool pumpUntil(Condition condition)
    {
        // Events are handled inside the polled condition because nothing else runs them while this
        // thread waits. The result tells whether the condition came true in time, so callers must
        // check it.
        return testsupport::waitUntil([&] {
            ProcessPendingEvents();
            return condition();
        });
    }

    // Start() returns before the window is open, which leaves time to set MainWindow before the
    // first events are let through. The pointer is returned even when the wait fails, as a
    // function with a result can't use ASSERT.
    ProgressCancelForm* startOpen()
    {
        ProgressCancelForm* progress = ProgressCancelForm::Start();
        progress->MainWindow = contact_.get();
        EXPECT_TRUE(pumpUntil([&] { return progress->IsWindowOpen(); }));
        return progress;
    }

    static std::string labelText(ProgressCancelForm* progress, const char* name)
    {
        WControl* control = progress->FindControl(name);
        // A control that is not found gives a text that no comparison expects, so the test fails
        // readably instead of going through a null pointer.
        return control ? control->GetText() : "(missing)";
    }
};

}  // namespace

TEST_F(ProgressCancelFormTest, EndedBeforeItsWindowOpenedStillOpensClosesAndIsFreed)
{
    ProgressCancelForm* progress = ProgressCancelForm::Start();
    progress->MainWindow = contact_.get();
    EXPECT_TRUE(HMessageBox::IsSystemModal());
    // Positions before the window opens are dropped (a caller on this thread would let the
    // window open first).
    std::thread([&] { EXPECT_FALSE(progress->SetPosition(50)); }).join();
    // End() returns false here because no window was open to be ended; with an open window it
    // returns true. The opening is still to come, so the form must outlive this call until the
    // event loop has opened and closed it.
    EXPECT_FALSE(progress->End());
    ASSERT_TRUE(pumpUntil([&] { return !HMessageBox::IsSystemModal(); }));
    // A few more passes give the loop the chance to finish work still queued when the mode went
    // off.
    for (int i = 0; i < 5; ++i)
        ProcessPendingEvents();
    EXPECT_TRUE(contact_->GetPopups().empty());

    const std::string log = logAfterEnd();
    const auto create = log.find("ProgressCancelForm::ProgressCancelForm_Create");
    const auto destroy = log.find("ProgressCancelForm::ProgressCancelForm_Destroy");
    const auto freed = log.find("ProgressCancelForm::~ProgressCancelForm()");
    // Each entry must be found before the order is compared: npos is the largest value, so a
    // missing later entry would pass EXPECT_LT.
    ASSERT_NE(create, std::string::npos);
    ASSERT_NE(destroy, std::string::npos);
    ASSERT_NE(freed, std::string::npos);
    EXPECT_LT(create, destroy);
    EXPECT_LT(destroy, freed);
}

// Texts are accepted before the window exists and appear once it opens, whereas a position given
// that early is refused.
TEST_F(ProgressCancelFormTest, ShowsTextsSetBeforeItOpenedAndUpdatesOnlyOnAChangedPercentage)
{
    ProgressCancelForm* progress = ProgressCancelForm::Start();
    progress->MainWindow = contact_.get();
    // With 110 as the maximum, position and percentage differ, so the test can tell an update per
    // percentage from an update per position.
    progress->RangeMaximum = 110;
    EXPECT_FALSE(progress->SetCaptionText(nullptr));
    EXPECT_TRUE(progress->SetCaptionText("Export"));
    EXPECT_TRUE(progress->SetInfoText("Addresses to the file export.csv"));
    EXPECT_TRUE(progress->SetActionText("reading"));
    ASSERT_TRUE(pumpUntil([&] { return progress->IsWindowOpen(); }));
    EXPECT_EQ(progress->GetText(), "Export");
    EXPECT_EQ(labelText(progress, "lbl_progress_information"), "Addresses to the file export.csv");
    EXPECT_EQ(labelText(progress, "lbl_progress_action"), "reading");
    EXPECT_EQ(labelText(progress, "lbl_progress_progress"), "0 %");
    EXPECT_EQ(contact_->GetPopups(), std::vector<WForm*>{progress});

    auto* bar = qobject_cast<QProgressBar*>(progress->FindControl("progb_progress")->GetWidget());
    ASSERT_NE(bar, nullptr);
    int updates = 0;
    QObject::connect(bar, &QProgressBar::valueChanged, [&] { ++updates; });
    for (int position : {10, 11, 12})
        EXPECT_TRUE(progress->SetPosition(position));
    // The percentages are cut, not rounded: 10 of 110 is 9.09, so 9; 11 is exactly 10; 12 is 10.9,
    // so 10 again. From 0 that makes two changes, and the third call succeeds without moving the
    // bar.
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(labelText(progress, "lbl_progress_progress"), " 10 %");
    // 132 of 110 is 120 %. The label shows the overrun as it is, while the bar stops at its
    // maximum.
    EXPECT_TRUE(progress->SetPosition(132));
    EXPECT_EQ(labelText(progress, "lbl_progress_progress"), "120 %");
    EXPECT_EQ(bar->value(), bar->maximum());

    EXPECT_TRUE(progress->SetActionText("writing"));
    EXPECT_EQ(labelText(progress, "lbl_progress_action"), "writing");
    EXPECT_TRUE(progress->EnableCancel(false));
    EXPECT_FALSE(progress->FindControl("btn_progress_cancel")->IsEnabled());
    EXPECT_TRUE(progress->End());
    ASSERT_TRUE(pumpUntil([&] { return contact_->GetPopups().empty(); }));
}

// A caller on the GUI thread that reports a hundred percentages within a tenth of a second of
// the program's clock is not held up by the window: the bar takes each position at once, and the
// window's events are let through at most once a tenth of a second.
TEST_F(ProgressCancelFormTest, ThePercentagesOfATenthOfASecondLetTheWindowsEventsThroughOnce)
{
    // This clock moves only by Advance(), so the loop below takes no time at all for the program,
    // however slow the machine is.
    wintest::ManualClock clock;
    win::ScopedProgramClock inPlace(clock);
    ProgressCancelForm* progress = startOpen();
    progress->RangeMaximum = 100;
    auto* bar = qobject_cast<QProgressBar*>(progress->FindControl("progb_progress")->GetWidget());
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(progress->SetPosition(0));  // the first call lets the events through
    // The count is taken after the first call, which has its own pass, so the comparisons below
    // see only later ones.
    const std::int64_t passesBefore = ProgressCancelForm::EventPasses();
    // With a maximum of 100 every step is a new percentage, so it is the time limit and not the
    // percentage rule that holds the events back.
    for (int position = 1; position <= 99; ++position)
        EXPECT_TRUE(progress->SetPosition(position));
    EXPECT_EQ(bar->value(), 99);
    EXPECT_EQ(labelText(progress, "lbl_progress_progress"), " 99 %");
    EXPECT_EQ(ProgressCancelForm::EventPasses(), passesBefore) << "events let through within the tenth of a second";

    // Exactly 100 ms is already enough for the next pass; the limit itself counts as elapsed.
    clock.Advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(progress->SetPosition(100));
    EXPECT_EQ(ProgressCancelForm::EventPasses(), passesBefore + 1) << "events not let through after the tenth";
    EXPECT_EQ(bar->value(), 100);
    progress->End();
    ASSERT_TRUE(pumpUntil([&] { return contact_->GetPopups().empty(); }));
}

TEST_F(ProgressCancelFormTest, CancelNeedsAYesAndStaysCancelled)
{
    // The lookup has to be in place before the window opens, as the button's caption is checked
    // right after that. Any other tag gets a text that stands out.
    SetUiTextLookup([](const std::string& tag) {
        if (tag == "progress_cancel")
            return std::string("&Cancel");
        return tag == "progress_querycancel" ? std::string("Cancel the export?") : "???: " + tag;
    });
    ProgressCancelForm* progress = startOpen();
    progress->SetCaptionText("Export");
    WControl* cancel = progress->FindControl("btn_progress_cancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->GetText(), "&Cancel");

    TestDriver::Reset();
    // The answer is queued before the click because the click itself brings up the question.
    TestDriver::QueueMessageBoxAnswer(IDNO);
    TestDriver::Click(cancel);
    EXPECT_FALSE(progress->IsCancelled());
    TestDriver::QueueMessageBoxAnswer(IDYES);
    TestDriver::Click(cancel);
    EXPECT_TRUE(progress->IsCancelled());
    // The third click still asks, which makes three boxes in all, but a No does not take back the
    // earlier Yes.
    TestDriver::QueueMessageBoxAnswer(IDNO);
    TestDriver::Click(cancel);
    EXPECT_TRUE(progress->IsCancelled());

    const auto boxes = TestDriver::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].caption, "Export");
    EXPECT_EQ(boxes[0].text, "Cancel the export?");
    EXPECT_EQ(boxes[0].flags, MB_YESNO | MB_ICONQUESTION);
    progress->End();
    ASSERT_TRUE(pumpUntil([&] { return contact_->GetPopups().empty(); }));
    EXPECT_NE(logAfterEnd().find(" - 3 - ProgressCancelForm::btn_progress_cancel_Click - aborted by user\r\n"),
              std::string::npos);
}

TEST_F(ProgressCancelFormTest, MessagesAreSystemModalOnlyWhileItRuns)
{
    ProgressCancelForm* progress = startOpen();
    TestDriver::Reset();
    HMessageBox::Message(nullptr, "Export", "during");
    progress->End();
    // End() alone does not promise that the mode is off, so the second message waits for the event
    // loop to finish the window.
    ASSERT_TRUE(pumpUntil([&] { return !HMessageBox::IsSystemModal(); }));
    HMessageBox::Message(nullptr, "Export", "after");
    const auto boxes = TestDriver::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].flags, MB_SYSTEMMODAL | MB_ICONINFORMATION | MB_OK);
    EXPECT_EQ(boxes[1].flags, MB_ICONINFORMATION | MB_OK);
}

TEST_F(ProgressCancelFormTest, ClosedByTheIdleRestartItStillServesTheCallerUntilEnd)
{
    ProgressCancelForm* progress = startOpen();
    ASSERT_TRUE(progress->PostClose());  // as the idle restart closes every popup
    ASSERT_TRUE(pumpUntil([&] { return !progress->IsWindowOpen(); }));
    for (int i = 0; i < 5; ++i)
        ProcessPendingEvents();
    // Without a window a position is refused, but a text is still accepted. The form itself stays
    // valid until End(), which returns false here and lets it be freed.
    EXPECT_FALSE(progress->SetPosition(40));
    EXPECT_TRUE(progress->SetInfoText("still here"));
    EXPECT_FALSE(progress->IsCancelled());
    EXPECT_FALSE(progress->End());
    for (int i = 0; i < 5; ++i)
        ProcessPendingEvents();
    EXPECT_NE(logAfterEnd().find("ProgressCancelForm::~ProgressCancelForm()"), std::string::npos);
}

TEST_F(ProgressCancelFormTest, ACallerOnAnotherThreadDrivesTheWindowThroughTheGuiThread)
{
    ProgressCancelForm* progress = startOpen();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        progress->SetActionText("from the worker");
        for (int i = 0; i <= 100; ++i)
            progress->SetPosition(i);
        done = true;
    });
    // Events are handled until the worker is done, and only then is it joined: joining first would
    // stop the GUI thread that the worker's calls depend on.
    ASSERT_TRUE(pumpUntil([&] { return done.load(); }));
    worker.join();
    // The worker being done does not mean its last position is already on the screen, so the label
    // is waited for as well.
    ASSERT_TRUE(pumpUntil([&] { return labelText(progress, "lbl_progress_progress") == "100 %"; }));
    EXPECT_EQ(labelText(progress, "lbl_progress_action"), "from the worker");
    // Joined without handling events, so End() from another thread must return without waiting for
    // the GUI thread, or the test would hang here.
    std::thread([&] { progress->End(); }).join();
    ASSERT_TRUE(pumpUntil([&] { return contact_->GetPopups().empty(); }));
}

TEST_F(ProgressCancelFormTest, AWindowFreedAfterTheMainWindowWentLeavesTheNextMainWindowRunning)
{
    ProgressCancelForm* progress = startOpen();
    EXPECT_TRUE(progress->End());
    // The main window goes before the event loop has closed and freed the progress window.
    const std::string firstLog = logAfterEnd();
    contact_ = std::make_unique<Contact>();
    // The mode belongs to the program, not to a main window, so it still tells when the old
    // progress window has ended although its own main window is gone.
    ASSERT_TRUE(pumpUntil([] { return !HMessageBox::IsSystemModal(); }));
    for (int i = 0; i < 5; ++i)
        ProcessPendingEvents();
    EXPECT_NE(firstLog.find("ProgressCancelForm::ProgressCancelForm_Create"), std::string::npos);
    const std::string log = logAfterEnd();
    // The old window's closing and freeing fall into the second main window's time but must leave
    // no entry in the log read for it.
    EXPECT_EQ(log.find("ProgressCancelForm::ProgressCancelForm_Destroy"), std::string::npos);
    EXPECT_EQ(log.find("ProgressCancelForm::~ProgressCancelForm()"), std::string::npos);
}

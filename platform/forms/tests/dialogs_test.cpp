// Modal dialogs, message boxes and file dialogs answered without a screen: scripted answers,
// the record of boxes, and the defaults of an unattended run.
#include "demo_form.h"
#include "forms_fixture.h"

#include "platform/forms/wdialoghistory.h"
#include "platform/forms/wfiledialog.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtoolkitlanguage.h"
#include "platform/forms/wwizard.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <sys/stat.h>

namespace {

// A modal dialog with one text box and one button. It hands back two things: the number given to
// EndDialog, which Create() returns, and the typed text, kept in a member.
class NameDialog : public WDialog {
public:
    WTextBox* tb_name = nullptr;
    WCommandButton* btn_ok = nullptr;
    // A copy of the text taken while the text box still exists. Tests read it after Create() has
    // returned, when tb_name is null again.
    std::string result;

    NameDialog() {
        SetFormResource({"Name", {0, 0, 120, 40}});
        AddEventHandler(WEvent::Create, this, &NameDialog::CreateChildren);
    }
    // The click handler is attached last because btn_ok is null until CreateControls has filled
    // the slot.
    bool CreateChildren(WObject*, WEventData*) {
        CreateControls(this, {
            {.slot = W_MEMBER(tb_name), .id = 101, .rect = {5, 5, 110, 12}},
            {.slot = W_MEMBER(btn_ok), .id = 102, .rect = {65, 22, 50, 14}, .text = "OK"},
        });
        btn_ok->AddEventHandler(WEvent::Click, this, &NameDialog::btn_ok_Click);
        return false;
    }
    // The text is copied before the dialog is ended. Empty text gives 0, the same number a closed
    // dialog gives, and any other text gives 1.
    bool btn_ok_Click(WObject*, WEventData*) {
        result = tb_name->GetText();
        EndDialog(tb_name->GetText().empty() ? 0 : 1);
        return true;
    }
};

using FormsDialog = FormsTest;

// The script has to be queued before Create(), because Create() returns only when the dialog has
// ended. Typing "Meier" and clicking takes the path to 1, an empty box the path to 0.
TEST_F(FormsDialog, ModalDialogReturnsTheValueGivenToEndDialog) {
    struct Case {
        std::string typed;
        int expected;
    };
    for (const Case& c : std::vector<Case>{{"Meier", 1}, {"", 0}}) {
        NameDialog dialog;
        bool shown = false;
        // Capturing the locals by reference works because the script runs inside Create(), while
        // they are still alive.
        TestDriver::QueueDialogScript([&](WDialog* d) {
            shown = d->GetWidget() && d->GetWidget()->isVisible() && d->IsRunning();
            auto* self = static_cast<NameDialog*>(d);
            TestDriver::SetText(self->tb_name, c.typed);
            TestDriver::Click(self->btn_ok);
        });
        EXPECT_EQ(dialog.Create(), c.expected);
        EXPECT_TRUE(shown);
        EXPECT_EQ(dialog.result, c.typed);
        // Once Create() has returned, the window is gone and the slots are null again, so the
        // controls can be reached only from within a script.
        EXPECT_FALSE(dialog.IsCreated());
        EXPECT_EQ(dialog.tb_name, nullptr);
    }
}

TEST_F(FormsDialog, CloseRequestEndsAModalDialogWithZeroUnlessAHandlerRefuses) {
    // The plain case first: the number given to EndDialog comes back unchanged, with no close
    // request involved.
    NameDialog ended;
    TestDriver::QueueDialogScript([](WDialog* d) { d->EndDialog(5); });
    EXPECT_EQ(ended.Create(), 5);

    NameDialog closed;
    int closeRequests = 0;
    // Returning true from a Close handler refuses the request. The counter is 1 at the first
    // request, which is refused, and 2 at the second, which goes through and ends the dialog with
    // 0.
    closed.AddEventHandler(WEvent::Close, &closed, [&](WObject*, WObject*, WEventData*) {
        return ++closeRequests == 1;  // the first request is refused
    });
    TestDriver::QueueDialogScript([](WDialog* d) {
        d->Close();
        EXPECT_TRUE(d->IsRunning());
        d->Close();
    });
    EXPECT_EQ(closed.Create(), 0);
    EXPECT_EQ(closeRequests, 2);
}

// Escape and the close box press a dialog's cancel button, which decides what happens; while it
// is disabled they do nothing. Without a cancel button they end the dialog with 0 (above).
TEST_F(FormsDialog, EscapeAndTheCloseBoxPressTheCancelButton) {
    // sendEvent delivers the key before it returns, so the script can look at the window's state
    // straight afterwards.
    const auto escape = [](QWidget* window) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &key);
    };
    const auto closeBox = [](QWidget* window) { window->close(); };
    // An expected 1 can come only from btn_ok_Click with "Meier" in the box. The 7 comes only from
    // the script's own EndDialog, and so shows that the key or the close box did nothing.
    const struct {
        const char* name;
        std::function<void(QWidget*)> road;
        bool enabled;
        int expected;
    } cases[] = {{"Escape", escape, true, 1},
                 {"close box", closeBox, true, 1},
                 {"Escape, button disabled", escape, false, 7},
                 {"close box, button disabled", closeBox, false, 7}};
    for (const auto& c : cases) {
        NameDialog dialog;
        TestDriver::QueueDialogScript([&c](WDialog* d) {
            auto* self = static_cast<NameDialog*>(d);
            // The OK button doubles as the cancel button, so that a press leaves a trace: it fills
            // `result` and ends the dialog with 1.
            d->SetCancelButton(self->btn_ok);
            self->btn_ok->Enable(c.enabled);
            TestDriver::SetText(self->tb_name, "Meier");
            c.road(d->GetWidget());
            // Still visible means that the button was not pressed. The script must then end the
            // dialog itself, or Create() would go on waiting.
            if (d->GetWidget()->isVisible())
                d->EndDialog(7);
        });
        EXPECT_EQ(dialog.Create(), c.expected) << c.name;
        EXPECT_EQ(dialog.result, c.enabled ? "Meier" : "") << c.name;
    }
}

TEST_F(FormsDialog, QuitHandledOutsideTheMessageLoopWaitsForItAndEndsNoDialog) {
    // A window closed without a running message loop (a test, a failed start) posts its quit;
    // the events handled afterwards must not leave the next dialogs ending unshown.
    PostQuitMessage(9);
    ProcessPendingEvents();
    // Two dialogs in a row, since a leftover quit might spare the first and hit the second.
    // `shown` rules out a dialog that ended without ever appearing.
    for (const std::string typed : {"first", "second"}) {
        NameDialog dialog;
        bool shown = false;
        TestDriver::QueueDialogScript([&](WDialog* d) {
            shown = d->IsRunning() && d->GetWidget() && d->GetWidget()->isVisible();
            auto* self = static_cast<NameDialog*>(d);
            TestDriver::SetText(self->tb_name, typed);
            TestDriver::Click(self->btn_ok);
        });
        EXPECT_EQ(dialog.Create(), 1) << typed;
        EXPECT_TRUE(shown) << typed;
        EXPECT_EQ(dialog.result, typed);
    }
    // The quit is kept for the next message loop, which it ends at once; the one after runs.
    WExeApplication application;
    // The 9 posted before both dialogs is still there. The following 4 shows that it was used up
    // by this loop and is not returned twice.
    EXPECT_EQ(application.RunMessageLoop(), 9);
    PostQuitMessage(4);
    EXPECT_EQ(application.RunMessageLoop(), 4);
}

TEST_F(FormsDialog, ADialogSurvivesAFlagChangeWhileShownAndEndsOnlyByEndDialog) {
    // `change` is applied to the running dialog; `topMost` is the state the window flag must have
    // afterwards.
    struct Case {
        const char* name;
        std::function<void(WDialog*)> change;
        bool topMost;
    };
    const std::vector<Case> cases = {
        {"top most on", [](WDialog* d) { d->SetTopMost(true); }, true},
        {"top most on and off again",
         [](WDialog* d) {
             d->SetTopMost(true);
             d->SetTopMost(false);
         },
         false},
        // Qt's own way hides the window while it makes it anew; the caller shows it again.
        {"flag set on the window itself",
         [](WDialog* d) {
             d->GetWidget()->setWindowFlag(Qt::WindowStaysOnTopHint, true);
             d->GetWidget()->show();
         },
         true},
        {"window hidden", [](WDialog* d) { d->Hide(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NameDialog dialog;
        bool continued = false, running = false, visible = false, topMost = false;
        TestDriver::QueueDialogScript([&](WDialog* d) {
            c.change(d);
            // Checked once the dialog's message loop has run again.
            TestDriver::ContinueDialogScript([&](WDialog* again) {
                continued = true;
                running = again->IsRunning();
                visible = again->GetWidget()->isVisible();
                topMost = again->GetWidget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                // Needed for the hidden case, so that the dialog is back on screen before it is
                // typed into and clicked.
                again->Show();
                TestDriver::SetText(dialog.tb_name, "still here");
                TestDriver::Click(dialog.btn_ok);
            });
        });
        EXPECT_EQ(dialog.Create(), 1);
        EXPECT_TRUE(continued);
        EXPECT_TRUE(running);
        // Hiding is the one change that leaves the window invisible, yet `running` must be true
        // there too: a hidden dialog has not ended.
        EXPECT_EQ(visible, std::string(c.name) != "window hidden");
        EXPECT_EQ(topMost, c.topMost);
        EXPECT_EQ(dialog.result, "still here");
    }
}

// The centre of a window's frame.
QPoint centreOf(QWidget* window) { return window->frameGeometry().center(); }

// True when the window's centre is at `point`. Over a shown owner the frame is known from the
// owner's; without one, half the frame the window gets when shown may shift it.
bool centredAt(QWidget* window, QPoint point, bool frameKnown) {
    const QPoint off = centreOf(window) - point;
    // The difference is both borders together on each axis. With 4 pixels left and right,
    // frame.width() is 8 and the allowed shift is 8 / 2 + 1 = 5; with no frame it is 1. That last
    // pixel absorbs the rounding when a rectangle's centre is halved to whole numbers.
    const QSize frame = window->frameGeometry().size() - window->size();
    const int slackX = frameKnown ? 1 : frame.width() / 2 + 1, slackY = frameKnown ? 1 : frame.height() / 2 + 1;
    return std::abs(off.x()) <= slackX && std::abs(off.y()) <= slackY;
}

TEST_F(FormsDialog, DialogsOpenCentredOverTheirOwnerOrTheScreen) {
    // The available area leaves out space the desktop keeps for panels, so its centre can differ
    // from that of the whole screen.
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    DemoForm owner;  // its resource gives it a place: it opens there
    ASSERT_TRUE(owner.Create());
    const QPoint ownerPlace = owner.GetWidget()->pos();
    // A precondition for the cases below: were the owner at the screen's centre, a dialog centred
    // on the wrong one of the two would go unnoticed.
    EXPECT_NE(centreOf(owner.GetWidget()), screenCentre);
    // The owner is moved away from the place its resource gave it, so the dialog has to follow
    // where the owner is now. The events are handled before the centre is read for the table.
    owner.GetWidget()->move(ownerPlace + QPoint(40, 30));
    ProcessPendingEvents();

    DemoForm hiddenOwner;
    ASSERT_TRUE(hiddenOwner.Create());
    // This owner has a window but does not show it, which must count the same as having no owner.
    hiddenOwner.Hide();

    struct Case {
        const char* name;
        WForm* owner;
        QPoint expectedCentre;
    };
    const std::vector<Case> cases = {
        {"over the owner", &owner, centreOf(owner.GetWidget())},
        {"no owner", nullptr, screenCentre},
        {"owner not shown", &hiddenOwner, screenCentre},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NameDialog dialog;
        bool centred = false;
        TestDriver::QueueDialogScript([&](WDialog* d) {
            // The tight tolerance of one pixel applies only over the shown owner; the two screen
            // cases allow for half the frame.
            centred = centredAt(d->GetWidget(), c.expectedCentre, c.owner == &owner);
            d->EndDialog(1);
        });
        EXPECT_EQ(dialog.Create(c.owner), 1);
        EXPECT_TRUE(centred);
    }

    // A Create handler that places the dialog itself keeps that place.
    NameDialog placed;
    // The window already exists when the Create handlers run, so it can be moved there. Centring
    // must not override the move afterwards.
    placed.AddEventHandler(WEvent::Create, &placed, [&](WObject*, WObject*, WEventData*) {
        placed.GetWidget()->move(3, 4);
        return false;
    });
    QPoint place;
    TestDriver::QueueDialogScript([&](WDialog* d) {
        place = d->GetWidget()->pos();
        d->EndDialog(1);
    });
    EXPECT_EQ(placed.Create(&owner), 1);
    // move() and pos() both count from the frame's corner, so the two places can be compared
    // exactly.
    EXPECT_EQ(place, QPoint(3, 4));

    // A top-level form without a place of its own opens centred as well.
    class Panel : public WForm {
    public:
        // A place of 0, 0 counts as none, unlike the 10, 10 of DemoForm's resource, which is kept.
        Panel() { SetFormResource({"Panel", {0, 0, 100, 40}}); }
    };
    Panel panel;
    ASSERT_TRUE(panel.Create());
    EXPECT_TRUE(centredAt(panel.GetWidget(), screenCentre, false));
}

TEST_F(FormsDialog, AnOwnerShownAfterAModalDialogPaintsOnce) {
    // Qt marks a hidden owner mapped while a modal dialog runs over it; shown afterwards, it
    // painted at its first update request and again when the window system showed it.
    DemoForm owner;
    // The resource is read, changed and set back before Create(), so the form differs from a usual
    // DemoForm in being hidden and in nothing else.
    WFormResource resource = owner.GetFormResource();
    resource.hidden = true;
    owner.SetFormResource(resource);
    ASSERT_TRUE(owner.Create());
    ASSERT_FALSE(owner.IsVisible());
    NameDialog dialog;
    TestDriver::QueueDialogScript([](WDialog* d) { d->EndDialog(1); });
    ASSERT_EQ(dialog.Create(&owner), 1);
    // Checked while the owner is still hidden, after the dialog has gone: the mark must have been
    // taken back before Show() is called.
    EXPECT_FALSE(owner.GetWidget()->testAttribute(Qt::WA_Mapped));

    // Counts the paint events of one window. Returning false passes each event on, so the watching
    // does not change how the window paints.
    struct PaintCounter : QObject {
        QWidget* window = nullptr;
        int paints = 0;
        bool eventFilter(QObject* object, QEvent* event) override {
            if (object == window && event->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    counter.window = owner.GetWidget();
    // Installed before Show(), so that the very first paint is counted as well.
    counter.window->installEventFilter(&counter);
    owner.Show();
    ProcessPendingEvents();
    EXPECT_EQ(counter.paints, 1);
}

TEST_F(FormsDialog, UnattendedDialogWithoutScriptEndsAtOnceWithZero) {
    // A precondition: in an attended run, a dialog without a script would wait for a user.
    ASSERT_TRUE(IsUnattended());
    NameDialog dialog;
    EXPECT_EQ(dialog.Create(), 0);
    EXPECT_FALSE(dialog.IsCreated());
}

TEST_F(FormsDialog, MessageBoxTakesTheScriptedAnswerAndIsRecorded) {
    DemoForm owner;
    ASSERT_TRUE(owner.Create());
    // Answers are used up in the order they are queued, one for each box.
    TestDriver::QueueMessageBoxAnswer(IDNO);
    TestDriver::QueueMessageBoxAnswer(IDRETRY);
    TestDriver::QueueMessageBoxAnswer(0);  // not a button: reads as a box that failed
    EXPECT_EQ(WMessageBox::Message(&owner, "Delete", "Delete the address?", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(WMessageBox::Message(nullptr, "Disk", "Retry?", MB_RETRYCANCEL), IDRETRY);
    EXPECT_EQ(WMessageBox::Message(nullptr, "Odd", "Answer", MB_OK), IDFAILED);
    // Boxes are recorded in the order shown, the failed one included. Its record holds the
    // IDFAILED that was returned and not the 0 that was queued.
    auto boxes = TestDriver::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].caption, "Delete");
    EXPECT_EQ(boxes[0].text, "Delete the address?");
    EXPECT_EQ(boxes[0].flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(boxes[0].answer, IDNO);
    EXPECT_EQ(boxes[2].answer, IDFAILED);
}

TEST_F(FormsDialog, MessageBoxIconFollowsTheStyleAndItsButtons) {
    struct Case {
        unsigned flags;
        unsigned icon;
    };
    // Without an icon flag, a lone OK button gives the information icon and a choice of buttons
    // gives the question icon. An icon flag wins over that, as in MB_YESNO | MB_ICONWARNING, and
    // the modality flags change nothing.
    for (const Case& c : {Case{MB_OK, MB_ICONINFORMATION}, Case{MB_OK | MB_SYSTEMMODAL, MB_ICONINFORMATION},
                          Case{MB_OK | MB_ICONERROR, MB_ICONERROR}, Case{MB_OK | MB_ICONWARNING, MB_ICONWARNING},
                          Case{MB_YESNO, MB_ICONQUESTION}, Case{MB_YESNOCANCEL | MB_TASKMODAL, MB_ICONQUESTION},
                          Case{MB_OKCANCEL, MB_ICONQUESTION}, Case{MB_YESNO | MB_ICONWARNING, MB_ICONWARNING},
                          Case{MB_OK | MB_ICONINFORMATION, MB_ICONINFORMATION}})
        EXPECT_EQ(MessageBoxIcon(c.flags), c.icon) << c.flags;
}

TEST_F(FormsDialog, MessageBoxButtonsTakeTheGivenCaptionsAndKeepTheirOwnOtherwise) {
    // Called with a button's id. An empty string is the way to give no caption for it, so one
    // function can cover part of a box: in the first case below, Yes and No are German and Cancel
    // keeps its own.
    const WMessageBoxButtonTexts german = [](int id) -> std::string {
        if (id == IDYES) return "&Ja";
        if (id == IDNO) return "&Nein";
        return "";  // not given: the library's own
    };
    struct Case {
        unsigned flags;
        WMessageBoxButtonTexts texts;
        std::vector<std::string> captions;
    };
    const std::vector<Case> cases = {
        {MB_YESNOCANCEL, german, {"&Ja", "&Nein", "Cancel"}},
        {MB_YESNO, {}, {"&Yes", "&No"}},
        {MB_ABORTRETRYIGNORE, german, {"&Abort", "&Retry", "&Ignore"}},
        {MB_OK, german, {"OK"}},
    };
    for (const Case& c : cases) {
        // Queues the first button of the box in question, which is a valid answer for whichever
        // set of buttons the case uses. Only the recorded captions matter here.
        TestDriver::QueueMessageBoxAnswer(MessageBoxButtons(c.flags).front());
        WMessageBox::Message(nullptr, "Caption", "Text", c.flags, c.texts);
        EXPECT_EQ(TestDriver::GetMessageBoxes().back().buttons, c.captions) << c.flags;
    }
}

TEST_F(FormsDialog, MessageBoxButtonsWithoutGivenCaptionsSpeakTheToolkitsLanguage) {
    // The language set in the loop outlasts the test, so it is remembered here and put back at the
    // end; otherwise later tests in the same process would see other captions.
    const int before = ToolkitLanguage();
    struct Case {
        int language;
        unsigned flags;
        std::vector<std::string> captions;
    };
    // Abort and Cancel share a German word but not a caption: Abort has an access key
    // ("&Abbrechen"), Cancel has none.
    const std::vector<Case> cases = {
        {7, MB_YESNOCANCEL, {"&Ja", "&Nein", "Abbrechen"}},
        {7, MB_ABORTRETRYIGNORE, {"&Abbrechen", "&Wiederholen", "&Ignorieren"}},
        {7, MB_OKCANCEL, {"OK", "Abbrechen"}},
        {9, MB_YESNOCANCEL, {"&Yes", "&No", "Cancel"}},
    };
    for (const Case& c : cases) {
        SetToolkitLanguage(c.language);
        TestDriver::QueueMessageBoxAnswer(MessageBoxButtons(c.flags).front());
        WMessageBox::Message(nullptr, "Caption", "Text", c.flags);
        EXPECT_EQ(TestDriver::GetMessageBoxes().back().buttons, c.captions) << c.language << " " << c.flags;
    }
    SetToolkitLanguage(before);
}

TEST_F(FormsDialog, UnattendedMessageBoxTakesItsDefaultButtonAndSaysSoOnStandardError) {
    struct Case {
        unsigned flags;
        int expected;
    };
    // The MB_DEFBUTTON flags pick a button by its position: the third of Yes, No, Cancel gives
    // IDCANCEL. Without such a flag the first button is taken.
    const std::vector<Case> cases = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_YESNO | MB_ICONEXCLAMATION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL | MB_SYSTEMMODAL | MB_ICONHAND, IDRETRY},
        {MB_YESNO | MB_DEFBUTTON3, IDYES},  // no third button: the first
    };
    for (const auto& c : cases) {
        // Captured anew for each box, so the comparison below is with the whole output of that one
        // box: caption, colon, text and a line end.
        testing::internal::CaptureStderr();
        EXPECT_EQ(WMessageBox::Message(nullptr, "Caption", "Some text", c.flags), c.expected) << c.flags;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Caption: Some text\n");
    }
    // Boxes answered by their default are recorded just like scripted ones, one for each case.
    EXPECT_EQ(TestDriver::GetMessageBoxes().size(), cases.size());
}

// With OFN_OVERWRITEPROMPT the question is asked for a chosen file that is there, in the open
// form as in the save form; No chooses again, starting at that file. No question for a new name,
// a folder, or without the flag.
TEST_F(FormsDialog, FileDialogAsksBeforeAChosenFileIsReplaced) {
    const std::string existing = (dir() / "da.txt").string();
    std::ofstream(existing) << "alt";
    const std::string fresh = (dir() / "neu.txt").string();
    const std::string folder = (dir() / "ordner").string();
    std::filesystem::create_directories(folder);
    // `answer` is the reply to the replace question, `asked` the paths it must have been asked
    // for, and `dialogs` how often the file dialog must have appeared. In the third case the file
    // exists and the reply is no: one question, a second dialog that is left without a file, and
    // so false in the end.
    struct Case {
        bool save;
        unsigned flags;
        std::string chosen;
        bool answer;
        std::vector<std::string> asked;
        bool chosenInTheEnd;
        std::size_t dialogs;
    };
    const Case cases[] = {
        {false, OFN_OVERWRITEPROMPT, existing, true, {existing}, true, 1},
        {true, OFN_OVERWRITEPROMPT, existing, true, {existing}, true, 1},
        {false, OFN_OVERWRITEPROMPT, existing, false, {existing}, false, 2},
        {true, OFN_OVERWRITEPROMPT, existing, false, {existing}, false, 2},
        {true, OFN_OVERWRITEPROMPT, fresh, false, {}, true, 1},
        {true, OFN_OVERWRITEPROMPT, folder, false, {}, true, 1},
        {true, 0, existing, false, {}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen + (c.save ? " save" : " open") + (c.answer ? " yes" : " no"));
        // Cases that show one dialog leave the second queued answer unused. Resetting drops it and
        // empties the record, so that dialogs.size() counts this case alone.
        TestDriver::Reset();
        WFileDialog dialog;
        dialog.SetFlags(c.flags);
        std::vector<std::string> asked;
        // Returning true accepts the file; returning false opens the dialog again.
        dialog.SetReplaceQuestion([&](const std::string& path) {
            asked.push_back(path);
            return c.answer;
        });
        TestDriver::QueueFileDialogAnswer({{c.chosen}, 1});
        TestDriver::QueueFileDialogAnswer({{}, 1});  // the dialog shown again is left
        EXPECT_EQ(c.save ? dialog.SaveFile() : dialog.OpenFile(), c.chosenInTheEnd);
        EXPECT_EQ(asked, c.asked);
        const auto dialogs = TestDriver::GetFileDialogs();
        ASSERT_EQ(dialogs.size(), c.dialogs);
        if (c.dialogs == 2) {
            EXPECT_EQ(dialogs[1].initialFile, c.chosen);
        }
    }
}

TEST_F(FormsDialog, FileDialogTakesTheScriptedFilesTypeAndDefaultExtension) {
    WFileDialog dialog;
    dialog.SetTitle("Save search");
    dialog.SetFilters({{"Searches", "*.stc"}, {"All files", "*.*"}, {"", ""}, {"ignored", "*.x"}});
    dialog.SetFlags(OFN_EXPLORER | OFN_OVERWRITEPROMPT);
    dialog.SetDefaultExtension("stc");
    std::vector<int> typeEvents;
    int creates = 0;
    // The comma operator counts the event and then returns false.
    dialog.AddEventHandler(WEvent::Create, &dialog, [&](WObject*, WObject*, WEventData*) { return ++creates, false; });
    dialog.AddEventHandler(WEvent::FileTypeChange, &dialog, [&](WObject*, WObject*, WEventData* d) {
        typeEvents.push_back(static_cast<WFileTypeEventData*>(d)->filterIndex);
        return false;
    });

    // An answer holds the chosen files and the number of the filter. Filters count from 1, so 2 is
    // a change of type and raises one event.
    TestDriver::QueueFileDialogAnswer({{"/tmp/customers"}, 2});
    ASSERT_TRUE(dialog.SaveFile());
    EXPECT_EQ(dialog.GetFileNameCount(), 1);
    // The default extension is added because the name has none, even though the chosen filter is
    // the one for all files.
    EXPECT_EQ(dialog.GetFileName(), "/tmp/customers.stc");
    EXPECT_EQ(dialog.GetFilterIndex(), 2);
    EXPECT_EQ(typeEvents, std::vector<int>{2});
    EXPECT_EQ(creates, 1);

    TestDriver::QueueFileDialogAnswer({{"/tmp/a.csv", "/tmp/b"}, 2});
    ASSERT_TRUE(dialog.OpenFile());
    EXPECT_EQ(dialog.GetFileName(0), "/tmp/a.csv");  // has an extension: kept
    EXPECT_EQ(dialog.GetFileName(1), "/tmp/b.stc");
    EXPECT_EQ(typeEvents.size(), 1u);  // the type did not change this time

    // An answer without files is a cancel. It also clears the two names of the previous call, so
    // the count falls to 0.
    TestDriver::QueueFileDialogAnswer({{}, 1});
    EXPECT_FALSE(dialog.OpenFile());
    EXPECT_EQ(dialog.GetFileNameCount(), 0);
}

TEST_F(FormsDialog, UnattendedFileDialogIsCancelled) {
    WFileDialog dialog;
    dialog.SetTitle("Import");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(dialog.OpenFile());
    // The cancelled dialog is reported on standard error by its title, so a log shows which one
    // was skipped.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Import"), std::string::npos);
    EXPECT_EQ(dialog.GetFilterIndex(), 1);
}

// The key goes to Qt's file dialog once it is shown, as a user's would.
void PressInFileDialogWhenShown(Qt::Key key) {
    auto press = std::make_shared<std::function<void()>>();
    *press = [key, weak = std::weak_ptr<std::function<void()>>(press)] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (auto again = weak.lock())
                QTimer::singleShot(10, [again] { (*again)(); });
            return;
        }
        // The key goes to the widget with the focus, as a real key press does, or to the dialog
        // itself if none has it.
        QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &down);
        QApplication::sendEvent(target, &up);
    };
    QTimer::singleShot(0, [press] { (*press)(); });
}

// Qt's own file dialog writes its history (the folders visited) into the toolkit's settings file
// when it closes; it names the user's folders, so only its owner may read it, whatever the umask,
// whether the file is new or was left readable before, and whether the dialog was answered by
// Enter or by Escape.
TEST_F(FormsDialog, QtsFileDialogHistoryIsReadByItsOwnerAlone) {
    const std::filesystem::path config = dir() / "config";
    const std::filesystem::path files = dir() / "files";
    std::filesystem::create_directories(config);
    std::filesystem::create_directories(files);
    std::ofstream(files / "a.csv") << "a";
    // Both formats are redirected into the test's own folder, so that the settings file of the
    // user running the tests is left alone.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(config.string()));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(config.string()));
    const std::string history = WPrivateDialogHistory::FilePath();
    // Must hold before the loop starts, since each round deletes the file at this path.
    ASSERT_EQ(history, (config / "QtProject.conf").string());
    const struct {
        const char* what;
        bool leftReadable;  // an earlier run left the file open to all
        Qt::Key key;
        bool chosen;
    } cases[] = {{"new file, Escape", false, Qt::Key_Escape, false}, {"readable file, Enter", true, Qt::Key_Return, true}};
    // Only an attended run opens Qt's real dialog; the variable is set back to "1" at the end for
    // the tests that follow.
    setenv("RUR_UNATTENDED", "0", 1);
    // With this umask a newly made file would usually get 0666 & ~022 = 0644, so the 0600 expected
    // below cannot come from the umask.
    const mode_t oldUmask = ::umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round starts without the file. The second then puts a readable one there, to check
        // that its mode is tightened and not just kept.
        std::filesystem::remove(history);
        if (c.leftReadable) {
            std::ofstream(history) << "[General]\n";
            ::chmod(history.c_str(), 0644);
        }
        PressInFileDialogWhenShown(c.key);
        WFileDialog dialog;
        dialog.SetFilters({{"CSV", "*.csv"}});
        dialog.SetInitialDirectory(files.string());
        dialog.SetInitialFile("a.csv");
        dialog.SetFlags(OFN_FILEMUSTEXIST);
        EXPECT_EQ(dialog.OpenFile(), c.chosen);
        struct stat info {};
        ASSERT_EQ(::stat(history.c_str(), &info), 0);
        // The mask drops the file type and keeps the permission bits along with setuid, setgid and
        // sticky, so none of those may be set either.
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        std::ifstream written(history);
        const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
        // Shows that Qt really wrote its history. Without this, an empty file made with the right
        // mode would pass.
        EXPECT_NE(text.find("[FileDialog]"), std::string::npos) << text;
        EXPECT_NE(text.find(files.string()), std::string::npos) << "the history names the folder: " << text;
    }
    ::umask(oldUmask);
    setenv("RUR_UNATTENDED", "1", 1);
}

// A missing settings folder ($XDG_CONFIG_HOME, here two levels deep) is made for its owner
// alone before Qt's file dialog makes it, even under umask 000; the history file in it is 0600.
TEST_F(FormsDialog, QtsFileDialogMakesAMissingSettingsFolderPrivate) {
    const std::filesystem::path home = dir() / "home";
    const std::filesystem::path config = home / "settings" / "config";
    // Only `home` is made here. Both `settings` and `config` stay missing, so that two levels have
    // to be created.
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // Qt takes the folder from XDG_CONFIG_HOME once a process; an earlier test of this process
    // may have fixed it, which only setPath changes then.
    if (WPrivateDialogHistory::FilePath() != (config / "QtProject.conf").string()) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(config.string()));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(config.string()));
    }
    ASSERT_EQ(WPrivateDialogHistory::FilePath(), (config / "QtProject.conf").string());
    setenv("RUR_UNATTENDED", "0", 1);
    // With nothing masked, a folder made in the ordinary way would be 0777, so 0700 has to be
    // asked for explicitly.
    const mode_t oldUmask = ::umask(0);
    PressInFileDialogWhenShown(Qt::Key_Escape);
    WFileDialog dialog;
    dialog.SetInitialDirectory(home.string());
    EXPECT_FALSE(dialog.OpenFile());
    ::umask(oldUmask);
    setenv("RUR_UNATTENDED", "1", 1);
    // The folder in between is checked as well as the last one, since either could be left open to
    // others.
    for (const auto& [path, mode] : {std::pair{home / "settings", 0700u}, std::pair{config, 0700u},
                                     std::pair{config / "QtProject.conf", 0600u}}) {
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0) << path;
        EXPECT_EQ(info.st_mode & 07777, mode) << path;
    }
}

// A page with nothing on it but a height, so that the wizard gets pages of different sizes.
class Page : public WModelessDialog {
public:
    explicit Page(int height) { SetFormResource({"", {0, 0, 100, height}}); }
};

TEST_F(FormsDialog, WizardWalksItsPagesAndHandlersMayKeepAPage) {
    WWizard wizard;
    Page first(40), second(60), third(50);
    wizard.AddPage(&first, "First");
    wizard.AddPage(&second, "Second");
    wizard.AddPage(&third, "Third");
    std::vector<std::pair<int, int>> changes;
    bool keep = true;
    // The event comes before the change. The handler refuses by setting `cancel` in the event's
    // data, not by its return value as a Close handler does.
    wizard.AddEventHandler(WEvent::PageChange, &wizard, [&](WObject*, WObject*, WEventData* d) {
        auto* change = static_cast<WPageChangeEventData*>(d);
        // Recorded before the decision, so a refused change is in the list too.
        changes.emplace_back(change->from, change->to);
        if (change->to == 2 && keep) change->cancel = true;
        return false;
    });
    TestDriver::QueueDialogScript([&](WDialog*) {
        EXPECT_EQ(wizard.GetActivePage(), 0);
        EXPECT_TRUE(first.IsCreated());
        EXPECT_TRUE(wizard.Next());
        EXPECT_FALSE(wizard.Next());  // refused by the handler
        EXPECT_EQ(wizard.GetActivePage(), 1);
        keep = false;
        EXPECT_TRUE(wizard.Next());
        EXPECT_TRUE(wizard.IsLastPage());
        EXPECT_TRUE(wizard.Back());
        EXPECT_TRUE(wizard.Next());
        // Finishing is no page change: it adds nothing to `changes`, and it makes Create() return
        // 1.
        wizard.Next();  // on the last page: finish
    });
    EXPECT_EQ(wizard.Create(), 1);
    // In order: Next to the second page, the refused step to the third, the same step allowed,
    // Back, and Next again.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {1, 2}, {2, 1}, {1, 2}}));
    EXPECT_FALSE(first.IsCreated());  // the pages go with the sheet
}

TEST_F(FormsDialog, PropertySheetCancelReturnsZero) {
    WPropertySheet sheet;
    Page page(30);
    sheet.AddPage(&page, "General");
    TestDriver::QueueDialogScript([](WDialog* d) { d->EndDialog(0); });
    EXPECT_EQ(sheet.Create(), 0);
    // The sheet keeps its list of pages after its window has gone.
    EXPECT_EQ(sheet.GetPageCount(), 1);
}

}  // namespace

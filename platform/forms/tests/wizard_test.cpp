// The wizard offscreen: which buttons it shows and enables on each page, presses reaching the
// design buttons before the page moves, a refused leave, jumps by index from a posted user
// event, the Help button only when asked for, and the captions it is given.
#include "forms_fixture.h"

#include "platform/forms/wcontrol.h"
#include "platform/forms/wkeyletters.h"
#include "platform/forms/wwizard.h"

#include <QAbstractButton>

#include <string>
#include <vector>

namespace {

// Runs a three-page wizard from scripts and checks what its user would see and what its handlers
// are told. The fixture wires every design button, the page change and the page activation to one
// shared trace, so a test can compare the order of presses and moves as a list of strings. Each
// test queues its script before calling Create, because Create returns only once the script has
// finished or cancelled the wizard. Its result, 1 after Finish and 0 after Cancel, is then checked
// together with whatever the script collected.
class Page : public WModelessDialog {
public:
    Page() { SetFormResource({"", {0, 0, 120, 60}}); }
};

class FormsWizard : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        for (Page& page : pages_) wizard_.AddPage(&page, "Page");
        const std::pair<WWizardButton, const char*> designs[] = {{WWizardButton::Back, "back"},
                                                                  {WWizardButton::Next, "next"},
                                                                  {WWizardButton::Finish, "finish"},
                                                                  {WWizardButton::Cancel, "cancel"},
                                                                  {WWizardButton::Help, "help"}};
        // The index ties the two arrays together: design_[0] is Back and design_[1] is Next, which
        // the jump test relies on when it adds its own handlers.
        for (std::size_t i = 0; i < 5; ++i) {
            const auto& [button, name] = designs[i];
            wizard_.SetDesignButton(button, &design_[i]);
            // The init capture copies the pointer to the literal. The binding itself refers into
            // designs, which is gone once SetUp returns, long before a press.
            design_[i].AddEventHandler(WEvent::Click, &wizard_, [this, label = name](WObject*, WObject*, WEventData*) {
                trace_.push_back(label);
                return false;
            });
        }
        wizard_.AddEventHandler(WEvent::PageChange, &wizard_, [this](WObject*, WObject*, WEventData* d) {
            auto* change = static_cast<WPageChangeEventData*>(d);
            // Written before the answer is given, so a refused leave shows in the trace as well,
            // only without an "at" entry after it.
            trace_.push_back("leave " + std::to_string(change->from) + ">" + std::to_string(change->to));
            change->cancel = refuse_;
            return false;
        });
        wizard_.AddEventHandler(WEvent::PageActivate, &wizard_, [this](WObject*, WObject*, WEventData* d) {
            trace_.push_back("at " + std::to_string(static_cast<WPageChangeEventData*>(d)->to));
            return false;
        });
    }
    // Which of Back, Next and Finish are shown and which enabled: "bnf" with upper case for enabled.
    std::string states() {
        // Hidden buttons add nothing, so the length also tells how many are shown: the first page
        // gives "N", a middle page with both its buttons disabled gives "bn".
        std::string out;
        const std::pair<WWizardButton, char> buttons[] = {
            {WWizardButton::Back, 'b'}, {WWizardButton::Next, 'n'}, {WWizardButton::Finish, 'f'}};
        for (const auto& [button, letter] : buttons) {
            QAbstractButton* shown = wizard_.GetSheetButton(button);
            if (!shown || !wizard_.IsButtonShown(button)) continue;
            // Every call also compares the real widget's state with the wizard's own answer, so
            // the two cannot drift apart unnoticed.
            EXPECT_EQ(shown->isEnabled(), wizard_.IsButtonEnabled(button));
            out += shown->isEnabled() ? static_cast<char>(letter - 'a' + 'A') : letter;
        }
        return out;
    }

    WWizard wizard_;
    Page pages_[3];
    WCommandButton design_[5];
    std::vector<std::string> trace_;
    bool refuse_ = false;
};

TEST_F(FormsWizard, ButtonsFollowThePageAndFinishTakesTheNextButtonsPlace) {
    std::vector<std::string> seen;
    TestDriver::QueueDialogScript([&](WDialog*) {
        seen.push_back(states());                                             // first page
        EXPECT_TRUE(TestDriver::PressWizardButton(&wizard_, WWizardButton::Next));
        seen.push_back(states());                                             // middle page
        // Next and Finish share one place: enabling Finish turns "BN" into "BF", and enabling Next
        // afterwards brings back "BN".
        wizard_.EnableButton(WWizardButton::Finish, true);
        seen.push_back(states());
        wizard_.EnableButton(WWizardButton::Next, true);
        seen.push_back(states());
        wizard_.EnableButton(WWizardButton::Next, false);
        wizard_.EnableButton(WWizardButton::Back, false);
        seen.push_back(states());
        // A press on a disabled button reports false and moves nothing, hence still page 1 below.
        EXPECT_FALSE(TestDriver::PressWizardButton(&wizard_, WWizardButton::Next));
        EXPECT_FALSE(TestDriver::PressWizardButton(&wizard_, WWizardButton::Back));
        EXPECT_FALSE(TestDriver::PressWizardButton(&wizard_, WWizardButton::Help));  // none asked for
        EXPECT_EQ(wizard_.GetActivePage(), 1);
        // Selecting by index works although Next is disabled. The new page also drops the states
        // set by hand: Back, disabled on page 1, is enabled again in "BF".
        EXPECT_TRUE(wizard_.SelectPage(2));
        seen.push_back(states());                                             // last page: defaults again
        // Finish stands in Next's place on the last page, so there is no Next to press.
        EXPECT_FALSE(TestDriver::PressWizardButton(&wizard_, WWizardButton::Next));
        EXPECT_TRUE(TestDriver::PressWizardButton(&wizard_, WWizardButton::Finish));
    });
    EXPECT_EQ(wizard_.Create(), 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"N", "BN", "BF", "BN", "bn", "BF"}));
    EXPECT_EQ(wizard_.GetSheetButton(WWizardButton::Help), nullptr);
}

TEST_F(FormsWizard, PressesReachTheDesignButtonsBeforeThePageMoves) {
    TestDriver::QueueDialogScript([&](WDialog*) {
        TestDriver::PressWizardButton(&wizard_, WWizardButton::Next);
        // Read by the fixture's PageChange handler at the moment of the press, so it must be set
        // before the press and reset before the next move that should succeed.
        refuse_ = true;
        TestDriver::PressWizardButton(&wizard_, WWizardButton::Next);  // refused: stays on page 1
        refuse_ = false;
        TestDriver::PressWizardButton(&wizard_, WWizardButton::Back);
        TestDriver::PressWizardButton(&wizard_, WWizardButton::Cancel);
    });
    EXPECT_EQ(wizard_.Create(), 0);
    // Opening the wizard gives "at 0" with no leave before it. The refused press leaves "next" and
    // "leave 1>2" but no "at 2", so Back starts from page 1. Cancel asks no page for leave.
    EXPECT_EQ(trace_, (std::vector<std::string>{"at 0", "next", "leave 0>1", "at 1", "next", "leave 1>2",
                                                "back", "leave 1>0", "at 0", "cancel"}));
}

TEST_F(FormsWizard, APostedUserEventJumpsOverAPage) {
    // The middle page passes itself over in the direction the user went, as wizards with
    // optional pages do: the jump is posted, since the sheet is still busy with the move.
    bool forward = true;
    // Added to the fixture's handler for the same button. The click comes before the page moves,
    // so the direction is already known when page 1 becomes active.
    design_[0].AddEventHandler(WEvent::Click, &wizard_, [&](WObject*, WObject*, WEventData*) {
        forward = false;
        return false;
    });
    design_[1].AddEventHandler(WEvent::Click, &wizard_, [&](WObject*, WObject*, WEventData*) {
        forward = true;
        return false;
    });
    wizard_.AddEventHandler(WEvent::PageActivate, &wizard_, [&](WObject*, WObject*, WEventData* d) {
        // The event carries the target index: Next from page 0 activates page 1 and posts 2, Back
        // from page 2 activates page 1 and posts 0.
        if (static_cast<WPageChangeEventData*>(d)->to == 1) PostUserEvent(&wizard_, 115, forward ? 2 : 0);
        return false;
    });
    wizard_.AddEventHandler(WEvent::User, &wizard_, [&](WObject*, WObject*, WEventData* d) {
        auto* user = static_cast<WUserEventData*>(d);
        if (user->number == 115) wizard_.SelectPage(static_cast<int>(user->data.GetValue()));
        return true;
    });
    std::vector<int> landed;
    TestDriver::QueueDialogScript([&](WDialog*) {
        TestDriver::PressWizardButton(&wizard_, WWizardButton::Next);
        // The check goes into a later step so that the posted jump is handled first; read straight
        // after the press, the active page would still be 1.
        TestDriver::ContinueDialogScript([&](WDialog*) {
            landed.push_back(wizard_.GetActivePage());
            TestDriver::PressWizardButton(&wizard_, WWizardButton::Back);
            TestDriver::ContinueDialogScript([&](WDialog*) {
                landed.push_back(wizard_.GetActivePage());
                wizard_.Cancel();
            });
        });
    });
    EXPECT_EQ(wizard_.Create(), 0);
    EXPECT_EQ(landed, (std::vector<int>{2, 0}));
}

TEST_F(FormsWizard, HelpButtonOnlyWhenAskedForAndCaptionsAsGiven) {
    WWizardTexts texts;
    texts.back = "< Zurück";
    texts.next = "Weiter >";
    texts.finish = "Fertig stellen";
    texts.cancel = "Abbrechen";
    texts.help = "Hilfe";
    wizard_.SetButtonTexts(texts);
    wizard_.SetHelpButton(true);
    std::vector<std::string> captions, letters;
    TestDriver::QueueDialogScript([&](WDialog*) {
        // Back and Finish are not shown on the first page, yet their buttons exist and carry their
        // captions.
        for (const WWizardButton button : {WWizardButton::Back, WWizardButton::Next, WWizardButton::Finish,
                                           WWizardButton::Cancel, WWizardButton::Help}) {
            captions.push_back(wkeys::CaptionOf(wizard_.GetSheetButton(button)).toStdString());
            letters.push_back(wkeys::KeyLetterOf(wizard_.GetSheetButton(button)->text()).toStdString());
        }
        EXPECT_TRUE(TestDriver::PressWizardButton(&wizard_, WWizardButton::Help));
        // Help is only reported to its design button; the page stays where it was.
        EXPECT_EQ(wizard_.GetActivePage(), 0);
        wizard_.Cancel();
    });
    EXPECT_EQ(wizard_.Create(), 0);
    EXPECT_EQ(captions, (std::vector<std::string>{"< Zurück", "Weiter >", "Fertig stellen", "Abbrechen", "Hilfe"}));
    // Each is pressed by a key letter of its own.
    EXPECT_EQ(letters, (std::vector<std::string>{"z", "w", "f", "a", "h"}));
    // The wizard was ended by calling Cancel, not by a press, and the Cancel design button was
    // still told.
    EXPECT_EQ(trace_, (std::vector<std::string>{"at 0", "help", "cancel"}));
}

}  // namespace

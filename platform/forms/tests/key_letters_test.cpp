// The key letters of a dialog's buttons as the dialog opens: a caption that names its letter keeps
// it, every other button gets a free one (command buttons first, a word's first letter before the
// others), no two share one, the first letter of a command's caption goes to no other control, a
// caption set anew while the dialog is open gets its letter again, GetText gives the caption as
// it was set, and a caption broken into lines is left as it is.
#include "forms_fixture.h"

#include "platform/forms/wcontrol.h"
#include "platform/forms/wform.h"
#include "platform/forms/wkeyletters.h"
#include "platform/forms/wlayout.h"

#include <QAbstractButton>

#include <functional>
#include <string>
#include <vector>

namespace {

class ChoiceDialog : public WDialog {
public:
    WOptionButton* rb_first = nullptr;
    WOptionButton* rb_second = nullptr;
    WCheckBox* ch_keep = nullptr;
    WCommandButton* btn_run = nullptr;
    WCommandButton* btn_close = nullptr;
    WCommandButton* btn_wide = nullptr;
    std::vector<std::string> captions;  // of rb_first, rb_second, ch_keep, btn_run, btn_close, btn_wide

    ChoiceDialog() {
        SetFormResource({"Choice", {0, 0, 200, 120}});
        AddEventHandler(WEvent::Create, this, &ChoiceDialog::CreateChildren);
    }
    bool CreateChildren(WObject*, WEventData*) {
        CreateControls(this, {
            {.slot = W_MEMBER(rb_first), .id = 101, .rect = {5, 5, 150, 10}},
            {.slot = W_MEMBER(rb_second), .id = 102, .rect = {5, 20, 150, 10}},
            {.slot = W_MEMBER(ch_keep), .id = 103, .rect = {5, 35, 150, 10}},
            {.slot = W_MEMBER(btn_run), .id = 104, .rect = {5, 80, 50, 14}},
            {.slot = W_MEMBER(btn_close), .id = 105, .rect = {60, 80, 50, 14}},
            {.slot = W_MEMBER(btn_wide), .id = 106, .rect = {115, 80, 80, 24}, .style = WStyle::MultiLineCaption},
        });
        for (std::size_t i = 0; i < captions.size(); ++i)
            buttons()[i]->SetText(captions[i]);
        return false;
    }
    std::vector<WControl*> buttons() const { return {rb_first, rb_second, ch_keep, btn_run, btn_close, btn_wide}; }
    // The captions as shown, with their key letters.
    std::vector<std::string> shown() const {
        std::vector<std::string> texts;
        for (WControl* button : buttons()) {
            if (auto* widget = qobject_cast<QAbstractButton*>(button->GetWidget()); widget && button != btn_wide)
                texts.push_back(widget->text().toStdString());
            else
                texts.push_back(button->GetText());
        }
        return texts;
    }
};

using KeyLetters = FormsTest;

TEST_F(KeyLetters, EachButtonOfADialogGetsALetterOfItsOwn) {
    struct Case {
        const char* name;
        std::vector<std::string> captions;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"first letters where free",
         {"Nichts \u00e4ndern", "Alle setzen", "Behalten", "Ausf\u00fchren", "Schlie\u00dfen", "Zwei Zeilen"},
         {"&Nichts \u00e4ndern", "A&lle setzen", "&Behalten", "&Ausf\u00fchren", "&Schlie\u00dfen", "Zwei Zeilen"}},
        {"a named letter is kept and taken by nobody else",
         {"Set for &all", "All found", "Keep", "&Execute", "Close", "Two lines"},
         {"Set for &all", "All &found", "&Keep", "&Execute", "&Close", "Two lines"}},
        {"command buttons first, a word's first letter before the others, then any letter",
         {"Reset all", "Reset found", "Reset", "Run", "Rerun", "x"},
         {"Reset &all", "Reset &found", "Re&set", "&Run", "R&erun", "x"}},
        {"the first letter of a command goes to no other control, even where the command shows another",
         {"Ende", "Rest", "\u00c4ndern", "\u00c4ndern", "Drucken", "x"},
         {"&Ende", "&Rest", "\u00c4ndern", "\u00c4&ndern", "&Drucken", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChoiceDialog dialog;
        dialog.captions = c.captions;
        std::vector<std::string> shown, got;
        TestDriver::QueueDialogScript([&](WDialog*) {
            shown = dialog.shown();
            for (WControl* button : dialog.buttons())
                got.push_back(button->GetText());
        });
        dialog.Create();
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(got, c.captions) << "GetText gives the caption as it was set";
    }
}

TEST_F(KeyLetters, ACaptionSetWhileTheDialogIsOpenGetsItsLetterAgain) {
    ChoiceDialog dialog;
    dialog.captions = {"Set (5)", "Reset (2)", "Keep", "Run", "Close", "Wide"};
    std::vector<std::string> before, after;
    std::string caption;
    TestDriver::QueueDialogScript([&](WDialog*) {
        before = dialog.shown();
        dialog.rb_first->SetText("Set (7)");
        dialog.btn_run->SetText("&Go");
        after = dialog.shown();
        caption = dialog.rb_first->GetText();
    });
    dialog.Create();
    EXPECT_EQ(before, (std::vector<std::string>{"&Set (5)", "R&eset (2)", "&Keep", "&Run", "&Close", "Wide"}));
    EXPECT_EQ(after, (std::vector<std::string>{"&Set (7)", "R&eset (2)", "&Keep", "&Go", "&Close", "Wide"}));
    EXPECT_EQ(caption, "Set (7)");
}

TEST_F(KeyLetters, KeyLetterOfACaption) {
    const std::pair<const char*, const char*> cases[] = {
        {"&Suchen", "s"}, {"Su&chen", "c"}, {"A && B", ""}, {"A && &B", "b"}, {"Ende&", ""}, {"&\u00dcbergeben", "\u00fc"},
    };
    for (const auto& [caption, letter] : cases)
        EXPECT_EQ(wkeys::KeyLetterOf(QString::fromUtf8(caption)).toStdString(), letter) << caption;
}

}  // namespace

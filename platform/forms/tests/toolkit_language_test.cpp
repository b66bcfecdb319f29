// Qt's own dialogs and standard buttons follow the language the program chooses, also when it
// changes while a dialog is open.
#include "forms_fixture.h"

#include "platform/forms/wfiledialog.h"
#include "platform/forms/wtoolkitlanguage.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kGerman = 7;
constexpr int kEnglish = 9;

// The toolkit language and RUR_UNATTENDED hold for the whole process, so they are put back after
// each test. Doing it in TearDown covers a test that a failed ASSERT leaves early, which would
// otherwise pass German or real dialogs on to the next one.
class ToolkitLanguageTest : public FormsTest {
protected:
    void TearDown() override {
        SetToolkitLanguage(kEnglish);
        setenv("RUR_UNATTENDED", "1", 1);
        FormsTest::TearDown();
    }
};

// A box without a Cancel button gives an empty text, so the test fails on a comparison instead of
// dereferencing null.
std::string cancelText(QDialogButtonBox& box) {
    QPushButton* button = box.button(QDialogButtonBox::Cancel);
    return button ? button->text().toStdString() : std::string();
}

// The texts of the open file dialog's buttons and labels.
std::vector<std::string> fileDialogTexts(QFileDialog& dialog) {
    // findChildren searches the whole tree below the dialog and returns hidden widgets too, so
    // only the visible ones are kept.
    std::vector<std::string> texts;
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->isVisible()) texts.push_back(button->text().toStdString());
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->isVisible()) texts.push_back(label->text().toStdString());
    return texts;
}

// Whole texts are compared: "Cancel" does not match "&Cancel" or a longer text that contains it.
bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace

TEST_F(ToolkitLanguageTest, StandardButtonsSpeakTheChosenLanguage) {
    struct Case {
        int language;
        std::string cancel, save;
    };
    for (const Case& c : {Case{kGerman, "Abbrechen", "Speichern"}, Case{kEnglish, "Cancel", "Save"}}) {
        ASSERT_TRUE(SetToolkitLanguage(c.language)) << "Qt's translations (qt6-translations-l10n) are missing";
        // The box is built after the switch, so this covers buttons made in the chosen language;
        // the next test covers widgets that already exist.
        QDialogButtonBox box(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
        EXPECT_EQ(cancelText(box), c.cancel);
        EXPECT_EQ(box.button(QDialogButtonBox::Save)->text().toStdString(), c.save);
    }
}

// A file dialog opened in English turns German when the program switches while it is open,
// and English again.
TEST_F(ToolkitLanguageTest, AnOpenFileDialogFollowsTheLanguageSwitch) {
    ASSERT_TRUE(SetToolkitLanguage(kEnglish));
    setenv("RUR_UNATTENDED", "0", 1);  // a real dialog, answered below once it is open
    std::vector<std::string> english, german, back;
    QObject answerer;
    // OpenFile blocks, so this runs from the dialog's own event loop. Until a visible file dialog
    // is found it queues itself again. It captures itself and the text lists by reference, which
    // holds because they outlive the blocking call.
    std::function<void()> answer = [&] {
        QFileDialog* dialog = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<QFileDialog*>(window); candidate && candidate->isVisible())
                dialog = candidate;
        if (!dialog) {
            QTimer::singleShot(0, &answerer, answer);
            return;
        }
        // The three lists are read without returning to the event loop, so the new texts must be
        // in place by the time SetToolkitLanguage returns.
        english = fileDialogTexts(*dialog);
        SetToolkitLanguage(kGerman);
        german = fileDialogTexts(*dialog);
        SetToolkitLanguage(kEnglish);
        back = fileDialogTexts(*dialog);
        // Rejecting ends the blocking OpenFile, which then returns false.
        dialog->reject();
    };
    // Queued before OpenFile, since nothing after that call runs until the dialog is closed.
    QTimer::singleShot(0, &answerer, answer);
    WFileDialog dialog;
    dialog.SetTitle("Import");
    dialog.SetInitialDirectory(dir().string());
    EXPECT_FALSE(dialog.OpenFile());

    EXPECT_TRUE(contains(english, "Cancel")) << ::testing::PrintToString(english);
    EXPECT_TRUE(contains(english, "Look in:")) << ::testing::PrintToString(english);
    EXPECT_TRUE(contains(german, "Abbrechen")) << ::testing::PrintToString(german);
    EXPECT_TRUE(contains(german, "Suchen in:")) << ::testing::PrintToString(german);
    // Finding the German text is not enough, since an English button could have stayed beside it;
    // the old text must be gone too.
    EXPECT_FALSE(contains(german, "Cancel")) << ::testing::PrintToString(german);
    EXPECT_TRUE(contains(back, "Cancel")) << ::testing::PrintToString(back);
    EXPECT_TRUE(contains(back, "Look in:")) << ::testing::PrintToString(back);
    EXPECT_FALSE(contains(back, "Abbrechen")) << ::testing::PrintToString(back);
}

// WWizard: a property sheet that shows one page at a time with Back, Next, Finish, Cancel and
// an optional Help button. It raises PageChange before a page is left (a handler may refuse)
// and PageActivate once a page is current, and passes each button press on as a click of the
// design button the form gave for it, before the sheet acts on the press.
#pragma once

#include "platform/forms/wsheet.h"

#include <array>
#include <string>

class QAbstractButton;
class WCommandButton;

enum class WWizardButton { Back, Next, Finish, Cancel, Help };

// The captions of the sheet's buttons (a program fills them from its UI texts).
struct WWizardTexts {
    std::string back = "< Back";
    std::string next = "Next >";
    std::string finish = "Finish";
    std::string cancel = "Cancel";
    std::string help = "Help";
};

class WWizard : public WPropertySheet {
public:
    // Before Create: the captions and whether the sheet has a Help button.
    void SetButtonTexts(const WWizardTexts& texts) { texts_ = texts; }
    void SetHelpButton(bool on) { withHelp_ = on; }
    // The buttons whose Click chains receive the sheet's presses; any may be null.
    void SetDesignButton(WWizardButton button, WCommandButton* design);

    // The presses, as if the user pressed the button: its design button's click first, then the
    // sheet's move. Next on the last page finishes; Finish and Cancel end the sheet with 1 and 0.
    bool Next();
    bool Back();
    void Finish();
    void Cancel();
    void Help();
    // Makes the page current (PageChange first, which may refuse), as a jump over pages does.
    bool SelectPage(int index) { return SetActivePage(index); }
    bool IsLastPage() const { return GetActivePage() == GetPageCount() - 1; }

    // Enables or disables Back, Next or Finish on the current page. Next and Finish share
    // their place: enabling Finish disables Next and the other way round. The states go back
    // to the defaults (Back from the second page on, Next, Finish on the last page) whenever a
    // page becomes current.
    void EnableButton(WWizardButton button, bool on);
    bool IsButtonEnabled(WWizardButton button) const;
    // Shown on the sheet now (Back from the second page, Finish in place of Next, Help when asked for).
    bool IsButtonShown(WWizardButton button) const;
    QAbstractButton* GetSheetButton(WWizardButton button) const;

protected:
    bool isWizard() const override { return true; }
    void windowCreated() override;
    void pageShown() override;
    // Enter with no button focused presses the button shown in Next's place: Next, or Finish.
    bool pressDefaultButton() override;
    bool hasDefaultButton() const override { return true; }

private:
    static constexpr std::size_t kButtons = 5;
    void pressed(WWizardButton button);
    void showStates();
    void focusPage();

    WWizardTexts texts_;
    bool withHelp_ = false;
    std::array<WCommandButton*, kButtons> design_{};
    std::array<QAbstractButton*, kButtons> sheet_{};
    bool backOn_ = false, nextOn_ = false, finishOn_ = false;
    int shownPage_ = -1;
};

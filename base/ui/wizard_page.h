// What the program's wizards share: their pages (a blank page template of a fixed size in
// dialog units, its controls made from a table when the page is created, its texts taken from
// the UI texts), the captions of the sheet's buttons, and the user event that moves the sheet to
// a page chosen while another page is being left.
#pragma once

#include "platform/forms/wform.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wwizard.h"

#include <utility>
#include <vector>

class WWindow;

class WizardPage : public WModelessDialog {
public:
    WizardPage(const char* name, int width, int height);

protected:
    // Sets each control's text from the UI text of its tag; absent controls are passed over.
    static void setTexts(const std::vector<std::pair<WWindow*, const char*>>& texts);

    // Makes the page's controls from its table when the page is created.
    template <class Page>
    static void onCreate(Page* page, std::vector<WControlEntry> (*table)(Page*))
    {
        page->AddEventHandler(WEvent::Create, page, [page, table](WObject*, WObject*, WEventData*) {
            CreateControls(page, table(page));
            return false;
        });
    }
};

// The user event a wizard posts to itself to jump to the page in its data.
inline constexpr int kWizardSelectPageEvent = 115;

// The captions of Back, Next, Finish, Cancel and Help from the UI texts.
WWizardTexts WizardButtonTexts();

// Moves the wizard to the page the event names; false (nothing done) for any other user event.
bool SelectWizardPage(WWizard& wizard, WEventData* data);

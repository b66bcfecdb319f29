// EmailForm: The e-mail page on tab 4 of the main window.
// The page's controls, queries and handlers come with its own subsystem; until then the page
// is an empty child form that answers the page protocol of the main window.
#pragma once

#include "base/core/contact_page.h"
#include "base/core/contact_services.h"
#include "platform/forms/wform.h"

// The generated layer: the page's dialog resource "ID_EmailForm", without controls yet.
class __EmailForm_Base : public WModelessDialog {
public:
    __EmailForm_Base();
    ~__EmailForm_Base() override;
};

class EmailForm : public __EmailForm_Base, public ContactPage {
public:
    explicit EmailForm(ContactServices& services);
    ~EmailForm() override;

    // Creates the page as a child of the owner (the main window).
    bool Create(WWindow* owner);

    void GotSelected() override;
    void ResubmitQuery(int queryId) override;
    // The e-mail page answers a change of language with its grid layout of that language.
    void UpdateLanguageText(int primaryLanguage) override { UpdateGrid(primaryLanguage); }
    void UpdateGrid(int primaryLanguage);
    // Empties the page's list of mails (the main window does so when it closes).
    void ClearEmailList();

    // The language of the page's texts: 7 German, otherwise English.
    int GetLanguage() const { return language_; }

private:
    ContactServices& services_;
    int language_ = 9;
};

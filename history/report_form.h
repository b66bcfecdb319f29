// ReportForm: The history page on tab 3 of the main window.
// The page's controls, queries and handlers come with its own subsystem; until then the page
// is an empty child form that answers the page protocol of the main window.
#pragma once

#include "base/core/contact_page.h"
#include "base/core/contact_services.h"
#include "platform/forms/wform.h"

// The generated layer: the page's dialog resource "ID_ReportForm", without controls yet.
class __ReportForm_Base : public WModelessDialog {
public:
    __ReportForm_Base();
    ~__ReportForm_Base() override;
};

class ReportForm : public __ReportForm_Base, public ContactPage {
public:
    explicit ReportForm(ContactServices& services);
    ~ReportForm() override;

    // Creates the page as a child of the owner (the main window).
    bool Create(WWindow* owner);

    void GotSelected() override;
    void ResubmitQuery(int queryId) override;
    void UpdateLanguageText(int primaryLanguage) override;
    // Applies the grid's column and sort settings of the page's language.
    void UpdateGrid();

    // The language of the page's texts: 7 German, otherwise English.
    int GetLanguage() const { return language_; }

private:
    ContactServices& services_;
    int language_ = 9;
};

// Terms over a pair of option buttons: SearchTermRadioButton asks for a flag column to be set
// when its button is checked (its partner is the other choice), and SearchTermDefaultPerson is
// the same term whose choice survives every clearing (the search page's "default person only").
#pragma once

#include "search/terms/search_term_base.h"

#include <string>

class SearchTermRadioButton : public SearchTermBase {
public:
    SearchTermRadioButton(CheckControl* control, CheckControl* partner, std::string name, std::string caption,
                          std::string field);
    ~SearchTermRadioButton() override;

    bool IsChecked() const { return checked_; }
    void SetChecked(bool checked) { checked_ = checked; }  // the buttons are left alone
    CheckControl* GetPartner() const { return partner_; }

    bool BuildSQL() override;
    // Checks the button as stored and its partner the other way.
    bool UpdateControl() override;
    // Unchecks the term, so its partner becomes checked.
    void Clear() override;

protected:
    bool SaveValues(search::StcWriter& writer) override;
    bool LoadValues(search::StcReader& reader) override;
    void ControlDestroyed(TermControl* control) override;

private:
    CheckControl* Button() const { return static_cast<CheckControl*>(GetControl()); }

    std::string field_;
    bool checked_ = false;
    CheckControl* partner_ = nullptr;
};

class SearchTermDefaultPerson : public SearchTermRadioButton {
public:
    using SearchTermRadioButton::SearchTermRadioButton;
    void Clear() override {}  // the person choice is kept
};

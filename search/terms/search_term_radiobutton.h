// Terms over a pair of option buttons: SearchTermRadioButton asks for a flag column to be set
// when its button is checked (its partner is the other choice), and SearchTermDefaultPerson is
// the same term whose choice survives every clearing (the search page's "default person only").
#pragma once

#include "search/terms/search_term_flag.h"

#include <string>

class SearchTermRadioButton : public SearchTermFlag {
public:
    SearchTermRadioButton(CheckControl* control, CheckControl* partner, std::string name, std::string caption,
                          std::string field);
    ~SearchTermRadioButton() override;

    CheckControl* GetPartner() const { return partner_; }

    // Checks the button as stored and its partner the other way; so clearing, which unchecks
    // the term, checks its partner.
    bool UpdateControl() override;

protected:
    void ControlDestroyed(TermControl* control) override;

private:
    CheckControl* partner_ = nullptr;
};

class SearchTermDefaultPerson : public SearchTermRadioButton {
public:
    using SearchTermRadioButton::SearchTermRadioButton;
    void Clear() override {}  // the person choice is kept
};

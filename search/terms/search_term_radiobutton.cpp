// Condition and wording of the option-button terms.
#include "search/terms/search_term_radiobutton.h"

// Keeps two option buttons opposite: the term writes its stored state to its own button and the
// inverse to the partner, then rebuilds its condition.
SearchTermRadioButton::SearchTermRadioButton(CheckControl* control, CheckControl* partner, std::string name,
                                             std::string caption, std::string field)
    : SearchTermFlag(control, std::move(name), std::move(caption), std::move(field)), partner_(partner)
{
    if (partner_)
        partner_->AddWatcher(this);
    BuildSQL();
}

SearchTermRadioButton::~SearchTermRadioButton()
{
    if (partner_)
        partner_->RemoveWatcher(this);
}

bool SearchTermRadioButton::UpdateControl()
{
    if (Flag())
        Flag()->SetChecked(checked_);
    if (partner_)
        partner_->SetChecked(!checked_);
    SetModified(true);
    return BuildSQL();
}

void SearchTermRadioButton::ControlDestroyed(TermControl* control)
{
    // Once forgotten here, the partner is skipped by UpdateControl and the destructor, which would
    // otherwise call a destroyed control.
    if (control == partner_)
        partner_ = nullptr;
    SearchTermBase::ControlDestroyed(control);
}

// Condition and wording of the option-button terms.
#include "search/terms/search_term_radiobutton.h"

#include "search/terms/search_term_texts.h"

SearchTermRadioButton::SearchTermRadioButton(CheckControl* control, CheckControl* partner, std::string name,
                                             std::string caption, std::string field)
    : SearchTermBase(control, std::move(name), std::move(caption)), field_(std::move(field)), partner_(partner)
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

bool SearchTermRadioButton::BuildSQL()
{
    SetSQL({});
    SetDisplayText({});
    if (!Button())
        return true;
    checked_ = Button()->IsChecked();
    if (!checked_)
        return true;
    std::string sql = field_ + " > 0";
    std::string display = GetCaption() + " " + GetUiText(search::kTagIsSet);
    if (IsNegated()) {
        sql = "not (" + sql + ")";
        display = GetUiText(search::kTagNot) + " (" + display + ")";
    }
    SetDisplayText(std::move(display));
    SetSQL(std::move(sql));
    return true;
}

bool SearchTermRadioButton::UpdateControl()
{
    if (Button())
        Button()->SetChecked(checked_);
    if (partner_)
        partner_->SetChecked(!checked_);
    SetModified(true);
    return BuildSQL();
}

void SearchTermRadioButton::Clear()
{
    checked_ = false;
    UpdateControl();
}

bool SearchTermRadioButton::SaveValues(search::StcWriter& writer)
{
    writer.WriteValue(checked_ ? "1" : "0");
    return true;
}

bool SearchTermRadioButton::LoadValues(search::StcReader& reader)
{
    checked_ = reader.Next() == "1";
    return UpdateControl();
}

void SearchTermRadioButton::ControlDestroyed(TermControl* control)
{
    if (control == partner_)
        partner_ = nullptr;
    SearchTermBase::ControlDestroyed(control);
}

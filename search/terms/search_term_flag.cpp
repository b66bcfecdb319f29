// Condition and wording of a flag term, and its saved value.
#include "search/terms/search_term_flag.h"

#include "search/terms/search_term_texts.h"

// Keeps one yes/no value in step with a check control and turns it into a "field > 0" condition.
// BuildSQL takes the value from the control, so Clear and LoadValues set checked_ first and then
// call UpdateControl to carry it there.
SearchTermFlag::SearchTermFlag(CheckControl* control, std::string name, std::string caption, std::string field)
    : SearchTermBase(control, std::move(name), std::move(caption)), field_(std::move(field))
{
}

bool SearchTermFlag::BuildSQL()
{
    SetSQL({});
    SetDisplayText({});
    if (!Flag())
        return true;
    checked_ = Flag()->IsChecked();
    // An unticked box asks for nothing, even when the term is negated.
    if (!checked_)
        return true;
    std::string sql = field_ + " > 0";
    std::string display = GetCaption() + " " + GetUiText(search::kTagIsSet);
    if (IsNegated()) {
        sql = NegatedCondition("(" + sql + ")");
        display = GetUiText(search::kTagNot) + " (" + display + ")";
    }
    SetDisplayText(std::move(display));
    SetSQL(std::move(sql));
    return true;
}

void SearchTermFlag::Clear()
{
    checked_ = false;
    UpdateControl();
}

bool SearchTermFlag::SaveValues(search::StcWriter& writer)
{
    writer.WriteValue(checked_ ? "1" : "0");
    return true;
}

bool SearchTermFlag::LoadValues(search::StcReader& reader)
{
    // Any text other than "1" counts as unticked.
    checked_ = reader.Next() == "1";
    return UpdateControl();
}

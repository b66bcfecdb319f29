// Conditions and wordings of the check-box and has-value terms.
#include "search/terms/search_term_checkbox.h"

#include "search/terms/search_term_texts.h"

#include <algorithm>
#include <cctype>

// Builds conditions from ticked check boxes: the plain box uses the flag condition of its base
// class, while the has-value term tests a list of columns for content and joins the tests with one
// operator. A value set in a term reaches the condition by way of the control, so UpdateControl
// writes it into the box before BuildSQL reads it back. Operator words for this term and for the
// collection pass through NormalizedOperator.
SearchTermCheckBox::SearchTermCheckBox(CheckControl* control, std::string name, std::string caption,
                                       std::string field)
    : SearchTermFlag(control, std::move(name), std::move(caption), std::move(field))
{
    BuildSQL();
}

bool SearchTermCheckBox::UpdateControl()
{
    if (!Flag())
        return true;
    // Must come before BuildSQL, which overwrites checked_ with the state of the box; otherwise a
    // loaded or cleared value would be lost.
    Flag()->SetChecked(checked_);
    SetModified(true);
    return BuildSQL();
}

SearchTermHasValue::SearchTermHasValue(CheckControl* control, std::string name, std::string fieldCaption,
                                       std::string field)
    : SearchTermCheckBox(control, std::move(name), std::string(), std::string())
{
    AddField(std::move(field), std::move(fieldCaption));
    // The base constructor has already built through the flag version, as this class's override is
    // not reached during base construction; this build replaces that result.
    BuildSQL();
}

bool SearchTermHasValue::AddField(std::string field, std::string caption)
{
    return AppendField(fields_, fieldCaptions_, std::move(field), std::move(caption));
}

bool SearchTermHasValue::SetOperator(const std::string& op)
{
    const std::string normalized = NormalizedOperator(op);
    if (normalized.empty())
        return false;
    if (normalized != operator_) {
        operator_ = normalized;
        SetModified(true);
    }
    return true;
}

bool SearchTermHasValue::BuildSQL()
{
    SetSQL({});
    SetDisplayText({});
    if (!Flag())
        return true;
    checked_ = Flag()->IsChecked();
    if (fields_.empty() || !checked_)
        return true;
    std::vector<std::string> conditions;
    std::vector<std::string> wordings;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const std::string& f = fields_[i];
        // For a column "note" this gives "(not note is null and not note = '')", or "(not note is
        // null )" when empty text counts as a value.
        conditions.push_back("(not " + f + " is null " + (checkEmpty_ ? "and not " + f + " = '')" : std::string(")")));
        wordings.push_back(fieldCaptions_[i] + " " + GetUiText(search::kTagHasValue));
    }
    SetFieldsCondition(conditions, " " + operator_ + " ", wordings,
                       " " + GetUiText(std::string(search::kTagOperatorPrefix) + operator_) + " ");
    return true;
}

std::string NormalizedOperator(const std::string& op)
{
    const std::size_t first = op.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const std::size_t last = op.find_last_not_of(" \t\r\n");
    std::string word = op.substr(first, last - first + 1);
    // Taken as unsigned char because std::tolower is undefined for negative values, which a plain
    // char above 127 can have.
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return (word == "and" || word == "or") ? word : std::string();
}

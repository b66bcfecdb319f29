// Conditions and wordings of the check-box and has-value terms.
#include "search/terms/search_term_checkbox.h"

#include "search/terms/search_term_texts.h"

#include <algorithm>
#include <cctype>

SearchTermCheckBox::SearchTermCheckBox(CheckControl* control, std::string name, std::string caption,
                                       std::string field)
    : SearchTermBase(control, std::move(name), std::move(caption)), field_(std::move(field))
{
    BuildSQL();
}

bool SearchTermCheckBox::BuildSQL()
{
    SetSQL({});
    SetDisplayText({});
    if (!Box())
        return true;
    checked_ = Box()->IsChecked();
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

bool SearchTermCheckBox::UpdateControl()
{
    if (!Box())
        return true;
    Box()->SetChecked(checked_);
    SetModified(true);
    return BuildSQL();
}

void SearchTermCheckBox::Clear()
{
    checked_ = false;
    UpdateControl();
}

bool SearchTermCheckBox::SaveValues(search::StcWriter& writer)
{
    writer.WriteValue(checked_ ? "1" : "0");
    return true;
}

bool SearchTermCheckBox::LoadValues(search::StcReader& reader)
{
    checked_ = reader.Next() == "1";
    return UpdateControl();
}

SearchTermHasValue::SearchTermHasValue(CheckControl* control, std::string name, std::string fieldCaption,
                                       std::string field)
    : SearchTermCheckBox(control, std::move(name), std::string(), std::string())
{
    AddField(std::move(field), std::move(fieldCaption));
    BuildSQL();
}

bool SearchTermHasValue::AddField(std::string field, std::string caption)
{
    if (field.empty())
        return false;
    caption = WithoutColon(caption.empty() ? field : std::move(caption));
    fields_.push_back(std::move(field));
    fieldCaptions_.push_back(std::move(caption));
    return true;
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
    if (!Box())
        return true;
    checked_ = Box()->IsChecked();
    if (fields_.empty() || !checked_)
        return true;
    std::vector<std::string> conditions;
    std::vector<std::string> wordings;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const std::string& f = fields_[i];
        conditions.push_back("(not " + f + " is null " + (checkEmpty_ ? "and not " + f + " = '')" : std::string(")")));
        wordings.push_back(fieldCaptions_[i] + " " + GetUiText(search::kTagHasValue));
    }
    std::string sql = "(" + JoinTexts(conditions, " " + operator_ + " ") + ")";
    std::string display =
        JoinTexts(wordings, " " + GetUiText(std::string(search::kTagOperatorPrefix) + operator_) + " ");
    if (fields_.size() > 1)
        display = "(" + display + ")";
    if (IsNegated()) {
        sql = "not " + sql;
        display = GetUiText(search::kTagNot) + " " + display;
    }
    SetDisplayText(std::move(display));
    SetSQL(std::move(sql));
    return true;
}

std::string NormalizedOperator(const std::string& op)
{
    const std::size_t first = op.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const std::size_t last = op.find_last_not_of(" \t\r\n");
    std::string word = op.substr(first, last - first + 1);
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return (word == "and" || word == "or") ? word : std::string();
}

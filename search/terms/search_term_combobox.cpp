// Conditions and wordings of the list term.
#include "search/terms/search_term_combobox.h"

#include "search/terms/search_term_texts.h"

#include <charconv>
#include <limits>

SearchTermComboBox::SearchTermComboBox(ListControl* control, std::string name, std::string fieldCaption,
                                       std::string field, std::string lookupTable)
    : SearchTermBase(control, std::move(name), std::string()), lookupTable_(std::move(lookupTable))
{
    AddField(std::move(field), std::move(fieldCaption));
    BuildSQL();
}

bool SearchTermComboBox::AddField(std::string field, std::string caption)
{
    return AppendField(fields_, fieldCaptions_, std::move(field), std::move(caption));
}

bool SearchTermComboBox::BuildSQL()
{
    SetSQL({});
    SetDisplayText({});
    value_ = 0;
    if (!List() || fields_.empty())
        return true;
    // Every entry is a choice wherever it stands in the list; only the empty entry (row 0 of
    // a lookup list, the empty first item of a list the page fills) has no key above 0.
    const int chosen = List()->GetSelectedIndex();
    if (chosen < 0)
        return true;
    const std::int64_t key = List()->GetItemKey(chosen);
    if (key <= 0 || key > std::numeric_limits<std::int32_t>::max())
        return true;
    value_ = static_cast<std::int32_t>(key);

    const std::string itemText = List()->GetItemText(chosen);
    std::vector<std::string> conditions;
    std::vector<std::string> wordings;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        conditions.push_back(fields_[i] + " = " + std::to_string(value_));
        wordings.push_back(fieldCaptions_[i] + " = \"" + itemText + "\"");
    }
    SetFieldsCondition(conditions, " or ", wordings, " " + GetUiText(search::kTagOr) + " ");
    return true;
}

bool SearchTermComboBox::UpdateControl()
{
    if (!List())
        return true;
    int index = -1;
    for (int i = 0; i < List()->GetCount() && index < 0; ++i) {
        if (List()->GetItemKey(i) == value_)
            index = i;
    }
    List()->SetSelectedIndex(index);
    SetModified(true);
    return BuildSQL();
}

void SearchTermComboBox::Clear()
{
    value_ = 0;
    UpdateControl();
}

bool SearchTermComboBox::SaveValues(search::StcWriter& writer)
{
    writer.WriteValue(std::to_string(value_));
    return true;
}

bool SearchTermComboBox::LoadValues(search::StcReader& reader)
{
    value_ = PositiveNumberOf(reader.Next());
    return UpdateControl();
}

std::int32_t PositiveNumberOf(const std::string& text)
{
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return 0;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    (void)end;  // trailing text is ignored, as a leading number is read
    return (error == std::errc() && value > 0) ? value : 0;
}

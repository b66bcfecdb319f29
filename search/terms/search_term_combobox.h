// SearchTermComboBox: a lookup list chosen in a drop-down list; the condition compares one or
// more id columns with the key of the chosen list row. The empty entry (key 0) means "no
// choice"; every other entry is one, the first of the list as well.
#pragma once

#include "search/terms/search_term_base.h"

#include <cstdint>
#include <string>
#include <vector>

class SearchTermComboBox : public SearchTermBase {
public:
    SearchTermComboBox(ListControl* control, std::string name, std::string fieldCaption, std::string field,
                       std::string lookupTable);

    bool AddField(std::string field, std::string caption);  // false for an empty field
    std::int32_t GetValue() const { return value_; }
    void SetValue(std::int32_t value) { value_ = value; }
    std::string GetLookupTable() const { return lookupTable_; }

    bool BuildSQL() override;
    bool UpdateControl() override;
    void Clear() override;

protected:
    bool SaveValues(search::StcWriter& writer) override;
    bool LoadValues(search::StcReader& reader) override;

private:
    ListControl* List() const { return static_cast<ListControl*>(GetControl()); }

    std::int32_t value_ = 0;
    std::vector<std::string> fields_;
    std::vector<std::string> fieldCaptions_;
    std::string lookupTable_;
};

// A whole positive number read from the start of a text (as saved records hold keys), else 0.
std::int32_t PositiveNumberOf(const std::string& text);

// SearchTermFlag: a term over a check control that asks for a flag column to be set (> 0)
// while the control is checked and for nothing while it is not. The check-box and the
// option-button terms build on it and differ in how they write a value back into controls.
#pragma once

#include "search/terms/search_term_base.h"

#include <string>

class SearchTermFlag : public SearchTermBase {
public:
    SearchTermFlag(CheckControl* control, std::string name, std::string caption, std::string field);

    bool IsChecked() const { return checked_; }
    void SetChecked(bool checked) { checked_ = checked; }  // the control is left alone
    std::string GetField() const { return field_; }

    bool BuildSQL() override;
    // Unchecks the term and writes that into the control.
    void Clear() override;

protected:
    bool SaveValues(search::StcWriter& writer) override;
    bool LoadValues(search::StcReader& reader) override;

    CheckControl* Flag() const { return static_cast<CheckControl*>(GetControl()); }
    bool checked_ = false;

private:
    std::string field_;
};

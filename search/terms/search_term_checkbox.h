// Terms over check boxes: SearchTermCheckBox asks for a flag column to be set (> 0) when its
// box is ticked and for nothing when it is not; SearchTermHasValue asks for one or more
// columns to hold a value (not NULL and, unless told otherwise, not empty), joined by "and" or
// "or".
#pragma once

#include "search/terms/search_term_flag.h"

#include <string>
#include <vector>

class SearchTermCheckBox : public SearchTermFlag {
public:
    SearchTermCheckBox(CheckControl* control, std::string name, std::string caption, std::string field);

    bool UpdateControl() override;
};

class SearchTermHasValue : public SearchTermCheckBox {
public:
    SearchTermHasValue(CheckControl* control, std::string name, std::string fieldCaption, std::string field);

    bool AddField(std::string field, std::string caption);  // false for an empty field
    // Lower-cased and trimmed; only "and" and "or" are accepted. A change marks the term.
    bool SetOperator(const std::string& op);
    std::string GetOperator() const { return operator_; }
    void SetCheckEmpty(bool checkEmpty) { checkEmpty_ = checkEmpty; }

    bool BuildSQL() override;

private:
    std::vector<std::string> fields_;
    std::vector<std::string> fieldCaptions_;
    std::string operator_ = "and";
    bool checkEmpty_ = true;
};

// The operator word of a join, lower-cased and trimmed, when it is "and" or "or"; else empty.
std::string NormalizedOperator(const std::string& op);

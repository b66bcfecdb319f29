// The widths of a list's columns, sized to their content: each column as wide as its widest
// value when the table has room, else the columns that may wrap share what the others leave
// in proportion to how much text they hold, none narrower than its longest unbreakable piece.
#pragma once

#include <vector>

namespace writer {

struct ColumnNeed {
    double least = 0;     // the longest piece that is never broken (a word, a phone number)
    double widest = 0;    // the widest value on one line
    double percent = 0;   // the share of the table that the template fixed; 0 for none
};

// The widths for the table's width; they fill it. When the least widths alone do not fit,
// they are still given (the caller shrinks the type and asks again).
std::vector<double> ColumnWidths(const std::vector<ColumnNeed>& columns, double tableWidth);

// The least width the columns need together.
double LeastTableWidth(const std::vector<ColumnNeed>& columns, double tableWidth);

}  // namespace writer

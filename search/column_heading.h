// The heading a result grid shows over a result column, in the program's current language.
// The grids show it, and the column and sort choosers list the columns by it.
#pragma once

#include <string>

// Its caption among the UI texts ("searchgrid_" and the column name), else the name with
// blanks for its underscores.
std::string ColumnHeading(const std::string& name);

// The heading a result grid shows over a result column, in the program's current language.
// The grids show it, and the column and sort choosers list the columns by it.
#pragma once

#include <string>

class WGrid;

// Its caption among the UI texts ("searchgrid_" and the column name), else the name with
// blanks for its underscores.
std::string ColumnHeading(const std::string& name);
// Whether the result column holds a flag (0 or 1) that the grids show as a tick.
bool IsTickColumn(const std::string& name);
// Titles each column of a grid filled from a result with its heading, and ticks its flags.
void ShowColumnHeadings(WGrid& grid);

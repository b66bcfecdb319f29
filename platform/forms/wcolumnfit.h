// The widths of a grid's columns that share the grid's width: every such column gets at least
// what its values and title need while the grid has room for that, and the room left over is
// shared among them; when the room is short, the narrow columns (dates, phone numbers) stay
// whole and only the widest ones give way, down to a least width.
#pragma once

#include <vector>

// needed: the width each sharing column needs to show its values whole; available: the room
// the sharing columns have together (the grid's width less the columns of fixed width);
// least: the narrowest a column is made. The widths add up to `available` whenever that is at
// least `least` per column.
std::vector<int> FitColumnWidths(const std::vector<int>& needed, int available, int least);

// The address picker's window-free rules: the statement that lays out its grid (the configured
// statement made to return no rows but all its columns), the width of the grid columns and the
// type-ahead search over the values of one column.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace addressadmin {

// Columns 1 to 4 of the picker's statement are not shown: 1 is the address id.
inline constexpr int kPickerHiddenColumns = 4;
inline constexpr int kPickerTypeAheadMs = 1000;

// Position of the first "ORDER BY" (any case), or npos.
std::size_t FindOrderBy(std::string_view sql, std::string_view keyword = "ORDER BY");

// The statement cut before its ORDER BY, with " and address.addressid = 0" appended.
std::string PickerLayoutStatement(std::string_view sql);

// Width of each of the grid columns: (grid width - 10) / count, whole units; 0 without columns.
int PickerColumnWidth(int gridWidth, int columnCount);

// The character the grid adds to the type-ahead text: a to z in upper case, the rest as typed.
char TypeAheadCharacter(char typed);

// The first row after current (0-based) whose value is longer than the typed text and begins
// with it, case ignored (letters of UTF-8 text compared by their folded form); none when no row
// after the current one matches.
std::optional<std::size_t> FindTypeAheadRow(const std::vector<std::string>& values, std::size_t current,
                                             std::string_view typed);

}  // namespace addressadmin

// The print-data file format: a header line of column names and one line per row with every
// value between double quotes, joined by the list separator, each line ending in CR LF. Values
// keep separators and line breaks; a double quote inside a value becomes an apostrophe, so the
// only double quotes of a data line are those around its values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace printcore {

// The value rule: every double quote becomes an apostrophe, nothing else changes.
std::string PrintDataValue(std::string_view value);

// Appends the header line: the names joined by the separator, unquoted, then CR LF.
void AppendPrintDataHeader(std::string& out, const std::vector<std::string>& names, std::string_view separator);

// Appends one data line: each value (already under the value rule or not: the rule is applied)
// between double quotes, joined by the separator, then CR LF.
void AppendPrintDataLine(std::string& out, const std::vector<std::string>& values, std::string_view separator);

}  // namespace printcore

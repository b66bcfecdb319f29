// Reading the print-data file as the export writes it: a header of column names joined by the
// list separator, then one line per record of double-quoted values (which hold no double quote
// but may hold separators and line breaks), every line ending in CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace writer {

struct PrintData {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> records;

    // The column's index, names compared without regard to case; -1 when there is none.
    int ColumnIndex(std::string_view name) const;
};

// Parses the text. The separator is taken from the first record (the text between its first
// two values); `fallbackSeparator` serves for files of one column. False with the reason (and
// the line) when the text is not such a file or holds no record.
bool ParsePrintData(std::string_view text, std::string_view fallbackSeparator, PrintData& data, std::string& reason);

}  // namespace writer

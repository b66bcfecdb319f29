// Writing a list as PDF, page by page: the part before the table on the first page, then the
// rows, each page filled with the rows that fit and opened with the table's heading rows; the
// part after the table at the end. The columns are sized to their content; a phone number, an
// e-mail or a web address is never broken, nor a word unless the type, shrunk to seven tenths,
// still leaves no room. The table's look (type, padding, background, border, widths that the
// template fixed) is taken from the rich-text engine's reading of the template with one row.
#pragma once

#include "writer/core/template_merge.h"

#include <string>

namespace writer {

enum class ListOutcome { Written, Failed, NotAList };

// Failed comes with the reason; NotAList when the table is not one this layout draws (cells
// that span columns or rows, a table in a table, a heading taller than a page): the caller
// prints the merged document whole then. No file is left under the target's name unless Written.
ListOutcome WriteListPdf(const MergedList& list, const std::string& path, std::string& reason);

}  // namespace writer

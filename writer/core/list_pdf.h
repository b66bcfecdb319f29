// Writing a list as PDF, page by page: the part before the table on the first page, then the
// rows, each page filled with the rows that fit and opened with the table's heading rows; the
// part after the table at the end. The columns are sized to their content; a phone number, an
// e-mail or a web address is never broken, nor a word unless the type, shrunk to seven tenths,
// still leaves no room. The table's look (type, padding, background, border, widths that the
// template fixed) is taken from the rich-text engine's reading of the template with one row.
#pragma once

#include "writer/core/pdf_file.h"
#include "writer/core/template_merge.h"

#include <string>

namespace writer {

enum class ListOutcome { Written, Failed, NotAList };

// The rows are merged from the print data record by record, in a pass that measures them all
// (a second one when the type must shrink) and one that draws them: only one row is held at a
// time. Failed comes with the reason; NotAList when the table is not one this layout draws
// (cells that span columns or rows, a table in a table, a heading taller than a page): the
// caller prints the merged document whole then. No file is left under the target's name
// unless Written. The name the report got goes to *written (WritePdfFile).
ListOutcome WriteListPdf(const MergedList& list, MergedRecords& rows, const std::string& path,
                         const WriteProgress& progress, std::string& reason, std::string* written = nullptr);

}  // namespace writer

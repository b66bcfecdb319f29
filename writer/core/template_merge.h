// Merging print data into an HTML document template. A merge field is a column name in double
// braces ("{{Company}}"); values go in as text, HTML-escaped, line breaks as <br>. A table row
// holding merge fields is repeated once per record (fields elsewhere take the first record);
// a template without such a row is repeated whole once per record, a page break between.
#pragma once

#include "writer/core/print_data_reader.h"

#include <functional>
#include <string>
#include <string_view>

namespace writer {

// The value as HTML text.
std::string EscapeHtml(std::string_view value);

// The merged HTML; false with the reason when a field is not closed, empty or names no column.
// `merged` is told the number of each record once it is merged (from 1).
bool MergeTemplate(std::string_view html, const PrintData& data, std::string& out, std::string& reason,
                   const std::function<void(std::size_t record)>& merged = {});

}  // namespace writer

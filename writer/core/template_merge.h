// Merging print data into an HTML document template. A merge field is a column name in double
// braces ("{{Company}}"); values go in as text, HTML-escaped, line breaks as <br>. A table row
// holding merge fields is repeated once per record (fields elsewhere take the first record);
// a template without such a row is repeated whole once per record, a page break between.
#pragma once

#include "writer/core/print_data_reader.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace writer {

// The value as HTML text.
std::string EscapeHtml(std::string_view value);

// The text with its ASCII letters in lower case (for finding tags and attributes).
std::string LowerAscii(std::string_view text);

// The merged HTML; false with the reason when a field is not closed, empty or names no column.
// `merged` is told the number of each record once it is merged (from 1).
bool MergeTemplate(std::string_view html, const PrintData& data, std::string& out, std::string& reason,
                   const std::function<void(std::size_t record)>& merged = {});

// A list template merged in parts, for a layout that fills each page row by row: a template
// whose one row with fields is the last row of its table, the rows before it holding none.
struct MergedList {
    std::string head;                  // up to and with the body tag (the style); empty without one
    std::string before;                // from the start up to the table tag (the first record's fields)
    std::string table;                 // the table tag
    std::string headingRows;           // the rows before the repeated one
    std::vector<std::string> rows;     // the repeated row, once per record
    std::string after;                 // from the end of the table on (the first record's fields)
};

// False with an empty reason when the template is not such a list; with the reason when a
// field is wrong.
bool MergeList(std::string_view html, const PrintData& data, MergedList& out, std::string& reason,
               const std::function<void(std::size_t record)>& merged = {});

// A template without a repeated row merged once per record: the document around the body
// (its head with the style) and the body of each record.
struct MergedDocuments {
    std::string head;                  // up to and with the body tag
    std::vector<std::string> bodies;   // one per record
    std::string tail;                  // from the closing body tag on
};

// False with an empty reason when the template has a repeated row.
bool MergeDocuments(std::string_view html, const PrintData& data, MergedDocuments& out, std::string& reason,
                    const std::function<void(std::size_t record)>& merged = {});

}  // namespace writer

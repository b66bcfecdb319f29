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

// A piece of a template split at its merge fields, filled with one record after another.
class FieldText {
public:
    // False with the reason when a field is not closed, empty or names no column.
    bool Split(std::string_view html, const std::vector<std::string>& columns, std::string& reason);
    // The piece with the record's values in its fields.
    std::string Fill(const std::vector<std::string>& record) const;
    void AppendFilled(std::string& out, const std::vector<std::string>& record) const;

private:
    struct Piece {
        std::string text;
        int column = -1;  // -1: plain text
    };
    std::vector<Piece> pieces_;
};

// The merged HTML; false with the reason when a field is not closed, empty or names no column.
// `merged` is told the number of each record once it is merged (from 1).
bool MergeTemplate(std::string_view html, const PrintData& data, std::string& out, std::string& reason,
                   const std::function<void(std::size_t record)>& merged = {});

// A list template, for a layout that fills each page row by row: a template whose one row with
// fields is the last row of its table, the rows before it holding none. Fields outside the row
// take the first record.
struct ListTemplate {
    FieldText head;           // up to and with the body tag (the style); empty without one
    FieldText before;         // from there up to the table tag
    std::string table;        // the table tag
    std::string headingRows;  // the rows before the repeated one
    FieldText row;            // the repeated row
    FieldText after;          // from the end of the table on
};

// False with an empty reason when the template is not such a list; with the reason when a
// field is wrong.
bool SplitList(std::string_view html, const std::vector<std::string>& columns, ListTemplate& out, std::string& reason);

// A list's parts around its rows, merged with the first record.
struct MergedList {
    std::string head;         // up to and with the body tag (the style); empty without one
    std::string before;       // from the start up to the table tag
    std::string table;        // the table tag
    std::string headingRows;  // the rows before the repeated one
    std::string firstRow;     // the repeated row of the first record
    std::string after;        // from the end of the table on
};
MergedList MergeListParts(const ListTemplate& list, const std::vector<std::string>& first);

// A template without a repeated row, merged once per record: the document around the body (its
// head with the style, merged with the first record) and the body of each record.
struct DocumentTemplate {
    FieldText head;  // up to and with the body tag
    FieldText body;
    FieldText tail;  // from the closing body tag on
};

// False with an empty reason when the template has a repeated row.
bool SplitDocuments(std::string_view html, const std::vector<std::string>& columns, DocumentTemplate& out,
                    std::string& reason);

// A piece merged with each record of the print data in turn, as often as the caller rewinds.
class MergedRecords {
public:
    MergedRecords(PrintDataReader& reader, const FieldText& text) : reader_(reader), text_(text) {}

    // From the first record on, hands each record merged to `each` (its number from 1 in
    // count()). False with the reason at a fault of the print data, and as soon as `each`
    // returns false.
    bool ForEach(std::string& reason, const std::function<bool(const std::string& merged)>& each);
    // The records merged since the pass began.
    std::size_t count() const { return reader_.recordsRead(); }

private:
    PrintDataReader& reader_;
    const FieldText& text_;
    std::vector<std::string> record_;
};

}  // namespace writer

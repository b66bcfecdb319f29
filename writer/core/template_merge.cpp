// The template merge: fields, repeated rows, repeated documents.
#include "writer/core/template_merge.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace writer {

namespace {

// The table rows (start and end offsets) that hold a merge field.
std::vector<std::pair<std::size_t, std::size_t>> repeatedRows(std::string_view html)
{
    // Tags are looked for in the lower-case copy and fields in the original; LowerAscii changes
    // the text byte by byte, so an offset found in one holds in the other.
    const std::string lower = LowerAscii(html);
    std::vector<std::pair<std::size_t, std::size_t>> rows;
    std::size_t at = 0;
    for (;;) {
        std::size_t open = lower.find("<tr", at);
        // Only a tr tag followed by its closing bracket or a blank counts as a row; a longer tag
        // name that merely begins with these letters, such as track, is passed over.
        while (open != std::string::npos && open + 3 < lower.size() && lower[open + 3] != '>' &&
               !std::isspace(static_cast<unsigned char>(lower[open + 3])))
            open = lower.find("<tr", open + 3);
        if (open == std::string::npos)
            return rows;
        const std::size_t close = lower.find("</tr>", open);
        if (close == std::string::npos)
            return rows;
        const std::size_t end = close + 5;
        if (html.substr(open, end - open).find("{{") != std::string_view::npos)
            rows.emplace_back(open, end);
        // The search resumes behind the row, so the ranges come out in ascending order and never
        // overlap; MergeTemplate relies on this when it copies the text between them.
        at = end;
    }
}

// Where the body's content starts and ends; the whole text when it has no body tags.
std::pair<std::size_t, std::size_t> bodyRange(std::string_view html)
{
    const std::string lower = LowerAscii(html);
    const std::size_t bodyTag = lower.find("<body");
    if (bodyTag != std::string::npos) {
        const std::size_t tagEnd = lower.find('>', bodyTag);
        const std::size_t closeTag = lower.rfind("</body>");
        // The closing tag must lie behind the opening one, or the length SplitDocuments computes
        // as end minus start would wrap round. A template with just one of the two tags is treated
        // as having none.
        if (tagEnd != std::string::npos && closeTag != std::string::npos && closeTag > tagEnd)
            return {tagEnd + 1, closeTag};
    }
    return {0, html.size()};
}

// MergeTemplate starts a new table after this many records: 250 records make tables of 100, 100
// and 50 rows.
constexpr std::size_t kRowsPerTable = 100;

// The table tag that holds the row at `row` and what stands between it and the row (the
// heading rows), with their fields left as they are; empty when the row stands in no table.
std::string tableOpening(std::string_view html, std::size_t row)
{
    // Only the text before the row is searched, so rfind gives the nearest table tag ahead of it.
    // A closing tag found after that one means the table ended before the row.
    const std::string lower = LowerAscii(html.substr(0, row));
    const std::size_t open = lower.rfind("<table");
    if (open == std::string::npos || lower.find("</table", open) != std::string::npos)
        return {};
    const std::string_view opening = html.substr(open, row - open);
    // The heading holds no fields (it would need merging); then the table tag alone is repeated.
    if (opening.find("{{") != std::string_view::npos)
        return std::string(html.substr(open, lower.find('>', open) + 1 - open));
    return std::string(opening);
}

}  // namespace

std::string LowerAscii(std::string_view text)
{
    std::string lower(text);
    // The parameter is unsigned because std::tolower is undefined for negative values, which the
    // bytes of UTF-8 letters are where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

std::string EscapeHtml(std::string_view value)
{
    std::string out;
    out.reserve(value.size() + 8);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        case '\r':
            // CR LF is one line break: the LF is skipped here, or it would add a second one. A CR
            // or LF on its own also gives one.
            if (i + 1 < value.size() && value[i + 1] == '\n')
                ++i;
            out += "<br>";
            break;
        case '\n': out += "<br>"; break;
        default: out += c;
        }
    }
    return out;
}

// Plain text and fields alternate in pieces_, with plain text first and last: "Dear {{Name}},"
// becomes "Dear ", the column of Name, and ",". After false, pieces_ holds only what came before
// the fault and is not fit for filling.
bool FieldText::Split(std::string_view html, const std::vector<std::string>& columns, std::string& reason)
{
    pieces_.clear();
    std::size_t at = 0;
    for (;;) {
        const std::size_t open = html.find("{{", at);
        if (open == std::string_view::npos) {
            pieces_.push_back({std::string(html.substr(at)), -1});
            return true;
        }
        pieces_.push_back({std::string(html.substr(at, open - at)), -1});
        const std::size_t close = html.find("}}", open + 2);
        // A second opening before the next close means the first was not closed: "{{Name {{City}}"
        // is refused here instead of being looked up as a column called "Name {{City".
        const std::size_t nextOpen = html.find("{{", open + 2);
        if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close)) {
            reason = "a merge field is not closed";
            return false;
        }
        std::string_view name = html.substr(open + 2, close - open - 2);
        // Blanks just inside the braces do not count, so "{{ Name }}" finds the same column as
        // "{{Name}}".
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front())))
            name.remove_prefix(1);
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
            name.remove_suffix(1);
        const int column = ColumnIndex(columns, name);
        if (column < 0) {
            reason = "the merge field \"" + std::string(name) + "\" names no column of the print data";
            return false;
        }
        // The name is resolved to an index once, so filling needs no lookup by name, however many
        // records follow.
        pieces_.push_back({{}, column});
        at = close + 2;
    }
}

// Appends without clearing `out`, so a caller can build a document from several pieces. The record
// must have a value for each column given to Split, as it is indexed without a check.
void FieldText::AppendFilled(std::string& out, const std::vector<std::string>& record) const
{
    for (const Piece& piece : pieces_)
        out += piece.column < 0 ? piece.text : EscapeHtml(record[static_cast<std::size_t>(piece.column)]);
}

std::string FieldText::Fill(const std::vector<std::string>& record) const
{
    std::string out;
    AppendFilled(out, record);
    return out;
}

bool MergedRecords::ForEach(std::string& reason, const std::function<bool(const std::string& merged)>& each)
{
    // Rewinding first makes each call a full pass, and starts the reader's record count, which
    // count() returns, afresh.
    if (!reader_.Rewind(reason))
        return false;
    // One string serves all records, so `each` must copy what it wants to keep beyond its call.
    std::string merged;
    for (;;) {
        switch (reader_.Read(record_, reason)) {
        case PrintDataReader::Next::End: return true;
        case PrintDataReader::Next::Fault: return false;
        case PrintDataReader::Next::Record: break;
        }
        merged.clear();
        text_.AppendFilled(merged, record_);
        // Nothing is written to the reason here; when `each` stops the pass, it is for `each` to
        // say why.
        if (!each(merged))
            return false;
    }
}

bool MergeTemplate(std::string_view html, const PrintData& data, std::string& out, std::string& reason,
                   const std::function<void(std::size_t record)>& merged)
{
    // With repeated rows the template is split while output is already being written, so after
    // false `out` may hold the beginning of a document.
    out.clear();
    if (data.records.empty()) {
        reason = "the print data holds no record";
        return false;
    }
    const auto rows = repeatedRows(html);
    if (!rows.empty()) {
        // Outside the rows fields take the first record; each row is repeated per record.
        std::size_t at = 0;
        FieldText text;
        for (const auto& [start, end] : rows) {
            if (!text.Split(html.substr(at, start - at), data.columns, reason))
                return false;
            text.AppendFilled(out, data.records.front());
            if (!text.Split(html.substr(start, end - start), data.columns, reason))
                return false;
            // The rich-text engine lays one long table out in time that grows with the square of
            // its rows; it is cut into tables of kRowsPerTable rows, each opening with the
            // template's table tag and the rows before the repeated one (the heading).
            const std::string opening = tableOpening(html, start);
            for (std::size_t i = 0; i < data.records.size(); ++i) {
                // The first table is opened by the template's own text, so the first cut comes
                // before record 101 (i = 100). A row outside a table has an empty opening and is
                // not cut.
                if (i > 0 && i % kRowsPerTable == 0 && !opening.empty())
                    out += "</table>" + opening;
                text.AppendFilled(out, data.records[i]);
            }
            at = end;
        }
        if (!text.Split(html.substr(at), data.columns, reason))
            return false;
        text.AppendFilled(out, data.records.front());
        // With several repeated rows a record appears in each of them, so no record is complete
        // before the last row is through; all are reported together at the end.
        for (std::size_t i = 1; i <= data.records.size(); ++i)
            if (merged)
                merged(i);
        return true;
    }

    DocumentTemplate documents;
    // There are no repeated rows at this point, so a false from SplitDocuments can only mean a
    // wrong field and comes with a reason.
    if (!SplitDocuments(html, data.columns, documents, reason))
        return false;
    documents.head.AppendFilled(out, data.records.front());
    for (std::size_t i = 0; i < data.records.size(); ++i) {
        // The first document gets no page break, which would put an empty page ahead of it.
        out += i == 0 ? "<div>" : "<div style=\"page-break-before: always\">";
        documents.body.AppendFilled(out, data.records[i]);
        out += "</div>";
        if (merged)
            merged(i + 1);
    }
    documents.tail.AppendFilled(out, data.records.front());
    return true;
}

bool SplitDocuments(std::string_view html, const std::vector<std::string>& columns, DocumentTemplate& out,
                    std::string& reason)
{
    reason.clear();
    if (!repeatedRows(html).empty())
        return false;
    // The body is repeated; what stands before and after it stays once.
    const auto [bodyStart, bodyEnd] = bodyRange(html);
    // The three parts adjoin and cover the whole template. Without body tags the head and tail are
    // empty and everything is repeated.
    return out.head.Split(html.substr(0, bodyStart), columns, reason) &&
           out.body.Split(html.substr(bodyStart, bodyEnd - bodyStart), columns, reason) &&
           out.tail.Split(html.substr(bodyEnd), columns, reason);
}

bool SplitList(std::string_view html, const std::vector<std::string>& columns, ListTemplate& out, std::string& reason)
{
    reason.clear();
    const auto rows = repeatedRows(html);
    if (rows.size() != 1)
        return false;
    const auto [start, end] = rows.front();
    const std::string lower = LowerAscii(html);
    const std::size_t tableTag = lower.rfind("<table", start);
    // A table that closes between its tag and the row does not hold the row, so the template is no
    // list.
    if (tableTag == std::string::npos || lower.find("</table", tableTag) < start)
        return false;
    const std::size_t tableTagEnd = lower.find('>', tableTag) + 1;
    // Only blanks between the repeated row and the end of its table.
    std::size_t tableEnd = end;
    while (tableEnd < html.size() && std::isspace(static_cast<unsigned char>(html[tableEnd])))
        ++tableEnd;
    // Any other tag in between, such as a closing tbody, makes the template no list. At the end of
    // the text compare sees a shorter piece and reports it as different.
    if (lower.compare(tableEnd, 8, "</table>") != 0)
        return false;
    // The table tag and heading rows are kept as plain strings that MergeListParts copies
    // unfilled, so a field in them would come out as bare braces.
    const std::string_view headingRows = html.substr(tableTagEnd, start - tableTagEnd);
    if (headingRows.find("{{") != std::string_view::npos || html.substr(tableTag, tableTagEnd - tableTag).find("{{") !=
                                                                  std::string_view::npos)
        return false;
    // The head (with the body tag) apart from the rest before the table.
    const std::size_t bodyStart = std::min(bodyRange(html).first, tableTag);
    out.table = std::string(html.substr(tableTag, tableTagEnd - tableTag));
    out.headingRows = std::string(headingRows);
    // The closing table tag, 8 characters long, goes into none of the parts; whoever puts the list
    // together has to close the table.
    return out.head.Split(html.substr(0, bodyStart), columns, reason) &&
           out.before.Split(html.substr(bodyStart, tableTag - bodyStart), columns, reason) &&
           out.row.Split(html.substr(start, end - start), columns, reason) &&
           out.after.Split(html.substr(tableEnd + 8), columns, reason);
}

MergedList MergeListParts(const ListTemplate& list, const std::vector<std::string>& first)
{
    MergedList out;
    out.head = list.head.Fill(first);
    // Unlike ListTemplate::before, this part begins with the head, so it is a complete document
    // start; the head is also kept apart in out.head.
    out.before = out.head + list.before.Fill(first);
    out.table = list.table;
    out.headingRows = list.headingRows;
    out.firstRow = list.row.Fill(first);
    out.after = list.after.Fill(first);
    return out;
}

}  // namespace writer

// The template merge: fields, repeated rows, repeated documents.
#include "writer/core/template_merge.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace writer {

namespace {

// One piece of the template: plain HTML, or a field with its column.
struct Piece {
    std::string text;
    int column = -1;  // -1: plain text
};

bool splitFields(std::string_view html, const PrintData& data, std::vector<Piece>& pieces, std::string& reason)
{
    std::size_t at = 0;
    for (;;) {
        const std::size_t open = html.find("{{", at);
        if (open == std::string_view::npos) {
            pieces.push_back({std::string(html.substr(at)), -1});
            return true;
        }
        pieces.push_back({std::string(html.substr(at, open - at)), -1});
        const std::size_t close = html.find("}}", open + 2);
        const std::size_t nextOpen = html.find("{{", open + 2);
        if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close)) {
            reason = "a merge field is not closed";
            return false;
        }
        std::string_view name = html.substr(open + 2, close - open - 2);
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front())))
            name.remove_prefix(1);
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
            name.remove_suffix(1);
        const int column = data.ColumnIndex(name);
        if (column < 0) {
            reason = "the merge field \"" + std::string(name) + "\" names no column of the print data";
            return false;
        }
        pieces.push_back({{}, column});
        at = close + 2;
    }
}

std::string fill(const std::vector<Piece>& pieces, const std::vector<std::string>& record)
{
    std::string out;
    for (const Piece& piece : pieces)
        out += piece.column < 0 ? piece.text : EscapeHtml(record[static_cast<std::size_t>(piece.column)]);
    return out;
}

// The table rows (start and end offsets) that hold a merge field.
std::vector<std::pair<std::size_t, std::size_t>> repeatedRows(std::string_view html)
{
    const std::string lower = LowerAscii(html);
    std::vector<std::pair<std::size_t, std::size_t>> rows;
    std::size_t at = 0;
    for (;;) {
        std::size_t open = lower.find("<tr", at);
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
        if (tagEnd != std::string::npos && closeTag != std::string::npos && closeTag > tagEnd)
            return {tagEnd + 1, closeTag};
    }
    return {0, html.size()};
}

constexpr std::size_t kRowsPerTable = 100;

// The table tag that holds the row at `row` and what stands between it and the row (the
// heading rows), with their fields left as they are; empty when the row stands in no table.
std::string tableOpening(std::string_view html, std::size_t row)
{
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

bool MergeTemplate(std::string_view html, const PrintData& data, std::string& out, std::string& reason,
                   const std::function<void(std::size_t record)>& merged)
{
    out.clear();
    if (data.records.empty()) {
        reason = "the print data holds no record";
        return false;
    }
    const auto rows = repeatedRows(html);
    if (!rows.empty()) {
        // Outside the rows fields take the first record; each row is repeated per record.
        std::size_t at = 0;
        std::vector<Piece> pieces;
        for (const auto& [start, end] : rows) {
            pieces.clear();
            if (!splitFields(html.substr(at, start - at), data, pieces, reason))
                return false;
            out += fill(pieces, data.records.front());
            pieces.clear();
            if (!splitFields(html.substr(start, end - start), data, pieces, reason))
                return false;
            // The rich-text engine lays one long table out in time that grows with the square of
            // its rows; it is cut into tables of kRowsPerTable rows, each opening with the
            // template's table tag and the rows before the repeated one (the heading).
            const std::string opening = tableOpening(html, start);
            for (std::size_t i = 0; i < data.records.size(); ++i) {
                if (i > 0 && i % kRowsPerTable == 0 && !opening.empty())
                    out += "</table>" + opening;
                out += fill(pieces, data.records[i]);
            }
            at = end;
        }
        pieces.clear();
        if (!splitFields(html.substr(at), data, pieces, reason))
            return false;
        out += fill(pieces, data.records.front());
        for (std::size_t i = 1; i <= data.records.size(); ++i)
            if (merged)
                merged(i);
        return true;
    }

    MergedDocuments documents;
    if (!MergeDocuments(html, data, documents, reason, merged))
        return false;
    out += documents.head;
    for (std::size_t i = 0; i < documents.bodies.size(); ++i) {
        out += i == 0 ? "<div>" : "<div style=\"page-break-before: always\">";
        out += documents.bodies[i];
        out += "</div>";
    }
    out += documents.tail;
    return true;
}

bool MergeDocuments(std::string_view html, const PrintData& data, MergedDocuments& out, std::string& reason,
                    const std::function<void(std::size_t record)>& merged)
{
    out = {};
    reason.clear();
    if (!repeatedRows(html).empty())
        return false;
    if (data.records.empty()) {
        reason = "the print data holds no record";
        return false;
    }
    // The body is repeated; what stands before and after it stays once.
    const auto [bodyStart, bodyEnd] = bodyRange(html);
    std::vector<Piece> head, body, tail;
    if (!splitFields(html.substr(0, bodyStart), data, head, reason) ||
        !splitFields(html.substr(bodyStart, bodyEnd - bodyStart), data, body, reason) ||
        !splitFields(html.substr(bodyEnd), data, tail, reason))
        return false;
    out.head = fill(head, data.records.front());
    out.bodies.reserve(data.records.size());
    for (std::size_t i = 0; i < data.records.size(); ++i) {
        out.bodies.push_back(fill(body, data.records[i]));
        if (merged)
            merged(i + 1);
    }
    out.tail = fill(tail, data.records.front());
    return true;
}

bool MergeList(std::string_view html, const PrintData& data, MergedList& out, std::string& reason,
               const std::function<void(std::size_t record)>& merged)
{
    out = {};
    reason.clear();
    const auto rows = repeatedRows(html);
    if (rows.size() != 1)
        return false;
    const auto [start, end] = rows.front();
    const std::string lower = LowerAscii(html);
    const std::size_t tableTag = lower.rfind("<table", start);
    if (tableTag == std::string::npos || lower.find("</table", tableTag) < start)
        return false;
    const std::size_t tableTagEnd = lower.find('>', tableTag) + 1;
    // Only blanks between the repeated row and the end of its table.
    std::size_t tableEnd = end;
    while (tableEnd < html.size() && std::isspace(static_cast<unsigned char>(html[tableEnd])))
        ++tableEnd;
    if (lower.compare(tableEnd, 8, "</table>") != 0)
        return false;
    const std::string_view headingRows = html.substr(tableTagEnd, start - tableTagEnd);
    if (headingRows.find("{{") != std::string_view::npos || html.substr(tableTag, tableTagEnd - tableTag).find("{{") !=
                                                                  std::string_view::npos)
        return false;
    if (data.records.empty()) {
        reason = "the print data holds no record";
        return false;
    }
    // The head (with the body tag) apart from the rest before the table.
    const std::size_t bodyStart = std::min(bodyRange(html).first, tableTag);
    std::vector<Piece> head, before, row, after;
    if (!splitFields(html.substr(0, bodyStart), data, head, reason) ||
        !splitFields(html.substr(bodyStart, tableTag - bodyStart), data, before, reason) ||
        !splitFields(html.substr(start, end - start), data, row, reason) ||
        !splitFields(html.substr(tableEnd + 8), data, after, reason))
        return false;
    out.head = fill(head, data.records.front());
    out.before = out.head + fill(before, data.records.front());
    out.table = std::string(html.substr(tableTag, tableTagEnd - tableTag));
    out.headingRows = std::string(headingRows);
    out.rows.reserve(data.records.size());
    for (std::size_t i = 0; i < data.records.size(); ++i) {
        out.rows.push_back(fill(row, data.records[i]));
        if (merged)
            merged(i + 1);
    }
    out.after = fill(after, data.records.front());
    return true;
}

}  // namespace writer

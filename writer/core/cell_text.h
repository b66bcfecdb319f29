// The text of a table cell as a list lays it out: the cells of a merged table row, and the
// inline markup of a cell (bold, italic, underline, line breaks, character references) as
// lines of text with their format runs. A line that is a phone number, an e-mail address or a
// web address is kept whole: a reader copies it from the page as one piece.
#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace writer {

struct CellRun {
    int start = 0;
    int length = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

struct CellLine {
    QString text;
    std::vector<CellRun> runs;  // cover the text in order
    bool keepWhole = false;     // never broken onto a second line
};

struct RowCell {
    bool heading = false;      // a <th> cell
    std::string html;          // what stands between the cell's tags
};

// The cells of the rows in the text, in order (row after row).
std::vector<std::vector<RowCell>> SplitRows(std::string_view html);

// The cell's markup as lines: <br> and block tags end a line, other tags are dropped with
// their text kept, blanks run together as in HTML.
std::vector<CellLine> ParseCellText(std::string_view html);

// Whether the line is a phone number, an e-mail address or a web address.
bool KeepsWhole(const QString& line);

}  // namespace writer

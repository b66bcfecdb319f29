// Writing a report's PDF file: A4 pages drawn by the caller onto a QPdfWriter, into a
// temporary file beside the target (named as every whole-file write names its own,
// platform/win/files.h, so the part of a run ended before it was named is removed by the next
// run) that gets its name only when the whole file was written: the name wanted, or where a
// program of this or another account made a file of that name, the next free number
// (platform/win/free_name.h), never over another's report; and the laying out of HTML pieces
// on such pages. Needs a QGuiApplication.
#pragma once

#include <QRectF>

#include <functional>
#include <memory>
#include <string>

class QFont;
class QPainter;
class QPdfWriter;
class QTextDocument;

namespace writer {

// The device units of a page (the writer's resolution) and the area the caller draws in.
struct PageFrame {
    double perMm = 0;      // device units per millimetre
    QRectF paper;          // the whole sheet, from its top left corner
    QRectF content;        // within the margins
};

// What a report tells while it is written: each record of the pass that reads and measures
// them all (from 1), the start of the writing, and each record written onto the pages (from 1).
struct WriteProgress {
    std::function<void(std::size_t record)> merged;
    std::function<void()> writing;
    std::function<void(std::size_t record)> written;

    void Merged(std::size_t record) const
    {
        if (merged)
            merged(record);
    }
    void Writing() const
    {
        if (writing)
            writing();
    }
    void Written(std::size_t record) const
    {
        if (written)
            written(record);
    }
};

struct Margins {
    double left = 0, top = 0, right = 0, bottom = 0;  // millimetres
};

// Opens the PDF on A4 with the margins and hands the painter and the page to `draw`, which
// starts further pages itself. The name the file got goes to *written (`path`, or the next
// free number after it). False with the reason (from `draw` or the file); no file is left
// under the target's name then.
bool WritePdfFile(const std::string& path, const Margins& margins, std::string& reason,
                  const std::function<bool(QPdfWriter&, QPainter&, const PageFrame&, std::string&)>& draw,
                  std::string* written = nullptr);

// HTML laid out for the page: no margin of its own, `width` device units wide; with a page
// height, cut into pages of that height.
std::unique_ptr<QTextDocument> LayOutHtml(const std::string& html, QPdfWriter& pdf, double width, double pageHeight = 0);

// Draws one page (from 0) of the document cut into pages (see LayOutHtml) into the content area.
void DrawDocumentPage(QPainter& painter, QTextDocument& document, const QRectF& content, int page);

// Draws the document cut into pages (see LayOutHtml) into the content area, the first piece
// on the current page; returns the number of pages it took.
int DrawDocumentPages(QPdfWriter& pdf, QPainter& painter, QTextDocument& document, const QRectF& content);

// Writes the page's number in the bottom margin, ending at the right margin.
void DrawPageNumber(QPainter& painter, const QFont& font, const PageFrame& page, int number);

// Draws the whole document with its top left corner at the point, cut off outside `clip`.
void DrawDocumentAt(QPainter& painter, QTextDocument& document, const QPointF& at, const QRectF& clip);

}  // namespace writer

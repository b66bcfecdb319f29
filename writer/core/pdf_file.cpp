// The PDF file of a report and the HTML pieces on its pages.
#include "writer/core/pdf_file.h"

#include "platform/win/files.h"
#include "platform/win/free_name.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QTextDocument>
#include <QTextFrame>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace writer {

// Draws report pages into a temporary file and names it only once it is complete, so a failed run
// leaves nothing under the target's name. The caller's draw function gets the painter and a page
// frame in device units; within it, HTML is laid out for the same writer and then drawn page by
// page or at a point. To draw, the painter is shifted until the wanted part of the document falls
// on its place, and the rest is clipped away.
bool WritePdfFile(const std::string& path, const Margins& margins, std::string& reason,
                  const std::function<bool(QPdfWriter&, QPainter&, const PageFrame&, std::string&)>& draw,
                  std::string* written)
{
    // A run that was ended before its rename (the print's Cancel ends it so) left its part.
    win::removeLeftTemporaries(win::parentDirectory(path));
    // The PDF writer would create the file readable by everyone; made first, with the mode of
    // a file of this folder, it keeps that mode when the writer opens it.
    int code = 0;
    const std::string temporary = win::createTemporaryFileBeside(path, &code);
    if (temporary.empty()) {
        reason = "the PDF file " + path + " could not be written: " + std::strerror(code);
        return false;
    }
    bool drawn = false;
    {
        // The block ends the writer's life before the size is read below, so the file is closed by
        // then.
        QPdfWriter pdf(QString::fromStdString(temporary));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(margins.left, margins.top, margins.right, margins.bottom),
                                      QPageLayout::Millimeter));
        pdf.setCreator(QStringLiteral("rur.writer"));
        QPainter painter;
        if (!painter.begin(&pdf)) {
            reason = "the PDF file " + temporary + " could not be opened for drawing";
        } else {
            // The painter's origin is the top left corner of the margins.
            PageFrame page;
            // Dots per inch over 25.4 give units per millimetre: 1200 dots make about 47.2, so a
            // left margin of 20 mm puts the sheet's left edge near -945.
            page.perMm = pdf.resolution() / 25.4;
            page.content = QRectF(0, 0, pdf.width(), pdf.height());
            page.paper = QRectF(-margins.left * page.perMm, -margins.top * page.perMm,
                                QPageSize(QPageSize::A4).size(QPageSize::Millimeter).width() * page.perMm,
                                QPageSize(QPageSize::A4).size(QPageSize::Millimeter).height() * page.perMm);
            drawn = draw(pdf, painter, page, reason);
            painter.end();
        }
    }
    const auto size = win::fileSize(temporary);
    if (!drawn || !size || *size == 0) {
        std::remove(temporary.c_str());
        // A reason from draw is kept; the general one serves when draw gave none, or when the
        // drawing succeeded but the file has no size.
        if (drawn || reason.empty())
            reason = "the PDF file " + temporary + " could not be written";
        return false;
    }
    code = 0;
    const std::string named = win::publishUnderFreeName(temporary, path, &code);
    if (named.empty()) {
        reason = "the report " + path + " could not be written: " + std::strerror(code);
        std::remove(temporary.c_str());
        return false;
    }
    if (written)
        *written = named;
    return true;
}

std::unique_ptr<QTextDocument> LayOutHtml(const std::string& html, QPdfWriter& pdf, double width, double pageHeight)
{
    auto document = std::make_unique<QTextDocument>();
    // Laid out for the writer's device, the fonts are measured as they will be drawn.
    document->documentLayout()->setPaintDevice(&pdf);
    // Qt's default document margin would inset the text and narrow the width asked for.
    document->setDocumentMargin(0);
    document->setHtml(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())));
    // Only a document with a page height can go to DrawDocumentPage, which computes its offset
    // from that height; without one the text runs on as a single piece.
    if (pageHeight > 0)
        document->setPageSize(QSizeF(width, pageHeight));
    else
        document->setTextWidth(width);
    return document;
}

void DrawDocumentPage(QPainter& painter, QTextDocument& document, const QRectF& content, int page)
{
    const double height = document.pageSize().height();
    painter.save();
    // Page 2 of a document with pages 1000 high is moved up by 2000, so its top meets the top of
    // the content area.
    painter.translate(content.left(), content.top() - page * height);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, page * height, content.width(), height);
    context.palette.setColor(QPalette::Text, Qt::black);
    // Set after the shift, the clip is in document coordinates; it cuts what crosses the page's
    // edge, which the layout may still draw in part.
    painter.setClipRect(context.clip);
    document.documentLayout()->draw(&painter, context);
    painter.restore();
}

int DrawDocumentPages(QPdfWriter& pdf, QPainter& painter, QTextDocument& document, const QRectF& content)
{
    const int pages = std::max(1, document.pageCount());
    for (int page = 0; page < pages; ++page) {
        // Three pages need two new ones: the first uses the current page, and the painter is left
        // on the last.
        if (page > 0)
            pdf.newPage();
        DrawDocumentPage(painter, document, content, page);
    }
    return pages;
}

void DrawPageNumber(QPainter& painter, const QFont& font, const PageFrame& page, int number)
{
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(font, painter.device());
    const QString text = QString::number(number);
    // The baseline lies one ascent below the 5 mm gap, so the bottom margin must hold the gap and
    // the digits. The font and pen set here stay on the painter.
    painter.drawText(QPointF(page.content.right() - metrics.horizontalAdvance(text),
                             page.content.bottom() + 5 * page.perMm + metrics.ascent()),
                     text);
}

void DrawDocumentAt(QPainter& painter, QTextDocument& document, const QPointF& at, const QRectF& clip)
{
    painter.save();
    painter.translate(at);
    QAbstractTextDocumentLayout::PaintContext context;
    // The clip comes in page coordinates: with the point at (100, 500), a clip starting there
    // becomes one starting at (0, 0).
    context.clip = clip.translated(-at);
    context.palette.setColor(QPalette::Text, Qt::black);
    painter.setClipRect(context.clip);
    document.documentLayout()->draw(&painter, context);
    painter.restore();
}

}  // namespace writer

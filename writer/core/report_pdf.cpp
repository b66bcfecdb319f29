// A merged document cut into pages by the rich-text engine.
#include "writer/core/report_pdf.h"

#include <QTextDocument>

namespace writer {

bool WriteReportPdf(const std::string& html, const std::string& path, std::string& reason)
{
    return WritePdfFile(path, kReportMargins, reason,
                        [&](QPdfWriter& pdf, QPainter& painter, const PageFrame& page, std::string&) {
                            // With its page size given, the document is drawn as laid out
                            // here: no copy for printing, no margin added to the page's.
                            const auto document = LayOutHtml(html, pdf, page.content.width(), page.content.height());
                            DrawDocumentPages(pdf, painter, *document, page.content);
                            return true;
                        });
}

}  // namespace writer

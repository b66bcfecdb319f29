// A merged document cut into pages by the rich-text engine.
#include "writer/core/report_pdf.h"

#include <QFont>
#include <QPdfWriter>
#include <QTextDocument>

#include <algorithm>

namespace writer {

bool WriteReportPdf(const std::string& html, const std::string& path, std::string& reason, std::string* written)
{
    return WritePdfFile(path, kReportMargins, reason,
                        [&](QPdfWriter& pdf, QPainter& painter, const PageFrame& page, std::string&) {
                            // With its page size given, the document is drawn as laid out
                            // here: no copy for printing, no margin added to the page's.
                            const auto document = LayOutHtml(html, pdf, page.content.width(), page.content.height());
                            // Numbered at the foot as the lists are.
                            const QFont font(document->defaultFont(), &pdf);
                            const int pages = std::max(1, document->pageCount());
                            for (int number = 1; number <= pages; ++number) {
                                if (number > 1)
                                    pdf.newPage();
                                DrawDocumentPage(painter, *document, page.content, number - 1);
                                DrawPageNumber(painter, font, page, number);
                            }
                            return true;
                        },
                        written);
}

}  // namespace writer

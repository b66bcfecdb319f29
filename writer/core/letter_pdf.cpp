// Letters and other documents repeated per record.
#include "writer/core/letter_pdf.h"

#include "writer/core/pdf_file.h"

#include <QPdfWriter>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextFrameFormat>

#include <algorithm>
#include <cctype>

namespace writer {

namespace {

// The address field of a form B letter on A4, millimetres from the sheet's top left corner.
constexpr double kFieldLeft = 20;
constexpr double kFieldTop = 45;
constexpr double kFieldWidth = 85;
constexpr double kFieldHeight = 45;
constexpr double kAddressInset = 5;      // the lines start 5 mm in from the field's edge
constexpr double kAddressTop = 62.7;     // below the 17.7 mm zone for the return line and notes
constexpr double kTextTop = 97;          // the letter goes on below the field

// Letter pages keep the margins of a business letter: 25 mm on the left, 20 mm on the right.
constexpr Margins kLetterMargins{25, 18, 20, 18};

bool hasClass(const std::string& lowerTag, std::string_view className)
{
    for (const char* quote : {"\"", "'"}) {
        const std::string attribute = std::string("class=") + quote;
        const std::size_t at = lowerTag.find(attribute);
        if (at == std::string::npos)
            continue;
        const std::size_t start = at + attribute.size();
        const std::size_t end = lowerTag.find(quote, start);
        std::string classes = " " + lowerTag.substr(start, end - start) + " ";
        std::replace(classes.begin(), classes.end(), '\t', ' ');
        if (classes.find(" " + std::string(className) + " ") != std::string::npos)
            return true;
    }
    return false;
}

// The address without the empty lines that empty fields leave (a company without a second
// line): a line break right after the start or after another break goes.
std::string withoutEmptyLines(std::string html)
{
    const auto blankFrom = [&](std::size_t at) {
        while (at < html.size() && std::isspace(static_cast<unsigned char>(html[at])))
            ++at;
        return at;
    };
    const auto isBreak = [&](std::size_t at) {
        return at + 3 < html.size() && html[at] == '<' && std::tolower(static_cast<unsigned char>(html[at + 1])) == 'b' &&
               std::tolower(static_cast<unsigned char>(html[at + 2])) == 'r' &&
               (html[at + 3] == '>' || html[at + 3] == ' ' || html[at + 3] == '/');
    };
    const std::size_t firstTagEnd = html.find('>');
    if (firstTagEnd == std::string::npos)
        return html;
    std::size_t lineStart = firstTagEnd + 1;
    for (;;) {
        const std::size_t at = blankFrom(lineStart);
        if (isBreak(at)) {
            html.erase(lineStart, html.find('>', at) + 1 - lineStart);
            continue;
        }
        const std::size_t next = html.find('<', at);
        if (next == std::string::npos)
            return html;
        std::size_t breakAt = next;
        while (breakAt != std::string::npos && !isBreak(breakAt))
            breakAt = html.find('<', breakAt + 1);
        if (breakAt == std::string::npos)
            return html;
        lineStart = html.find('>', breakAt) + 1;
    }
}

}  // namespace

std::string CutElementOfClass(std::string& body, std::string_view className)
{
    const std::string lower = LowerAscii(body);
    for (std::size_t open = lower.find('<'); open != std::string::npos; open = lower.find('<', open + 1)) {
        const std::size_t close = lower.find('>', open);
        if (close == std::string::npos)
            return {};
        if (!std::isalpha(static_cast<unsigned char>(lower[open + 1])) ||
            !hasClass(lower.substr(open, close - open + 1), className))
            continue;
        std::size_t nameEnd = open + 1;
        while (nameEnd < lower.size() && std::isalnum(static_cast<unsigned char>(lower[nameEnd])))
            ++nameEnd;
        const std::string name = lower.substr(open + 1, nameEnd - open - 1);
        // The end tag that closes this element, nested ones of the same name counted.
        int depth = 1;
        std::size_t at = close + 1;
        while (depth > 0) {
            at = lower.find(name, at);
            if (at == std::string::npos || at < 2)
                return {};
            const bool closing = lower[at - 1] == '/' && lower[at - 2] == '<';
            const bool opening = lower[at - 1] == '<';
            const char after = at + name.size() < lower.size() ? lower[at + name.size()] : '>';
            const bool whole = !std::isalnum(static_cast<unsigned char>(after));
            if (whole && closing)
                --depth;
            else if (whole && opening)
                ++depth;
            at += name.size();
        }
        const std::size_t end = lower.find('>', at);
        if (end == std::string::npos)
            return {};
        std::string element = body.substr(open, end + 1 - open);
        body.erase(open, end + 1 - open);
        return element;
    }
    return {};
}

bool WriteDocumentsPdf(const std::string& head, MergedRecords& bodies, const std::string& tail,
                       const std::string& path, const WriteProgress& progress, std::string& reason,
                       std::string* written)
{
    if (!bodies.ForEach(reason, [&](const std::string&) {
            progress.Merged(bodies.count());
            return true;
        }))
        return false;
    progress.Writing();
    return WritePdfFile(path, kLetterMargins, reason, [&](QPdfWriter& pdf, QPainter& painter, const PageFrame& page,
                                                         std::string& fault) {
        const double mm = page.perMm;
        // The paper's corner in the painter's coordinates, which start at the margins.
        const QPointF sheet = page.paper.topLeft();
        const QRectF field(sheet.x() + kFieldLeft * mm, sheet.y() + kFieldTop * mm, kFieldWidth * mm,
                           kFieldHeight * mm);
        const double lineWidth = (kFieldWidth - 2 * kAddressInset) * mm;
        const QPointF address(field.left() + kAddressInset * mm, sheet.y() + kAddressTop * mm);
        return bodies.ForEach(fault, [&](const std::string& merged) {
            if (bodies.count() > 1)
                pdf.newPage();
            std::string body = merged;
            const std::string sender = CutElementOfClass(body, "sender");
            const std::string recipient = withoutEmptyLines(CutElementOfClass(body, "recipient"));
            const auto text = LayOutHtml(head + body + tail, pdf, page.content.width(), page.content.height());
            if (!recipient.empty()) {
                const auto to = LayOutHtml(head + recipient + tail, pdf, lineWidth);
                DrawDocumentAt(painter, *to, address, QRectF(address, QSizeF(lineWidth, field.bottom() - address.y())));
                if (!sender.empty()) {
                    // The return line ends just above the address.
                    const auto from = LayOutHtml(head + sender + tail, pdf, lineWidth);
                    const double height = from->size().height();
                    const QPointF at(address.x(), std::max(field.top(), address.y() - height - 0.5 * mm));
                    DrawDocumentAt(painter, *from, at, QRectF(at, QSizeF(lineWidth, address.y() - at.y())));
                }
                // The text starts below the field on the first page only: the root frame's top
                // margin (in the engine's pixels of 1/96 inch) stands at the document's start.
                QTextFrameFormat format = text->rootFrame()->frameFormat();
                format.setTopMargin((kTextTop - kLetterMargins.top) / 25.4 * 96);
                text->rootFrame()->setFrameFormat(format);
            }
            DrawDocumentPages(pdf, painter, *text, page.content);
            progress.Written(bodies.count());
            return true;
        });
    }, written);
}

}  // namespace writer

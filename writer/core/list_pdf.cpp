// A list laid out row by row.
#include "writer/core/list_pdf.h"

#include "writer/core/cell_text.h"
#include "writer/core/column_widths.h"
#include "writer/core/pdf_file.h"
#include "writer/core/report_pdf.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace writer {

namespace {

constexpr double kLeastTypeScale = 0.7;  // the type of a crowded table shrinks down to this

// A cell's look as the rich-text engine read it from the template.
struct CellStyle {
    QFont font;
    QColor color = Qt::black;
    QBrush background;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool nowrap = false;
    double padLeft = 0, padTop = 0, padRight = 0, padBottom = 0;  // device units
};

// The fonts of a cell style, plain and with the inline formats, measured on the device.
class Fonts {
public:
    Fonts(const QFont& base, double scale, QPaintDevice* device)
    {
        for (int i = 0; i < 8; ++i) {
            QFont font = base;
            if (scale != 1.0)
                font.setPointSizeF(base.pointSizeF() * scale);
            if (i & 4)
                font.setBold(true);
            if (i & 2)
                font.setItalic(true);
            if (i & 1)
                font.setUnderline(true);
            fonts_[static_cast<std::size_t>(i)] = QFont(font, device);
            metrics_[static_cast<std::size_t>(i)].emplace(fonts_[static_cast<std::size_t>(i)], device);
        }
    }

    const QFont& font(const CellRun& run) const { return fonts_[index(run)]; }
    const QFontMetricsF& metrics(const CellRun& run) const { return *metrics_[index(run)]; }

    // The width of a text of Latin letters as the sum of its characters' advances, kept per
    // character: shaping every value costs more than the rest of the measuring. Kerning, left
    // out, mostly draws pairs closer, so the text on the page is a hair narrower; where it
    // would be a hair wider, the cell's padding takes it. Other scripts are shaped.
    double textWidth(const CellRun& run, QStringView text) const
    {
        for (const QChar c : text)
            if (c.unicode() >= kCachedCharacters)
                return metrics(run).horizontalAdvance(text.toString());
        return wordWidth(run, text);
    }

    // The same, any character taken alone: enough to know the narrowest a column may be.
    double wordWidth(const CellRun& run, QStringView word) const
    {
        auto& cache = advances_[index(run)];
        double width = 0;
        for (const QChar c : word) {
            const char16_t code = c.unicode();
            if (code < cache.size()) {
                if (cache[code] < 0)
                    cache[code] = metrics(run).horizontalAdvance(c);
                width += cache[code];
            } else {
                width += metrics(run).horizontalAdvance(c);
            }
        }
        return width;
    }

private:
    static std::size_t index(const CellRun& run)
    {
        return static_cast<std::size_t>((run.bold ? 4 : 0) | (run.italic ? 2 : 0) | (run.underline ? 1 : 0));
    }

    std::array<QFont, 8> fonts_;
    std::array<std::optional<QFontMetricsF>, 8> metrics_;
    static constexpr char16_t kCachedCharacters = 0x250;  // Latin-1 and the Latin extensions A and B
    using Advances = std::array<double, kCachedCharacters>;
    mutable std::array<Advances, 8> advances_ = filled();

    static std::array<Advances, 8> filled()
    {
        std::array<Advances, 8> all{};
        for (auto& one : all)
            one.fill(-1);
        return all;
    }
};

struct Line {
    CellLine text;
    double width = 0;  // on one line
};

using Cell = std::vector<Line>;
using Row = std::vector<Cell>;

// The table as the rich-text engine reads the template with its first record.
struct TableLook {
    int columns = 0;
    std::vector<std::vector<CellStyle>> heading;  // per heading row and column
    std::vector<CellStyle> body;                  // per column of the repeated row
    std::vector<double> percent;                  // per column; 0 when not fixed
    double border = 0;                            // device units
    QColor borderColor = Qt::darkGray;
    std::optional<double> widthPercent;
    std::optional<double> width;                  // device units
};

QTextTable* firstTable(QTextFrame* frame)
{
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child))
            return table;
        if (QTextTable* inner = firstTable(child))
            return inner;
    }
    return nullptr;
}

CellStyle styleOf(const QTextTableCell& cell, const QTextTableFormat& table, double px, bool markupBold)
{
    CellStyle style;
    const QTextTableCellFormat format = cell.format().toTableCellFormat();
    const double padding = table.cellPadding();
    style.padLeft = (format.hasProperty(QTextFormat::TableCellLeftPadding) ? format.leftPadding() : padding) * px;
    style.padRight = (format.hasProperty(QTextFormat::TableCellRightPadding) ? format.rightPadding() : padding) * px;
    style.padTop = (format.hasProperty(QTextFormat::TableCellTopPadding) ? format.topPadding() : padding) * px;
    style.padBottom =
        (format.hasProperty(QTextFormat::TableCellBottomPadding) ? format.bottomPadding() : padding) * px;
    style.background = format.background();
    const QTextBlock block = cell.firstCursorPosition().block();
    style.alignment = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    style.nowrap = block.blockFormat().nonBreakableLines();
    QTextCharFormat characters = block.charFormat();
    for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
        characters = fragment.fragment().charFormat();
        break;
    }
    style.font = characters.font();
    // Bold that the first value brings with its own markup is not the column's.
    if (markupBold)
        style.font.setBold(false);
    style.font.setItalic(false);
    style.font.setUnderline(false);
    if (characters.foreground().style() != Qt::NoBrush)
        style.color = characters.foreground().color();
    return style;
}

// Reads the table's look; false when the table is not one this layout draws.
bool readLook(const MergedList& list, const std::vector<std::vector<RowCell>>& headingCells,
              const std::vector<RowCell>& firstRow, double px, TableLook& look)
{
    QTextDocument sample;
    sample.setHtml(QString::fromStdString(list.before + list.table + list.headingRows + list.firstRow +
                                          "</table>" + list.after));
    QTextTable* table = firstTable(sample.rootFrame());
    if (!table || firstTable(table) || table->rows() != static_cast<int>(headingCells.size()) + 1)
        return false;
    look.columns = table->columns();
    if (static_cast<int>(firstRow.size()) != look.columns)
        return false;
    for (const auto& row : headingCells)
        if (static_cast<int>(row.size()) != look.columns)
            return false;
    for (int r = 0; r < table->rows(); ++r)
        for (int c = 0; c < look.columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.rowSpan() != 1 || cell.columnSpan() != 1)
                return false;
        }
    const QTextTableFormat format = table->format();
    look.border = format.border() * px;
    if (format.borderBrush().style() != Qt::NoBrush)
        look.borderColor = format.borderBrush().color();
    if (format.width().type() == QTextLength::PercentageLength)
        look.widthPercent = format.width().rawValue();
    else if (format.width().type() == QTextLength::FixedLength)
        look.width = format.width().rawValue() * px;
    const auto constraints = format.columnWidthConstraints();
    for (int c = 0; c < look.columns; ++c)
        look.percent.push_back(c < constraints.size() && constraints[c].type() == QTextLength::PercentageLength
                                   ? constraints[c].rawValue()
                                   : 0);
    const int last = table->rows() - 1;
    for (int r = 0; r < last; ++r) {
        look.heading.emplace_back();
        for (int c = 0; c < look.columns; ++c)
            look.heading.back().push_back(styleOf(table->cellAt(r, c), format, px, false));
    }
    for (int c = 0; c < look.columns; ++c) {
        const auto lines = ParseCellText(firstRow[static_cast<std::size_t>(c)].html);
        const bool markupBold = !lines.empty() && !lines.front().runs.empty() && lines.front().runs.front().bold;
        look.body.push_back(styleOf(table->cellAt(last, c), format, px, markupBold));
    }
    return true;
}

double lineWidth(const CellLine& line, const Fonts& fonts)
{
    double width = 0;
    for (const CellRun& run : line.runs)
        width += fonts.textWidth(run, QStringView(line.text).mid(run.start, run.length));
    return width;
}

// The widest piece of the line that is never broken: the line itself when it is kept whole,
// else its longest word (a hyphenated word may break after its hyphen).
double leastWidth(const Line& line, const Fonts& fonts, bool nowrap)
{
    const QString& text = line.text.text;
    if (nowrap || line.text.keepWhole || (!text.contains(u' ') && !text.contains(u'-')))
        return line.width;
    double least = 0;
    qsizetype start = 0;
    std::size_t run = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u' ' && (end == start || text[end - 1] != u'-'))
            ++end;
        while (run + 1 < line.text.runs.size() && line.text.runs[run].start + line.text.runs[run].length <= start)
            ++run;
        if (end > start)
            least = std::max(least, fonts.wordWidth(line.text.runs[run], QStringView(text).mid(start, end - start)));
        start = end < text.size() && text[end] == u' ' ? end + 1 : end;
    }
    // Kerning may make a word a little wider than its characters' sum.
    return std::min(line.width, least * 1.02);
}

// A line that does not fit its cell laid out over several lines; one per line of a cell, none
// where the line fits.
using Wrapped = std::vector<std::vector<std::unique_ptr<QTextLayout>>>;

struct RowLayout {
    double height = 0;
    Wrapped wrapped;  // per cell and line
};

// A list's table prepared for drawing: its columns sized to the text of all rows, which are
// measured one at a time in a pass over them, then drawn one at a time in another.
class ListTable {
public:
    ListTable(TableLook look, std::vector<Row> heading, QPdfWriter& pdf)
        : look_(std::move(look)), pdf_(pdf), heading_(std::move(heading))
    {
    }

    // Starts a pass that measures every row at the type's scale: the fonts at that size, the
    // heading rows measured.
    void startMeasuring(double scale)
    {
        headingFonts_.clear();
        bodyFonts_.clear();
        for (const auto& row : look_.heading) {
            headingFonts_.emplace_back();
            for (const CellStyle& style : row)
                headingFonts_.back().emplace_back(style.font, scale, &pdf_);
        }
        for (const CellStyle& style : look_.body)
            bodyFonts_.emplace_back(style.font, scale, &pdf_);
        measuredScale_ = scale;
        // What each column's text needs: its widest line, its longest unbreakable piece.
        textNeeds_.assign(static_cast<std::size_t>(look_.columns), ColumnNeed{});
        frames_.assign(static_cast<std::size_t>(look_.columns), 0);
        for (std::size_t c = 0; c < textNeeds_.size(); ++c)
            textNeeds_[c].percent = look_.percent[c];
        for (std::size_t r = 0; r < heading_.size(); ++r) {
            for (std::size_t c = 0; c < heading_[r].size(); ++c)
                for (Line& line : heading_[r][c])
                    line.width = lineWidth(line.text, headingFonts_[r][c]);
            take(heading_[r], look_.heading[r], headingFonts_[r]);
        }
    }

    // Measures a body row's lines and takes what its columns need.
    void measure(Row& row)
    {
        measureLines(row);
        take(row, look_.body, bodyFonts_);
    }

    // After the pass at full size: the scale of the type that lets the table fit the width,
    // shrinking it when the unbreakable pieces need more (1 when they fit).
    double scaleFor(double contentWidth)
    {
        tableWidth_ = look_.width ? std::min(*look_.width, contentWidth)
                                  : contentWidth * look_.widthPercent.value_or(100) / 100.0;
        // The type's size is chosen on the widths measured at full size (they scale with it);
        // then every row is measured again at that size.
        double scale = 1.0;
        const auto fits = [&](double at) { return LeastTableWidth(needsAt(at), tableWidth_) <= tableWidth_; };
        while (scale > kLeastTypeScale + 0.001 && !fits(scale))
            scale = std::max(kLeastTypeScale, scale - 0.02);
        // The columns that are never broken may leave the others so little that their values
        // run over many lines: the type shrinks in steps then.
        while (scale > kLeastTypeScale + 0.001 && fits(scale) && crowded(needsAt(scale), tableWidth_))
            scale = std::max(kLeastTypeScale, scale - 0.1);
        return scale;
    }

    // After the pass at the chosen scale: sizes the columns for the width.
    void sizeColumns()
    {
        const auto needs = needsAt(measuredScale_);
        anywhere_ = LeastTableWidth(needs, tableWidth_) > tableWidth_;
        if (!look_.width && !look_.widthPercent) {
            // A table without a width of its own is as wide as its content, up to the page.
            double widest = 0;
            for (const ColumnNeed& need : needs)
                widest += std::max(need.widest, need.least);
            tableWidth_ = std::min(tableWidth_, widest);
        }
        widths_ = ColumnWidths(needs, tableWidth_);
    }

    // Measures a body row's lines for drawing.
    void measureLines(Row& row) const
    {
        for (std::size_t c = 0; c < row.size(); ++c)
            for (Line& line : row[c])
                line.width = lineWidth(line.text, bodyFonts_[c]);
    }

    // Lays the heading rows out once: they open every page.
    double headingHeight()
    {
        if (headingLayouts_.empty())
            for (std::size_t r = 0; r < heading_.size(); ++r)
                headingLayouts_.push_back(layOutRow(heading_[r], look_.heading[r], headingFonts_[r]));
        double height = 0;
        for (const RowLayout& layout : headingLayouts_)
            height += layout.height;
        return height;
    }

    RowLayout layOutBodyRow(const Row& row) const { return layOutRow(row, look_.body, bodyFonts_); }

    // Draws the heading rows with their top at `top`; returns their height.
    double drawHeading(QPainter& painter, double left, double top)
    {
        const double height = headingHeight();
        double y = top;
        for (std::size_t r = 0; r < heading_.size(); ++r) {
            drawRow(painter, heading_[r], look_.heading[r], headingFonts_[r], headingLayouts_[r], left, y);
            y += headingLayouts_[r].height;
        }
        return height;
    }

    void drawBodyRow(QPainter& painter, const Row& row, const RowLayout& layout, double left, double top)
    {
        drawRow(painter, row, look_.body, bodyFonts_, layout, left, top);
    }

    // Draws the frames of the rows drawn on the page since the last call.
    void drawFrames(QPainter& painter)
    {
        if (pageFrames_.empty())
            return;
        painter.setPen(QPen(look_.borderColor, look_.border));
        painter.setBrush(Qt::NoBrush);
        painter.drawRects(pageFrames_.data(), static_cast<int>(pageFrames_.size()));
        pageFrames_.clear();
    }

    const QFont& pageNumberFont() const { return bodyFonts_.front().font(CellRun{}); }

private:
    void take(const Row& row, const std::vector<CellStyle>& styles, const std::vector<Fonts>& fonts)
    {
        for (std::size_t c = 0; c < row.size(); ++c) {
            const CellStyle& style = styles[c];
            frames_[c] = std::max(frames_[c], style.padLeft + style.padRight + look_.border * 2);
            for (const Line& line : row[c]) {
                textNeeds_[c].widest = std::max(textNeeds_[c].widest, line.width);
                textNeeds_[c].least = std::max(textNeeds_[c].least, leastWidth(line, fonts[c], style.nowrap));
            }
        }
    }

    // Whether a column's widest value takes more than three lines at these widths.
    static bool crowded(const std::vector<ColumnNeed>& needs, double tableWidth)
    {
        const std::vector<double> widths = ColumnWidths(needs, tableWidth);
        for (std::size_t c = 0; c < needs.size(); ++c)
            if (needs[c].percent <= 0 && needs[c].widest > 3 * widths[c])
                return true;
        return false;
    }

    // The columns' needs at a size of the type, from the text's widths as measured.
    std::vector<ColumnNeed> needsAt(double scale) const
    {
        std::vector<ColumnNeed> needs = textNeeds_;
        const double factor = scale / measuredScale_;
        for (std::size_t c = 0; c < needs.size(); ++c) {
            needs[c].least = needs[c].least * factor + frames_[c];
            needs[c].widest = needs[c].widest * factor + frames_[c];
        }
        return needs;
    }

    double innerWidth(std::size_t column, const CellStyle& style) const
    {
        return widths_[column] - style.padLeft - style.padRight - look_.border * 2;
    }

    // A line that does not fit its cell, laid out over several lines.
    std::unique_ptr<QTextLayout> wrapped(const Line& line, const Fonts& fonts, const CellStyle& style, double width) const
    {
        auto layout = std::make_unique<QTextLayout>(line.text.text, fonts.font(CellRun{}), &pdf_);
        // A line in the cell's own font needs no format ranges: the layout's font is theirs.
        const bool plain = std::all_of(line.text.runs.begin(), line.text.runs.end(),
                                       [](const CellRun& run) { return !run.bold && !run.italic && !run.underline; });
        if (!plain) {
            QList<QTextLayout::FormatRange> formats;
            for (const CellRun& run : line.text.runs) {
                QTextLayout::FormatRange range;
                range.start = run.start;
                range.length = run.length;
                range.format.setFont(fonts.font(run));
                formats.push_back(range);
            }
            layout->setFormats(formats);
        }
        QTextOption option(style.alignment);
        option.setWrapMode(line.text.keepWhole || style.nowrap ? QTextOption::NoWrap
                           : anywhere_                         ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                                               : QTextOption::WordWrap);
        layout->setTextOption(option);
        layout->beginLayout();
        double y = 0;
        for (QTextLine text = layout->createLine(); text.isValid(); text = layout->createLine()) {
            text.setLineWidth(width);
            text.setPosition(QPointF(0, y));
            y += text.height();
        }
        layout->endLayout();
        return layout;
    }

    static double spacing(const CellLine& line, const Fonts& fonts)
    {
        double height = fonts.metrics(CellRun{}).lineSpacing();
        for (const CellRun& run : line.runs)
            height = std::max(height, fonts.metrics(run).lineSpacing());
        return height;
    }

    RowLayout layOutRow(const Row& row, const std::vector<CellStyle>& styles, const std::vector<Fonts>& fonts) const
    {
        RowLayout layout;
        layout.wrapped.resize(row.size());
        for (std::size_t c = 0; c < row.size(); ++c) {
            const CellStyle& style = styles[c];
            const double width = innerWidth(c, style);
            double height = style.padTop + style.padBottom + look_.border * 2;
            for (const Line& line : row[c]) {
                if (line.width <= width || line.text.keepWhole || style.nowrap) {
                    layout.wrapped[c].push_back(nullptr);
                    height += spacing(line.text, fonts[c]);
                } else {
                    layout.wrapped[c].push_back(wrapped(line, fonts[c], style, width));
                    height += layout.wrapped[c].back()->boundingRect().height();
                }
            }
            layout.height = std::max(layout.height, height);
        }
        return layout;
    }

    void drawRow(QPainter& painter, const Row& row, const std::vector<CellStyle>& styles,
                 const std::vector<Fonts>& fonts, const RowLayout& layout, double left, double top)
    {
        const double height = layout.height;
        double x = left;
        for (std::size_t c = 0; c < row.size(); ++c) {
            const CellStyle& style = styles[c];
            if (style.background.style() != Qt::NoBrush)
                painter.fillRect(QRectF(x, top, widths_[c], height), style.background);
            const double width = innerWidth(c, style);
            const double textLeft = x + look_.border + style.padLeft;
            double y = top + look_.border + style.padTop;
            painter.setPen(style.color);
            for (std::size_t l = 0; l < row[c].size(); ++l) {
                const Line& line = row[c][l];
                if (const QTextLayout* lines = layout.wrapped[c][l].get()) {
                    lines->draw(&painter, QPointF(textLeft, y));
                    y += lines->boundingRect().height();
                    continue;
                }
                double at = textLeft;
                if (style.alignment & Qt::AlignRight)
                    at += width - line.width;
                else if (style.alignment & Qt::AlignHCenter)
                    at += (width - line.width) / 2;
                double ascent = 0;
                for (const CellRun& run : line.text.runs)
                    ascent = std::max(ascent, fonts[c].metrics(run).ascent());
                for (std::size_t r = 0; r < line.text.runs.size(); ++r) {
                    const CellRun& run = line.text.runs[r];
                    const QString piece = line.text.text.mid(run.start, run.length);
                    painter.setFont(fonts[c].font(run));
                    painter.drawText(QPointF(at, y + ascent), piece);
                    if (r + 1 < line.text.runs.size())
                        at += fonts[c].metrics(run).horizontalAdvance(piece);
                }
                y += spacing(line.text, fonts[c]);
            }
            x += widths_[c];
        }
        if (look_.border > 0) {
            // Each cell framed, as the rich-text engine frames the cells of a bordered table. A
            // frame lies inside its row, so the page's frames are drawn together at its end:
            // the pen changes once a page instead of twice a row.
            double edge = left;
            for (std::size_t c = 0; c < row.size(); ++c) {
                pageFrames_.emplace_back(edge + look_.border / 2, top + look_.border / 2, widths_[c] - look_.border,
                                         height - look_.border);
                edge += widths_[c];
            }
        }
    }

    TableLook look_;
    QPdfWriter& pdf_;
    std::vector<Row> heading_;
    std::vector<std::vector<Fonts>> headingFonts_;
    std::vector<Fonts> bodyFonts_;
    std::vector<RowLayout> headingLayouts_;
    std::vector<ColumnNeed> textNeeds_;  // per column, at measuredScale_, without padding and border
    std::vector<double> frames_;         // per column: padding and border
    double measuredScale_ = 1.0;
    std::vector<double> widths_;
    double tableWidth_ = 0;
    bool anywhere_ = false;  // words may break: the type shrunk as far as it goes
    std::vector<QRectF> pageFrames_;  // of the rows drawn on the page, not yet drawn
};

Row parsedRow(const std::vector<RowCell>& cells)
{
    Row row;
    row.reserve(cells.size());
    for (const RowCell& cell : cells) {
        Cell lines;
        for (CellLine& line : ParseCellText(cell.html))
            lines.push_back({std::move(line), 0});
        row.push_back(std::move(lines));
    }
    return row;
}

bool showsSomething(const QTextDocument& document)
{
    return !document.toPlainText().trimmed().isEmpty();
}

}  // namespace

ListOutcome WriteListPdf(const MergedList& list, MergedRecords& rows, const std::string& path,
                         const WriteProgress& progress, std::string& reason, std::string* writtenAs)
{
    const auto headingCells = SplitRows(list.headingRows);
    const auto firstCells = SplitRows(list.firstRow);
    if (firstCells.size() != 1)
        return ListOutcome::NotAList;
    bool notAList = false;
    // The cells of a merged row, parsed; false when it is not one row.
    const auto parse = [&](const std::string& merged, Row& row) {
        const auto cells = SplitRows(merged);
        if (cells.size() != 1) {
            notAList = true;
            return false;
        }
        row = parsedRow(cells.front());
        return true;
    };
    const bool written = WritePdfFile(path, kReportMargins, reason, [&](QPdfWriter& pdf, QPainter& painter,
                                                                       const PageFrame& page, std::string& fault) {
        const double px = pdf.resolution() / 96.0;
        TableLook look;
        if (!readLook(list, headingCells, firstCells.front(), px, look)) {
            notAList = true;
            return false;
        }
        const auto before = LayOutHtml(list.before + "</body></html>", pdf, page.content.width());
        const double beforeHeight = showsSomething(*before) ? before->size().height() : 0;
        if (beforeHeight > page.content.height() / 2) {
            notAList = true;
            return false;
        }
        std::vector<Row> heading;
        for (const auto& row : headingCells)
            heading.push_back(parsedRow(row));
        ListTable table(std::move(look), std::move(heading), pdf);

        // The columns are sized to every row: a pass measures them all, another at a smaller
        // type when the table needs it.
        Row row;
        const auto measurePass = [&](double scale, bool told) {
            table.startMeasuring(scale);
            return rows.ForEach(fault, [&](const std::string& merged) {
                if (!parse(merged, row))
                    return false;
                table.measure(row);
                if (told)
                    progress.Merged(rows.count());
                return true;
            });
        };
        if (!measurePass(1.0, true))
            return false;
        progress.Writing();
        const double scale = table.scaleFor(page.content.width());
        if (scale != 1.0 && !measurePass(scale, false))
            return false;
        table.sizeColumns();

        int pageNumber = 1;
        if (beforeHeight > 0)
            DrawDocumentAt(painter, *before, page.content.topLeft(), page.content);
        double y = page.content.top() + beforeHeight;
        const double headingHeight = table.headingHeight();
        y += table.drawHeading(painter, page.content.left(), y);
        const bool drawn = rows.ForEach(fault, [&](const std::string& merged) {
            if (!parse(merged, row))
                return false;
            table.measureLines(row);
            const RowLayout layout = table.layOutBodyRow(row);
            // A row taller than a page is drawn on a page of its own and cut off there.
            if (y + layout.height > page.content.bottom() && y > page.content.top() + headingHeight) {
                table.drawFrames(painter);
                DrawPageNumber(painter, table.pageNumberFont(), page, pageNumber++);
                pdf.newPage();
                y = page.content.top();
                y += table.drawHeading(painter, page.content.left(), y);
            }
            table.drawBodyRow(painter, row, layout, page.content.left(), y);
            y += layout.height;
            progress.Written(rows.count());
            return true;
        });
        if (!drawn)
            return false;
        table.drawFrames(painter);
        const auto after = LayOutHtml(list.head + list.after, pdf, page.content.width());
        if (showsSomething(*after)) {
            const double afterHeight = after->size().height();
            if (y + afterHeight > page.content.bottom()) {
                DrawPageNumber(painter, table.pageNumberFont(), page, pageNumber++);
                pdf.newPage();
                y = page.content.top();
            }
            if (afterHeight <= page.content.height()) {
                DrawDocumentAt(painter, *after, QPointF(page.content.left(), y), page.content);
            } else {
                const auto pages = LayOutHtml(list.head + list.after, pdf, page.content.width(), page.content.height());
                pageNumber += DrawDocumentPages(pdf, painter, *pages, page.content) - 1;
            }
        }
        DrawPageNumber(painter, table.pageNumberFont(), page, pageNumber);
        return true;
    }, writtenAs);
    if (written)
        return ListOutcome::Written;
    if (notAList) {
        reason.clear();
        return ListOutcome::NotAList;
    }
    return ListOutcome::Failed;
}

}  // namespace writer

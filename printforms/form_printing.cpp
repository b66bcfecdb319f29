// The form's fields painted onto the printer's pages.
#include "printforms/form_printing.h"

#include "platform/win/file_modes.h"
#include "printforms/core/form_text.h"

#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace formprint {

void SetPaperSize(QPrinter& printer, int widthMm, int heightMm, const formcore::FormLog& log)
{
    log.Log(formcore::kLogTrace, "TFormular.SetPaperSize", std::to_string(widthMm) + ", " + std::to_string(heightMm));
    if (widthMm <= 0 || heightMm <= 0)
        return;
    printer.setPageSize(QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
}

bool PrintForm(const formcore::FormTemplate& form, QPrinter& printer, int first, int last, int shiftX, int shiftY,
               const formcore::FormLog& log)
{
    log.Log(formcore::kLogTrace, "TFormular.Print",
            std::to_string(first) + ", " + std::to_string(last) + ", " + std::to_string(shiftX) + ", " +
                std::to_string(shiftY));
    // Without fields, or with an empty range, no job is started: no blank sheet leaves the printer.
    if (form.fields().empty() || last < first)
        return false;
    printer.setPageOrientation(form.orientation() == 0 ? QPageLayout::Portrait : QPageLayout::Landscape);
    SetPaperSize(printer, form.paperWidth(), form.paperHeight(), log);
    // Positions count from the paper's edge, not from the printable area.
    printer.setFullPage(true);
    printer.setDocName(QString::fromStdString("Formular " + form.formName()));

    // The PDF engine would create its file readable by everyone; made first, with the mode of a
    // file of its folder, the file keeps that mode when the engine opens it.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        win::createPrivateFile(printer.outputFileName().toStdString());
    QPainter painter;
    if (!painter.begin(&printer)) {
        log.Log(formcore::kLogError, "TFormular.Print", "unable to start the print job");
        throw formcore::FormError("Der Druckauftrag konnte nicht gestartet werden.");
    }
    const int dpiX = printer.logicalDpiX();
    const int dpiY = printer.logicalDpiY();
    const int offsetX = MmToDevice(form.deltaX() + shiftX, dpiX);
    const int offsetY = MmToDevice(form.deltaY() + shiftY, dpiY);
    for (int record = first; record <= last; ++record) {
        for (const formcore::FormField& field : form.fields()) {
            const std::optional<std::string> text = form.FieldText(field, record);
            if (!text || text->empty())
                continue;
            QFont font(QString::fromStdString(field.font));
            font.setPointSize(field.size > 0 ? field.size : 12);
            font.setBold(field.bold);
            painter.setFont(font);
            const QFontMetrics metrics(font, &printer);
            const int x = MmToDevice(field.left, dpiX) + offsetX;
            const int y = MmToDevice(field.top, dpiY) + offsetY;
            // The text's top left corner at the field's place: the base line lies one ascent
            // lower. A value of several lines prints each below the one before, from the same left.
            int baseLine = y + metrics.ascent();
            for (const std::string& line : formcore::TextLines(*text)) {
                painter.drawText(x, baseLine, QString::fromStdString(line));
                baseLine += metrics.lineSpacing();
            }
        }
        if (record < last)
            printer.newPage();
    }
    painter.end();
    return true;
}

}  // namespace formprint

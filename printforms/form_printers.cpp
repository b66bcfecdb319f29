// The form printer's printer list over Qt's printer information.
#include "printforms/form_printers.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace formprint {

// Turns the system's printer names into one list with fixed indexes, and moves a choice between
// such an index and a QPrinter. The constructor sets the order the methods rely on: system names
// sorted without duplicates, then the PDF entry, so searches for a system printer stop one entry
// before the end. RestoreIndex yields an index that Select accepts, and IndexOf leads from the
// printer's state back to the index.
FormPrinters FormPrinters::System()
{
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        names.push_back(name.toStdString());
    return FormPrinters(std::move(names), QPrinterInfo::defaultPrinterName().toStdString());
}

FormPrinters::FormPrinters(std::vector<std::string> systemPrinters, std::string systemDefault)
    : names_(std::move(systemPrinters)), systemDefault_(std::move(systemDefault))
{
    // std::unique drops only neighbouring duplicates, so the sort must come first. B, A, B becomes
    // A, B and then the PDF entry at index 2.
    std::sort(names_.begin(), names_.end());
    names_.erase(std::unique(names_.begin(), names_.end()), names_.end());
    names_.push_back(kPdfPrinterName);
}

std::optional<int> FormPrinters::RestoreIndex(int stored) const
{
    if (stored == -1) {
        const auto found = std::find(names_.begin(), names_.end() - 1, systemDefault_);
        // With A, B and the PDF entry, the default B gives 1; an empty or unlisted default gives
        // 2.
        return systemDefault_.empty() || found == names_.end() - 1 ? pdfIndex()
                                                                    : static_cast<int>(found - names_.begin());
    }
    if (stored >= 0 && stored < count())
        return stored;
    return std::nullopt;
}

void FormPrinters::Select(QPrinter& printer, int index) const
{
    if (index < 0 || index >= count())
        return;
    if (index == pdfIndex()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        return;
    }
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(QString::fromStdString(names_[static_cast<std::size_t>(index)]));
}

int FormPrinters::IndexOf(const QPrinter& printer) const
{
    // The format decides before the name, because Select sets no name for the PDF entry.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return pdfIndex();
    const std::string name = printer.printerName().toStdString();
    const auto found = std::find(names_.begin(), names_.end() - 1, name);
    return found == names_.end() - 1 ? -1 : static_cast<int>(found - names_.begin());
}

void SetPaperBin(QPrinter& printer, int source)
{
    if (source >= 0 && source <= static_cast<int>(QPrinter::LastPaperSource))
        printer.setPaperSource(static_cast<QPrinter::PaperSource>(source));
}

int GetPaperBin(const QPrinter& printer)
{
    return static_cast<int>(printer.paperSource());
}

}  // namespace formprint

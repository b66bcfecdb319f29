// The printers the form printer offers: the system's printers sorted by name and, always last,
// the "PDF file" printer, so the program never lacks a printer. The stored printer index and
// paper source are applied to and read from a QPrinter here.
#pragma once

#include <optional>
#include <string>
#include <vector>

class QPrinter;

namespace formprint {

inline constexpr const char* kPdfPrinterName = "PDF file";

class FormPrinters {
public:
    // The system's printers as the print system reports them.
    static FormPrinters System();
    FormPrinters(std::vector<std::string> systemPrinters, std::string systemDefault);

    // System printers sorted by name, then the PDF printer.
    const std::vector<std::string>& names() const { return names_; }
    int count() const { return static_cast<int>(names_.size()); }
    int pdfIndex() const { return count() - 1; }

    // The printer a stored index selects: -1 the system's default (the PDF printer when the
    // system has none), 0 to count - 1 that printer; any other number selects none.
    std::optional<int> RestoreIndex(int stored) const;
    // Makes the printer current on `printer`.
    void Select(QPrinter& printer, int index) const;
    // The index of the printer current on `printer`; -1 when it is none of the list.
    int IndexOf(const QPrinter& printer) const;

private:
    std::vector<std::string> names_;
    std::string systemDefault_;
};

// The paper source of the printer as a number of Qt's paper sources; numbers outside their
// range leave the printer as it is.
void SetPaperBin(QPrinter& printer, int source);
int GetPaperBin(const QPrinter& printer);

}  // namespace formprint

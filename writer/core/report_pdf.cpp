// The PDF output through QTextDocument and QPdfWriter.
#include "writer/core/report_pdf.h"

#include "platform/win/file_modes.h"
#include "platform/win/files.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QString>
#include <QTextDocument>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace writer {

bool WriteReportPdf(const std::string& html, const std::string& path, std::string& reason)
{
    const std::string folder = win::parentDirectory(path);
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const std::string temporary = folder + "/." + name + "." + std::to_string(::getpid()) + ".tmp";
    // The PDF writer would create the file readable by everyone; made first, with the mode of
    // a file of this folder, it keeps that mode when the writer opens it.
    int code = 0;
    if (!win::createPrivateFile(temporary, &code)) {
        reason = "the PDF file " + temporary + " could not be written: " + std::strerror(code);
        return false;
    }
    {
        QTextDocument document;
        document.setHtml(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())));
        QPdfWriter pdf(QString::fromStdString(temporary));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                      QPageLayout::Millimeter));
        pdf.setCreator(QStringLiteral("rur.writer"));
        document.print(&pdf);
    }
    const auto size = win::fileSize(temporary);
    if (!size || *size == 0) {
        std::remove(temporary.c_str());
        reason = "the PDF file " + temporary + " could not be written";
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        reason = "the report " + path + " could not be written: " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace writer

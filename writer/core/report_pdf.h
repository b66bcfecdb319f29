// Writing merged HTML as a PDF report: laid out by Qt's rich-text engine on A4 pages within
// the report margins. Needs a QGuiApplication (the offscreen platform will do).
#pragma once

#include "writer/core/pdf_file.h"

#include <string>

namespace writer {

// The margins of every report page, in millimetres.
constexpr Margins kReportMargins{18, 18, 18, 18};

// False with the reason; no file is left under the target's name then. The name the report got
// goes to *written (WritePdfFile).
bool WriteReportPdf(const std::string& html, const std::string& path, std::string& reason,
                    std::string* written = nullptr);

}  // namespace writer

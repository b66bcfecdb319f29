// Laying out merged HTML with Qt's rich-text engine and writing it as a PDF file: into a
// temporary file beside the target, renamed into place only when the whole file was written.
// Needs a QGuiApplication (the offscreen platform will do).
#pragma once

#include <string>

namespace writer {

// False with the reason; no file is left under the target's name then.
bool WriteReportPdf(const std::string& html, const std::string& path, std::string& reason);

}  // namespace writer

// Writing a template merged once per record as PDF: each record starts a new page. A letter
// template marks its window-envelope lines with the classes "sender" (the return line) and
// "recipient" (the address): on each letter's first page they stand in the address field of
// a DIN 5008 form B letter (45 mm from the top edge, 20 mm from the left, 85 x 45 mm; the
// address from 62.7 mm on, 5 mm in from the field's edge), the return line just above the
// address, and the rest of the letter flows from below the field.
#pragma once

#include "writer/core/pdf_file.h"
#include "writer/core/template_merge.h"

#include <string>

namespace writer {

// Each record's body between the head and the tail (merged with the first record). The print
// data is read through once before the first page, so that a fault in it ends the print
// before anything is written, then again record by record onto the pages. False with the
// reason; no file is left under the target's name then. The name the report got goes to
// *written (WritePdfFile).
bool WriteDocumentsPdf(const std::string& head, MergedRecords& bodies, const std::string& tail,
                       const std::string& path, const WriteProgress& progress, std::string& reason,
                       std::string* written = nullptr);

// The element (start tag to its end tag) of the body that carries the class; cut out of the
// body. Empty when there is none.
std::string CutElementOfClass(std::string& body, std::string_view className);

}  // namespace writer

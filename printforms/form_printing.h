// Printing a form onto paper: every printed field of every record of a range at its place in
// millimetres from the paper's edge, moved by the template's and the user's shifts, one page a
// record; a value of several lines prints line below line.
#pragma once

#include "printforms/core/form_template.h"

#include <cstdint>

class QPrinter;

namespace formprint {

// Millimetres to device pixels at `dotsPerInch`: the product first, then the division
// truncated toward zero.
inline int MmToDevice(int mm, int dotsPerInch)
{
    return static_cast<int>(static_cast<std::int64_t>(mm) * dotsPerInch * 10 / 254);
}

// Prints records first to last (none when last < first) with the user's shifts in millimetres.
// False when the form has no printed fields (no job is started). A printer that cannot begin
// the job raises formcore::FormError with the text the user is shown.
bool PrintForm(const formcore::FormTemplate& form, QPrinter& printer, int first, int last, int shiftX, int shiftY,
               const formcore::FormLog& log);

// Sets the form's paper size (millimetres, a size of its own) on the printer.
void SetPaperSize(QPrinter& printer, int widthMm, int heightMm, const formcore::FormLog& log);

}  // namespace formprint

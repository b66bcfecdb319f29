// A print run through the form printer: the print data exported for the chosen template, rur.form
// started on the data file and the template, the wait until it ends (Cancel in the progress
// window ends it), and its exit code read: anything but 0 is a failed print, told apart when
// another rur.form was open.
#pragma once

#include "printforms/start/form_templates.h"
#include "tools/print/core/word_print.h"

#include <string>
#include <vector>

class ProgressWindow;

namespace formstart {

// rur.form's arguments: the data file and the template file.
std::vector<std::string> FormPrinterArguments(const std::string& dataPath, const std::string& iniPath);

// True when rur.form ran and ended by itself with exit code 0. A missing template file, a
// missing installation, an export, start or print failure is told to the user before false; a
// name not in the table and a cancel return false with a log line only. `services` gives the
// texts, boxes and log, the export's connection, the program directory, the runner, the clock
// and the modal counter.
bool PrintRozavez(const printcore::PrintServices& services, const FormTemplateTable& table,
                  const std::string& formName, const std::string& sql, ProgressWindow* progress);

}  // namespace formstart

// The form printer's run from start to end: its log and folders, the single-instance mutex, the
// command line, the main window and the exit code (0 at every orderly end, non-zero after a
// fatal error or when a print job found another rur.form open).
#pragma once

namespace formprint {

// Set to a file path, the program prints every record of its data to the PDF printer into that
// file, without asking, and ends: the unattended print of scripts and tests.
inline constexpr const char* kPrintAllToVariable = "RUR_FORM_PRINT_ALL_TO";

int RunFormPrinter(int argc, char** argv);

// The GUI application of the form printer: Qt's own dialogs (printer choice, file choice) speak
// German, as the program's texts do, whatever the system's language; the window font. False
// when Qt's German translations are not installed.
bool StartFormPrinterWindows();

}  // namespace formprint

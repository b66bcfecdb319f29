// Printing through a document template: export the print data, hand the file names over, run
// the document-merge program (found through the registry as the word processor was), follow
// its progress once a second, kill it on cancel, and open the finished report.
#pragma once

#include "platform/win/clock.h"
#include "tools/print/core/print_data_export.h"
#include "tools/print/core/print_ui.h"

#include <cstdint>
#include <functional>
#include <string>

class ProgressWindow;
class WTransaction;

namespace printcore {

class ReportNames;
class ReportRunner;

// The registry keys (below HKEY_LOCAL_MACHINE) whose default value names the program, in the
// order they are asked, and the key of its version.
inline constexpr const char* kProgramCommandKey = "Software\\Classes\\Applications\\winword.exe\\shell\\open\\command";
inline constexpr const char* kProgramAppPathKey = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Winword.exe";
inline constexpr const char* kVersionKey = "Software\\Classes\\Word.Application\\CurVer";
// The program's file name; a registered command is cut right after it.
inline constexpr const char* kProgramFileName = "rur.writer";
inline constexpr const char* kMacroTemplateName = "rur.rorov.Normal.dot";

struct PrintServices {
    PrintUi ui;
    // The read-only connection the export reads through; null when there is none.
    std::function<WTransaction*()> connection;
    std::string programDirectory;  // ends in '/'
    std::string templateFolder;    // the UI text "contact_printtemplates"
    ReportNames* reportNames = nullptr;
    ReportRunner* runner = nullptr;
    win::Clock* clock = nullptr;  // null: win::ProgramClock()
    // leaving false while the program runs, true when it ended.
    std::function<void(bool leaving)> modalBusy;
    // Hands the finished report to the desktop; where nothing can show it, tells the user the
    // file's name.
    std::function<bool(const std::string& path)> openReport;
    ExportOptions exportOptions;
};

// The print-data file of every print: the program directory's "Files/PrintData.CSV".
std::string PrintDataFileName(const std::string& programDirectory);

// The registered program's path: the command text cut right after the program's file name
// (case ignored), its quotes taken off; empty when it holds no such name.
std::string ProgramFromCommand(const std::string& command);
// The program as registered, or empty.
std::string FindReportProgram();

// The print-data export through the services' read-only connection; 0 after telling the user
// (`function` names the caller in the log line when there is no connection).
std::uint32_t ExportPrintDataFile(const PrintServices& services, const std::string& sql, const std::string& dataPath,
                                  ProgressWindow* progress, const std::string& function);

// Export, hand-over, run and open. True only when the report was written and handed to the
// desktop; every failure has told the user (or was a cancel).
bool PrintWordReport(const PrintServices& services, const std::string& templatePath, const std::string& sql,
                     ProgressWindow* progress);

// The run alone, for a caller that wrote the data file and the hand-over values itself: true
// when the program ended with stage "3".
bool RunWordReport(const PrintServices& services, const std::string& templatePath, ProgressWindow* progress,
                   std::uint32_t recordCount);

}  // namespace printcore

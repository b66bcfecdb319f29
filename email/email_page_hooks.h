// What the e-mail page needs of the main window beyond ContactServices: the splash line, the
// references wizard, the desktop's handler of files, the trash and the print stack. An empty
// hook falls back to the desktop (files, trash) or logs that the command is not available.
#pragma once

#include "base/core/progress_window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct EmailPageHooks {
    std::function<void(const std::string& text)> splashMessage;
    // Runs the references wizard for the mail's address in the header field ("from", "to",
    // "cc"); true when it changed links. Empty: the page runs the wizard itself.
    std::function<bool(unsigned mailId, const std::string& address, const std::string& headerField)>
        referencesWizard;
    // Hands a local file to the desktop's handler as one argument; false when refused.
    std::function<bool(const std::string& path)> openFile;
    // Moves a file or folder into the trash; empty: the user's trash.
    std::function<bool(const std::string& path)> moveToTrash;
    // The main window's print stack: the print-data file, the next report's path, a progress
    // window, and the run of the report program with the template (true when the report was
    // made; the page then opens it). The page prints only when all four are set.
    std::function<std::string()> printDataFileName;
    std::function<std::string()> nextReportFileName;
    std::function<std::unique_ptr<ProgressWindow>()> startPrintProgress;
    std::function<bool(const std::string& templatePath, ProgressWindow* progress, std::uint32_t recordCount)> runReport;
    // Hands the finished report to the desktop as every print does; empty: openFile.
    std::function<bool(const std::string& path)> openReport;
};

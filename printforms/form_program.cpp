// The start and end of rur.form.
#include "printforms/form_program.h"

#include "platform/forms/wapplication.h"
#include "platform/forms/wtoolkitlanguage.h"
#include "platform/win/named_mutex.h"
#include "platform/win/paths.h"
#include "platform/win/system_language.h"
#include "printforms/core/form_command_line.h"
#include "printforms/core/form_exit_codes.h"
#include "printforms/core/form_log.h"
#include "printforms/core/form_template.h"
#include "printforms/form_main_window.h"

#include <QApplication>
#include <QPrinter>

#include <cstdlib>
#include <string>
#include <vector>

namespace formprint {

namespace {

// Runs the program from its start to its exit code. RunFormPrinter finds the folders, opens the
// log and calls run, which takes the mutex, prepares the GUI application, builds the main window
// and then either prints all records unattended or enters the message loop. Failures travel as
// exceptions: a fatal form error is caught while the log still exists, other standard exceptions
// one level further out, and both handlers show a box and return kFatalExitCode.
constexpr const char* kMutexName = "rur.form";

int run(int argc, char** argv, const formcore::FormLog& log, const formcore::FormFolders& folders,
        const std::string& programFolder)
{
    // A local of run, so it lives through the message loop or the unattended print.
    win::NamedMutex single;
    std::string problem;
    // A mutex that cannot be created is only logged: the start goes on without the test for a
    // second instance.
    if (!single.create(kMutexName, true, &problem)) {
        log.Log(formcore::kLogError, "Application", "unable to create the mutex \"rur.form\": " + problem);
    } else if (single.alreadyExisted()) {
        log.Log(formcore::kLogInfo, "Application", "rur.formalready started");
        // A start with a data file is a print job, which this start does not print: its caller
        // learns so from the exit code. A start without one finds the program already open.
        return argc > 1 ? formcore::kBusyExitCode : 0;
    }
    log.Log(formcore::kLogTrace, std::string(67, '*'));
    log.Log(formcore::kLogTrace, "Application started");
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        log.Log(formcore::kLogTrace, "Application Calling Parameter(" + std::to_string(i) + "): ", argv[i]);
        // The program's own name, argument 0, is logged but not passed on to ResolveCommandLine.
        if (i > 0)
            arguments.emplace_back(argv[i]);
    }
    log.Log(formcore::kLogTrace, "Application Path", programFolder);
    // The PDF printer is always there, so the program never lacks a printer.

    if (!StartFormPrinterWindows())
        log.Log(formcore::kLogInfo, "Application", "Qt's German translations are not installed; its dialogs stay English");
    FormMainHooks hooks;
    const char* printAllTo = std::getenv(kPrintAllToVariable);
    // An unset and an empty variable both mean a normal start with a window.
    const bool printAll = printAllTo && *printAllTo;
    // Answers the print dialog with yes, so that nobody has to be present. It must be set before
    // the hooks are moved into the window.
    if (printAll)
        hooks.askPrinter = [](QPrinter&) { return true; };
    FormMainWindow window(log, folders, FormPrinters::System(), formcore::ResolveCommandLine(arguments, folders),
                          std::move(hooks));
    if (printAll) {
        // The window's constructor restores the stored printer, so the PDF printer is selected
        // after it. Printer and output file must both be set before PrintAll starts the job.
        window.printers().Select(window.printer(), window.printers().pdfIndex());
        window.printer().setOutputFileName(QString::fromUtf8(printAllTo));
        window.PrintAll();
        window.close();
        log.Log(formcore::kLogTrace, "Application stopped");
        return 0;
    }
    window.show();
    const int code = QApplication::exec();
    log.Log(formcore::kLogTrace, "Application stopped");
    return code;
}

}  // namespace

bool StartFormPrinterWindows()
{
    // The application object comes first, since the toolkit language, the font and every later
    // window build on it.
    EnsureGuiApplication();
    const bool german = SetToolkitLanguage(win::kGermanLanguage);
    QApplication::setFont(QFont(QStringLiteral("Arial"), QApplication::font().pointSize()));
    return german;
}

int RunFormPrinter(int argc, char** argv)
{
    const std::string programFolder = win::programDirectory();
    const formcore::FormFolders folders = formcore::FormFolders::FromProgramFolder(programFolder);
    try {
        const formcore::FormLog log(folders.logs);
        try {
            return run(argc, argv, log, folders, programFolder);
        } catch (const formcore::FormFatalError& error) {
            ShowErrorBox(error.what());
            return kFatalExitCode;
        }
    } catch (const std::exception& error) {
        // The log itself failed before the message loop: shown, and the program ends.
        EnsureGuiApplication();
        ShowErrorBox(error.what());
        return kFatalExitCode;
    }
}

}  // namespace formprint

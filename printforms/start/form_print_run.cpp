// The print run through the form printer.
#include "printforms/start/form_print_run.h"

#include "base/core/progress_window.h"
#include "platform/win/files.h"
#include "platform/win/format_message.h"
#include "printforms/core/form_exit_codes.h"
#include "tools/print/core/program_wait.h"
#include "tools/print/core/report_runner.h"

#include <optional>

namespace formstart {

namespace {

using printcore::kLogError;
using printcore::kLogTrace;
using printcore::kLogWarning;

}  // namespace

// The order counts: the data file comes first, the template second. Each path is an element of its
// own, so blanks in it need no quoting here.
std::vector<std::string> FormPrinterArguments(const std::string& dataPath, const std::string& iniPath)
{
    return {dataPath, iniPath};
}

// The cheap refusals come first (arguments, form name, template file, installation), so the data
// file of an earlier run stays untouched when one of them applies. Then follow export, start, wait
// and exit code, and each step returns false at once when it fails.
bool PrintRozavez(const printcore::PrintServices& services, const FormTemplateTable& table,
                  const std::string& formName, const std::string& sql, ProgressWindow* progress)
{
    // These refusals give neither a box nor a log line.
    if (formName.empty() || sql.empty() || progress == nullptr || services.runner == nullptr)
        return false;
    const printcore::PrintUi& ui = services.ui;
    const FormLogLine log = [&ui](std::string_view text, int level) { ui.Log(text, level); };
    // The pointer leads into the table's own entries, so the table must not be scanned again
    // before the arguments are built below.
    const PrintFormTemplate* form = table.Find(formName, log);
    if (form == nullptr)
        return false;
    // Without its template the form printer cannot print: stop before anything is exported.
    if (!win::pathExists(form->iniPath)) {
        ui.Message(ui.Text("contact_printform_notemplate") + ": " + form->iniPath);
        ui.Log("Contact::PrintForm_Print - Template missing: " + form->iniPath, kLogError);
        return false;
    }
    // Nor without the form printer.
    const std::string folder = FormPrinterFolder(log);
    if (folder.empty()) {
        ui.Log("Contact::PrintRozavez - rur.form not installed", kLogWarning);
        ui.Message(ui.Text("contact_qorform_notinstalled"));
        return false;
    }

    const std::string dataPath = printcore::PrintDataFileName(services.programDirectory);
    // A result of 0 ends the run before the program is started, as with a query that finds no
    // rows.
    if (printcore::ExportPrintDataFile(services, sql, dataPath, progress, "Contact::PrintRozavez") == 0)
        return false;

    progress->SetActionText(ui.Text("contact_epd_startingqorform"));
    progress->SetPosition(0);
    // Held until the function returns, so every exit below, cancel and failures included, takes
    // the modal count back.
    const printcore::ModalScope modal(services.modalBusy);
    const std::string program = FormPrinterProgram(folder);
    const std::vector<std::string> args = FormPrinterArguments(dataPath, form->iniPath);
    // This text serves the messages and the log; the runner gets the program and the arguments
    // separately.
    const std::string commandLine = printcore::CommandLineText(program, args);
    std::string reason;
    const auto process = services.runner->Start(program, args, &reason);
    if (!process) {
        ui.Message(ui.Text("contact_epd_failstartqorform") + "\r\n\n" + commandLine);
        ui.Log("Contact::PrintRozavez - failed to start " + commandLine + ": " + reason, kLogError);
        return false;
    }
    progress->SetPosition(1);
    // A caller may bring its own clock, as the tests do to control the waiting; without one the
    // program's clock is used.
    win::Clock& clock = services.clock ? *services.clock : win::ProgramClock();
    if (printcore::WaitForProgram(*process, *progress, clock) == printcore::ProgramEnd::Cancelled) {
        ui.Log("Contact::PrintRozavez - terminated by user request", kLogTrace);
        return false;
    }
    const std::optional<int> code = process->ExitCode();
    // Asked before the general test for a code other than 0, which would report a busy printer as
    // a failed print.
    if (code && *code == formcore::kBusyExitCode) {
        ui.Message(ui.Text("contact_qorform_busy"));
        ui.Log("Contact::PrintRozavez - rur.form is already open, nothing printed: " + commandLine, kLogWarning);
        return false;
    }
    if (code && *code != 0) {
        // The code fills the placeholder of the translated text: a text ending in "%1" ends in "3"
        // for exit code 3.
        ui.Message(win::formatMessage(ui.Text("contact_qorform_failed"), {static_cast<std::int64_t>(*code)}));
        ui.Log(win::formatMessage("Contact::PrintRozavez - rur.form ended with exit code %1!d!: ",
                                  {static_cast<std::int64_t>(*code)}) + commandLine,
               kLogError);
        return false;
    }
    ui.Log("Contact::PrintRozavez - rur.form ended", kLogTrace);
    return true;
}

}  // namespace formstart

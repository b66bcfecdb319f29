// The print through a document template and the run of the document-merge program.
#include "tools/print/core/word_print.h"

#include "base/core/progress_window.h"
#include "platform/win/files.h"
#include "platform/win/format_message.h"
#include "platform/win/registry.h"
#include "tools/print/core/hand_over.h"
#include "tools/print/core/program_wait.h"
#include "tools/print/core/report_names.h"
#include "tools/print/core/report_runner.h"

#include <strings.h>

#include <algorithm>

namespace printcore {

namespace {

// Callers get empty text both for a value that cannot be read and for one that holds nothing, so
// FindReportProgram needs one test to decide whether to ask its second key.
std::string commandOf(const char* key)
{
    return win::RegistryKey(win::Hive::LocalMachine, key).text("").value_or("");
}

}  // namespace

std::string PrintDataFileName(const std::string& programDirectory)
{
    // No separator is added here, so the directory must already end in '/': "/opt/app/" gives
    // "/opt/app/Files/PrintData.CSV", while "/opt/app" would give "/opt/appFiles/PrintData.CSV".
    return programDirectory + "Files/PrintData.CSV";
}

std::string ProgramFromCommand(const std::string& command)
{
    // The lower-case copy serves the search alone. It has the same length as the command, so a
    // position found in it fits the original, whose letter case the returned path keeps. The cast
    // to unsigned char matters because tolower is undefined for negative values.
    std::string lower = command;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::size_t at = lower.find(kProgramFileName);
    if (at == std::string::npos)
        return {};
    // Cutting behind the name drops a closing quote and the arguments; the next step drops the
    // opening quote. From "/opt/RUR.Writer" in quotes followed by /n, the name is found at 6, the
    // first 6 + 10 = 16 characters stay, and skipping the quote leaves /opt/RUR.Writer.
    std::string program = command.substr(0, at + std::char_traits<char>::length(kProgramFileName));
    const std::size_t start = program.find_first_not_of(" \t\"");
    return start == std::string::npos ? std::string() : program.substr(start);
}

std::string FindReportProgram()
{
    std::string command = commandOf(kProgramCommandKey);
    // The second key is read only when the first gives no text.
    if (command.empty())
        command = commandOf(kProgramAppPathKey);
    return ProgramFromCommand(command);
}

// The program receives just the templates on its command line. The report path, the data file and
// the record count reach it through the hand-over values, so these must be written before this
// call.
bool RunWordReport(const PrintServices& services, const std::string& templatePath, ProgressWindow* progress,
                   std::uint32_t recordCount)
{
    if (templatePath.empty() || progress == nullptr || services.runner == nullptr)
        return false;
    const PrintUi& ui = services.ui;
    progress->SetActionText(ui.Text("contact_epd_startingword"));
    progress->SetPosition(0);
    // Kept in a named variable so that it lasts until the function returns, on the early returns
    // as well; a nameless temporary would end on this very line.
    const ModalScope modal(services.modalBusy);

    const std::string program = FindReportProgram();
    if (program.empty()) {
        ui.Message(ui.Text("contact_epd_nowordreg") + "\r\n\nRegistry Key:\r\n\nHKLM\\" + kProgramCommandKey);
        return false;
    }
    // Each element is one argument, so a path with blanks needs no quotes here. The program
    // directory brings its own '/', the template folder does not: "/opt/app/" and "Templates" give
    // an argument that starts with "/t/opt/app/Templates/".
    const std::vector<std::string> args = {
        "/n", "/t" + services.programDirectory + services.templateFolder + "/" + kMacroTemplateName, templatePath};
    std::string reason;
    const auto process = services.runner->Start(program, args, &reason);
    if (!process) {
        // This text is for the message and the log; the start itself used the argument list. The
        // reason of the failure goes to the log alone.
        const std::string commandLine = CommandLineText(program, args);
        ui.Message(ui.Text("contact_epd_failstartword") + commandLine);
        ui.Log("Contact::PrintWordReport - failed to start " + commandLine + ": " + reason, kLogError);
        return false;
    }

    win::Clock& clock = services.clock ? *services.clock : win::ProgramClock();
    std::string lastStage;
    // The callback polls the hand-over values while the program runs. It changes the window's text
    // only when the stage differs from the last one seen, but moves the position whenever a record
    // number is there.
    const ProgramEnd end = WaitForProgram(*process, *progress, clock, [&] {
        const std::string stage = ReadHandOver(kProgress);
        if (stage != lastStage) {
            lastStage = stage;
            // Only the stages 0 to 3 have a text; another number leaves the last one standing.
            // Stage 1 with 250 records takes "contact_epd_progress1" and fills in 250.
            const long number = HandOverNumber(stage);
            if (number >= 0 && number <= 3) {
                const std::string tag = "contact_epd_progress" + std::to_string(number);
                progress->SetActionText(number == 1 ? win::formatMessage(ui.Text(tag), {static_cast<std::int64_t>(recordCount)})
                                                    : ui.Text(tag));
            }
        }
        // Stage 2, the writing of the report, counts the records written anew.
        const std::string record = ReadHandOver(HandOverNumber(stage) == 2 ? kRecordWritten : kRecordNum);
        // An empty value leaves the bar where it stands.
        if (!record.empty())
            progress->SetPosition(static_cast<std::int32_t>(HandOverNumber(record)));
    });
    // A cancel is the user's own act, so it is logged and not told in a box.
    if (end == ProgramEnd::Cancelled) {
        // The part of the report the program had written goes with it.
        win::removeLeftTemporaries(win::parentDirectory(ReadHandOver(kTargetFileName)));
        ui.Log("Contact::PrintWordReport - terminated by user request", kLogTrace);
        return false;
    }
    // Read again because the program can write its last stage between the last poll and its end.
    const std::string stage = ReadHandOver(kProgress);
    ui.Log("Contact::PrintWordReport - word is done, final progress:" + stage, kLogTrace);
    // The end of the program proves nothing by itself: one closed at stage 2 ends as well, and its
    // report is not taken as finished.
    if (stage != kFinished) {
        ui.Message(ui.Text("contact_epd_wordnotdone"));
        return false;
    }
    return true;
}

std::uint32_t ExportPrintDataFile(const PrintServices& services, const std::string& sql, const std::string& dataPath,
                                  ProgressWindow* progress, const std::string& function)
{
    // An unset std::function throws when called, so it is tested first; both an unset one and a
    // null connection then take the same way out.
    WTransaction* connection = services.connection ? services.connection() : nullptr;
    if (connection == nullptr) {
        services.ui.Log(function + " - no connection for the print data", kLogError);
        services.ui.Message(services.ui.Text("contact_epd_query_openfail"));
        return 0;
    }
    return ExportPrintData(*connection, sql, dataPath, progress, services.ui, services.exportOptions);
}

bool PrintWordReport(const PrintServices& services, const std::string& templatePath, const std::string& sql,
                     ProgressWindow* progress)
{
    if (templatePath.empty() || sql.empty() || progress == nullptr || services.reportNames == nullptr)
        return false;
    const std::string reportPath = services.reportNames->Next();
    const std::string dataPath = PrintDataFileName(services.programDirectory);
    // The data file comes first, because its row count is part of the hand-over values and no
    // program is started for an export without rows.
    const std::uint32_t rows = ExportPrintDataFile(services, sql, dataPath, progress, "Contact::PrintWordReport");
    if (rows == 0)
        return false;
    // This must succeed before the start, as the program would otherwise work without this print's
    // file names.
    if (!WriteHandOver(HandOverValues(reportPath, dataPath, rows))) {
        services.ui.Message(services.ui.Text("contact_epd_failwritereg"));
        services.ui.Log(std::string("Contact::PrintAddress - failed to open registry key: HKCU\\") + kHandOverKey, kLogError);
        return false;
    }
    if (!RunWordReport(services, templatePath, progress, rows))
        return false;
    progress->SetActionText(services.ui.Text("contact_epd_openwordreport"));
    // The desktop's answer is not the print's: the report exists either way, and an opener
    // that finds nothing to show it with names the file to the user.
    if (services.openReport)
        services.openReport(WrittenReportPath(reportPath));
    return true;
}

}  // namespace printcore

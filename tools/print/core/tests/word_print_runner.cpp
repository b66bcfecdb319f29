// The prints of one main program through a document template with the real rur.writer, for the
// tests that run them as accounts of a shared installation (the program directory, registry and
// runtime folders come from the environment as for every program):
// "<rur.writer> <database> <template> [<pipe>]" registers the writer as the main program does,
// prints the database's companies through the template, and writes "report <path>" for the
// report it opened. Given a named pipe, it then reads the pipe to its end (the test's turn,
// while this program stays open) and prints a second time with the same report names, as an
// open main program does. Messages and log lines go to standard error. Ends with 0 when every
// print opened its report.
#include "platform/data/wtransaction.h"
#include "platform/win/paths.h"
#include "platform/win/registry.h"
#include "tools/print/core/report_names.h"
#include "tools/print/core/report_runner.h"
#include "tools/print/core/tests/test_progress.h"
#include "tools/print/core/word_print.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

// Reads the pipe until every writer closed it.
void waitForTurn(const char* pipe)
{
    const int fd = ::open(pipe, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char buffer[64];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
    ::close(fd);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::cerr << "usage: word_print_runner <rur.writer> <database> <template> [<pipe>]\n";
        return 2;
    }
    win::RegistryKey command(win::Hive::LocalMachine, printcore::kProgramCommandKey);
    command.create();
    command.setText("", argv[1]);
    WTransaction connection;
    connection.SetDatabaseFile(argv[2]);
    if (!connection.Connect()) {
        std::cerr << "no database: " << argv[2] << "\n";
        return 2;
    }
    const std::string programDirectory = win::programDirectory();
    printcore::ReportNames names(programDirectory + "Files/");
    const std::unique_ptr<printcore::ReportRunner> runner = printcore::MakeProcessRunner();
    printcore::PrintServices services;
    services.ui.text = [](const std::string& tag) { return tag; };
    services.ui.message = [](const std::string& text) { std::cerr << text << "\n"; };
    services.ui.log = [](std::string_view text, int) { std::cerr << text << "\n"; };
    services.connection = [&connection] { return &connection; };
    services.programDirectory = programDirectory;
    services.templateFolder = "Templates";
    services.reportNames = &names;
    services.runner = runner.get();
    services.openReport = [](const std::string& path) {
        std::cout << "report " << path << std::endl;
        return true;
    };
    services.exportOptions.separator = ";";

    const auto print = [&] {
        RecordingProgress progress;
        return printcore::PrintWordReport(services, argv[3], "SELECT name FROM company WHERE 1 = 1 ORDER BY id",
                                          &progress);
    };
    bool printed = print();
    if (argc == 5) {
        waitForTurn(argv[4]);
        printed = print() && printed;
    }
    return printed ? 0 : 1;
}

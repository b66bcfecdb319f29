// One print's writing of the print-data file, as the main program does it, for tests that run it
// as another account: "export <database> <file>" runs the print-data export of the template and
// form prints (one SELECT of the database's rows); "mail <file> <text>" writes the file as the
// e-mail page's print does (emptied when the print starts, then filled in one piece). What the
// print would show in a box or log is written to standard error. Ends with 0 when the file was
// written, 1 otherwise.
#include "platform/data/wtransaction.h"
#include "tools/print/core/print_data_export.h"
#include "tools/print/core/print_data_write.h"
#include "tools/print/core/tests/test_progress.h"

#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: print_data_runner export <database> <file> | mail <file> <text>\n";
        return 2;
    }
    const std::string road = argv[1];
    if (road == "mail") {
        int error = 0;
        if (!printcore::EmptyPrintDataFile(argv[2], &error)) {
            std::cerr << "could not be created: " << std::strerror(error) << "\n";
            return 1;
        }
        if (!printcore::WritePrintDataFile(argv[2], argv[3], {}, &error)) {
            std::cerr << "could not be written: " << std::strerror(error) << "\n";
            return 1;
        }
        return 0;
    }
    WTransaction connection;
    connection.SetDatabaseFile(argv[2]);
    if (road != "export" || !connection.Connect()) {
        std::cerr << "no database: " << argv[2] << "\n";
        return 2;
    }
    printcore::PrintUi ui;
    ui.text = [](const std::string& tag) { return tag + (tag == "contact_epd_fileopenerror" ? " %1: %2" : ""); };
    ui.message = [](const std::string& text) { std::cerr << text << "\n"; };
    ui.log = [](std::string_view text, int) { std::cerr << text << "\n"; };
    printcore::ExportOptions options;
    options.separator = ";";
    RecordingProgress progress;
    const std::uint32_t rows =
        printcore::ExportPrintData(connection, "SELECT name FROM company WHERE 1 = 1 ORDER BY id", argv[3], &progress, ui, options);
    return rows > 0 ? 0 : 1;
}

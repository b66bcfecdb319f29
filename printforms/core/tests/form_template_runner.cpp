// A form template's write-back as the form program's "Daten öffnen" makes it, and its reading as
// a form print reads it, for the tests that run them as accounts of a shared installation:
// "write <template> <data source>" keeps the data source in the template's [GUI] section;
// "read <template>" reads the template whole. What a box would say goes to standard output. Ends
// with 0 when it was written or read, 1 otherwise.
#include "platform/win/file_read.h"
#include "printforms/core/form_ini_write.h"
#include "printforms/core/form_paths.h"

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    const std::string road = argc >= 3 ? argv[1] : "";
    if (road == "write" && argc == 4) {
        std::string problem;
        if (formcore::WriteIniValue(argv[2], "GUI", "DataSource", argv[3], &problem))
            return 0;
        std::cout << problem << "\n";
        return 1;
    }
    if (road == "read" && argc == 3) {
        const win::FileRead read = win::readRegularFile(argv[2], win::kFormTemplateFile);
        if (read.ok())
            return 0;
        std::cout << formcore::RefusedFileText(argv[2], read) << "\n";
        return 1;
    }
    std::cerr << "usage: form_template_runner write <template> <data source> | read <template>\n";
    return 2;
}

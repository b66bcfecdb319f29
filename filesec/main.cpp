// rur.filesec: prints the current user's access rights on a file and on its folder, and the
// file's access mask as the last line of standard output.
#include "consolelog/console_log.h"
#include "filesec/rights_report.h"

#include <iostream>

int main(int argc, char** argv)
{
    consolelog::LogInit("rur.filesec");
    std::vector<std::string> args;
    if (argc > 1)
        args.emplace_back(argv[1]);  // only the first argument counts
    const int code = filesec::RunFileSec(args, std::cout, [](std::string_view text, int level) {
        consolelog::LogMessage(text, level);
    });
    std::cout.flush();
    consolelog::LogExit();
    return code;
}

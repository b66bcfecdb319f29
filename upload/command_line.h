// The command line of rur.sync: words split at blanks, quoted stretches kept whole without their
// quotes, compared upper-cased. Only "/NOMESSAGEBOX" and "/RESTART" mean something.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace upload {

struct SyncSwitches {
    bool noMessageBox = false;  // "/NOMESSAGEBOX": no message box at all
    bool restart = false;       // "/RESTART": start the main program again at exit
};

// Splits a command-line text into words: blanks separate words; a stretch in double quotes or
// in apostrophes belongs to one word and loses its quotes; an unclosed quote runs to the end.
std::vector<std::string> splitCommandLine(std::string_view text);

// Reads the switches from the program's arguments (argv without the program name). Each
// argument is split like a command-line text, so a quoted or blank-holding argument reads as
// it would when the whole command line comes as one text; unknown words are ignored.
SyncSwitches parseSyncSwitches(const std::vector<std::string>& arguments);

}  // namespace upload

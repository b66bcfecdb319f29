// The command-line switches of rur.rorov: "/NOSYNC" (no synchronisation this run) and
// "/NOUPLOAD" (the journal upload program has just run), matched without regard to case.
#pragma once

#include <string>
#include <vector>

namespace startup {

struct StartupSwitches {
    bool noSync = false;
    bool noUpload = false;
};

// Each argument is one token (the shell or the starting program has already grouped quoted
// words); a token counts only when it equals a switch as a whole, so "/NOSYNCX" is ignored.
StartupSwitches parseStartupSwitches(const std::vector<std::string>& arguments);

}  // namespace startup

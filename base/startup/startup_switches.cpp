// Recognition of the start-up switches.
#include "base/startup/startup_switches.h"


namespace startup {

namespace {

// Only ASCII letters change, whatever the locale, so no multi-byte character is touched.
std::string upperAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

}  // namespace

StartupSwitches parseStartupSwitches(const std::vector<std::string>& arguments)
{
    StartupSwitches switches;
    for (const std::string& argument : arguments) {
        const std::string token = upperAscii(argument);
        if (token == "/NOSYNC")
            switches.noSync = true;
        else if (token == "/NOUPLOAD")
            switches.noUpload = true;
    }
    return switches;
}

}  // namespace startup

// rur.filesec's run: the banner, the argument, the user, the rights on the folder and on the
// file with their printed tables, and the result. The program's main hands it its arguments,
// standard output and the console log; tests call it directly.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace filesec {

// Exit codes: the mask itself is the last line of standard output ("0x%08x"), since an exit
// code carries only 8 bits.
inline constexpr int kExitMask = 0;         // the last line is the file's access mask
inline constexpr int kExitBadArgument = 1;  // no path, no folder in it, or too long
inline constexpr int kExitNotProbed = 2;    // user, folder or file could not be looked at

using LogFunction = std::function<void(std::string_view text, int level)>;

// One row of the printed rights table.
struct RightsRow {
    const char* constant;
    const char* folderDescription;
    const char* fileDescription;
    // The bit tested for a folder and for a file; 0 with a remark instead of a value.
    std::uint32_t folderBit;
    std::uint32_t fileBit;
    const char* folderRemark;
    const char* fileRemark;
};
const std::vector<RightsRow>& rightsRows();

// The printed lines of a table ("Directory access privileges: 0x..." and one line per row,
// blank lines included), each ended by '\n'; every row also goes to the log.
std::string rightsTable(std::uint32_t mask, bool folder, const LogFunction& log);

// The whole run over the program's arguments (without the program name).
int RunFileSec(const std::vector<std::string>& args, std::ostream& out, const LogFunction& log);

}  // namespace filesec

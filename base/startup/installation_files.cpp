// Lists and messages of the installation's files.
#include "base/startup/installation_files.h"

#include "base/startup/odbc_entries.h"

#include <filesystem>
#include <system_error>

namespace startup {

// Holds the names of the files an installation needs or may have, finds the first one absent from
// a directory, and words the messages about them. The lists are built once, on first use, and
// handed out by reference; firstMissingFile works on either of them.
const std::vector<std::string>& requiredFiles()
{
    // The engine's libraries of old are not needed: SQLite is linked in. The UI texts are.
    static const std::vector<std::string> files = {kMessageDatabase};
    return files;
}

const std::vector<std::string>& optionalFiles()
{
    static const std::vector<std::string> files = {"manual.pdf", "anleit.pdf"};
    return files;
}

// Directory and name are joined as they stand, hence the closing '/' the directory needs. The name
// comes back as listed, without the directory, and an empty list yields none.
std::optional<std::string> firstMissingFile(const std::string& programDirectory,
                                            const std::vector<std::string>& files)
{
    for (const std::string& file : files) {
        // A file whose state cannot be determined is reported as missing instead of raising an
        // exception.
        std::error_code error;
        if (!std::filesystem::exists(programDirectory + file, error))
            return file;
    }
    return std::nullopt;
}

std::string requiredFilesMissingText()
{
    std::string text =
        "One or more required files are missing in the rur.rorov program directory:\r\n\n";
    // Built from the list itself, so a file added to requiredFiles also appears in the message.
    for (const std::string& file : requiredFiles())
        text += file + "\r\n";
    text += "\nrur.rorov cannot continue. You must reinstall rur.rorov!";
    return text;
}

// The names are written out here, so a change to optionalFiles has to be repeated in this text.
std::string optionalFilesMissingText()
{
    return "One or more optional files are missing in the rur.rorov program directory:\r\n\n"
           "MANUAL.PDF\r\nANLEIT.PDF\r\n"
           "These files are neccessary for some functions. rur.rorov will continue but you will "
           "experience problems with some functions.\r\n"
           "You must reinstall rur.rorov to fix this problem.";
}

}  // namespace startup

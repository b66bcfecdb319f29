// Safe base names, path parts and the runnable-file test of history attachments.
#include "history/core/attachment_files.h"

#include "base/text/bidi_controls.h"
#include "platform/win/cp1252.h"
#include "platform/win/file_modes.h"
#include "platform/win/files.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace historycore {

std::optional<std::string> SafeBaseName(std::string_view stored)
{
    // A name of an older Windows program keeps its code-page letters.
    const std::string withoutControls = apptext::RemoveBidiControls(win::utf8OrCp1252ToUtf8(stored));
    const std::string_view storedName = withoutControls;
    const std::size_t first = storedName.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    const std::size_t last = storedName.find_last_not_of(' ');
    const std::string_view name = storedName.substr(first, last - first + 1);
    if (name == "." || name == ".." || name.size() > 255)
        return std::nullopt;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || byte < 0x20 || byte == 0x7F)
            return std::nullopt;
    }
    return std::string(name);
}

std::optional<std::string> RestoredFileName(std::string_view storedText)
{
    const std::size_t first = storedText.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    const std::size_t last = storedText.find_last_not_of(' ');
    return SafeBaseName(StoredFileName(storedText.substr(first, last - first + 1)));
}

bool EnsureFolder(const std::string& folder)
{
    // Restored attachments are records: their folder is the owner's (or a shared installation's
    // group's) alone, also when an older version made it open to everyone.
    return win::createDataFolder(folder) && win::isDirectory(folder);
}

bool EnsureChosenFolder(const std::string& folder)
{
    // Whoever else uses a folder the user picked keeps the access they have.
    return win::createDirectories(folder) && win::isDirectory(folder);
}

}  // namespace historycore

namespace historycore {

std::string FileTypePicture(std::string_view name)
{
    std::string extension = PathExtension(name);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (extension == ".DOC")
        return "report_filetype_doc";
    if (extension == ".XLS")
        return "report_filetype_xls";
    if (extension == ".TXT")
        return "report_filetype_txt";
    if (extension == ".GIF" || extension == ".JPG" || extension == ".BMP")
        return "report_filetype_image";
    return "report_filetype_other";
}

}  // namespace historycore

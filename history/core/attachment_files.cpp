// Safe base names, path parts and the runnable-file test of history attachments.
#include "history/core/attachment_files.h"

#include "base/text/bidi_controls.h"
#include "platform/win/file_modes.h"
#include "platform/win/files.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace historycore {
namespace {

bool validUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        if (c < 0x80)
            length = 1;
        else if ((c & 0xE0) == 0xC0 && c >= 0xC2)
            length = 2;
        else if ((c & 0xF0) == 0xE0)
            length = 3;
        else if ((c & 0xF8) == 0xF0 && c <= 0xF4)
            length = 4;
        else
            return false;
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

}  // namespace

std::optional<std::string> SafeBaseName(std::string_view stored)
{
    const std::string withoutControls = apptext::RemoveBidiControls(stored);
    const std::string_view storedName = withoutControls;
    const std::size_t first = storedName.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    const std::size_t last = storedName.find_last_not_of(' ');
    const std::string_view name = storedName.substr(first, last - first + 1);
    if (name == "." || name == ".." || name.size() > 255 || !validUtf8(name))
        return std::nullopt;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F)
            return std::nullopt;
    }
    return std::string(name);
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

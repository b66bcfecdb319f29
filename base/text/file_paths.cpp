// Path parts and the runnable-file test.
#include "base/text/file_paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace apptext {

namespace {

// Splits paths at their last '/' and decides whether opening a file would run it. PathFileName and
// PathFolder cut at the same place, so folder plus name gives the path again. PathExtension looks
// at the name alone, which keeps a dot in a folder name from counting.
std::size_t lastSeparator(std::string_view path)
{
    return path.find_last_of('/');
}

bool isWindowsPath(std::string_view stored)
{
    // The cast is needed because isalpha is undefined for negative char values.
    const bool drive = stored.size() >= 3 && std::isalpha(static_cast<unsigned char>(stored[0])) && stored[1] == ':' &&
                       (stored[2] == '\\' || stored[2] == '/');
    return drive || stored.starts_with("\\\\");
}

}  // namespace

std::string StoredFileName(std::string_view stored)
{
    if (!isWindowsPath(stored))
        return std::string(stored);
    return std::string(stored.substr(stored.find_last_of("/\\") + 1));
}

std::string PathFileName(std::string_view path)
{
    const std::size_t cut = lastSeparator(path);
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string PathFolder(std::string_view path)
{
    const std::size_t cut = lastSeparator(path);
    return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

std::string PathExtension(std::string_view path)
{
    const std::string name = PathFileName(path);
    const std::size_t dot = name.find_last_of('.');
    // A leading dot counts too: ".profile" is its own extension.
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool IsRunnableFile(const std::string& path)
{
    std::string extension = PathExtension(path);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static constexpr std::array<std::string_view, 16> kRunnable = {
        ".desktop", ".sh", ".bash", ".run", ".bin", ".appimage", ".exe", ".com",
        ".bat", ".cmd", ".msi", ".jar", ".py", ".pl", ".vbs", ".ps1"};
    // Decided by name before the disk is asked, so a script without an execute bit counts as well.
    if (std::find(kRunnable.begin(), kRunnable.end(), extension) != kRunnable.end())
        return true;
    struct stat info {};
    // Folders usually carry execute bits too, hence the test for a regular file. Any one of the
    // three bits is enough; a failed stat gives false.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0111) != 0;
}

}  // namespace apptext

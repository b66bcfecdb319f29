// Private decoding folders below the download folder.
#include "email/mime/download_folder.h"

#include "platform/win/file_modes.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace emailmime {

namespace {

constexpr std::string_view kPrefix = "rur-";

// Removes the regular files directly inside the folder; symbolic links and folders stay.
void removeFiles(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        names.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const std::string& name : names) {
        struct stat info {};
        const std::string path = folder + name;
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            ::unlink(path.c_str());
    }
}

std::string withSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

}  // namespace

bool PrivateFolder::Create(const std::string& downloadFolder)
{
    Remove();
    const std::string base = withSlash(downloadFolder);
    // Made like the other folders of the installation: shared with its group where the program
    // folder is, so every account of the installation can make its private folder in it.
    if (!win::createDataFolder(base))
        return false;
    std::string pattern = base + std::string(kPrefix) + std::to_string(::getpid()) + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        return false;
    path_ = pattern + "/";
    return true;
}

void PrivateFolder::Empty()
{
    if (!path_.empty())
        removeFiles(path_);
}

void PrivateFolder::Remove()
{
    if (path_.empty())
        return;
    removeFiles(path_);
    ::rmdir(path_.c_str());
    path_.clear();
}

void RemoveStaleFolders(const std::string& downloadFolder)
{
    const std::string base = withSlash(downloadFolder);
    DIR* dir = ::opendir(base.c_str());
    if (dir == nullptr)
        return;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.substr(0, kPrefix.size()) != kPrefix)
            continue;
        const long pid = std::strtol(std::string(name.substr(kPrefix.size())).c_str(), nullptr, 10);
        if (pid <= 0 || pid == ::getpid())
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            stale.emplace_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : stale) {
        struct stat info {};
        const std::string path = base + name;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            continue;
        removeFiles(path + "/");
        ::rmdir(path.c_str());
    }
}

}  // namespace emailmime

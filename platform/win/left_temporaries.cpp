// The left temporary files of each folder written to, read once per process and removed by
// target name as each target is written.
#include "platform/win/left_temporaries.h"

#include "platform/win/files.h"
#include "platform/win/held_file.h"

#include <map>
#include <mutex>
#include <string_view>
#include <vector>

#include <dirent.h>

namespace win {

namespace {

std::string fileName(const std::string& path)
{
    return std::string(std::string_view(path).substr(path.rfind('/') + 1));
}

// The target name a temporary file is named after: ".<name>.<pid>-<n>.tmp" or, held,
// ".<name>.<pid>-<n>.held.tmp".
std::string targetOfTemporary(std::string_view name)
{
    name.remove_suffix(isHeldTemporaryFile(name) ? 9 : 4);  // ".held.tmp", ".tmp"
    return std::string(name.substr(1, name.rfind('.') - 1));
}

// The folder's temporary files by target name, held ones alone when `heldOnly`; each is judged
// again when it is removed.
std::map<std::string, std::vector<std::string>> scan(const std::string& folder, bool heldOnly = false)
{
    std::map<std::string, std::vector<std::string>> found;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (isHeldTemporaryFile(name) || (!heldOnly && temporaryFileProcess(name)))
            found[targetOfTemporary(name)].emplace_back(name);
    }
    ::closedir(dir);
    return found;
}

class LeftTemporaries {
public:
    void removeOf(const std::string& target)
    {
        const std::string folder = parentDirectory(target);
        const std::lock_guard<std::mutex> lock(mutex_);
        auto found = folders_.find(folder);
        if (found == folders_.end())
            found = folders_.emplace(folder, scan(folder)).first;
        const auto names = found->second.find(fileName(target));
        if (names == found->second.end())
            return;
        for (const std::string& name : names->second)
            removeLeftTemporary(folder, name);
        found->second.erase(names);
    }

    void cleaned(const std::string& directory)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        folders_[parentDirectory(directory + "/x")].clear();
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::map<std::string, std::vector<std::string>>> folders_;
};

LeftTemporaries& leftTemporaries()
{
    static LeftTemporaries instance;
    return instance;
}

}  // namespace

void removeLeftTemporariesOf(const std::string& target)
{
    leftTemporaries().removeOf(target);
}

std::size_t removeUnheldTemporariesOf(const std::string& target)
{
    const std::string folder = parentDirectory(target);
    std::map<std::string, std::vector<std::string>> found = scan(folder);
    std::size_t removed = 0;
    for (const std::string& temporary : found[fileName(target)]) {
        // One of the former name was held by its writer too.
        const bool left = isHeldTemporaryFile(temporary) ? removeLeftTemporary(folder, temporary)
                                                          : removeLeftFile(folder + "/" + temporary);
        removed += left ? 1 : 0;
    }
    return removed;
}

std::size_t removeUnheldTemporaries(const std::string& directory)
{
    std::size_t removed = 0;
    for (const auto& [target, temporaries] : scan(directory, true))
        for (const std::string& temporary : temporaries)
            removed += removeLeftTemporary(directory, temporary) ? 1 : 0;
    return removed;
}

void noteLeftTemporariesRemoved(const std::string& directory)
{
    leftTemporaries().cleaned(directory);
}

}  // namespace win

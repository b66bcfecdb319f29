// Splitting file paths.
#include "platform/forms/wfilepath.h"

namespace {
// Gives 8 for "/home/a/b.txt". A path ending in '/' gives its own length, so the name is empty.
std::size_t nameStart(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}
}  // namespace

std::string WFilePath::GetDirectory() const { return path_.substr(0, nameStart(path_)); }

std::string WFilePath::GetFileNameAndExtension() const { return path_.substr(nameStart(path_)); }

std::string WFilePath::GetExtension() const {
    std::string name = GetFileNameAndExtension();
    auto dot = name.rfind('.');
    // A leading dot names a hidden file, not an extension.
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

// Cuts the extension's length off the end: "b.txt" keeps 5 - 4 = 1 character, and ".profile" stays
// whole.
std::string WFilePath::GetFileName() const {
    std::string name = GetFileNameAndExtension();
    return name.substr(0, name.size() - GetExtension().size());
}

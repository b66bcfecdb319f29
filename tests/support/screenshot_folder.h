// The folder the tests save their pictures into, for a person to look at. A test writes only into
// a folder of its own: the one RUR_SCREENSHOT_DIR names when it lies outside the source and build
// trees, else a temporary folder of the test program, removed when the program ends. The one such
// rule of all picture tests; it needs nothing but the standard library.
#pragma once

#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

// True when `path` is `tree` or lies below it, after links and ".." are resolved.
inline bool liesWithin(const std::filesystem::path& path, const std::filesystem::path& tree)
{
    const std::string inner = std::filesystem::weakly_canonical(path).string() + "/";
    const std::string outer = std::filesystem::weakly_canonical(tree).string() + "/";
    return inner.starts_with(outer);
}

// The folder `named` (the value of RUR_SCREENSHOT_DIR, or null) stands for, ending in '/'; none
// when it is unset, empty, or inside the source tree or the build tree.
inline std::optional<std::string> namedScreenshotFolder(const char* named, const std::string& sourceTree,
                                                        const std::string& buildTree)
{
    if (!named || !*named)
        return std::nullopt;
    const std::filesystem::path folder(named);
    if (liesWithin(folder, sourceTree) || liesWithin(folder, buildTree))
        return std::nullopt;
    return std::filesystem::weakly_canonical(folder).string() + "/";
}

// The pictures' folder of this test program, made at the first call; ends in '/'.
inline const std::string& screenshotFolder()
{
    static const std::string folder = [] {
        const std::optional<std::string> named = namedScreenshotFolder(
            std::getenv("RUR_SCREENSHOT_DIR"), RUR_SOURCE_DIR, std::string(RUR_TEST_BIN_DIR) + "..");
        if (!named) {
            static const TempDir temporary;
            return temporary.path();
        }
        std::filesystem::create_directories(*named);
        return *named;
    }();
    return folder;
}

}  // namespace testsupport

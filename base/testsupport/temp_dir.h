// Test support shared by every module's tests: the temporary folder (tests/support/temp_dir.h),
// the system's folders (program, registry, runtime) pointed at parts of it, and whole-file reads
// and writes.
#pragma once

#include "platform/win/registry.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Program, registry and runtime folders of one test, set in the environment; the registry
// reopens its stores there at the next call.
inline void useSystemFolders(const TempDir& dir)
{
    ::setenv("RUR_PROGRAM_DIR", dir.sub("program").c_str(), 1);
    ::setenv("RUR_REGISTRY_DIR", dir.sub("registry").c_str(), 1);
    ::setenv("RUR_RUNTIME_DIR", dir.sub("runtime").c_str(), 1);
    win::regCloseStores();
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Writes the whole file, creating its folder.
inline void writeFile(const std::string& path, std::string_view content)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// Names in a folder, sorted.
inline std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testsupport

// Test support: a temporary folder removed with everything in it when the object ends, and
// pointing the system's folders (program, registry, runtime) at parts of it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace testsupport {

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "rur-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern + "/";
    }
    ~TempDir()
    {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Ends in '/'.
    const std::string& path() const { return path_; }
    // A subfolder, created, ending in '/'.
    std::string sub(const std::string& name) const
    {
        std::filesystem::create_directories(path_ + name);
        return path_ + name + "/";
    }

private:
    std::string path_;
};

// Program, registry and runtime folders of one test, set in the environment.
inline void useSystemFolders(const TempDir& dir)
{
    ::setenv("RUR_PROGRAM_DIR", dir.sub("program").c_str(), 1);
    ::setenv("RUR_REGISTRY_DIR", dir.sub("registry").c_str(), 1);
    ::setenv("RUR_RUNTIME_DIR", dir.sub("runtime").c_str(), 1);
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

inline void writeFile(const std::string& path, const std::string& content)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

}  // namespace testsupport

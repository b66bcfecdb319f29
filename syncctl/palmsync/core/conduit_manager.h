// The conduit manager of the desktop sync software, loaded at run time from its library and
// bound by name (install, get by creator id, remove by creator id), and where the wizard
// looks for it: beside the program that HotSyncPath names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace palmsync {

// The library's file name, and its path for a HotSyncPath value (its file name replaced).
inline constexpr const char* kConduitManagerFile = "libCondMgr.so";
std::string ConduitManagerPath(const std::string& hotSyncPath);

class ConduitManager {
public:
    ConduitManager() = default;
    ~ConduitManager() { Free(); }
    ConduitManager(const ConduitManager&) = delete;
    ConduitManager& operator=(const ConduitManager&) = delete;

    enum class LoadResult { Loaded, NotLoaded, MissingFunction };
    // Frees a loaded library, then loads `path` and binds the three functions; with
    // MissingFunction, `missing` names the first one not found and nothing stays loaded.
    LoadResult Load(const std::string& path, std::string& missing);
    void Free();
    bool IsLoaded() const { return library_ != nullptr; }

    // 0: installed.
    int Install(const std::vector<std::uint8_t>& block) const;
    // 0 and the record (as many bytes as its length used says, at most 2000), or the error; a
    // found record of impossible length counts as a failure (-1).
    int GetByCreator(const std::string& creator, std::vector<std::uint8_t>& record) const;
    // 1 or more: removed.
    int Remove(const std::string& creator) const;

private:
    void* library_ = nullptr;
    int (*install_)(const void*) = nullptr;
    int (*get_)(const char*, void**) = nullptr;
    int (*remove_)(const char*) = nullptr;
};

}  // namespace palmsync

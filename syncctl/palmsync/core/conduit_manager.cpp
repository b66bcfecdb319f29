// Loading the conduit manager and calling it.
#include "syncctl/palmsync/core/conduit_manager.h"

#include "conduit/conduit_record.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace palmsync {

// Opens a shared library at run time, looks up three entry points by name and forwards calls to
// them. Load ends with the handle and all three pointers set or, through Free, with all of them
// null, so each call tests just its own pointer and answers -1 while nothing is loaded. The
// library's results pass through unchanged; GetByCreator also copies the record out of the
// library's memory.
std::string ConduitManagerPath(const std::string& hotSyncPath)
{
    // For example /opt/sync/hotsync gives /opt/sync/libCondMgr.so. A value without a directory
    // gives the bare file name, which dlopen then looks for on its search path.
    return (std::filesystem::path(hotSyncPath).parent_path() / kConduitManagerFile).string();
}

ConduitManager::LoadResult ConduitManager::Load(const std::string& path, std::string& missing)
{
    Free();
    if (path.empty())
        return LoadResult::NotLoaded;
    // RTLD_NOW resolves the library's symbols here, so an unresolved one shows up as NotLoaded and
    // not in the middle of a later call.
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr)
        return LoadResult::NotLoaded;
    install_ = reinterpret_cast<int (*)(const void*)>(dlsym(library_, "CmInstallConduit"));
    get_ = reinterpret_cast<int (*)(const char*, void**)>(dlsym(library_, "CmGetConduitByCreator"));
    remove_ = reinterpret_cast<int (*)(const char*)>(dlsym(library_, "CmRemoveConduitByCreatorID"));
    missing = install_ == nullptr ? "CmInstallConduit"
              : get_ == nullptr   ? "CmGetConduitByCreator"
              : remove_ == nullptr ? "CmRemoveConduitByCreatorID"
                                   : "";
    if (!missing.empty()) {
        // Also clears the pointers that were found, so no call reaches a half-bound library;
        // `missing` keeps its name.
        Free();
        return LoadResult::MissingFunction;
    }
    return LoadResult::Loaded;
}

void ConduitManager::Free()
{
    if (library_ != nullptr)
        dlclose(library_);
    library_ = nullptr;
    install_ = nullptr;
    get_ = nullptr;
    remove_ = nullptr;
}

int ConduitManager::Install(const std::vector<std::uint8_t>& block) const
{
    return install_ != nullptr ? install_(block.data()) : -1;
}

int ConduitManager::GetByCreator(const std::string& creator, std::vector<std::uint8_t>& record) const
{
    if (get_ == nullptr)
        return -1;
    void* out = nullptr;
    const int result = get_(creator.c_str(), &out);
    if (result != 0)
        return result;
    if (out == nullptr)
        return -1;
    const std::uint8_t* data = nullptr;
    // The returned block starts with the address of the record, and the record holds its used
    // length at offset 4.
    std::memcpy(&data, out, sizeof data);
    std::uint32_t length = 0;
    if (data != nullptr)
        std::memcpy(&length, data + 4, sizeof length);
    const bool usable = data != nullptr && length >= 8 && length <= conduit::kConduitRecordBlock;
    if (usable)
        record.assign(data, data + length);
    // Released only after the copy, and for a rejected record too.
    std::free(out);
    return usable ? 0 : -1;
}

int ConduitManager::Remove(const std::string& creator) const
{
    return remove_ != nullptr ? remove_(creator.c_str()) : -1;
}

}  // namespace palmsync

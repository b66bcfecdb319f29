// libCondMgr.so, the conduit manager of the sync driver: install a conduit record, get the one
// of a creator id, remove it. Found by the installation through HotSyncPath and called by name.
#include "conduit/conduit_record.h"
#include "conduit/hotsync/registrations.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#define CONDMGR_EXPORT extern "C" __attribute__((visibility("default")))

// The record is read as far as its length used says (at most the 2000-byte block).
CONDMGR_EXPORT int CmInstallConduit(const void* record)
{
    if (record == nullptr)
        return hotsync::kErrBadRecord;
    std::uint32_t length = 0;
    std::memcpy(&length, static_cast<const std::uint8_t*>(record) + 4, sizeof length);
    if (length > conduit::kConduitRecordBlock)
        return hotsync::kErrBadRecord;
    const auto* bytes = static_cast<const std::uint8_t*>(record);
    return hotsync::InstallConduit(std::vector<std::uint8_t>(bytes, bytes + std::max<std::uint32_t>(length, 8)));
}

// On 0, `*out` is one block from malloc: its first pointer-sized word holds the address of the
// record, which follows it. The caller frees the block.
CONDMGR_EXPORT int CmGetConduitByCreator(const char* creator, void** out)
{
    if (creator == nullptr || out == nullptr)
        return hotsync::kErrInvalidCreator;
    *out = nullptr;
    int result = 0;
    const auto record = hotsync::GetConduit(creator, result);
    if (!record)
        return result;
    auto* block = static_cast<std::uint8_t*>(std::malloc(sizeof(void*) + record->size()));
    if (block == nullptr)
        return hotsync::kErrRegistryAccess;
    std::uint8_t* data = block + sizeof(void*);
    std::memcpy(data, record->data(), record->size());
    std::memcpy(block, &data, sizeof data);
    *out = block;
    return 0;
}

CONDMGR_EXPORT int CmRemoveConduitByCreatorID(const char* creator)
{
    if (creator == nullptr)
        return hotsync::kErrInvalidCreator;
    return hotsync::RemoveConduit(creator);
}

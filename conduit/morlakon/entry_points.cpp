// The entry points' work: argument checks first, then the sync run or the configuration.
#include "conduit/morlakon/entry_points.h"

#include "conduit/morlakon/conduit_texts.h"
#include "conduit/rights/palm_sync_user.h"

#include <algorithm>
#include <cstring>

namespace morlakon {

namespace {

// Opens the address book, creating it when the handheld has none.
std::int32_t openAddressDatabase(const RurSyncHost& host, std::uint32_t remote, std::uint8_t& handle)
{
    // Only "not found" leads to creation; success and every other error go back to the caller
    // unchanged.
    const std::int32_t opened = host.openDatabase(remote, 0, &handle, kOpenReadWrite);
    if (opened != RUR_SYNC_NOT_FOUND)
        return opened;
    // Zeroed first, so the name stays terminated although strncpy gets one byte less than the
    // field holds.
    RurCreateDatabase create{};
    create.creator = kAddressCreator;
    create.card = 0;
    std::strncpy(create.name, kAddressDatabase, sizeof create.name - 1);
    create.type = kAddressType;
    const std::int32_t created = host.createDatabase(&create);
    if (created != RUR_SYNC_OK) {
        host.logAdd(kCreateFailedLine, RUR_LOG_CREATE_FAILED);
        return created;
    }
    // Creating also yields a handle, so no second open follows and OpenConduit closes both kinds
    // alike.
    handle = create.handle;
    return RUR_SYNC_OK;
}

win::RegistryKey productKey() { return win::RegistryKey(win::Hive::LocalMachine, conduit::kConduitProductKey); }

// The dialog preset from the current type and the stored user; the new type, or nothing after Cancel.
bool configure(const ConduitEnvironment& env, std::int32_t current, std::int32_t& chosen)
{
    // Any type other than export preselects "do nothing".
    bool exportChosen = current == RUR_SYNC_EXPORT;
    std::uint32_t userId = conduit::ReadPalmSyncUserId(productKey());
    // An empty configure function counts as Cancel: nothing is stored and chosen keeps its value.
    if (!env.configure || !env.configure(exportChosen, userId))
        return false;
    chosen = exportChosen ? RUR_SYNC_EXPORT : RUR_SYNC_DO_NOTHING;
    // Confirming "do nothing" stores user 0, so the user chosen earlier is no longer preselected
    // next time.
    conduit::WritePalmSyncUserId(productKey(), exportChosen ? userId : 0);
    return true;
}

}  // namespace

// Runs in a fixed order: check the arguments, register, log the start, open, export, close, log
// the end, unregister. Once registration has succeeded, every way out unregisters again.
std::int32_t OpenConduit(const ConduitEnvironment& env, void* manager, RurSyncProperties* properties)
{
    if (manager == nullptr || properties == nullptr)
        return RUR_CONDUIT_CANCELLED;
    const RurSyncHost* host = env.exportContext.host;
    if (host == nullptr)
        return RUR_CONDUIT_NO_HOST;
    // Decided before registering, so this run leaves one log line and does not touch the address
    // book.
    if (properties->syncType == RUR_SYNC_DO_NOTHING) {
        host->logAdd(kNothingLine, RUR_LOG_TEXT);
        return RUR_SYNC_OK;
    }
    std::uint32_t conduitId = 0;
    // Nothing has been opened or logged yet, so there is nothing to undo.
    if (const std::int32_t registered = host->registerConduit(&conduitId); registered != RUR_SYNC_OK)
        return registered;
    host->logAdd(kConduitName, RUR_LOG_START);
    std::uint8_t handle = 0;
    if (const std::int32_t opened = openAddressDatabase(*host, properties->remoteDatabase, handle); opened != RUR_SYNC_OK) {
        host->logAdd(kConduitName, RUR_LOG_FAILED);
        host->unregisterConduit(conduitId);
        return opened;
    }
    // Another type than export still opens or creates the address book and closes it again.
    if (properties->syncType == RUR_SYNC_EXPORT)
        ExportAddresses(handle, env.exportContext);
    // Closing comes before the last log line because its result decides between OK and failed, and
    // is also what the run returns.
    const std::int32_t closed = host->closeDatabase(handle);
    host->logAdd(kConduitName, closed == RUR_SYNC_OK ? RUR_LOG_OK : RUR_LOG_FAILED);
    host->unregisterConduit(conduitId);
    return closed;
}

std::int32_t GetConduitName(char* buffer, std::uint16_t length)
{
    if (buffer == nullptr)
        return RUR_CONDUIT_NO_BUFFER;
    // With length 0, length - 1u below would wrap to a huge count.
    if (length == 0)
        return RUR_CONDUIT_BAD_SIZE;
    // Clearing the whole buffer supplies the terminator. The name has 22 characters: a length of
    // 23 or more takes it whole, a length of 10 gives "rur.rorov" and a zero.
    std::memset(buffer, 0, length);
    const std::size_t copy = std::min<std::size_t>(std::strlen(kConduitName), length - 1u);
    std::memcpy(buffer, kConduitName, copy);
    return RUR_SYNC_OK;
}

std::int32_t GetConduitInfo(std::int32_t infoType, void* request, void* output, std::uint32_t* outputSize)
{
    if (output == nullptr)
        return RUR_CONDUIT_NO_BUFFER;
    if (outputSize == nullptr)
        return RUR_CONDUIT_NO_SIZE;
    // Type 0 returns the name and is the only one that needs the request; types 1 and 2 each
    // return one 32-bit value.
    switch (infoType) {
    case 0: {
        if (request == nullptr)
            return RUR_CONDUIT_NO_RECORD;
        RurConduitInfoRequest words{};
        // Copied into a local because the untyped pointer need not be aligned for the structure.
        std::memcpy(&words, request, sizeof words);
        if (words.version != 1 || words.size != 80)
            return RUR_CONDUIT_BAD_REQUEST;
        // GetConduitName takes a 16-bit length; 0x10000 would become 0 in the cast.
        if (*outputSize == 0 || *outputSize > 0xFFFF)
            return RUR_CONDUIT_BAD_SIZE;
        return GetConduitName(static_cast<char*>(output), static_cast<std::uint16_t>(*outputSize));
    }
    case 1:
    case 2: {
        if (*outputSize != 4)
            return RUR_CONDUIT_BAD_SIZE;
        const std::uint32_t value = infoType == 1 ? 0x500u : static_cast<std::uint32_t>(RUR_SYNC_EXPORT);
        std::memcpy(output, &value, sizeof value);
        return RUR_SYNC_OK;
    }
    default:
        return RUR_CONDUIT_BAD_INFO_TYPE;
    }
}

std::int32_t ConfigureConduit(const ConduitEnvironment& env, RurSyncPreference* preference)
{
    if (preference == nullptr)
        return RUR_CONDUIT_NO_RECORD;
    // Set before the dialog, so it is 0 after Cancel too, while syncType changes only after OK.
    preference->permanent = 0;
    std::int32_t chosen = 0;
    if (!configure(env, preference->syncType, chosen))
        return RUR_CONDUIT_CANCELLED;
    preference->syncType = chosen;
    return RUR_SYNC_OK;
}

std::int32_t CfgConduit(const ConduitEnvironment& env, std::int32_t configType, void* record, std::uint32_t* recordSize)
{
    if (record == nullptr)
        return RUR_CONDUIT_NO_RECORD;
    if (recordSize == nullptr)
        return RUR_CONDUIT_CFG_NO_SIZE;
    // The size is checked before the cast, because version and the types are read from the record
    // itself.
    if (*recordSize != sizeof(RurCfgConduitInfo))
        return RUR_CONDUIT_CFG_BAD_SIZE;
    if (configType != 0)
        return RUR_CONDUIT_CFG_BAD_TYPE;
    auto* info = static_cast<RurCfgConduitInfo*>(record);
    if (info->version != 1)
        return RUR_CONDUIT_CFG_BAD_VERSION;
    std::int32_t chosen = 0;
    if (!configure(env, info->syncCurrent, chosen))
        return RUR_CONDUIT_CANCELLED;
    // The answer goes into syncNew; syncCurrent, which preset the dialog, stays as it was.
    info->syncNew = chosen;
    return RUR_SYNC_OK;
}

}  // namespace morlakon

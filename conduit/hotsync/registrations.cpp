// The registrations in the registry store.
#include "conduit/hotsync/registrations.h"

#include "conduit/conduit_record.h"
#include "conduit/sync_host.h"
#include "platform/win/files.h"
#include "platform/win/registry.h"

#include <algorithm>

namespace hotsync {

namespace {
// Conduit registrations live in one registry subkey per creator id, with the record bytes and the
// sync type as two independent values under it. Installing, fetching and removing check the
// creator id before it becomes part of a key path, and removal leaves that check to the fetch.
// HotSyncPath is handled apart from these, under the desktop software's own key, and an entry
// there is kept as long as it names a working driver.
constexpr const char* kConduitsKey = "Software\\rur\\rur.hotsync\\Conduits";
constexpr const char* kRecordValue = "Record";
constexpr const char* kSyncTypeValue = "SyncType";

win::RegistryKey keyOf(const std::string& creator) { return win::RegistryKey(win::Hive::CurrentUser, kConduitsKey).subKey(creator); }

// The driver program at `programPath` runs and has its conduit manager beside it.
bool isWorkingDriver(const std::string& programPath)
{
    return win::isExecutableFile(programPath) &&
           win::pathExists(win::parentDirectory(programPath) + "/" + kConduitManagerFile);
}
}  // namespace

int InstallConduit(const std::vector<std::uint8_t>& record)
{
    conduit::ConduitRecordFields fields;
    std::string error;
    if (!conduit::ParseConduitRecord(record, fields, error))
        return kErrBadRecord;
    // The id is checked before keyOf() joins it to the key path.
    if (!conduit::IsValidCreator(fields.creator))
        return kErrInvalidCreator;
    const win::RegistryKey key = keyOf(fields.creator);
    // A new record starts without the configured type of the one it replaces, so SyncTypeOf()
    // falls back to RUR_SYNC_EXPORT until the next configuration.
    key.deleteValue(kSyncTypeValue);
    // Bytes behind lengthUsed are not stored. The range is valid only while lengthUsed does not
    // exceed record.size().
    const std::vector<unsigned char> used(record.begin(), record.begin() + fields.lengthUsed);
    return key.setBytes(kRecordValue, used) == win::RegStatus::Ok ? kInstalled : kErrRegistryAccess;
}

std::optional<std::vector<std::uint8_t>> GetConduit(const std::string& creator, int& result)
{
    if (!conduit::IsValidCreator(creator)) {
        result = kErrInvalidCreator;
        return std::nullopt;
    }
    win::RegValue value;
    const win::RegStatus status = win::regQueryValue(win::Hive::CurrentUser, std::string(kConduitsKey) + "\\" + creator,
                                                     kRecordValue, value);
    // A "Record" value of another type than binary counts as no conduit, not as a registry
    // failure.
    if (status == win::RegStatus::NotFound || (status == win::RegStatus::Ok && value.type != win::RegType::Binary)) {
        result = kErrNoConduit;
        return std::nullopt;
    }
    if (status != win::RegStatus::Ok) {
        result = kErrRegistryAccess;
        return std::nullopt;
    }
    result = 0;
    return std::vector<std::uint8_t>(value.bytes.begin(), value.bytes.end());
}

int RemoveConduit(const std::string& creator)
{
    int result = 0;
    // An invalid id or a missing conduit is passed on unchanged; only the access error is turned
    // into the code for a failed removal.
    if (!GetConduit(creator, result))
        return result == kErrRegistryAccess ? kErrUnableToDelete : result;
    return win::regDeleteKey(win::Hive::CurrentUser, std::string(kConduitsKey) + "\\" + creator) == win::RegStatus::Ok
               ? 1
               : kErrUnableToDelete;
}

std::vector<std::string> RegisteredCreators()
{
    std::vector<std::string> creators = win::RegistryKey(win::Hive::CurrentUser, kConduitsKey).subKeyNames();
    std::sort(creators.begin(), creators.end());
    return creators;
}

std::int32_t SyncTypeOf(const std::string& creator)
{
    const std::optional<std::uint32_t> type = keyOf(creator).number(kSyncTypeValue);
    // The store holds an unsigned number, so the sign survives by casting both ways: -1 is kept as
    // 0xFFFFFFFF and read back as -1.
    return type ? static_cast<std::int32_t>(*type) : RUR_SYNC_EXPORT;
}

bool SetSyncType(const std::string& creator, std::int32_t type)
{
    return keyOf(creator).setNumber(kSyncTypeValue, static_cast<std::uint32_t>(type)) == win::RegStatus::Ok;
}

bool RegisterHotSyncPath(const std::string& programPath)
{
    return win::RegistryKey(win::Hive::CurrentUser, kDesktopCoreKey).setText(kHotSyncPathValue, programPath) ==
           win::RegStatus::Ok;
}

bool RegisterHotSyncDriver(const std::string& programDirectory)
{
    const std::optional<std::string> present =
        win::RegistryKey(win::Hive::CurrentUser, kDesktopCoreKey).text(kHotSyncPathValue);
    if (present && isWorkingDriver(*present))
        return true;
    std::string folder = programDirectory;
    // "/opt/rur" and "/opt/rur/" both give "/opt/rur/rur.hotsync"; an empty folder gets no slash,
    // which would turn it into the root.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    const std::string driver = folder + kDriverFile;
    // The && keeps HotSyncPath untouched when the driver or its conduit manager is missing.
    return isWorkingDriver(driver) && RegisterHotSyncPath(driver);
}

}  // namespace hotsync

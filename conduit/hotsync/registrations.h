// The conduit manager's registrations, kept in the registry store (HKEY_CURRENT_USER
// "Software\rur\rur.hotsync\Conduits\<creator id>", the record as bytes and the sync type the
// conduit's configuration chose), and where the sync driver is registered ("HotSyncPath", which
// the main program writes at its start where no working driver is registered).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hotsync {

// Results as the conduit manager gives them.
inline constexpr int kInstalled = 0;
inline constexpr int kErrUnableToDelete = -1002;
inline constexpr int kErrNoConduit = -1003;
inline constexpr int kErrRegistryAccess = -1006;
inline constexpr int kErrInvalidCreator = -1012;
inline constexpr int kErrBadRecord = -1001;

inline constexpr const char* kDesktopCoreKey = "Software\\U.S. Robotics\\Pilot Desktop\\Core";
inline constexpr const char* kHotSyncPathValue = "HotSyncPath";

// Stores the record under its creator id, replacing one there. 0, kErrBadRecord for a record
// that does not read back, kErrInvalidCreator, or kErrRegistryAccess.
int InstallConduit(const std::vector<std::uint8_t>& record);
// The record of the creator id; `result` is 0, kErrNoConduit, kErrInvalidCreator or kErrRegistryAccess.
std::optional<std::vector<std::uint8_t>> GetConduit(const std::string& creator, int& result);
// 1 when removed, else kErrNoConduit, kErrInvalidCreator or kErrUnableToDelete.
int RemoveConduit(const std::string& creator);
// The creator ids registered, sorted.
std::vector<std::string> RegisteredCreators();

// The sync type the conduit of the creator runs with (export when none was configured).
std::int32_t SyncTypeOf(const std::string& creator);
bool SetSyncType(const std::string& creator, std::int32_t type);

// The driver's program and, beside it, its conduit manager.
inline constexpr const char* kDriverFile = "rur.hotsync";
inline constexpr const char* kConduitManagerFile = "libCondMgr.so";

// Registers the driver at `programPath` as the desktop software's HotSync program.
bool RegisterHotSyncPath(const std::string& programPath);
// The main program's registration at every start: the driver of `programDirectory` becomes the
// HotSync program unless HotSyncPath already names a driver with its conduit manager beside it
// (another working installation is left alone, a stale or missing entry replaced). A folder
// without driver and conduit manager is not registered. True when HotSyncPath names a working
// driver afterwards.
bool RegisterHotSyncDriver(const std::string& programDirectory);

}  // namespace hotsync

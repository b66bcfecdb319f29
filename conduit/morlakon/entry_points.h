// The conduit's entry points without their C wrappers: one sync run (open or create the
// handheld address book, export or nothing, close, with its sync-log lines), the name, version
// and information requests with their argument checks, and the two configuration requests.
#pragma once

#include "conduit/morlakon/address_export.h"
#include "conduit/sync_host.h"

#include <cstdint>
#include <functional>

namespace morlakon {

// Shows the configuration dialog preset with the option and user; true after OK, with the
// choice in the two arguments.
using ConfigureDialog = std::function<bool(bool& exportChosen, std::uint32_t& userId)>;

struct ConduitEnvironment {
    ExportContext exportContext;  // its host is the driver's bound services (null before binding)
    ConfigureDialog configure;
};

std::int32_t OpenConduit(const ConduitEnvironment& env, void* manager, RurSyncProperties* properties);
std::int32_t GetConduitName(char* buffer, std::uint16_t length);
std::int32_t GetConduitInfo(std::int32_t infoType, void* request, void* output, std::uint32_t* outputSize);
std::int32_t ConfigureConduit(const ConduitEnvironment& env, RurSyncPreference* preference);
std::int32_t CfgConduit(const ConduitEnvironment& env, std::int32_t configType, void* record, std::uint32_t* recordSize);

// The handheld address book the conduit opens or creates.
inline constexpr const char* kAddressDatabase = "AddressDB";
inline constexpr std::uint32_t kAddressCreator = 0x61646472;  // 'addr'
inline constexpr std::uint32_t kAddressType = 0x44415441;     // 'DATA'
inline constexpr std::uint8_t kOpenReadWrite = 0xC0;

}  // namespace morlakon

// PalmSyncUserID: the id of the user whose addresses the handheld export writes, a decimal text
// in the product key, written by the installation wizard and the conduit's configuration and
// read by the export at every run.
#pragma once

#include "platform/win/registry.h"

#include <cstdint>
#include <string_view>

namespace conduit {

inline constexpr const char* kPalmSyncUserValue = "PalmSyncUserID";
// The product key as the conduit reads it (HKEY_LOCAL_MACHINE).
inline constexpr const char* kConduitProductKey = "Software\\rur\\rur.rorov";

// The leading decimal digits of the text as a number; 0 for a text without digits, one longer
// than 78 bytes or a number beyond 32 bits.
std::uint32_t ParseUserId(std::string_view text);

// The stored user id; 0 when the key or value is missing or holds no number.
std::uint32_t ReadPalmSyncUserId(const win::RegistryKey& productKey);
// Writes the id as decimal text; false when the key cannot be written (the old value stays).
bool WritePalmSyncUserId(const win::RegistryKey& productKey, std::uint32_t userId);

}  // namespace conduit

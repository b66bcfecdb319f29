// The settings key of a mirror run's user, which holds the time of the last completed run
// (`WabSync_LastUpload`). rur.wabsync writes the time for the user it ran for and the main
// program reads it for the user its next run is for; both find the key by this one rule, so the
// value is read where it was written also after another user logged on.
#pragma once

#include "platform/win/registry.h"

#include <string_view>

namespace wabsync {

inline constexpr const char* kLastUploadValue = "WabSync_LastUpload";

// The product key, or its subkey "Users\<user name>" when `UseGlobalSettings` is "0" (read as a
// number) and a user is named; a delete-all run names no user.
win::RegistryKey runSettingsKey(win::Hive hive, std::string_view productKey, std::string_view userName);

}  // namespace wabsync

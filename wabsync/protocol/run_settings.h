// The settings both sides of the mirror read by one rule: the settings key of a run's user, which
// holds the time of the last completed run (`WabSync_LastUpload`), and the address-book folder.
// rur.wabsync writes the time for the user it ran for and the main program reads it for the user
// its next run is for, so the value is read where it was written also after another user logged
// on; the main program's sync window names the folder rur.wabsync writes into.
#pragma once

#include "platform/win/registry.h"

#include <string>
#include <string_view>

namespace wabsync {

inline constexpr const char* kLastUploadValue = "WabSync_LastUpload";
inline constexpr const char* kFolderValue = "WabSync_Folder";

// The product key, or its subkey "Users\<user name>" when `UseGlobalSettings` is "0" (read as a
// number) and a user is named; a delete-all run names no user.
win::RegistryKey runSettingsKey(win::Hive hive, std::string_view productKey, std::string_view userName);

// The folder named by `WabSync_Folder` in the product key; when it is missing or empty,
// $XDG_DATA_HOME/rur/addressbook or ~/.local/share/rur/addressbook.
std::string addressBookFolder(const win::RegistryKey& productKey);

}  // namespace wabsync

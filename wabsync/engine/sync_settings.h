// Where the mirror keeps things outside the database: the address-book folder (a setting of the
// product key with a default under the user's data folder), the time of the last completed run
// (`WabSync_LastUpload`, in the run's settings key, see wabsync/protocol/run_settings.h), and the
// captions the user gave the status names (the main program's field renames).
#pragma once

#include "platform/win/registry.h"
#include "wabsync/protocol/run_settings.h"

#include <string>
#include <string_view>

namespace wabsync {

inline constexpr const char* kProductKey = "Software\\rur\\rur.rorov";

// The address-book folder (see run_settings.h) as the product key of the hive names it.
std::string addressBookFolder(win::Hive hive = win::Hive::LocalMachine);

// The caption kept under HKEY_CURRENT_USER "...\rur.rorov\Renames" for the status name; empty
// when there is none, when it is no text or when it is 511 bytes or longer.
std::string renamedStatusCaption(std::string_view statusName);

}  // namespace wabsync

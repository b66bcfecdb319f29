// Where the system keeps its things: the program directory (the running executable's folder,
// or RUR_PROGRAM_DIR), the installation's registry folder below it, the account's registry
// folder (RUR_REGISTRY_DIR) and the runtime folder of named objects (RUR_RUNTIME_DIR). Every
// directory returned ends in '/'.
#pragma once

#include <string>

namespace win {

std::string programDirectory();
// The machine hive (HKLM) belongs to the installation, so every account that runs one program
// folder sees the same settings and id marks: it lives in "Registry/" below the program
// directory. The user hive (HKCU) belongs to the account.
std::string machineRegistryDirectory();
std::string registryDirectory();  // the account's: $XDG_CONFIG_HOME/rur or ~/.config/rur
std::string runtimeDirectory();   // default: $XDG_RUNTIME_DIR/rur or /tmp/rur-<uid>; created 0700
std::string userDataDirectory();  // $XDG_DATA_HOME or ~/.local/share (the user's data, not ours alone)

// Fixed names below the program directory, one constant each whatever case a caller spells.
inline constexpr const char* kDatabaseDir = "Database/";
inline constexpr const char* kSyncDir = "Sync/";
inline constexpr const char* kFilesDir = "Files/";
inline constexpr const char* kLogsDir = "logs/";
inline constexpr const char* kTemplatesDir = "templates/";
inline constexpr const char* kRegistryDir = "Registry/";

}  // namespace win

// The machine hive lies in the installation's own folder and goes with it when the folder is
// copied or moved. Its values that name the installation's own files (the address, message and
// post-code databases, the form printer, the writer's command) hold the folder's path as it was
// when they were written; the driver entry, rewritten at every start, names the folder that
// started last. A start in another folder moves every such value into its own folder, so a copy
// never works on the original's files; a path outside that folder (a server database, a
// database the user keeps elsewhere) stays as set.
#pragma once

#include "base/text/log_sink.h"
#include "platform/win/registry.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace startup {

// A value that names a file of the installation: its key and value name in the machine hive.
struct InstallationValue {
    std::string key;
    std::string name;
};

// The data sources' DatabaseFile values of the address and message databases.
std::vector<InstallationValue> installationDataSourceValues();

// The folder (ending in '/') that wrote the hive's driver entry, that is the folder of the last
// start; none before the first start.
std::optional<std::string> lastStartedFolder(win::Hive hive);

// Moves each of the values that names the last started folder or a file below it (optionally
// after a quote, as a command line does) to the same place in programDirectory (ending in '/');
// how many were moved. Nothing changes when this folder started last or none did.
// Each value moved is logged at level 3, each that could not be written at level 1, the text
// following the caller's name.
std::size_t followInstallationFolder(win::Hive hive, const std::string& programDirectory,
                                     const std::vector<InstallationValue>& values, const std::string& caller,
                                     const apptext::LogSink& log);

}  // namespace startup

// The export run: writes the addresses one user may extract into the open handheld address
// book, with its 16 categories from the address types and the labels of the custom fields.
// The user and his rights are checked, and the selection opened, before anything on the
// handheld changes; a user without an extract right changes nothing there.
#pragma once

#include "conduit/sync_host.h"

#include <cstdint>
#include <functional>
#include <string>

namespace morlakon {

// What the run needs around it: the driver's services, the message boxes (stop: with the stop
// icon) and lines of the sync log, the language and where the address database is.
struct ExportContext {
    const RurSyncHost* host = nullptr;
    std::function<void(const std::string& text, bool stop)> box;
    bool german = false;
    std::string dataSource = "DARedavadu";
};

enum class ExportEnd {
    Done,
    NoConnection,
    UserNotFound,
    NoExtractRight,
    NoSelection,
    HandheldFailed,  // the application-info block or the clearing of the records failed
    WriteFailed,     // a record write failed; the records before it stay
};

ExportEnd ExportAddresses(std::uint8_t database, const ExportContext& context);

// The name of the named event that is set while a run lasts.
inline constexpr const char* kExportEvent = "rur.palmsync";

}  // namespace morlakon

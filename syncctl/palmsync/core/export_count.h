// What the wizard's third page shows: the chosen user's extract rights and how many rows of
// PALMEXPORT they cover, by the same rule as the conduit's export.
#pragma once

#include "conduit/rights/extract_rights.h"

#include <cstdint>

class WTransaction;

namespace palmsync {

struct ExportScope {
    conduit::ExtractRights rights;
    // The rows the user may extract: 0 when no right remains; -1 when the count failed.
    std::int64_t count = -1;
};

ExportScope ReadExportScope(WTransaction& connection, int userId);

// The count statement for the rights, or an empty text when the user may extract nothing.
std::string ExportCountStatement(const conduit::ExtractRights& rights, int userId);

}  // namespace palmsync

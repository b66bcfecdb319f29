// The print-data export: runs one SELECT on a read-only connection under the search's read-only
// guard and writes its rows as the print-data file (print_data_file.h), UTF-8 without a
// byte-order mark, through the print-data writer (print_data_write.h): emptied at once, filled
// only when everything worked, so every failure leaves it at zero bytes.
#pragma once

#include "tools/print/core/print_data_write.h"
#include "tools/print/core/print_ui.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class ProgressWindow;
class WTransaction;

namespace printcore {

struct ExportOptions {
    // The list separator; empty: the locale's (base/text/list_separator.h), read once per export.
    std::string separator;
    // Writes the whole file; empty: win::writeFileAtomically.
    WholeFileWriter writeFile;
};

// Returns the number of rows written, 0 on every failure (after its message and log line).
// Empty SQL, an empty path or no progress window return 0 at once, silently. A statement that
// would change anything, or a text of two statements, is refused before anything runs.
std::uint32_t ExportPrintData(WTransaction& connection, const std::string& sql, const std::string& path,
                              ProgressWindow* progress, const PrintUi& ui, const ExportOptions& options = {});

// A read-only connection to the database file of `main`; null (with the reason) when it cannot
// be opened.
std::unique_ptr<WTransaction> OpenReadOnlyConnection(const WTransaction& main, std::string* error = nullptr);

}  // namespace printcore

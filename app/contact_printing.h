// The main window's printing state: the runner of rur.writer, the report counter, the read-only
// connection of the print-data export with the home country it judges addresses by, and the
// opener of finished reports.
#pragma once

#include "platform/data/wtransaction.h"
#include "tools/print/core/report_names.h"
#include "tools/print/core/report_runner.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct ContactPrinting {
    std::unique_ptr<printcore::ReportRunner> runner;
    std::unique_ptr<printcore::ReportNames> names;
    std::unique_ptr<WTransaction> connection;
    std::optional<std::int64_t> homeCountry;  // the country of new addresses when the print began
    std::function<bool(const std::string& path)> opener;
};

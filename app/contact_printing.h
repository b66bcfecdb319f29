// The main window's printing state: the runner of rur.writer, the report counter, the read-only
// connection of the print-data export and the opener of finished reports.
#pragma once

#include "platform/data/wtransaction.h"
#include "tools/print/core/report_names.h"
#include "tools/print/core/report_runner.h"

#include <functional>
#include <memory>
#include <string>

struct ContactPrinting {
    std::unique_ptr<printcore::ReportRunner> runner;
    std::unique_ptr<printcore::ReportNames> names;
    std::unique_ptr<WTransaction> connection;
    std::function<bool(const std::string& path)> opener;
};

// Names of the finished reports: "WordReport<k>.pdf" in the program's files folder, k counting
// on from the highest number already present, so a new run never overwrites an earlier report.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace printcore {

class ReportNames {
public:
    // The folder of the reports (ending in '/').
    explicit ReportNames(std::string folder) : folder_(std::move(folder)) {}

    // The next report path; every call takes a new number, also when the print then fails.
    std::string Next();

private:
    std::mutex mutex_;
    std::string folder_;
    std::uint64_t counter_ = 0;
    bool scanned_ = false;
};

// The number of a report file name ("WordReport12.pdf" -> 12, case ignored); none for others.
bool ReportNumber(const std::string& fileName, std::uint64_t& number);

}  // namespace printcore

// Names of the finished reports: "WordReport<k>.pdf" in the program's files folder, k the next
// number after the highest present in the folder when the name is asked for. The folder is
// shared by every program of the installation, whose accounts print too: the name asked for
// here is only the one a report is first tried under; the report program makes its file
// exclusively under it or the next free number (platform/win/free_name.h), never over another
// program's report.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace printcore {

class ReportNames {
public:
    // The folder of the reports (ending in '/').
    explicit ReportNames(std::string folder) : folder_(std::move(folder)) {}

    // The next report path, read from the folder at each call; every call takes a new number,
    // also when the print then fails.
    std::string Next();

private:
    std::mutex mutex_;
    std::string folder_;
    std::uint64_t counter_ = 0;  // after the last number handed out here
};

// The number of a report file name ("WordReport12.pdf" -> 12, case ignored); none for others.
bool ReportNumber(const std::string& fileName, std::uint64_t& number);

}  // namespace printcore

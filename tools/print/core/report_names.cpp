// The name a report is first tried under.
#include "tools/print/core/report_names.h"

#include "platform/win/files.h"

#include <cctype>
#include <strings.h>

namespace printcore {

namespace {

// Picks the next report path from the numbers already in the folder and a counter that never goes
// back.
constexpr const char* kPrefix = "WordReport";
constexpr const char* kSuffix = ".pdf";

}  // namespace

bool ReportNumber(const std::string& fileName, std::uint64_t& number)
{
    const std::size_t prefix = std::char_traits<char>::length(kPrefix);
    const std::size_t suffix = std::char_traits<char>::length(kSuffix);
    // At least one character must stand between prefix and suffix, so "WordReport.pdf" has no
    // number.
    if (fileName.size() <= prefix + suffix || strncasecmp(fileName.c_str(), kPrefix, prefix) != 0 ||
        strcasecmp(fileName.c_str() + fileName.size() - suffix, kSuffix) != 0)
        return false;
    const std::string digits = fileName.substr(prefix, fileName.size() - prefix - suffix);
    // Eighteen digits always fit into 64 bits, so stoull cannot overflow.
    if (digits.size() > 18)
        return false;
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    number = std::stoull(digits);
    return true;
}

std::string ReportNames::Next()
{
    std::lock_guard lock(mutex_);
    // Other programs write reports into the folder too, so it is read anew each time.
    for (const std::string& name : win::listMatchingFiles(folder_, "WordReport*.pdf")) {
        std::uint64_t number = 0;
        // With reports 3 and 7 present and counter_ at 0, counter_ becomes 8; the call returns
        // number 8 and leaves 9, even if those files are deleted later.
        if (ReportNumber(name, number) && number >= counter_)
            counter_ = number + 1;
    }
    return folder_ + kPrefix + std::to_string(counter_++) + kSuffix;
}

}  // namespace printcore

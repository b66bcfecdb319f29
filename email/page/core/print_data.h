// The print data of one mail for the report runner: the two lines of the print data file and
// the seven hand-over values the report's macros read.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace emailpage {

struct PrintedMail {
    std::string date;  // as the page shows it
    std::string from, cc, to, subject, text;
};

// "Date", "FROM", "CC", "TO", "Subject", "Text" joined by the separator, CR LF, then the mail's
// values in double quotes joined the same way, without a final line end. Double quotes inside
// every value but the date become apostrophes.
std::string PrintDataText(const PrintedMail& mail, const std::string& separator);

// The hand-over values in the order they are written.
std::vector<std::pair<std::string, std::string>> HandOverValues(const std::string& targetFile,
                                                                const std::string& sourceFile);

// Where the hand-over values go, below the current user's hive.
inline constexpr const char* kHandOverKey = "Software\\VB and VBA Program Settings\\rur\\rur.rorov";

}  // namespace emailpage

// The print data of one mail for the report runner: the two lines of the print data file, in the
// print-data format of every print (tools/print/core/print_data_file.h) but without a line end
// after the record.
#pragma once

#include <string>

namespace emailpage {

struct PrintedMail {
    std::string date;  // as the page shows it
    std::string from, cc, to, subject, text;
};

// "Date", "FROM", "CC", "TO", "Subject", "Text" joined by the separator, CR LF, then the mail's
// values in double quotes joined the same way, without a final line end. Double quotes inside
// every value but the date become apostrophes.
std::string PrintDataText(const PrintedMail& mail, const std::string& separator);

}  // namespace emailpage

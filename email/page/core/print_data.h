// The print data of one mail for the report runner: the two lines of the print data file, in the
// print-data format of every print (tools/print/core/print_data_file.h) but without a line end
// after the record.
#pragma once

#include "email/page/core/person_lookup.h"

#include <string>
#include <vector>

namespace emailpage {

struct PrintedMail {
    std::string date;  // as the page shows it
    std::string from, cc, to, subject, text;
    std::string sender;       // the sender with the name of the person stored with the address
    std::string attachments;  // the attachments' names, one a line
};

// "Date", "FROM", "CC", "TO", "Subject", "Text", "Sender", "Attachments" joined by the separator,
// CR LF, then the mail's values in double quotes joined the same way, without a final line end.
// Double quotes inside every value but the date become apostrophes.
std::string PrintDataText(const PrintedMail& mail, const std::string& separator);

// The sender addresses, each with the names of the persons whose EMAIL or FREEFIELD1 holds it in
// front ("Anna Ameise <anna@alpha.de>"; a person without a name is named by the company); an
// address no person holds stands alone. Several addresses are joined by ", ".
std::string SenderText(const std::vector<std::string>& addresses, const std::vector<PersonRow>& persons);

// The names in their order (byte by byte), joined by CR LF.
std::string AttachmentLines(std::vector<std::string> names);

}  // namespace emailpage

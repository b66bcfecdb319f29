// Print data text of a mail.
#include "email/page/core/print_data.h"

#include "tools/print/core/print_data_file.h"

namespace emailpage {

std::string PrintDataText(const PrintedMail& mail, const std::string& separator)
{
    std::string text;
    printcore::AppendPrintDataHeader(text, {"Date", "FROM", "CC", "TO", "Subject", "Text"}, separator);
    text += "\"" + mail.date + "\"";
    for (const std::string* value : {&mail.from, &mail.cc, &mail.to, &mail.subject, &mail.text})
        text += separator + "\"" + printcore::PrintDataValue(*value) + "\"";
    return text;
}

}  // namespace emailpage

// Print data text of a mail.
#include "email/page/core/print_data.h"

#include "email/page/core/email_page_statements.h"
#include "tools/print/core/print_data_file.h"

#include <algorithm>

namespace emailpage {

namespace {

// Builds the print data record of a mail and the texts for its sender and attachment fields.
// SenderText and AttachmentLines turn lists into single strings through joined, and PrintDataText
// writes the values of a filled PrintedMail under the header line.
std::string joined(const std::vector<std::string>& parts, const std::string& separator)
{
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : separator) + part;
    return text;
}

// Strips spaces only, not tabs or line ends; a text of nothing but spaces becomes empty.
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string PrintDataText(const PrintedMail& mail, const std::string& separator)
{
    std::string text;
    printcore::AppendPrintDataHeader(text, {"Date", "FROM", "CC", "TO", "Subject", "Text", "Sender", "Attachments"},
                                     separator);
    text += "\"" + mail.date + "\"";
    // The order must match the titles above, where CC stands before TO.
    for (const std::string* value : {&mail.from, &mail.cc, &mail.to, &mail.subject, &mail.text, &mail.sender,
                                     &mail.attachments})
        text += separator + "\"" + printcore::PrintDataValue(*value) + "\"";
    return text;
}

std::string SenderText(const std::vector<std::string>& addresses, const std::vector<PersonRow>& persons)
{
    std::vector<std::string> senders;
    for (const std::string& address : addresses) {
        std::vector<std::string> names;
        for (const PersonRow& person : persons) {
            if (!HoldsAddress(person.email, address) && !HoldsAddress(person.freeField1, address))
                continue;
            // The outer trim removes the space left over when one name is missing: an empty first
            // name with "Biber" gives "Biber", and two blank names give an empty text, which leads
            // to the company.
            std::string name = trimmed(trimmed(person.firstName) + " " + trimmed(person.surname));
            if (name.empty())
                name = trimmed(person.company);
            if (!name.empty())
                names.push_back(name);
        }
        // The bare address is also used when the persons found have neither a name nor a company.
        senders.push_back(names.empty() ? address : joined(names, ", ") + " <" + address + ">");
    }
    return joined(senders, ", ");
}

// Sorts its own copy, so the caller's list keeps its order; equal names all stay.
std::string AttachmentLines(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return joined(names, "\r\n");
}

}  // namespace emailpage

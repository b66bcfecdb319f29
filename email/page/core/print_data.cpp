// Print data text and hand-over values of a mail.
#include "email/page/core/print_data.h"

#include <algorithm>

namespace emailpage {

namespace {

std::string quoted(std::string value, bool replaceQuotes)
{
    if (replaceQuotes)
        std::replace(value.begin(), value.end(), '"', '\'');
    return "\"" + value + "\"";
}

}  // namespace

std::string PrintDataText(const PrintedMail& mail, const std::string& separator)
{
    const char* titles[] = {"Date", "FROM", "CC", "TO", "Subject", "Text"};
    std::string text;
    for (const char* title : titles)
        text += (text.empty() ? "" : separator) + title;
    text += "\r\n";
    text += quoted(mail.date, false);
    for (const std::string* value : {&mail.from, &mail.cc, &mail.to, &mail.subject, &mail.text})
        text += separator + quoted(*value, true);
    return text;
}

std::vector<std::pair<std::string, std::string>> HandOverValues(const std::string& targetFile,
                                                                const std::string& sourceFile)
{
    return {{"crptTargetFileName", targetFile}, {"crptSourceFileName", sourceFile}, {"crptHideWord", "Yes"},
            {"crptCloseWord", "Yes"},           {"crptProgress", ""},               {"crptRecordNum", "0"},
            {"crptRecordCount", "1"}};
}

}  // namespace emailpage

// Lines of the print-data file.
#include "tools/print/core/print_data_file.h"

#include <algorithm>

namespace printcore {

// Formats print data by appending to a buffer the caller owns, so header and rows can follow each
// other in one string. Column names go out as they are, while row values are quoted and cleaned.
std::string PrintDataValue(std::string_view value)
{
    std::string text(value);
    std::replace(text.begin(), text.end(), '"', '\'');
    return text;
}

void AppendPrintDataHeader(std::string& out, const std::vector<std::string>& names, std::string_view separator)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            out += separator;
        out += names[i];
    }
    out += "\r\n";
}

void AppendPrintDataLine(std::string& out, const std::vector<std::string>& values, std::string_view separator)
{
    // With separator ";" the values a"b and 5 become "a'b";"5", and an empty value becomes "".
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += separator;
        out += '"';
        for (char c : values[i])
            out += c == '"' ? '\'' : c;
        out += '"';
    }
    out += "\r\n";
}

}  // namespace printcore

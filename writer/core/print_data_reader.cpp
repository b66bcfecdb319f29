// The print-data file parser.
#include "writer/core/print_data_reader.h"

#include <strings.h>

namespace writer {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::vector<std::string> split(std::string_view text, std::string_view separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

}  // namespace

int PrintData::ColumnIndex(std::string_view name) const
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].size() == name.size() && strncasecmp(columns[i].c_str(), name.data(), name.size()) == 0)
            return static_cast<int>(i);
    return -1;
}

bool ParsePrintData(std::string_view text, std::string_view fallbackSeparator, PrintData& data, std::string& reason)
{
    data = PrintData();
    const std::size_t headerEnd = text.find(kLineEnd);
    if (headerEnd == std::string_view::npos || headerEnd == 0) {
        reason = "the print data has no header line";
        return false;
    }
    const std::string_view header = text.substr(0, headerEnd);
    std::size_t at = headerEnd + kLineEnd.size();

    // The separator stands between the first record's first two values.
    std::string separator(fallbackSeparator);
    if (at < text.size() && text[at] == '"') {
        const std::size_t close = text.find('"', at + 1);
        if (close != std::string_view::npos && text.substr(close + 1, kLineEnd.size()) != kLineEnd) {
            const std::size_t next = text.find('"', close + 1);
            if (next != std::string_view::npos && next > close + 1)
                separator = std::string(text.substr(close + 1, next - close - 1));
        }
    }
    if (separator.empty()) {
        reason = "the print data has no separator";
        return false;
    }
    data.columns = split(header, separator);

    std::size_t line = 2;
    while (at < text.size()) {
        std::vector<std::string> record;
        for (;;) {
            if (text[at] != '"') {
                reason = "line " + std::to_string(line) + ": a value does not begin with a double quote";
                return false;
            }
            const std::size_t close = text.find('"', at + 1);
            if (close == std::string_view::npos) {
                reason = "line " + std::to_string(line) + ": a value is not closed";
                return false;
            }
            const std::string_view value = text.substr(at + 1, close - at - 1);
            record.emplace_back(value);
            for (std::size_t p = value.find('\n'); p != std::string_view::npos; p = value.find('\n', p + 1))
                ++line;  // line breaks inside values count for the line numbers of later faults
            at = close + 1;
            if (text.substr(at, kLineEnd.size()) == kLineEnd) {
                at += kLineEnd.size();
                break;
            }
            if (at == text.size())
                break;  // a last line without its line end (as the e-mail print writes it)
            if (text.substr(at, separator.size()) != separator || at + separator.size() >= text.size()) {
                reason = "line " + std::to_string(line) + ": a value is not followed by the separator or the line end";
                return false;
            }
            at += separator.size();
        }
        if (record.size() != data.columns.size()) {
            reason = "line " + std::to_string(line) + ": " + std::to_string(record.size()) + " values for " +
                     std::to_string(data.columns.size()) + " columns";
            return false;
        }
        data.records.push_back(std::move(record));
        ++line;
    }
    if (data.records.empty()) {
        reason = "the print data holds no record";
        return false;
    }
    return true;
}

}  // namespace writer

// Test support: reading DEBUG.LOG back as entries. An entry starts with the time stamp and level
// and runs to the CR LF that ends it; a text with line breaks inside stays one entry.
#pragma once

#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace testsupport {

struct LogEntry {
    int level = 0;
    std::string text;  // without the stamp and the final CR LF
};

// Splits the file's content into entries; nullopt when some part of it is not in the line
// format "YYYYMMDD HH:MM:SS:mmm - level - text\r\n" (with a valid-looking date and time).
inline std::optional<std::vector<LogEntry>> parseLogEntries(const std::string& content)
{
    static const std::regex stamp(
        R"((\d{4})(0[1-9]|1[0-2])(0[1-9]|[12]\d|3[01]) ([01]\d|2[0-3]):[0-5]\d:[0-5]\d:\d{3} - (-?\d+) - )");
    std::vector<LogEntry> entries;
    std::size_t pos = 0;
    while (pos < content.size()) {
        std::smatch m;
        const auto from = content.cbegin() + static_cast<std::ptrdiff_t>(pos);
        if (!std::regex_search(from, content.cend(), m, stamp, std::regex_constants::match_continuous))
            return std::nullopt;
        const std::size_t textStart = pos + static_cast<std::size_t>(m.length(0));
        // The entry ends at the CR LF that is followed by the next stamp or by the end.
        std::size_t end = textStart;
        for (;;) {
            end = content.find("\r\n", end);
            if (end == std::string::npos)
                return std::nullopt;
            const std::string after = content.substr(end + 2, 40);
            std::smatch next;
            if (end + 2 == content.size() ||
                std::regex_search(after, next, stamp, std::regex_constants::match_continuous))
                break;
            end += 2;
        }
        entries.push_back({std::stoi(m[5].str()), content.substr(textStart, end - textStart)});
        pos = end + 2;
    }
    return entries;
}

}  // namespace testsupport

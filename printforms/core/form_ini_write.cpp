// Writing a value into a template file.
#include "printforms/core/form_ini_write.h"

#include "printforms/core/form_paths.h"

#include "platform/win/cp1252.h"
#include "platform/win/file_read.h"
#include "platform/win/files.h"
#include "printforms/core/form_ini.h"
#include "printforms/core/form_text.h"

#include <cstdio>
#include <fstream>
#include <optional>

namespace formcore {

namespace {

// The section a line opens, or nullopt when it opens none.
std::optional<std::string_view> sectionOf(std::string_view line)
{
    line = TrimProfileText(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    const std::size_t close = line.find(']');
    return TrimProfileText(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
}

}  // namespace

std::string WithIniValue(std::string_view text, std::string_view section, std::string_view key, std::string_view value)
{
    // A template in code page 1252 keeps it when the value has only characters of the code page;
    // otherwise it becomes UTF-8 whole, so that neither its text nor the value is lost. Read as
    // the code page throughout, its characters stay the same.
    std::string converted;
    std::string codePageValue;
    if (win::textEncodingOf(text) == win::TextEncoding::Cp1252) {
        codePageValue = win::utf8ToCp1252(value);
        if (win::cp1252ToUtf8(codePageValue) == value) {
            value = codePageValue;
        } else {
            converted = win::cp1252ToUtf8(text);
            text = converted;
        }
    }
    // The line end of the file's first line, CR LF for a file without one.
    const std::size_t firstEnd = text.find('\n');
    const std::string_view newline = firstEnd == std::string_view::npos || (firstEnd > 0 && text[firstEnd - 1] == '\r')
                                         ? std::string_view("\r\n")
                                         : std::string_view("\n");
    const std::string entry = std::string(key) + "=" + std::string(value);
    // Only the bytes of the key's line (up to its line end) change, or a line is inserted: every
    // other byte of the file stays as it was.
    bool inSection = false;
    std::size_t insertAt = std::string::npos;  // after the section's last line that is not empty
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        std::size_t stop = end == std::string_view::npos ? text.size() : end;
        if (stop > start && text[stop - 1] == '\r')
            --stop;
        const std::string_view raw = text.substr(start, stop - start);
        if (const auto name = sectionOf(raw)) {
            if (inSection)
                break;
            inSection = EqualsIgnoringAsciiCase(*name, section);
            if (inSection)
                insertAt = next;
            start = next;
            continue;
        }
        if (inSection) {
            const std::string_view line = TrimProfileText(raw);
            if (!line.empty())
                insertAt = next;
            const std::size_t equals = line.find('=');
            if (!line.empty() && line.front() != ';' && equals != std::string_view::npos &&
                EqualsIgnoringAsciiCase(TrimProfileText(line.substr(0, equals)), key))
                return std::string(text.substr(0, start)) + entry + std::string(text.substr(stop));
        }
        start = next;
    }
    std::string result(text);
    const bool endsInLine = !result.empty() && result.back() != '\n';
    if (insertAt == std::string::npos) {
        if (endsInLine)
            result += newline;
        return result + "[" + std::string(section) + "]" + std::string(newline) + entry + std::string(newline);
    }
    // After a last line without a line end, the entry begins a line of its own.
    if (insertAt == result.size() && endsInLine)
        return result + std::string(newline) + entry;
    result.insert(insertAt, entry + std::string(newline));
    return result;
}

bool WriteIniValue(const std::string& path, std::string_view section, std::string_view key, std::string_view value,
                   std::string* problem)
{
    // Only a regular file is changed; a folder or a named pipe under the name is refused.
    const win::FileRead content = win::readRegularFile(path, win::kFormTemplateFile);
    if (!content.ok()) {
        if (problem)
            *problem = RefusedFileText(path, content);
        return false;
    }
    // Replaced through a temporary file beside it, with the mode and group the system's own
    // files keep.
    int error = 0;
    if (win::writeFileAtomically(path, WithIniValue(content.content, section, key, value), &error))
        return true;
    if (problem)
        *problem = UnwritableFileText(path, error);
    return false;
}

}  // namespace formcore

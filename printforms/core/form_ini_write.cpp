// Writing a value into a template file.
#include "printforms/core/form_ini_write.h"

#include "platform/win/cp1252.h"
#include "platform/win/file_read.h"
#include "printforms/core/form_ini.h"
#include "printforms/core/form_text.h"

#include <cstdio>
#include <optional>
#include <fstream>
#include <vector>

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
    // otherwise it becomes UTF-8 whole, so that neither its text nor the value is lost.
    std::string converted;
    std::string codePageValue;
    if (!win::isUtf8(text)) {
        codePageValue = win::utf8ToCp1252(value);
        if (win::cp1252ToUtf8(codePageValue) == value) {
            value = codePageValue;
        } else {
            converted = win::utf8OrCp1252ToUtf8(text);
            text = converted;
        }
    }
    const std::string newline = text.find("\r\n") != std::string_view::npos || text.empty() ? "\r\n" : "\n";
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        std::string_view line = text.substr(start, stop - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        start = stop + 1;
    }
    const std::string entry = std::string(key) + "=" + std::string(value);
    bool inSection = false;
    bool replaced = false;
    std::size_t insertAt = std::string::npos;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionOf(lines[i])) {
            if (inSection)
                break;
            inSection = EqualsIgnoringAsciiCase(*name, section);
            if (inSection)
                insertAt = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        const std::string_view line = TrimProfileText(lines[i]);
        if (!line.empty())
            insertAt = i + 1;
        const std::size_t equals = line.find('=');
        if (line.empty() || line.front() == ';' || equals == std::string_view::npos)
            continue;
        if (EqualsIgnoringAsciiCase(TrimProfileText(line.substr(0, equals)), key)) {
            lines[i] = entry;
            replaced = true;
            break;
        }
    }
    if (!replaced) {
        if (insertAt == std::string::npos) {
            lines.push_back("[" + std::string(section) + "]");
            lines.push_back(entry);
        } else {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
        }
    }
    std::string result;
    for (const std::string& line : lines)
        result += line + newline;
    return result;
}

bool WriteIniValue(const std::string& path, std::string_view section, std::string_view key, std::string_view value)
{
    // Only a regular file is changed; a folder or a named pipe under the name is refused.
    const win::FileRead content = win::readRegularFile(path, win::kFormTemplateFile);
    if (!content.ok())
        return false;
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        const std::string text = WithIniValue(content.content, section, key, value);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out.flush()) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace formcore

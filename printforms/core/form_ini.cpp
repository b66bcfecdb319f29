// The INI reading of form templates.
#include "printforms/core/form_ini.h"

#include "platform/win/cp1252.h"
#include "platform/win/file_read.h"
#include "printforms/core/form_text.h"


namespace formcore {

namespace {

// Names are folded both when Parse stores them and when a lookup asks for them; a name folded on
// one side only would not be found.
std::string fold(std::string_view name) { return AsciiUpper(name); }

std::string_view trim(std::string_view text) { return TrimProfileText(text); }

}  // namespace

// The result is a view into the given text and must not outlive it. The carriage return is dropped
// only at the end, where a line cut at its LF still carries it.
std::string_view TrimProfileText(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

FormIni FormIni::Load(const std::string& path, win::FileRead* read)
{
    // Only a regular file is read: a missing file, a folder or a named pipe under the name gives
    // the empty template (a pipe would otherwise hold the program in its open for good).
    win::FileRead file = win::readRegularFile(path, win::kFormTemplateFile);
    FormIni ini = Parse(win::fileTextToUtf8(file.content));
    if (read) {
        // Parse has copied its names and values by now, so the content can go before the reason is
        // handed on.
        file.content.clear();
        *read = std::move(file);
    }
    return ini;
}

FormIni FormIni::Parse(std::string_view text)
{
    FormIni ini;
    // Null until the first section line, so entries above it are skipped. The pointer stays valid
    // while sections are added, since a map does not move its elements.
    std::map<std::string, std::string>* current = nullptr;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        // Without this test, npos + 1 would wrap to 0 and the last line would be read forever.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // Without a "]" the rest of the line is the name, and text behind a "]" is ignored:
            // "[Page" and "[Page] x" open the same section. A section that comes again goes on
            // filling the first one.
            const std::string name = fold(trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1)));
            current = &ini.sections_[name];
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!current || equals == std::string_view::npos)
            continue;
        const std::string key = fold(trim(line.substr(0, equals)));
        std::string_view value = trim(line.substr(equals + 1));
        // Trimming came first, so blanks inside the quotes are kept. One matching pair is removed;
        // a single quote character alone stays as the value.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        // The first entry of a key wins, even over one in a later section of the same name.
        if (!current->count(key))
            (*current)[key] = std::string(value.substr(0, kMaxValue));
    }
    return ini;
}

bool FormIni::HasSection(std::string_view section) const { return sections_.count(fold(section)) > 0; }

// A key with nothing after its "=" is present and gives an empty text, not nullopt, so Text then
// returns that empty text and not its fallback.
std::optional<std::string> FormIni::raw(std::string_view section, std::string_view key) const
{
    const auto s = sections_.find(fold(section));
    if (s == sections_.end())
        return std::nullopt;
    const auto k = s->second.find(fold(key));
    if (k == s->second.end())
        return std::nullopt;
    return k->second;
}

std::string FormIni::Text(std::string_view section, std::string_view key, std::string_view fallback) const
{
    auto value = raw(section, key);
    return value ? *value : std::string(fallback);
}

std::optional<int> ParseProfileNumber(std::string_view text)
{
    bool negative = false;
    int base = 10;
    if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The limit on digits, leading zeros included, keeps the sum below far within long long.
    if (text.empty() || text.size() > (base == 16 ? 8u : 10u))
        return std::nullopt;
    long long value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * base + digit;
    }
    // The eight hexadecimal digits are taken as a 32-bit pattern: $FFFFFFFF gives -1, $10 gives
    // 16.
    if (base == 16)
        return static_cast<int>(static_cast<unsigned>(value));
    if (negative)
        value = -value;
    // Tested after the sign is applied, so -2147483648 is accepted and 2147483648 is not.
    if (value < -2147483648LL || value > 2147483647LL)
        return std::nullopt;
    return static_cast<int>(value);
}

int FormIni::Number(std::string_view section, std::string_view key, int fallback) const
{
    auto value = raw(section, key);
    if (!value)
        return fallback;
    // The whole value must be a number: "12 mm" gives the fallback, not 12.
    return ParseProfileNumber(*value).value_or(fallback);
}

bool FormIni::YesNo(std::string_view section, std::string_view key, bool fallback) const
{
    // A word such as "yes" is no number and gives the fallback; -1 counts as true.
    return Number(section, key, fallback ? 1 : 0) != 0;
}

}  // namespace formcore

// Reading of Windows profile files.
#include "base/text/ini_file.h"

#include "platform/win/files.h"

#include <optional>

namespace apptext {

namespace {

// Parses profile text into sections of key and value pairs in memory and answers lookups from
// them. Load reads a file and hands its text to Parse, which fills sections_; GetString, GetInt
// and Keys only read that map, so before a successful Load or Parse they find nothing. Sections
// are stored under folded names, while keys stay as written and are folded at each comparison.
std::string_view trim(std::string_view text)
{
    // "\r" is among the blanks because lines are split at "\n" alone; this removes the rest of a
    // CR LF.
    constexpr std::string_view kBlanks = " \t\r\f\v";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string_view withoutQuotes(std::string_view value)
{
    // The size test keeps a lone quote from serving as both ends. Blanks inside the quotes
    // survive, since the value was trimmed before.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The longest start of text of at most maxBytes that does not end inside a UTF-8 character.
std::string_view cutAtCharacter(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    std::size_t end = maxBytes;
    // text[end] is the first byte left out; while it continues a character, the cut moves back.
    // "a\xC3\xA4" cut to 2 bytes gives "a", not half a character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

}  // namespace

std::string foldProfileName(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

bool IniFile::Load(const std::string& path)
{
    // Cleared before reading, so a failed load does not leave the former content behind.
    sections_.clear();
    // Only a regular file: a named pipe chosen as settings would hold the program.
    const std::optional<std::string> content = win::readWholeFile(path);
    if (!content)
        return false;
    Parse(*content);
    return true;
}

void IniFile::Parse(std::string_view text)
{
    sections_.clear();
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());

    std::vector<Entry>* current = nullptr;  // keys before the first section belong to none
    while (!text.empty()) {
        const auto lineEnd = text.find('\n');
        const std::string_view line = trim(text.substr(0, lineEnd));
        // A last line without "\n" uses up the whole rest. The line itself stays valid, as only
        // the view moves on and not the buffer.
        text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);

        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            // Without a closing bracket the rest of the line is the name.
            const std::string_view name = trim(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
            // A repeated section header continues the entries already collected. The pointer stays
            // valid when sections are added, because map elements do not move.
            current = &sections_[foldProfileName(name)];
            continue;
        }
        const auto equals = line.find('=');
        if (!current || equals == std::string_view::npos)
            continue;
        const std::string_view key = trim(line.substr(0, equals));
        if (key.empty())
            continue;
        // The split is at the first "=", so the value may contain more of them.
        current->push_back({std::string(key), std::string(withoutQuotes(trim(line.substr(equals + 1))))});
    }
}

const IniFile::Entry* IniFile::find(std::string_view section, std::string_view key) const
{
    const auto it = sections_.find(foldProfileName(section));
    if (it == sections_.end())
        return nullptr;
    const std::string folded = foldProfileName(key);
    for (const Entry& entry : it->second) {
        if (foldProfileName(entry.key) == folded)
            return &entry;
    }
    return nullptr;
}

std::string IniFile::GetString(std::string_view section, std::string_view key, std::string_view fallback,
                               std::size_t maxBytes) const
{
    const Entry* entry = find(section, key);
    // The fallback is cut to maxBytes as well.
    return std::string(cutAtCharacter(entry ? std::string_view(entry->value) : fallback, maxBytes));
}

std::int64_t IniFile::GetInt(std::string_view section, std::string_view key, std::int64_t fallback) const
{
    const Entry* entry = find(section, key);
    if (!entry)
        return fallback;
    std::string_view value = entry->value;
    bool negative = false;
    if (!value.empty() && (value.front() == '-' || value.front() == '+')) {
        negative = value.front() == '-';
        value.remove_prefix(1);
    }
    std::int64_t number = 0;
    constexpr std::int64_t kLimit = INT64_MAX / 10 - 1;
    for (char c : value) {
        // Stopping above kLimit keeps the next multiplication and addition inside 64 bits; the
        // digits left over are ignored. "12abc" gives 12.
        if (c < '0' || c > '9' || number > kLimit)
            break;
        number = number * 10 + (c - '0');
    }
    return negative ? -number : number;
}

std::vector<std::string> IniFile::Keys(std::string_view section) const
{
    std::vector<std::string> keys;
    const auto it = sections_.find(foldProfileName(section));
    if (it != sections_.end()) {
        for (const Entry& entry : it->second)
            keys.push_back(entry.key);
    }
    return keys;
}

}  // namespace apptext

// Journal file names: building them, and reading the counter back out of them.
#include "app/journal/journal_names.h"

#include "platform/win/files.h"
#include "platform/win/format_message.h"

#include <cctype>
#include <limits>

namespace journal {
namespace {

// Turns a prefix and a counter into a file name and back, with two readers of different
// strictness. counterValueOfName takes the leading hex digits of a name that fits the pattern, and
// highestCounterValue keeps the largest of these in a folder. journalNumberOf accepts a name only
// if everything between prefix and extension is hex.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads hex digits from the start of the text up to the first other character; how many digits
// were read goes to *digits.
std::uint64_t leadingHex(std::string_view text, std::size_t* digits)
{
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    std::size_t count = 0;
    for (char c : text) {
        const int digit = hexValue(c);
        if (digit < 0)
            break;
        // Sticks at the maximum instead of shifting high digits out: a 1 followed by sixteen zeros
        // gives the maximum, not 0.
        value = value > (kMax >> 4) ? kMax : (value << 4) | static_cast<std::uint64_t>(digit);
        ++count;
    }
    if (digits)
        *digits = count;
    return value;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

}  // namespace

std::string journalFileName(std::string_view prefix, std::uint64_t number)
{
    // Pads to five digits but does not cut: 26 becomes 0001A, and 0x123456 keeps all six digits.
    return std::string(prefix) + win::formatPrintf("%05llX", {number}) + ".TMP";
}

std::string journalFilePath(std::string_view directory, std::string_view prefix, std::uint64_t number)
{
    std::string path(directory);
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + journalFileName(prefix, number);
}

std::optional<std::uint64_t> counterValueOfName(std::string_view name, std::string_view prefix)
{
    if (!win::matchesFilePattern(name, std::string(prefix) + "*.tmp"))
        return std::nullopt;
    const std::string_view base = name.substr(0, name.rfind('.'));
    // Reading stops at the first other character, so 12x counts as 0x12, and a name without digits
    // counts as 0.
    return leadingHex(base.substr(prefix.size()), nullptr);
}

// 0 is also the answer when no file matches.
std::uint64_t highestCounterValue(const std::string& directory, std::string_view prefix)
{
    std::uint64_t highest = 0;
    for (const std::string& name : win::listMatchingFiles(directory, std::string(prefix) + "*.tmp"))
        if (const auto value = counterValueOfName(name, prefix); value && *value > highest)
            highest = *value;
    return highest;
}

std::optional<std::uint64_t> journalNumberOf(std::string_view name, std::string_view prefix)
{
    constexpr std::string_view kExtension = ".TMP";
    // The extra 1 demands at least one digit, and the length check keeps the subtraction below
    // from wrapping around.
    if (!startsWithNoCase(name, prefix) || name.size() < prefix.size() + kExtension.size() + 1)
        return std::nullopt;
    const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - kExtension.size());
    if (!startsWithNoCase(name.substr(name.size() - kExtension.size()), kExtension))
        return std::nullopt;
    std::size_t read = 0;
    const std::uint64_t value = leadingHex(digits, &read);
    // 0001A is read to its end; 00G1A stops after two of five digits and is refused.
    if (read != digits.size())
        return std::nullopt;
    return value;
}

}  // namespace journal

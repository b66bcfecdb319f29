// Journal file names: building them, and reading the counter back out of them.
#include "base/journal/journal_names.h"

#include "platform/win/files.h"
#include "platform/win/format_message.h"
#include "platform/win/text_codec.h"

#include <cctype>
#include <limits>

namespace journal {
namespace {

// Turns journal numbers into file names and reads them back in two ways. The loose reading matches
// the prefix pattern and takes the leading hex digits, so the highest number of a folder counts
// odd names too. The strict reading refuses a name with any other character among its digits:
// "SQL1AXY.TMP" is 0x1A to the first and nothing to the second. Both turn digits into a value
// through leadingCounterValue.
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
    // The pattern has already matched, so the name holds a dot and the whole prefix, and neither
    // cut can run past its end.
    const std::string_view base = name.substr(0, name.rfind('.'));
    return leadingCounterValue(base.substr(prefix.size()));
}

std::uint64_t highestCounterValue(const std::string& directory, std::string_view prefix)
{
    std::uint64_t highest = 0;
    for (const std::string& name : win::listMatchingFiles(directory, std::string(prefix) + "*.tmp"))
        if (const auto value = counterValueOfName(name, prefix); value && *value > highest)
            highest = *value;
    return highest;
}

bool isJournalCandidate(std::string_view name, std::string_view prefix)
{
    return startsWithNoCase(name, prefix);
}

std::optional<std::string> journalCounterTextOf(std::string_view name, std::string_view prefix)
{
    constexpr std::string_view kExtension = ".TMP";
    // At least one digit is required: "SQL.TMP" has 7 characters, 3 + 4, and is refused. The
    // length test also keeps the subtractions below from wrapping.
    if (name.size() <= prefix.size() + kExtension.size() || !startsWithNoCase(name, prefix)
        || !startsWithNoCase(name.substr(name.size() - kExtension.size()), kExtension))
        return std::nullopt;
    const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - kExtension.size());
    std::string number;
    for (char c : digits) {
        if (win::hexDigitValue(c) < 0)
            return std::nullopt;
        // "0001A" becomes "1A", and "00000" becomes an empty text, which is still a counter,
        // unlike nullopt.
        if (number.empty() && c == '0')
            continue;
        number += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return number;
}

std::optional<std::uint64_t> journalNumberOf(std::string_view name, std::string_view prefix)
{
    const std::optional<std::string> digits = journalCounterTextOf(name, prefix);
    if (!digits)
        return std::nullopt;
    return leadingCounterValue(*digits);
}

int compareJournalCounters(std::string_view a, std::string_view b)
{
    // Holds only without leading zeros: the longer text is then the larger number, so "FFFFF"
    // comes before "100000".
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int byDigits = a.compare(b);  // same length, upper-case hex: text order is number order
    return byDigits < 0 ? -1 : (byDigits > 0 ? 1 : 0);
}

std::uint64_t leadingCounterValue(std::string_view text)
{
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (char c : text) {
        const int digit = win::hexDigitValue(c);
        if (digit < 0)
            break;
        // Above kMax >> 4 another digit would push bits out at the top. Sixteen significant digits
        // fit, a seventeenth gives kMax, and kMax stays kMax for the digits after it.
        value = value > (kMax >> 4) ? kMax : (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return value;
}

}  // namespace journal

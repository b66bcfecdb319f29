// Parsing and ordering of journal file names.
#include "upload/journal_name.h"

#include <cctype>
#include <limits>

namespace upload {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // The casts matter because toupper takes only unsigned char values or EOF; a non-ASCII
        // byte of a name can be negative as a plain char.
        if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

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

}  // namespace

bool isJournalCandidate(std::string_view name)
{
    return startsWithNoCase(name, "SQL");
}

std::optional<std::string> journalNumberOf(std::string_view name)
{
    constexpr std::string_view prefix = "SQL";
    constexpr std::string_view suffix = ".TMP";
    // The size test runs first so that the suffix substr cannot start out of range, and its <=
    // demands at least one digit: "SQL.TMP" (7 characters) fails, "SQL0.TMP" passes.
    if (name.size() <= prefix.size() + suffix.size() || !startsWithNoCase(name, prefix)
        || !startsWithNoCase(name.substr(name.size() - suffix.size()), suffix))
        return std::nullopt;
    const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    std::string number;
    for (char c : digits) {
        if (hexValue(c) < 0)
            return std::nullopt;
        // Zeros are dropped only while no other digit has come: "SQL00a0.TMP" gives "A0".
        if (number.empty() && c == '0')
            continue;
        number += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return number;
}

int compareJournalNumbers(std::string_view a, std::string_view b)
{
    // Length decides first, which holds only without leading zeros: "0A" would wrongly sort after
    // "F".
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int byDigits = a.compare(b);  // same length, upper-case hex: text order is number order
    return byDigits < 0 ? -1 : (byDigits > 0 ? 1 : 0);
}

unsigned long long leadingHexNumber(std::string_view text)
{
    constexpr unsigned long long max = std::numeric_limits<unsigned long long>::max();
    unsigned long long value = 0;
    for (char c : text) {
        const int digit = hexValue(c);
        if (digit < 0)
            break;
        // Tested before multiplying, so nothing wraps. With 64 bits, sixteen F digits give exactly
        // max; a seventeenth finds value above (max - 15) / 16 and returns max.
        if (value > (max - digit) / 16)
            return max;
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace upload

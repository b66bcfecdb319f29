// The check of entered dates and the texts of a day's bounds.
#include "platform/win/entry_date.h"

#include "platform/win/oledate.h"

#include <array>
#include <cstdio>

namespace win {
namespace {

// Checks dates against the calendar and the allowed years, and converts between box digits, date
// texts and EntryDate. The two fixed layouts are read by position and end in checked(), which
// yields a date only if isEntryDate accepts it. Dates in freer notation are instead consumed from
// the front part by part and merely rearranged into box digits, without a calendar check. The
// texts for a day's bounds are built for comparison as strings.
bool allDigits(std::string_view text)
{
    // An empty text passes, so callers settle the length first.
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Has no overflow check; the callers here pass at most four digits.
int number(std::string_view digits)
{
    int value = 0;
    for (const char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

std::optional<EntryDate> checked(int year, int month, int day)
{
    if (!isEntryDate(year, month, day))
        return std::nullopt;
    return EntryDate{year, month, day};
}

bool isSeparator(char c) { return c == '-' || c == '.' || c == '/'; }

// Reads a run of `least` to `most` digits at the front of `text` and drops it from the text.
std::optional<std::string_view> digitRun(std::string_view& text, std::size_t least, std::size_t most)
{
    std::size_t length = 0;
    while (length < text.size() && length < most && text[length] >= '0' && text[length] <= '9')
        ++length;
    // A digit left over after `most` refuses the run instead of splitting it: with a limit of 2,
    // "123" is not read as 12 and 3. On refusal `text` is left untouched.
    if (length < least || (length < text.size() && text[length] >= '0' && text[length] <= '9'))
        return std::nullopt;
    const std::string_view run = text.substr(0, length);
    text.remove_prefix(length);
    return run;
}

// Three digit runs of the lengths given, split by one separator used twice; what follows them
// is left in `text`.
std::optional<std::array<std::string_view, 3>> dateParts(std::string_view& text, const std::size_t (&least)[3],
                                                         const std::size_t (&most)[3])
{
    std::array<std::string_view, 3> parts;
    char separator = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        if (i > 0) {
            // `separator` is 0 until the first one is read; the second must then equal it, so
            // "1.2/2012" is refused.
            if (text.empty() || !isSeparator(text.front()) || (separator && text.front() != separator))
                return std::nullopt;
            separator = text.front();
            text.remove_prefix(1);
        }
        const std::optional<std::string_view> run = digitRun(text, least[i], most[i]);
        if (!run)
            return std::nullopt;
        parts[i] = *run;
    }
    return parts;
}

std::string twoDigits(std::string_view run) { return run.size() == 1 ? "0" + std::string(run) : std::string(run); }

}  // namespace

bool isEntryDate(int year, int month, int day)
{
    // The month is judged only through daysInMonth, whose result the day must not exceed.
    return year >= kFirstEntryDate.year && year <= kLastEntryDate.year && day >= 1 &&
           day <= daysInMonth(year, month);
}

std::optional<EntryDate> entryDateFromDigits(std::string_view digits)
{
    if (digits.size() != 8 || !allDigits(digits))
        return std::nullopt;
    // "24122026" is read from the back as year 2026, month 12, day 24.
    return checked(number(digits.substr(4, 4)), number(digits.substr(2, 2)), number(digits.substr(0, 2)));
}

std::optional<EntryDate> entryDateFromText(std::string_view text)
{
    // The length test must come first, as it covers the indexing and the substr calls below.
    // Whatever follows the tenth character is not looked at.
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const std::string_view year = text.substr(0, 4), month = text.substr(5, 2), day = text.substr(8, 2);
    if (!allDigits(year) || !allDigits(month) || !allDigits(day))
        return std::nullopt;
    return checked(number(year), number(month), number(day));
}

std::optional<std::string> entryDigitsFromDateText(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return std::nullopt;
    // A non-blank character is known to exist here, so the search from the end always finds one.
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    std::string_view rest = text;
    // Year first cannot take a day-first text: "20.10.2012" has only two digits where four are
    // required.
    if (const auto parts = dateParts(rest, {4, 1, 1}, {4, 2, 2});
        parts && (rest.empty() || rest.front() == ' ' || rest.front() == 'T'))
        return twoDigits((*parts)[2]) + twoDigits((*parts)[1]) + std::string((*parts)[0]);
    // The failed attempt may have consumed part of `rest`, so the second starts again from the
    // trimmed text.
    rest = text;
    // "1/2/2012" gives "01022012". Only a blank may introduce a time here, not a 'T'.
    if (const auto parts = dateParts(rest, {1, 1, 4}, {2, 2, 4}); parts && (rest.empty() || rest.front() == ' '))
        return twoDigits((*parts)[0]) + twoDigits((*parts)[1]) + std::string((*parts)[2]);
    return std::nullopt;
}

std::string firstInstantText(const EntryDate& date)
{
    char text[24];
    // Padding the year to four digits, as in "0001", keeps text order equal to date order.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::string lastInstantText(const EntryDate& date)
{
    return firstInstantText(date) + " 23:59:59.999";
}

}  // namespace win

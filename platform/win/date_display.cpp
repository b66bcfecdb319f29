// Dates and times as the language writes them on screen.
#include "platform/win/date_display.h"

#include "platform/win/oledate.h"
#include "platform/win/system_language.h"

#include <cstdio>

namespace win {
namespace {

// Turns stored date texts and date numbers into the day-first form shown on screen. A text is
// checked by character position as a whole, and only if it passes is it cut up and reordered;
// otherwise it goes back as it came. A date number is first written in the stored layout and then
// takes the same path, so both share one set of display rules.
bool digits(std::string_view text, std::size_t at, std::size_t count)
{
    if (text.size() < at + count)
        return false;
    for (std::size_t i = at; i < at + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

int number(std::string_view text, std::size_t at, std::size_t count)
{
    int value = 0;
    // Needs a range that digits() has already confirmed; nothing is checked here.
    for (std::size_t i = at; i < at + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// "YYYY-MM-DD" with a month from 1 to 12 and a day from 1 to 31.
bool isDate(std::string_view text)
{
    // The separators are read by index, so the text must have at least ten characters; displayDate
    // tests that before calling.
    if (!digits(text, 0, 4) || text[4] != '-' || !digits(text, 5, 2) || text[7] != '-' || !digits(text, 8, 2))
        return false;
    const int month = number(text, 5, 2);
    const int day = number(text, 8, 2);
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// What may follow the date: nothing, or " HH:MM" with ":SS" and ".fraction" or not.
bool isTimeTail(std::string_view tail)
{
    if (tail.empty())
        return true;
    if (tail.size() < 6 || tail[0] != ' ' || !digits(tail, 1, 2) || tail[3] != ':' || !digits(tail, 4, 2))
        return false;
    if (number(tail, 1, 2) > 23 || number(tail, 4, 2) > 59)
        return false;
    std::string_view rest = tail.substr(6);
    if (rest.empty())
        return true;
    if (rest.size() < 3 || rest[0] != ':' || !digits(rest, 1, 2))
        return false;
    rest = rest.substr(3);
    if (rest.empty())
        return true;
    // At least one digit must follow the point, with no upper limit on their number.
    return rest.size() >= 2 && rest[0] == '.' && digits(rest, 1, rest.size() - 1);
}

}  // namespace

char dateSeparator(int primaryLanguage) { return primaryLanguage == kGermanLanguage ? '.' : '/'; }

std::string displayDate(std::string_view stored, int primaryLanguage)
{
    if (stored.size() < 10 || !isDate(stored) || !isTimeTail(stored.substr(10)))
        return std::string(stored);
    const char separator = dateSeparator(primaryLanguage);
    std::string shown;
    shown.reserve(16);
    shown.append(stored.substr(8, 2)).push_back(separator);
    shown.append(stored.substr(5, 2)).push_back(separator);
    shown.append(stored.substr(0, 4));
    // Six characters from the blank on, " 18:26"; seconds are cut off, not rounded, so 18:26:55
    // shows as 18:26.
    if (stored.size() > 10)
        shown.append(stored.substr(10, 6));
    return shown;
}

std::string displayDateNumber(double date, int primaryLanguage)
{
    SystemTime time;
    if (VariantTimeToSystemTimeMs(date, time) < 0)
        return {};
    char stored[32];
    // The zero padding puts every part at the position displayDate expects.
    std::snprintf(stored, sizeof stored, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day, time.hour,
                  time.minute, time.second);
    return displayDate(stored, primaryLanguage);
}

}  // namespace win

// The pickers' rules: atoi-style reading of box texts, local today and the time box read by its places.
#include "history/pickers/core/picker_rules.h"

#include "platform/data/dialect.h"
#include "platform/win/entry_date.h"

#include <chrono>
#include <climits>
#include <cstdio>

namespace pickers {

// Turns the text of date, time and timestamp boxes into win::SystemTime values and back, and
// compares such values. Dates and timestamps are cut at fixed positions and read by
// ReadNumberPart, which reports no error: a missing or non-numeric part becomes 0, so an
// impossible date passes through until something like CalendarStartDate checks it. ReadTimeBox is
// stricter and tells the caller why a time was refused. No state is kept here; the clock is read
// in NowLocal, and TodayLocal and the empty date box get their date through it.
int ReadNumberPart(std::string_view text, std::size_t from, std::size_t count)
{
    // Checked first because substr throws when the start lies beyond the end of the text.
    if (from >= text.size())
        return 0;
    const std::string_view part = text.substr(from, count);
    std::size_t i = 0;
    while (i < part.size() && (part[i] == ' ' || part[i] == '\t' || part[i] == '\n' || part[i] == '\r' ||
                               part[i] == '\v' || part[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < part.size() && (part[i] == '+' || part[i] == '-'))
        negative = part[i++] == '-';
    long long value = 0;
    // Clamping after each digit keeps the next multiplication by ten well inside long long,
    // however many digits follow.
    for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i) {
        value = value * 10 + (part[i] - '0');
        if (value > INT_MAX)
            value = INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

win::SystemTime NowLocal()
{
    const auto now = data::dialectNow();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // If the conversion to local time fails, the result is a default SystemTime rather than an
    // error.
    win::SystemTime local = win::localTimeFromTimeT(seconds).value_or(win::SystemTime{});
    local.milliseconds = 0;
    return local;
}

win::SystemTime TodayLocal()
{
    win::SystemTime today = NowLocal();
    today.hour = today.minute = today.second = today.milliseconds = 0;
    return today;
}

// A short text still gives a value: "0305" yields day 3, month 5 and year 0, because the year part
// starts at the end of the text.
win::SystemTime DateFromBoxDigits(std::string_view digits)
{
    if (digits.empty())
        return TodayLocal();
    win::SystemTime date;
    date.day = ReadNumberPart(digits, 0, 2);
    date.month = ReadNumberPart(digits, 2, 2);
    date.year = ReadNumberPart(digits, 4, 4);
    return date;
}

std::string DateBoxText(const win::SystemTime& date)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", date.day, date.month, date.year);
    return text;
}

// Keeps a calendar from being given a date it cannot show: year 0 from a half-filled box fails
// isEntryDate and becomes 30.12.1899. The time of day is not carried over.
win::SystemTime CalendarStartDate(const win::SystemTime& value)
{
    if (win::isEntryDate(value.year, value.month, value.day)) {
        win::SystemTime date;
        date.year = value.year;
        date.month = value.month;
        date.day = value.day;
        return date;
    }
    win::SystemTime zero;
    win::VariantTimeToSystemTime(0.0, zero);
    return zero;
}

TimeBoxReading ReadTimeBox(std::string_view places)
{
    TimeBoxReading reading;
    constexpr std::size_t kPlaces = 4;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t filled = 0;
    for (std::size_t i = 0; i < kPlaces; ++i)
        filled += i < places.size() && isDigit(places[i]) ? 1 : 0;
    // Only blanks, or no text at all, count as an empty box; other characters without a digit fall
    // through to Incomplete.
    if (filled == 0 && places.find_first_not_of(' ') == std::string_view::npos)
        return reading;
    // "105 " has three digits and stops here. The length test also refuses a longer text whose
    // first four places are digits.
    if (filled != kPlaces || places.size() != kPlaces) {
        reading.outcome = TimeBoxReading::Incomplete;
        return reading;
    }
    reading.hour = (places[0] - '0') * 10 + (places[1] - '0');
    // Returns before the minute is read, so "2400" reports hour 24 and minute 0.
    if (reading.hour > 23) {
        reading.outcome = TimeBoxReading::HourInvalid;
        return reading;
    }
    reading.minute = (places[2] - '0') * 10 + (places[3] - '0');
    if (reading.minute > 59)
        reading.outcome = TimeBoxReading::MinuteInvalid;
    return reading;
}

std::string TimeBoxText(const win::SystemTime& value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", value.hour, value.minute);
    return text;
}

// The time of day is ignored: 23:00 today is not after today. A smaller part counts only when the
// larger ones are equal, so 29 February is not after 4 March despite its higher day.
bool IsAfterToday(const win::SystemTime& value, const win::SystemTime& today)
{
    if (value.year != today.year)
        return value.year > today.year;
    if (value.month != today.month)
        return value.month > today.month;
    return value.day > today.day;
}

bool DiffersToSecond(const win::SystemTime& a, const win::SystemTime& b)
{
    // Milliseconds and the weekday are left out, so values differing only there count as equal.
    return a.year != b.year || a.month != b.month || a.day != b.day || a.hour != b.hour || a.minute != b.minute ||
           a.second != b.second;
}

std::string TimestampBoxText(const win::SystemTime& value)
{
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", value.year, value.month, value.day, value.hour,
                  value.minute, value.second);
    return text;
}

// The separators are skipped by position and not checked. An empty text gives zero in each part,
// which TimestampBoxText writes as "0000-00-00 00:00:00".
win::SystemTime ParseTimestampBox(std::string_view text)
{
    win::SystemTime value;
    value.year = ReadNumberPart(text, 0, 4);
    value.month = ReadNumberPart(text, 5, 2);
    value.day = ReadNumberPart(text, 8, 2);
    value.hour = ReadNumberPart(text, 11, 2);
    value.minute = ReadNumberPart(text, 14, 2);
    value.second = ReadNumberPart(text, 17, 2);
    return value;
}

}  // namespace pickers

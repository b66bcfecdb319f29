// Date numbers and local time: calendar arithmetic on day counts, the conversions between date
// numbers and broken-down times, and the database and registry texts of both.
#include "platform/win/oledate.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace win {
namespace {

// Converts between date numbers, SystemTime, time_t and text, with SystemTime as the meeting
// point. Calendar work goes through a day count from 1970-01-01, which kUnixToOleDays shifts to
// and from the date-number count. composeDate and splitDate alone handle the sign convention
// before day 0, so new conversions should go through them. The readers check their input before
// doing arithmetic on it and fill in the weekday and day of year last. No state is kept between
// calls.
constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kMsPerDay = 86400000;
constexpr long kUnixToOleDays = 25569;      // 1970-01-01 is date number 25569
constexpr long kFirstOleDay = -657434;      // 1 January 100
constexpr long kLastOleDay = 2958465;       // 31 December 9999

// Days since 1970-01-01 of a proleptic Gregorian date (any year, months 1..12).
long daysFromCivil(int y, int m, int d)
{
    // The year is taken to start in March, so a leap day falls at its end and cannot shift later
    // months; January and February belong to the year before.
    y -= m <= 2;
    // Division that rounds down for negative years too; a plain / would round towards zero and put
    // them in the wrong 400-year block.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years, and 719468 moves the origin to 1970. For
    // 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

void civilFromDays(long z, int& y, int& m, int& d)
{
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 gives the year 0..399 even on
    // the last day of a leap year.
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months since March, 0..11. Day 306 gives 1532 / 153 = 10, which is January, and the day
    // formula then gives 306 - 306 + 1 = 1.
    const long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

long oleDayOf(const SystemTime& st)
{
    return daysFromCivil(st.year, st.month, st.day) + kUnixToOleDays;
}

void fillDerivedFields(SystemTime& st)
{
    const long unixDay = daysFromCivil(st.year, st.month, st.day);
    // % keeps the sign of a day before 1970, hence the + 7. Day -1 gives (-1 + 7 + 4) % 7 = 3, a
    // Wednesday.
    st.dayOfWeek = static_cast<int>(((unixDay % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
    st.dayOfYear = static_cast<int>(unixDay - daysFromCivil(st.year, 1, 1) + 1);
}

// A date number from a day and a non-negative part of a day, with the sign convention for days
// before 30 December 1899.
double composeDate(long oleDay, double dayFraction)
{
    return oleDay < 0 ? oleDay - dayFraction : oleDay + dayFraction;
}

// Splits a date number into its day and the time of day counted in units (86,400 for seconds,
// 86,400,000 for milliseconds), rounded to the nearest unit with the carry into the next day.
bool splitDate(double date, std::int64_t unitsPerDay, long& oleDay, std::int64_t& units)
{
    // Must come before the casts below: converting NaN or a huge double to an integer is
    // undefined. The bounds lie a whole day outside the limits because -657434.5 is still noon on
    // the first day.
    if (!std::isfinite(date) || date <= kFirstOleDay - 1.0 || date >= kLastOleDay + 1.0)
        return false;
    // Rounds towards zero, not down: -1.25 must give day -1 and 0.25, where floor would give -2
    // and 0.75.
    const double dayPart = std::trunc(date);
    const double fraction = std::fabs(date - dayPart);
    oleDay = static_cast<long>(dayPart);
    units = static_cast<std::int64_t>(std::floor(fraction * static_cast<double>(unitsPerDay) + 0.5));
    // 23:59:59.6 counts as 86399.6 seconds, rounds to 86400 and becomes 0 on the next day. Adding
    // one is right for negative days too, as -1 is followed by 0.
    if (units >= unitsPerDay) {
        units -= unitsPerDay;
        ++oleDay;
    }
    // Checked again because the carry can step past 31 December 9999.
    return oleDay >= kFirstOleDay && oleDay <= kLastOleDay;
}

void setFromOleDay(long oleDay, std::int64_t secondOfDay, int milliseconds, SystemTime& st)
{
    st = SystemTime{};
    civilFromDays(oleDay - kUnixToOleDays, st.year, st.month, st.day);
    st.hour = static_cast<int>(secondOfDay / 3600);
    st.minute = static_cast<int>(secondOfDay / 60 % 60);
    st.second = static_cast<int>(secondOfDay % 60);
    st.milliseconds = milliseconds;
    fillDerivedFields(st);
}

bool validTimeOfDay(const SystemTime& st)
{
    return st.hour >= 0 && st.hour <= 23 && st.minute >= 0 && st.minute <= 59 && st.second >= 0
        && st.second <= 59;
}

SystemTime fromTm(const std::tm& tm, int milliseconds)
{
    SystemTime st;
    st.year = tm.tm_year + 1900;
    st.month = tm.tm_mon + 1;
    st.day = tm.tm_mday;
    st.hour = tm.tm_hour;
    st.minute = tm.tm_min;
    // validTimeOfDay refuses 60, so an unchanged leap second would make the conversions fail.
    st.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second stays in its minute
    st.milliseconds = milliseconds;
    st.dayOfWeek = tm.tm_wday;
    st.dayOfYear = tm.tm_yday + 1;
    return st;
}

SystemTime timeNow(bool local)
{
    timespec ts{};
    // Seconds and milliseconds come from one clock reading, so they cannot belong to different
    // seconds.
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    if (local)
        localtime_r(&ts.tv_sec, &tm);
    else
        gmtime_r(&ts.tv_sec, &tm);
    return fromTm(tm, static_cast<int>(ts.tv_nsec / 1000000));
}

// Reads exactly n decimal digits at pos.
bool readDigits(std::string_view text, size_t pos, size_t n, int& value)
{
    // Signs and blanks are refused as well. On failure value may be half written, so the parsers
    // read into a local SystemTime; n must stay at 9 or below to fit an int.
    if (pos + n > text.size())
        return false;
    value = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// Reads "YYYY-MM-DD" at the start of text into st (no validation).
bool readDate(std::string_view text, SystemTime& st)
{
    // The size test must stay ahead of the fixed positions 4 and 7, since the first readDigits
    // only ensures four characters.
    return readDigits(text, 0, 4, st.year) && text.size() >= 10 && text[4] == '-'
        && readDigits(text, 5, 2, st.month) && text[7] == '-' && readDigits(text, 8, 2, st.day);
}

std::string_view trimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool isValidDate(int year, int month, int day)
{
    // A month outside 1..12 has 0 days here, so no day passes; that is the month check.
    return year >= kMinYear && year <= kMaxYear && day >= 1 && day <= daysInMonth(year, month);
}

bool isValidSystemTime(const SystemTime& st)
{
    return isValidDate(st.year, st.month, st.day) && validTimeOfDay(st) && st.milliseconds >= 0
        && st.milliseconds <= 999;
}

bool SystemTimeToVariantTime(const SystemTime& st, double& date)
{
    if (!isValidDate(st.year, st.month, st.day) || !validTimeOfDay(st))
        return false;
    const int seconds = st.hour * 3600 + st.minute * 60 + st.second;
    // 1 January 1900, 18:00 is day 2 and 64800 / 86400, giving 2.75.
    date = composeDate(oleDayOf(st), static_cast<double>(seconds) / kSecondsPerDay);
    return true;
}

bool VariantTimeToSystemTime(double date, SystemTime& st)
{
    long oleDay = 0;
    std::int64_t seconds = 0;
    if (!splitDate(date, kSecondsPerDay, oleDay, seconds))
        return false;
    setFromOleDay(oleDay, seconds, 0, st);
    return true;
}

double SystemTimeToVariantTimeMs(const SystemTime& st)
{
    if (!isValidSystemTime(st))
        return 0.0;
    const std::int64_t ms = (st.hour * 3600 + st.minute * 60 + st.second) * 1000LL + st.milliseconds;
    return composeDate(oleDayOf(st), static_cast<double>(ms) / kMsPerDay);
}

int VariantTimeToSystemTimeMs(double date, SystemTime& st)
{
    long oleDay = 0;
    std::int64_t ms = 0;
    if (!splitDate(date, kMsPerDay, oleDay, ms)) {
        st = SystemTime{};
        return -1;
    }
    setFromOleDay(oleDay, ms / 1000, static_cast<int>(ms % 1000), st);
    // 0 is a valid result (midnight), so callers must test for a negative value to detect a
    // refusal.
    return static_cast<int>(ms / 1000);
}

SystemTime GetLocalTimeMs()
{
    double date = 0.0;
    if (!SystemTimeToVariantTime(localTimeNow(), date))
        date = 0.0;
    SystemTime st;
    // Rounding to the nearest millisecond absorbs the inexact binary fraction; cutting could turn
    // a whole second into .999 of the one before.
    VariantTimeToSystemTimeMs(date, st);
    return st;
}

SystemTime localTimeNow()
{
    return timeNow(true);
}

double localOleDateNow()
{
    return SystemTimeToVariantTimeMs(localTimeNow());
}

std::optional<SystemTime> localTimeFromTimeT(std::time_t t)
{
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return std::nullopt;
    return fromTm(tm, 0);
}

std::optional<std::time_t> timeTFromLocalTime(const SystemTime& st)
{
    if (!isValidDate(st.year, st.month, st.day) || !validTimeOfDay(st))
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = st.year - 1900;
    tm.tm_mon = st.month - 1;
    tm.tm_mday = st.day;
    tm.tm_hour = st.hour;
    tm.tm_min = st.minute;
    tm.tm_sec = st.second;
    // SystemTime does not say whether daylight saving applies, so mktime has to work it out.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) {
        // -1 is also one second before the epoch: accept it only when it reads back the same.
        const auto back = localTimeFromTimeT(t);
        // Compared field by field because == would also compare milliseconds and the derived
        // fields, which the caller need not have filled.
        if (!back || back->year != st.year || back->month != st.month || back->day != st.day
            || back->hour != st.hour || back->minute != st.minute || back->second != st.second)
            return std::nullopt;
    }
    return t;
}

std::optional<double> oleDateFromTimeT(std::time_t t, std::int64_t nanoseconds)
{
    const auto st = localTimeFromTimeT(t);
    double whole = 0.0;  // only the range check of the conversion is wanted here
    // The test of st must come first, as *st is read later in the same condition. A full second of
    // nanoseconds is refused because it could push the fraction to a whole day, which composeDate
    // does not carry.
    if (!st || nanoseconds < 0 || nanoseconds >= 1000000000 || !SystemTimeToVariantTime(*st, whole))
        return std::nullopt;
    const double seconds = (st->hour * 3600 + st->minute * 60 + st->second) + nanoseconds / 1e9;
    return composeDate(oleDayOf(*st), seconds / kSecondsPerDay);
}

std::optional<std::time_t> timeTFromOleDate(double date)
{
    SystemTime st;
    // Rounds to the nearest second, so 600,000,000 nanoseconds past a second lead to the next one.
    if (!VariantTimeToSystemTime(date, st))
        return std::nullopt;
    return timeTFromLocalTime(st);
}

std::string formatTimestamp(const SystemTime& st)
{
    char buffer[64];
    // Years are padded to four digits (0100) because readDate expects exactly that width.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", st.year, st.month,
                  st.day, st.hour, st.minute, st.second, st.milliseconds);
    return buffer;
}

std::string formatDate(const SystemTime& st)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", st.year, st.month, st.day);
    return buffer;
}

bool parseTimestamp(std::string_view text, SystemTime& st)
{
    SystemTime parsed;
    if (text.size() < 19 || !readDate(text, parsed) || text[10] != ' '
        || !readDigits(text, 11, 2, parsed.hour) || text[13] != ':'
        || !readDigits(text, 14, 2, parsed.minute) || text[16] != ':'
        || !readDigits(text, 17, 2, parsed.second))
        return false;
    if (text.size() > 19) {
        const size_t digits = text.size() - 20;
        // At most nine digits, so the largest fraction, 999,999,999, still fits an int.
        if (text[19] != '.' || digits == 0 || digits > 9)
            return false;
        int fraction = 0;
        if (!readDigits(text, 20, digits, fraction))
            return false;
        // Scales to milliseconds: "5" becomes 500 and "123456" becomes 123. Cutting instead of
        // rounding means .9999 stays 999 and never carries into the seconds.
        for (size_t i = digits; i < 3; ++i)
            fraction *= 10;
        for (size_t i = 3; i < digits; ++i)
            fraction /= 10;
        parsed.milliseconds = fraction;
    }
    if (!isValidSystemTime(parsed))
        return false;
    fillDerivedFields(parsed);
    // Assigned only after every check, so a refused text leaves the caller's value as it was.
    st = parsed;
    return true;
}

bool parseDate(std::string_view text, SystemTime& st)
{
    SystemTime parsed;
    if (text.size() != 10 || !readDate(text, parsed) || !isValidDate(parsed.year, parsed.month, parsed.day))
        return false;
    fillDerivedFields(parsed);
    st = parsed;
    return true;
}

std::string oleDateText(double date)
{
    // The largest double has 309 digits before the point, so sign, point and six decimals fit as
    // well.
    char buffer[400];
    // Six decimals are steps of 0.0864 seconds, so milliseconds do not survive this form;
    // oleDateTextExact keeps them.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, date, std::chars_format::fixed, 6);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}

std::string oleDateTextExact(double date)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, date, std::chars_format::fixed);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}

std::optional<double> parseOleDateText(std::string_view text)
{
    text = trimBlanks(text);
    // from_chars accepts a leading minus but no plus, so a plus is removed here.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end pointer must reach the end of the text, which refuses "1.5x"; isfinite refuses "inf"
    // and "nan", which from_chars reads as numbers.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace win

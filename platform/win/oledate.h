// Date numbers and local time. A date number counts days since 30 December 1899 with the time of
// day as its fraction; before that day the integer part counts back while the fraction still
// counts forward from midnight (-1.25 is 29 December 1899, 06:00). Also the text forms the
// database and the registry keep: "YYYY-MM-DD HH:MM:SS.fff", "YYYY-MM-DD" and the number's text.
#pragma once

#include <ctime>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace win {

// A broken-down date and time, laid out like the system's date-time record. dayOfWeek counts from
// Sunday = 0; dayOfYear from 1 January = 1. Both are filled by the conversions and ignored by
// every function that reads a SystemTime.
struct SystemTime {
    int year = 0;
    int month = 0;
    int dayOfWeek = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
    int dayOfYear = 0;

    bool operator==(const SystemTime&) const = default;
};

// Limits of the date-number conversions: 1 January 100 to 31 December 9999.
inline constexpr int kMinYear = 100;
inline constexpr int kMaxYear = 9999;

bool isLeapYear(int year);
int daysInMonth(int year, int month);  // 0 for a month outside 1..12
// True for a real calendar date in 100..9999 (no 31 February, no 29 February 1900).
bool isValidDate(int year, int month, int day);
// True for a valid date with hour 0..23, minute and second 0..59, milliseconds 0..999.
bool isValidSystemTime(const SystemTime& st);

// Whole-second conversions (stored dates carry no milliseconds): the milliseconds field is
// ignored on the way in and 0 on the way out, where the time is rounded to the nearest second
// (23:59:59.6 becomes 00:00:00 of the next day). Refused values (impossible dates, out of range, NaN)
// give false and leave the output untouched.
bool SystemTimeToVariantTime(const SystemTime& st, double& date);
bool VariantTimeToSystemTime(double date, SystemTime& st);

// The date number of the time with its milliseconds as milliseconds / 86,400,000 of a day;
// 0 when the conversion refuses the time.
double SystemTimeToVariantTimeMs(const SystemTime& st);
// Fills st from the date number to the millisecond (fraction of the day x 86,400,000, rounded)
// and returns the second of the day (milliseconds div 1000); -1 with st zeroed when refused.
int VariantTimeToSystemTimeMs(double date, SystemTime& st);
// The local time converted to a date number and back: whole seconds, milliseconds 0.
SystemTime GetLocalTimeMs();

// The local time now, to the millisecond.
SystemTime localTimeNow();
// The local time now as a date number, milliseconds included.
double localOleDateNow();

// Local time from and to seconds since the epoch. A local time that does not exist (skipped by
// a daylight-saving change) is resolved the way mktime resolves it.
std::optional<SystemTime> localTimeFromTimeT(std::time_t t);
std::optional<std::time_t> timeTFromLocalTime(const SystemTime& st);
// The same through date numbers, which carry local time: sub-second parts are kept.
std::optional<double> oleDateFromTimeT(std::time_t t, std::int64_t nanoseconds = 0);
std::optional<std::time_t> timeTFromOleDate(double date);

// Database texts. Formatting assumes a valid time; parsing refuses impossible dates and any
// other layout. A timestamp's fraction may have 0 to 9 digits and is cut to milliseconds.
std::string formatTimestamp(const SystemTime& st);  // "YYYY-MM-DD HH:MM:SS.fff"
std::string formatDate(const SystemTime& st);       // "YYYY-MM-DD"
bool parseTimestamp(std::string_view text, SystemTime& st);
bool parseDate(std::string_view text, SystemTime& st);

// Registry texts of a date number. The registry keeps "%f" (six decimals, always a '.', whatever
// the locale); the exact form is the shortest text that reads back to the same double. Parsing
// accepts both (and any plain decimal or exponent form), with blanks around it.
std::string oleDateText(double date);
std::string oleDateTextExact(double date);
std::optional<double> parseOleDateText(std::string_view text);

}  // namespace win

// The birthday list's month-day index: the condition the list seeks with, and the upgrade of an
// older address database.
#include "records/address/core/birthday_index.h"

#include <algorithm>
#include <cstdio>

namespace addresscore {
namespace {

constexpr const char* kMonthDayIndex = "PERSON_BIRTHDATE_MONTHDAY";
constexpr const char* kDayIndex = "PERSON_BIRTHDATE_DAY";
constexpr const char* kCreateMonthDayIndex =
    "CREATE INDEX IF NOT EXISTS PERSON_BIRTHDATE_MONTHDAY ON PERSON (substr(BIRTHDATE, 6, 5))";
constexpr const char* kDropDayIndex = "DROP INDEX IF EXISTS PERSON_BIRTHDATE_DAY";
// Rows the statistics read at most: enough for the planner, bounded on a large file.
constexpr const char* kStatistics = "PRAGMA analysis_limit = 1000; ANALYZE PERSON_BIRTHDATE_MONTHDAY";

// The last day of a leap year's calendar (0 for 1 January); every month and day has its place in it.
constexpr int kLastDay = 365;

// 'MM-DD' of a day of a leap year's calendar.
std::string monthDay(int day)
{
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    day = std::clamp(day, 0, kLastDay);
    int month = 0;
    while (day >= kDays[month])
        day -= kDays[month++];
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d", month + 1, day + 1);
    return text;
}

}  // namespace

std::string BirthdayMonthDayCondition(int dayOfYear, int reminderDays)
{
    if (reminderDays < 0)
        return {};
    // The column holds the birthday's day in the year it was computed in (d, 0 .. length - 1),
    // plus the year's length (365 or 366) when that day had passed. In a leap year's calendar the
    // same month and day is d or d + 1 (a year without 29 February counts one day fewer from
    // March on, and puts 29 February on the 28th). So a day within first .. last is a place
    // within first .. last + 1; one more day before is kept for safety.
    const long long last = static_cast<long long>(dayOfYear) + reminderDays;
    const int lower = dayOfYear - 1;  // this year's part: lower .. end of the year
    const int upper = static_cast<int>(std::min<long long>(last, kLastDay) + 1);
    // The part after the year's end, counted from 1 January: 0 .. wrapped.
    const bool wraps = last >= 365;
    const int wrapped = wraps ? static_cast<int>(std::min<long long>(last - 365, kLastDay) + 1) : -1;
    const std::string expression = std::string(" and ") + kBirthdayMonthDay;
    if (upper >= kLastDay && (lower <= 0 || wrapped >= lower - 1))
        return {};  // every day of the year
    if (wraps)
        return " and (" + std::string(kBirthdayMonthDay) + " >= '" + monthDay(lower) + "' or " + kBirthdayMonthDay +
               " <= '" + monthDay(wrapped) + "')";
    if (lower <= 0)
        return expression + " <= '" + monthDay(upper) + "'";
    if (upper >= kLastDay)
        return expression + " >= '" + monthDay(lower) + "'";
    return expression + " >= '" + monthDay(lower) + "'" + expression + " <= '" + monthDay(upper) + "'";
}

BirthdayIndexUpgrade EnsureBirthdayIndex(WTransaction& connection, std::string* why)
{
    return UpgradeSchema(
        connection,
        [](WTransaction& c, std::string& reason) -> std::optional<std::vector<std::string>> {
            const auto present = PresentSchemaNames(c, {"sqlite_stat1", kMonthDayIndex, kDayIndex}, reason);
            if (!present)
                return std::nullopt;
            const auto has = [&](const char* name) {
                return std::find(present->begin(), present->end(), name) != present->end();
            };
            std::vector<std::string> statements;
            if (has(kMonthDayIndex) && !has(kDayIndex))
                return statements;
            statements = {kDropDayIndex, kCreateMonthDayIndex};
            if (has("sqlite_stat1") && !has(kMonthDayIndex))
                statements.emplace_back(kStatistics);
            return statements;
        },
        why);
}

}  // namespace addresscore

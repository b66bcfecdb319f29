// Periods and the condition of the daily history print.
#include "tools/print/core/daily_period.h"

#include <algorithm>

#include "platform/win/clock.h"
#include "platform/win/entry_date.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace printcore {

using namespace std::chrono;

// Both ends of the range are inclusive. Steps of days are taken on sys_days, a plain day count, so
// they cross month and year ends correctly.
DateRange PeriodRange(DailyPeriod period, year_month_day today)
{
    const sys_days day{today};
    const weekday weekdayOfToday{day};
    // iso_encoding runs from 1 for Monday to 7 for Sunday, so Sunday goes back six days and stays
    // in the week it ends. Wednesday 1 January 2025 gives 3 - 1 = 2 days back: Monday 30 December
    // 2024.
    const sys_days monday = day - days((weekdayOfToday.iso_encoding() - 1));
    const year_month_day firstOfMonth = today.year() / today.month() / 1;
    switch (period) {
    case DailyPeriod::Today:
        return {today, today};
    case DailyPeriod::Yesterday:
        return {year_month_day{day - days(1)}, year_month_day{day - days(1)}};
    case DailyPeriod::ThisWeek:
        return {year_month_day{monday}, year_month_day{monday + days(6)}};
    case DailyPeriod::LastWeek:
        return {year_month_day{monday - days(7)}, year_month_day{monday - days(1)}};
    case DailyPeriod::ThisMonth:
        return {firstOfMonth, year_month_day{today.year() / today.month() / last}};
    case DailyPeriod::LastMonth: {
        // The day before the first is a real date whatever the month's length: 15 March 2024 gives
        // 29 February 2024, and January leads to December of the year before.
        const year_month_day lastOfPrevious{sys_days{firstOfMonth} - days(1)};
        return {lastOfPrevious.year() / lastOfPrevious.month() / 1, lastOfPrevious};
    }
    }
    return {today, today};
}

year_month_day LocalToday()
{
    const std::time_t now = system_clock::to_time_t(win::ProgramClock().WallNow());
    std::tm local{};
    localtime_r(&now, &local);
    // std::tm counts years from 1900 and months from 0.
    return year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
           day{static_cast<unsigned>(local.tm_mday)};
}

std::string DailyCondition(year_month_day from, year_month_day to)
{
    const auto entered = [](year_month_day day) {
        return win::EntryDate{static_cast<int>(day.year()), static_cast<int>(static_cast<unsigned>(day.month())),
                              static_cast<int>(static_cast<unsigned>(day.day()))};
    };
    return "(report.datecreated >= '" + win::firstInstantText(entered(from)) + "' and report.datecreated <= '" +
           win::lastInstantText(entered(to)) + "')";
}

std::string BoxDate(year_month_day day)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02u.%02u.%04d", static_cast<unsigned>(day.day()), static_cast<unsigned>(day.month()),
                  static_cast<int>(day.year()));
    return text;
}

bool ParseBoxDate(const std::string& text, year_month_day& day)
{
    std::string digits;
    // Separators are dropped wherever they stand, so "01.02.2024" and "01022024" both give
    // "01022024". The cast keeps isdigit defined for negative chars.
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c)))
            digits += c;
        else if (c != '.' && c != '/' && c != ' ')
            return false;
    const std::optional<win::EntryDate> date = win::entryDateFromDigits(digits);
    if (!date)
        return false;
    // The parameter `day` hides the chrono type, hence the full name. It is written only on
    // success.
    day = year{date->year} / month{static_cast<unsigned>(date->month)} / std::chrono::day{static_cast<unsigned>(date->day)};
    return true;
}

PeriodEntry ReadPeriod(const std::string& fromText, const std::string& toText, DateRange& range)
{
    // A box with only separators counts as empty, and so does one with only letters.
    const auto empty = [](const std::string& text) {
        return std::none_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const bool from = ParseBoxDate(fromText, range.from);
    const bool to = ParseBoxDate(toText, range.to);
    // Invalid text is reported before a missing date: an empty from-box with "99" in the to-box
    // gives ToInvalid, not NoDate.
    if (!from && !empty(fromText))
        return PeriodEntry::FromInvalid;
    if (!to && !empty(toText))
        return PeriodEntry::ToInvalid;
    if (!from || !to)
        return PeriodEntry::NoDate;
    // Equal dates are Ready and cover one day.
    return range.from > range.to ? PeriodEntry::Reversed : PeriodEntry::Ready;
}

}  // namespace printcore

// Calendar steps, completion and postponing of follow-up actions, and the date texts.
#include "history/followup/core/action_dates.h"

#include "platform/win/format_message.h"
#include "platform/win/oledate.h"


namespace followup {

namespace {

// Days since 1 January 1970 of a civil date, and back (proleptic Gregorian calendar).
long long DaysFromCivil(int y, int m, int d)
{
    // Years are counted from March, which puts the leap day at the year's end; January and
    // February belong to the year before.
    y -= m <= 2 ? 1 : 0;
    // Rounds down for negative years as well; an era is 400 years or 146097 days.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // Days before the month, counted from March: April gives (153 * 1 + 2) / 5 = 31, May 61.
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 1 March of year 0 to 1 January 1970.
    return era * 146097 + doe - 719468;
}

Date CivilFromDays(long long z)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // Takes the leap days out before dividing by 365, so that the last day of a leap year does not
    // count as the next year.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
    return {y, m, d};
}

}  // namespace

namespace {

// The one bound of computed dates: a step that leaves the dates one may enter gives nothing.
std::optional<Date> storable(const Date& date)
{
    if (!win::isEntryDate(date.year, date.month, date.day))
        return std::nullopt;
    return date;
}

}  // namespace

std::optional<Date> AddDays(const Date& date, int days)
{
    return storable(CivilFromDays(DaysFromCivil(date.year, date.month, date.day) + days));
}

std::optional<Date> AddMonths(const Date& date, int months)
{
    // Months are counted from year 0: January 2023 plus 1 is 24277, which splits into year 2023
    // and month 1 + 1 = 2.
    const int index = date.year * 12 + (date.month - 1) + months;
    Date moved{index / 12, index % 12 + 1, date.day};
    // The day is cut before the final check, so 31 January 2023 becomes 28 February instead of an
    // impossible date.
    const int last = win::daysInMonth(moved.year, moved.month);
    if (moved.day > last)
        moved.day = last;
    return storable(moved);
}

std::optional<Date> AddYears(const Date& date, int years)
{
    // Through the month step, 29 February 2024 plus one year becomes 28 February 2025.
    return AddMonths(date, years * 12);
}

Completion CompleteAction(int rythm, const std::optional<Date>& due, const Date& today)
{
    // Comes before the test for a due date because a daily action does not need one.
    if (rythm == Daily)
        return {true, AddDays(today, 1)};
    if (!due || (rythm != Weekly && rythm != Monthly && rythm != Yearly))
        return {};
    if (rythm == Weekly)
        return {true, AddDays(*due, 7)};
    if (rythm == Monthly)
        return {true, AddMonths(*due, 1)};
    return {true, AddYears(*due, 1)};
}

std::optional<Date> PostponedDate(Postpone step, const Date& today)
{
    switch (step) {
    case Postpone::Day:
        return AddDays(today, 1);
    case Postpone::Week:
        return AddDays(today, 7);
    case Postpone::Month:
        break;
    }
    // Month leaves the switch and is handled here, so every path returns a value.
    return AddMonths(today, 1);
}

std::string SqlDateText(const Date& date)
{
    return win::firstInstantText(date);
}

std::optional<Date> DateFromSqlText(std::string_view text)
{
    return win::entryDateFromText(text);
}

std::optional<Date> DateFromBoxDigits(std::string_view digits)
{
    return win::entryDateFromDigits(digits);
}

std::string BoxDigitsFromSqlText(std::string_view text)
{
    const std::optional<Date> date = DateFromSqlText(text);
    if (!date)
        return {};
    return win::formatMessage("%1!02d!%2!02d!%3!04d!", {date->day, date->month, date->year});
}

}  // namespace followup

// Relative birthday days and the reminder rule.
#include "records/address/core/birthday_days.h"

#include "platform/data/wdatavalue.h"
#include "platform/win/entry_date.h"

namespace addresscore {
namespace {

// Days from 1 January of the year to the date (0 for 1 January).
int dayIndex(int year, int month, int day) {
    int days = day - 1;
    for (int m = 1; m < month; ++m)
        days += win::daysInMonth(year, m);
    return days;
}

}  // namespace

BirthdayYear BirthdayYearOf(const win::SystemTime& today) {
    return BirthdayYear{dayIndex(today.year, today.month, today.day), win::isLeapYear(today.year) ? 366 : 365};
}

std::optional<int> RelativeBirthdayDay(int month, int day, const win::SystemTime& today) {
    if (month == 2 && day == 29) {
        if (!win::isLeapYear(today.year))
            day = 28;
    } else if (!win::isValidDate(2001, month, day)) {
        return std::nullopt;
    }
    const BirthdayYear year = BirthdayYearOf(today);
    int relative = dayIndex(today.year, month, day);
    if (relative < year.dayOfYear)
        relative += year.yearLength;
    return relative;
}

std::optional<win::SystemTime> ParseBirthdate(std::string_view text) {
    // Any date a user may enter, year 0001 (a birthday whose year is not known) included; only
    // the month and the day count for the list.
    const std::optional<win::EntryDate> entered = win::entryDateFromText(text);
    if (!entered)
        return std::nullopt;
    win::SystemTime date;
    date.year = entered->year;
    date.month = entered->month;
    date.day = entered->day;
    return date;
}

std::optional<int> ReminderDays(const std::optional<std::string>& setting, const BirthdayYear& year) {
    if (!setting)
        return std::nullopt;
    std::int64_t days = WDataValue(*setting).GetLong();
    if (days >= 2 * year.yearLength)
        return std::nullopt;
    if (days < -2 * year.yearLength)
        days = -2 * year.yearLength;  // no birthday can be due then; keeps the sum in range
    return static_cast<int>(days);
}

bool IsBirthdayDue(int relativeDay, const BirthdayYear& year, int reminderDays, bool remindFlag) {
    return remindFlag && year.dayOfYear + reminderDays >= relativeDay;
}

}  // namespace addresscore

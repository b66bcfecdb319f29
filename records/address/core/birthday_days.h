// Where a birthday falls relative to the current year, as the birthday list orders persons:
// the day of the year of this year's birthday (0 for 1 January), plus the year's length when
// that day has already passed, so coming birthdays sort first. A birthday on 29 February falls
// on 28 February in a year without that day.
#pragma once

#include "platform/win/oledate.h"

#include <optional>
#include <string>
#include <string_view>

namespace addresscore {

// Today's position in its year.
struct BirthdayYear {
    int dayOfYear = 0;   // 0 for 1 January
    int yearLength = 365;
};
BirthdayYear BirthdayYearOf(const win::SystemTime& today);

// The relative day of a birthday (month 1..12, day 1..31), 0 .. 2 x year length - 1;
// nullopt for a day that exists in no year.
std::optional<int> RelativeBirthdayDay(int month, int day, const win::SystemTime& today);

// The birthdate column as month and day ("YYYY-MM-DD", with or without a time after it).
std::optional<win::SystemTime> ParseBirthdate(std::string_view text);

// The reminder setting: a decimal number as atol reads it; nullopt (no reminder) when it is
// missing or reaches twice the year's length (1000 is the value the settings write for none).
std::optional<int> ReminderDays(const std::optional<std::string>& setting, const BirthdayYear& year);

// A person with the reminder flag is due when the birthday comes within the reminder days.
bool IsBirthdayDue(int relativeDay, const BirthdayYear& year, int reminderDays, bool remindFlag);

}  // namespace addresscore

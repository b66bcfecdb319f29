// The birthday list's periods and owner condition, and the reminder-days setting as the list
// and its settings dialog read and write it. Period 0 is the coming reminder days (today
// included), 1 to 12 a calendar month, 13 every person with a birthdate.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace apprights {
struct LoginInfo;
}

namespace followup {

inline constexpr int kPeriodCount = 14;
// The reminder value that switches the reminder off.
inline constexpr int kNoReminder = 1000;
// Persons with the same day in the order of their ids, whichever index the list seeks through.
inline constexpr const char* kBirthdayOrder = " order by person.birthdate_day, person.personid";
inline constexpr const char* kNoPersons = " and person.addressid = 0";

// A number read the way atoi reads it: leading blanks, one sign, digits up to the first other
// character; no digits give 0; values beyond int are clamped.
int ReadAtoi(std::string_view text);

// The list's reminder days: the stored text as a number; -1 (no reminder) when the value is
// missing or 1000 or more.
int ListReminderDays(const std::optional<std::string>& stored);
// The dialog's number: the stored number, 1000 when nothing is stored.
int DialogReminderDays(const std::optional<std::string>& stored);

// The WHERE piece of a period; dayOfYear is today's (0 for 1 January). Period 0 without a
// reminder (-1) lists nobody.
std::string PeriodFilter(int period, int dayOfYear, int reminderDays);

// The owner condition appended to the period (and to the print's statement): nothing for a
// user who may read all records; otherwise his own and his first group's addresses as his
// rights allow, and " AND (1=0)" (nobody) for a user without any read right.
std::string OwnerCondition(const apprights::LoginInfo* login, bool filterEmpty);

}  // namespace followup

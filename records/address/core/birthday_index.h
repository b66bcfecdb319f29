// The index the birthday list's coming days seek through. It is on the birthday's month and day
// ('MM-DD' of the birthdate), which never change with the day, rather than on BIRTHDATE_DAY: the
// day is rewritten for every person whose birthday passed, at every start, and an index on it
// made each written chunk touch up to one index page per day of the year. A condition on the
// month and day that holds for every person the day condition selects lets the list seek through
// this index while its result and order stay those of the day condition.
#pragma once

#include "platform/data/schema_upgrade.h"

#include <string>

namespace addresscore {

// The indexed expression, as the list's condition must name it for the planner to use the index.
inline constexpr const char* kBirthdayMonthDay = "substr(birthdate, 6, 5)";

// The SQL piece (" and ...", or empty) on the month and day that holds for every person whose
// BIRTHDATE_DAY lies within dayOfYear .. dayOfYear + reminderDays, whichever day of whichever year
// the column was computed on (a leap year shifts every day after February by one). Empty when the
// range is empty or reaches every day of the year.
std::string BirthdayMonthDayCondition(int dayOfYear, int reminderDays);

// Current: the month-day index was there and the day index was not; Upgraded: the month-day index
// was made and the day index dropped.
using BirthdayIndexUpgrade = SchemaUpgrade;

// Brings an address database made with the index on BIRTHDATE_DAY to the month-day index: a look
// at the schema table (no data read) and, where needed, in one transaction the month-day index
// made (with its statistics when the file has statistics), the day index dropped. On failure the
// reason is in why.
BirthdayIndexUpgrade EnsureBirthdayIndex(WTransaction& connection, std::string* why = nullptr);

}  // namespace addresscore

// Due dates of follow-up actions: calendar steps that never give an impossible date (a month or
// year step onto a missing day lands on the month's last day) nor one after 31 December 9999,
// what completing an action does with its repetition, postponing from today, and the texts of
// dates in boxes and statements.
#pragma once

#include "platform/win/entry_date.h"

#include <optional>
#include <string>
#include <string_view>

namespace followup {

using Date = win::EntryDate;

// Calendar steps from a date one may enter. A step that would leave those dates (after
// 31 December 9999, win::kLastEntryDate) gives nothing: such a date is never stored.
std::optional<Date> AddDays(const Date& date, int days);
// The month moves by `months`; the day stays unless the target month is shorter, then it is
// the target month's last day (31 January + 1 = 28 or 29 February).
std::optional<Date> AddMonths(const Date& date, int months);
std::optional<Date> AddYears(const Date& date, int years);

// Repetition values of an action's rythm column; any other value counts as once.
enum Rythm { Once = 1, Daily = 2, Weekly = 3, Monthly = 4, Yearly = 5 };

// What the done button does with an open action.
struct Completion {
    bool repeats = false;  // true: the action stays open and its due date moves to `nextDue`
    // Nothing for a repeating action whose next date would lie after the last date one may
    // enter: then nothing is stored and the user is told.
    std::optional<Date> nextDue;
};
// Daily: tomorrow (from today, whatever the due date); weekly, monthly, yearly: one step from
// the due date. A repeating action without a due date is completed like a once action.
Completion CompleteAction(int rythm, const std::optional<Date>& due, const Date& today);

enum class Postpone { Day, Week, Month };
// Postponing starts from today, not from the due date; nothing when the new date would lie
// after the last date one may enter.
std::optional<Date> PostponedDate(Postpone step, const Date& today);

// "YYYY-MM-DD", zero-padded (win::firstInstantText).
std::string SqlDateText(const Date& date);
// The date of a database text "YYYY-MM-DD" with or without a time; nothing for another layout
// or a date no one may enter (win::entryDateFromText).
std::optional<Date> DateFromSqlText(std::string_view text);
// The eight digits DDMMYYYY a due-date box holds; nothing unless they form a date one may
// enter (win::entryDateFromDigits).
std::optional<Date> DateFromBoxDigits(std::string_view digits);
// "DDMMYYYY" of a database date text; empty for NULL or another layout.
std::string BoxDigitsFromSqlText(std::string_view text);

}  // namespace followup

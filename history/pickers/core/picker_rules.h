// The rules of the date picker and the date-and-time picker, free of any window: reading the
// digits a date or time box holds, the local "today" of the pickers, the text written back into
// a date box, the checks of the time box and whether a chosen date lies after today.
#pragma once

#include "platform/win/oledate.h"

#include <string>
#include <string_view>

namespace pickers {

// Reads part of a text as atoi reads it: leading blanks, one sign, then digits up to the first
// other character; no digits give 0. Characters from `from` (0-based) on, at most `count`; a
// part beyond the end of the text is empty and gives 0. Values beyond int are clamped.
int ReadNumberPart(std::string_view text, std::size_t from, std::size_t count);

// The local date of the pickers' clock (data::dialectNow), time of day 00:00:00.
win::SystemTime TodayLocal();
// The local date and time of the pickers' clock, whole seconds.
win::SystemTime NowLocal();

// The start date of the date picker from the digits of a date box (DDMMYYYY: day 1-2, month
// 3-4, year 5-8). An empty text gives today's local date. Parts are not checked here.
win::SystemTime DateFromBoxDigits(std::string_view digits);

// The date as the date picker writes it into a box: "DD.MM.YYYY".
std::string DateBoxText(const win::SystemTime& date);

// The date shown by a calendar for a start value: the value's date when it is a date one may
// enter (win::isEntryDate), otherwise the day of date number 0 (30 December 1899).
win::SystemTime CalendarStartDate(const win::SystemTime& value);

// The time box of the date-and-time picker, read by its four places HHMM.
struct TimeBoxReading {
    enum Outcome { Valid, HourInvalid, MinuteInvalid, Incomplete };
    Outcome outcome = Valid;
    int hour = 0;
    int minute = 0;
};
// `places` holds the character of each place, an unfilled one as a blank (WMaskedTextBox::
// GetPlaces): hour from places 1-2, minute from 3-4. An empty box is 00:00; a box with some
// places filled and others not ("1  5" for 1_:_5, "105 " for 10:5_) is Incomplete, never read as
// another time. An hour above 23 or a minute above 59 is refused.
TimeBoxReading ReadTimeBox(std::string_view places);

// "HH:MM" of a value, as the time box shows it.
std::string TimeBoxText(const win::SystemTime& value);

// True when the date of the value (year, month, day) lies after the date of today.
bool IsAfterToday(const win::SystemTime& value, const win::SystemTime& today);

// Whether two values differ to the second (year, month, day, hour, minute, second).
bool DiffersToSecond(const win::SystemTime& a, const win::SystemTime& b);

// "YYYY-MM-DD HH:MM:SS" of a value, as the history page shows a date of an entry.
std::string TimestampBoxText(const win::SystemTime& value);
// The value of a text "YYYY-MM-DD HH:MM:SS": year from characters 1-4, month 6-7, day 9-10,
// hour 12-13, minute 15-16, second 18-19, each read as atoi does (no digits give 0).
win::SystemTime ParseTimestampBox(std::string_view text);

}  // namespace pickers

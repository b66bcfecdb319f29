// The one check of a date a user enters, wherever it is entered: a date box's eight digits, a
// calendar's day, a date read back for a box. Every date of the proleptic Gregorian calendar
// with a four-digit year counts, 1 January 0001 to 31 December 9999: the years a date box
// shows and a "YYYY-MM-DD" text keeps in an order that text comparison keeps right. Date
// numbers have a narrower range (oledate.h); entered dates are kept as texts, never as numbers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace win {

struct EntryDate {
    int year = 0;
    int month = 0;
    int day = 0;
    bool operator==(const EntryDate&) const = default;
};

inline constexpr EntryDate kFirstEntryDate{1, 1, 1};
inline constexpr EntryDate kLastEntryDate{9999, 12, 31};

// True for a real calendar date from kFirstEntryDate to kLastEntryDate.
bool isEntryDate(int year, int month, int day);

// The date of a box's eight digits DDMMYYYY; nothing for any other text or a date that is not
// an entry date ("31022024", "00002024", "24002026").
std::optional<EntryDate> entryDateFromDigits(std::string_view digits);

// The date of a stored text "YYYY-MM-DD", with or without anything after it (a time); nothing
// for another layout or a date that is not an entry date.
std::optional<EntryDate> entryDateFromText(std::string_view text);

// The eight digits DDMMYYYY a date box keeps, of a date written whole as people copy one: year
// first ("2012-10-20", also with '/' or '.', and with a time after a blank or a 'T', as stored
// dates carry one) or day first ("20.10.2012", "1/2/2012", with '.', '/' or '-'), day and month
// of one or two digits, the year of four, blanks around it ignored. The parts are not checked
// against the calendar ("2012-13-45" gives "45132012", which a box's own check refuses); nothing
// for any other text, which is no date written whole.
std::optional<std::string> entryDigitsFromDateText(std::string_view text);

// The first instant of the date as stored texts sort it: the date alone, "YYYY-MM-DD", which
// sorts before every stored form of that day ("YYYY-MM-DD 00:00:00" and "YYYY-MM-DD 00:00:00.000"
// alike) and after every form of the day before.
std::string firstInstantText(const EntryDate& date);

// The last instant of the date as a stored timestamp sorts it: "YYYY-MM-DD 23:59:59.999". A
// stored date or timestamp of that day compares as text at or below it, one of the next day
// above it; unlike "the next day's 00:00" it exists for 31 December 9999 too.
std::string lastInstantText(const EntryDate& date);

}  // namespace win

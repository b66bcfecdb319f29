// The periods of the daily history print, counted from the local date, and the condition on
// the entries' creation time: from the first instant of the first day to the last of the last,
// so the whole last day is printed, 31 December 9999 included.
#pragma once

#include <chrono>
#include <string>

namespace printcore {

enum class DailyPeriod { Today, Yesterday, ThisWeek, LastWeek, ThisMonth, LastMonth };

struct DateRange {
    std::chrono::year_month_day from;
    std::chrono::year_month_day to;
};

// The range of the period for the given local date (weeks begin on Monday).
DateRange PeriodRange(DailyPeriod period, std::chrono::year_month_day today);

// The local date of the program clock's wall time.
std::chrono::year_month_day LocalToday();

// "(report.datecreated >= '<from>' and report.datecreated <= '<to> 23:59:59.999')": from the
// first to the last instant of the period as stored texts sort them.
std::string DailyCondition(std::chrono::year_month_day from, std::chrono::year_month_day to);

// "DD.MM.YYYY", as the date boxes show a date.
std::string BoxDate(std::chrono::year_month_day day);
// The date of a box's eight digits "DDMMYYYY" (separators ignored); false for anything else
// or a date no one may enter (win::entryDateFromDigits).
bool ParseBoxDate(const std::string& text, std::chrono::year_month_day& day);

// What the print button finds in the two date boxes: a period to print, a box that holds
// something that is no date (the from-box judged first), an empty box, or a from-date after the
// to-date (nothing could be printed; the user is told which).
enum class PeriodEntry { Ready, FromInvalid, ToInvalid, NoDate, Reversed };
// Reads both boxes (ParseBoxDate; a box is empty when it holds no digit); `range` is set when
// both hold a date.
PeriodEntry ReadPeriod(const std::string& fromText, const std::string& toText, DateRange& range);

}  // namespace printcore

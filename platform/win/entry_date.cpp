// The check of entered dates and the texts of a day's bounds.
#include "platform/win/entry_date.h"

#include "platform/win/oledate.h"

#include <cstdio>

namespace win {
namespace {

bool allDigits(std::string_view text)
{
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

int number(std::string_view digits)
{
    int value = 0;
    for (const char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

std::optional<EntryDate> checked(int year, int month, int day)
{
    if (!isEntryDate(year, month, day))
        return std::nullopt;
    return EntryDate{year, month, day};
}

}  // namespace

bool isEntryDate(int year, int month, int day)
{
    return year >= kFirstEntryDate.year && year <= kLastEntryDate.year && day >= 1 &&
           day <= daysInMonth(year, month);
}

std::optional<EntryDate> entryDateFromDigits(std::string_view digits)
{
    if (digits.size() != 8 || !allDigits(digits))
        return std::nullopt;
    return checked(number(digits.substr(4, 4)), number(digits.substr(2, 2)), number(digits.substr(0, 2)));
}

std::optional<EntryDate> entryDateFromText(std::string_view text)
{
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const std::string_view year = text.substr(0, 4), month = text.substr(5, 2), day = text.substr(8, 2);
    if (!allDigits(year) || !allDigits(month) || !allDigits(day))
        return std::nullopt;
    return checked(number(year), number(month), number(day));
}

std::string firstInstantText(const EntryDate& date)
{
    char text[24];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::string lastInstantText(const EntryDate& date)
{
    return firstInstantText(date) + " 23:59:59.999";
}

}  // namespace win

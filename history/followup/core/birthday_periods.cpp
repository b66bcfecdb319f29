// Periods, owner condition and reminder days of the birthday list.
#include "history/followup/core/birthday_periods.h"

#include "base/rights/login_info.h"
#include "platform/win/format_message.h"
#include "records/address/core/birthday_index.h"

#include <cctype>
#include <climits>

namespace followup {

using apprights::Right;

// Reads the stored reminder setting and builds the SQL conditions that narrow the birthday list by
// period and by owner. List and dialog share ReadAtoi and differ in what they make of a missing or
// large value. The list's result feeds PeriodFilter, and OwnerCondition adds the limits of the
// user's read rights.
int ReadAtoi(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping after each digit keeps a long run of digits from overflowing. The limit is one
        // above INT_MAX so that INT_MIN can still be reached by negation; a positive 2147483648 is
        // cut back below.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

int ListReminderDays(const std::optional<std::string>& stored)
{
    if (!stored)
        return -1;
    const int days = ReadAtoi(*stored);
    return days >= kNoReminder ? -1 : days;
}

int DialogReminderDays(const std::optional<std::string>& stored)
{
    return stored ? ReadAtoi(*stored) : kNoReminder;
}

// Day 360 with 10 reminder days asks for 360 to 370, so birthdate_day has to count on past the
// year end. With -1 the upper bound lies below the lower one and nobody matches.
std::string PeriodFilter(int period, int dayOfYear, int reminderDays)
{
    // The month-day condition selects no other persons (it holds for every one the day condition
    // selects); it lets the list seek through the month-day index.
    if (period == 0)
        return win::formatMessage(" and birthdate_day >= %1!d! and birthdate_day <= %2!d!",
                                  {dayOfYear, dayOfYear + reminderDays}) +
               addresscore::BirthdayMonthDayCondition(dayOfYear, reminderDays);
    if (period >= 1 && period <= 12)
        return win::formatMessage(" and month(birthdate) = %1!d!", {period});
    if (period == 13)
        return " and not birthdate is NULL";
    return kNoPersons;
}

std::string OwnerCondition(const apprights::LoginInfo* login, bool filterEmpty)
{
    if (login && login->Has(Right::AllRead))
        return {};
    std::string inner;
    if (login && login->Has(Right::OwnRead))
        inner = "USERID = " + std::to_string(login->UserId);
    if (login && login->Has(Right::GroupRead)) {
        if (!inner.empty())
            inner += " OR ";
        inner += "GROUPID = " + std::to_string(login->DefaultGroupId());
    }
    // Without this an absent read right would leave an empty condition instead of one that matches
    // nobody.
    if (inner.empty())
        inner = "1=0";
    return std::string(filterEmpty ? "" : " AND") + " (" + inner + ") ";
}

}  // namespace followup

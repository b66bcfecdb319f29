// Every date box and every stored date read back for a box takes the same dates, those of
// win::isEntryDate (01.01.0001 to 31.12.9999): the person's birthdate, the follow-up window's due
// date, the extended search's date boxes, the daily print's period, the date pickers' start day,
// and the birthday list's reading of a stored birthdate.
#include "history/followup/core/action_dates.h"
#include "history/pickers/core/picker_rules.h"
#include "records/address/core/birthday_days.h"
#include "records/person/core/person_statements.h"
#include "search/extended/core/date_box_check.h"
#include "tools/print/core/daily_period.h"
#include "platform/win/entry_date.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each entry of a box's digits DDMMYYYY, whether it takes them.
const std::vector<std::pair<const char*, std::function<bool(const std::string&)>>> kBoxEntries = {
    {"birthdate", [](const std::string& d) { return personcore::BirthdateFromDigits(d).has_value(); }},
    {"due date", [](const std::string& d) { return followup::DateFromBoxDigits(d).has_value(); }},
    {"extended search", [](const std::string& d) { return !d.empty() && extsearch::IsAcceptedDateText(d); }},
    {"daily print",
     [](const std::string& d) {
         std::chrono::year_month_day day;
         return printcore::ParseBoxDate(d, day);
     }},
    {"picker start day",
     [](const std::string& d) {
         const win::SystemTime start = pickers::CalendarStartDate(pickers::DateFromBoxDigits(d));
         return start.year == std::stoi(d.substr(4, 4)) && start.month == std::stoi(d.substr(2, 2)) &&
                start.day == std::stoi(d.substr(0, 2));
     }},
};

// Each reading of a stored date, whether it takes it.
const std::vector<std::pair<const char*, std::function<bool(const std::string&)>>> kStoredEntries = {
    {"due date read back", [](const std::string& t) { return followup::DateFromSqlText(t).has_value(); }},
    {"birthday list", [](const std::string& t) { return addresscore::ParseBirthdate(t).has_value(); }},
};

TEST(DateEntries, EveryDateBoxTakesExactlyTheDatesOneMayEnter)
{
    struct Case {
        const char* digits;
        bool taken;
    };
    const Case cases[] = {
        {"24122026", true},  {"29022024", true},  {"01010001", true},  {"31120099", true},
        {"01010100", true},  {"31129999", true},  {"24002026", false}, {"31022026", false},
        {"00002026", false}, {"00000000", false}, {"31120000", false}, {"29021900", false},
        {"25114714", true},
    };
    for (const auto& [entry, takes] : kBoxEntries)
        for (const Case& c : cases) {
            EXPECT_EQ(win::entryDateFromDigits(c.digits).has_value(), c.taken) << c.digits;
            EXPECT_EQ(takes(c.digits), c.taken) << entry << ": " << c.digits;
        }
}

TEST(DateEntries, EveryStoredDateReadBackTakesExactlyTheDatesOneMayEnter)
{
    struct Case {
        const char* text;
        bool taken;
    };
    const Case cases[] = {
        {"2026-12-24", true},          {"0001-01-01", true},  {"0050-03-05 00:00:00.000", true},
        {"9999-12-31 23:59:59", true}, {"0000-03-05", false}, {"-4714-11-25 10:00:00", false},
        {"2026-02-30", false},         {"24.12.2026", false},
    };
    for (const auto& [entry, takes] : kStoredEntries)
        for (const Case& c : cases)
            EXPECT_EQ(takes(c.text), c.taken) << entry << ": " << c.text;
}

}  // namespace

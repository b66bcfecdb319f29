// The one check of entered dates: the digits of a date box, the stored texts read back for a
// box, and the last instant of a day, which stored dates and timestamps compare against as text.
#include "platform/win/entry_date.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using win::EntryDate;

TEST(EntryDate, OnlyRealDatesOfFourDigitYearsAreTaken)
{
    struct Case {
        const char* digits;
        std::optional<EntryDate> date;
    };
    const Case cases[] = {
        {"24122026", EntryDate{2026, 12, 24}},
        {"29022024", EntryDate{2024, 2, 29}},
        {"01010001", EntryDate{1, 1, 1}},        // a birthday whose year is not known
        {"31120099", EntryDate{99, 12, 31}},
        {"31129999", EntryDate{9999, 12, 31}},
        {"24002026", std::nullopt},              // month 00
        {"00002026", std::nullopt},              // day 00
        {"31022026", std::nullopt},
        {"29022023", std::nullopt},
        {"29021900", std::nullopt},
        {"31040000", std::nullopt},              // year 0000
        {"00000000", std::nullopt},
        {"24132026", std::nullopt},
        {"3102", std::nullopt},
        {"2400", std::nullopt},
        {"", std::nullopt},
        {"2412202", std::nullopt},
        {"241220260", std::nullopt},
        {"24.12.26", std::nullopt},
        {"-1122026", std::nullopt},
        {" 1122026", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        EXPECT_EQ(win::entryDateFromDigits(c.digits), c.date);
        if (c.date) {
            EXPECT_TRUE(win::isEntryDate(c.date->year, c.date->month, c.date->day));
        }
    }
    EXPECT_FALSE(win::isEntryDate(-4714, 11, 25));
    EXPECT_FALSE(win::isEntryDate(10000, 1, 1));
    EXPECT_FALSE(win::isEntryDate(2026, 0, 24));
}

TEST(EntryDate, StoredTextsReadBackAsTheBoxesTakeThem)
{
    struct Case {
        const char* text;
        std::optional<EntryDate> date;
    };
    const Case cases[] = {
        {"2026-12-24", EntryDate{2026, 12, 24}},
        {"2026-12-24 18:30:00.000", EntryDate{2026, 12, 24}},
        {"0001-01-01", EntryDate{1, 1, 1}},
        {"9999-12-31 23:59:59", EntryDate{9999, 12, 31}},
        {"-4714-11-25 10:00:00", std::nullopt},
        {"4714-11-25", EntryDate{4714, 11, 25}},
        {"0000-03-05", std::nullopt},
        {"2026-02-30", std::nullopt},
        {"2026-00-24", std::nullopt},
        {"24.12.2026", std::nullopt},
        {"2026-12-2", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win::entryDateFromText(c.text), c.date) << c.text;
}

// A date written whole as people copy one gives the digits a date box keeps, day first; the year
// first ("2012-10-20") as well as the day first, never the digits in the order written. The parts
// are not checked against the calendar (the box's own check refuses "45132012").
TEST(EntryDate, ADateWrittenWholeGivesTheBoxDigitsDayFirst)
{
    struct Case {
        const char* text;
        std::optional<std::string> digits;
    };
    const Case cases[] = {
        {"2012-10-20", "20102012"},
        {" 2012-10-20\r\n", "20102012"},
        {"2012-10-20 14:30:00.000", "20102012"},
        {"2012-10-20T14:30", "20102012"},
        {"2012/1/5", "05012012"},
        {"2012.10.20", "20102012"},
        {"2012-13-45", "45132012"},
        {"20.10.2012", "20102012"},
        {"1/2/2012", "01022012"},
        {"20-10-2012 08:00", "20102012"},
        {"2012-10/20", std::nullopt},  // two separators
        {"2012-10-200", std::nullopt},
        {"12012-10-20", std::nullopt},
        {"20.10.12", std::nullopt},
        {"20102012", std::nullopt},    // digits alone are what a box takes anyway
        {"2012-10-20x", std::nullopt},
        {"am 20.10.2012", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win::entryDigitsFromDateText(c.text), c.digits) << c.text;
}

// Every stored form of the day sorts between its first and its last instant, every form of the day
// before below and of the day after above them, 31 December 9999 included (a bound "the next day's
// 00:00" would be "10000-01-01", below them all).
TEST(EntryDate, TheFirstAndLastInstantsOfADayBoundItsStoredTextsAsText)
{
    struct Case {
        EntryDate day;
        const char* inside[4];
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {{2024, 3, 5},
         {"2024-03-05", "2024-03-05 00:00:00", "2024-03-05 23:59:30", "2024-03-05 23:59:59.999"},
         "2024-03-04 23:59:59.999",
         "2024-03-06"},
        {{9999, 12, 31},
         {"9999-12-31", "9999-12-31 00:00:00.000", "9999-12-31 00:00", "9999-12-31 23:59:59"},
         "2026-12-24 10:00:00.000",
         "9999-12-31 24:00:00"},
        {{1, 1, 1},
         {"0001-01-01", "0001-01-01 00:00:00", "0001-01-01 12:00:00", "0001-01-01 23:59:59.999"},
         "0000-12-31 23:59:59",
         "0001-01-02"},
    };
    for (const Case& c : cases) {
        const std::string first = win::firstInstantText(c.day);
        const std::string last = win::lastInstantText(c.day);
        for (const char* text : c.inside) {
            EXPECT_GE(std::string(text), first) << text;
            EXPECT_LE(std::string(text), last) << text;
        }
        EXPECT_LT(std::string(c.before), first) << c.before;
        EXPECT_GT(std::string(c.after), last) << c.after;
    }
    EXPECT_EQ(win::firstInstantText({1, 1, 1}), "0001-01-01");
    EXPECT_EQ(win::lastInstantText({9999, 12, 31}), "9999-12-31 23:59:59.999");
}

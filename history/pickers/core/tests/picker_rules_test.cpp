// The pickers' rules: box digits read as atoi reads them, the local today of the pickers' clock,
// the time box's limits and the future-date test.
#include "platform/win/tests/manual_clock.h"
#include "history/pickers/core/picker_rules.h"

#include "platform/data/dialect.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace {

// 2024-03-04 12:00:00 UTC.
std::chrono::system_clock::time_point noonUtc()
{
    return std::chrono::system_clock::time_point(std::chrono::seconds(1709553600));
}

// The program clock standing at noonUtc().
wintest::ManualClock& noonClock()
{
    static wintest::ManualClock clock(noonUtc());
    return clock;
}

class LocalZone {
public:
    explicit LocalZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~LocalZone()
    {
        if (old_.empty())
            ::unsetenv("TZ");
        else
            ::setenv("TZ", old_.c_str(), 1);
        ::tzset();
        win::SetProgramClock(nullptr);
    }

private:
    std::string old_;
};

}  // namespace

TEST(PickerRules, NumbersAreReadAsAtoiReadsThem)
{
    struct Case {
        const char* text;
        std::size_t from, count;
        int value;
    };
    const Case cases[] = {{"03052024", 0, 2, 3}, {"03052024", 4, 4, 2024}, {"0305", 4, 4, 0}, {" 7x", 0, 3, 7},
                          {"-1", 0, 2, -1},      {"+5", 0, 2, 5},         {"ab", 0, 2, 0},   {"", 0, 2, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(pickers::ReadNumberPart(c.text, c.from, c.count), c.value) << c.text << " " << c.from;
}

// The time box is read by its four places, an unfilled place a blank: a half-filled box is no
// time, neither the digits moved together ("1  5" is not 15:00) nor a short minute ("105 " is not
// 10:05).
TEST(PickerRules, TimeBoxIsReadByItsPlacesAndRefusesWhatIsNoTime)
{
    using R = pickers::TimeBoxReading;
    const std::pair<const char*, R> cases[] = {
        {"2359", {R::Valid, 23, 59}},       {"0000", {R::Valid, 0, 0}},         {"    ", {R::Valid, 0, 0}},
        {"", {R::Valid, 0, 0}},             {"0930", {R::Valid, 9, 30}},        {"2400", {R::HourInvalid, 24, 0}},
        {"1260", {R::MinuteInvalid, 12, 60}}, {"1  5", {R::Incomplete, 0, 0}},  {"105 ", {R::Incomplete, 0, 0}},
        {" 930", {R::Incomplete, 0, 0}},    {"12  ", {R::Incomplete, 0, 0}},    {"  30", {R::Incomplete, 0, 0}},
        {"1   ", {R::Incomplete, 0, 0}},    {"-100", {R::Incomplete, 0, 0}},
    };
    for (const auto& [digits, expected] : cases) {
        const R reading = pickers::ReadTimeBox(digits);
        EXPECT_EQ(reading.outcome, expected.outcome) << digits;
        EXPECT_EQ(reading.hour, expected.hour) << digits;
        if (expected.outcome != R::HourInvalid) {
            EXPECT_EQ(reading.minute, expected.minute) << digits;
        }
    }
}

TEST(PickerRules, TodayIsTheLocalDateOfTheClock)
{
    // Fourteen hours east of UTC the local date is already the next day at noon UTC.
    LocalZone zone("UTC-14");
    win::SetProgramClock(&noonClock());
    const win::SystemTime today = pickers::TodayLocal();
    EXPECT_EQ(today.year, 2024);
    EXPECT_EQ(today.month, 3);
    EXPECT_EQ(today.day, 5);
    EXPECT_EQ(today.hour, 0);
    const win::SystemTime now = pickers::NowLocal();
    EXPECT_EQ(now.hour, 2);
    EXPECT_EQ(pickers::DateFromBoxDigits("").day, 5);
}

TEST(PickerRules, DateBoxDigitsAndTexts)
{
    const win::SystemTime date = pickers::DateFromBoxDigits("03052024");
    EXPECT_EQ(date.day, 3);
    EXPECT_EQ(date.month, 5);
    EXPECT_EQ(date.year, 2024);
    EXPECT_EQ(pickers::DateBoxText(date), "03.05.2024");
    const win::SystemTime partial = pickers::DateFromBoxDigits("0305");
    EXPECT_EQ(partial.year, 0);
    // A date the calendar cannot show becomes the day of date number 0.
    const win::SystemTime start = pickers::CalendarStartDate(partial);
    EXPECT_EQ(pickers::DateBoxText(start), "30.12.1899");

    const win::SystemTime stamp = pickers::ParseTimestampBox("2024-03-04 16:40:07");
    EXPECT_EQ(pickers::TimestampBoxText(stamp), "2024-03-04 16:40:07");
    EXPECT_EQ(pickers::TimestampBoxText(pickers::ParseTimestampBox("")), "0000-00-00 00:00:00");
}

TEST(PickerRules, OnlyALaterDayIsInTheFuture)
{
    win::SystemTime today;
    today.year = 2024;
    today.month = 3;
    today.day = 4;
    win::SystemTime later = today;
    later.hour = 23;
    EXPECT_FALSE(pickers::IsAfterToday(later, today));
    later.day = 5;
    later.hour = 0;
    EXPECT_TRUE(pickers::IsAfterToday(later, today));
    later = today;
    later.month = 2;
    later.day = 29;
    EXPECT_FALSE(pickers::IsAfterToday(later, today));
    later.year = 2025;
    EXPECT_TRUE(pickers::IsAfterToday(later, today));
    EXPECT_TRUE(pickers::DiffersToSecond(today, later));
}

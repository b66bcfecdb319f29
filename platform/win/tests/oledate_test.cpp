// Date numbers: the conversions with their rounding and sign rules, validity checks, local time
// and the database and registry texts.
#include "platform/win/oledate.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

namespace {

using win::SystemTime;

// Does no checking, so the refusal tests can build impossible times such as 31 February with it.
// The day of week and day of year are not set here.
SystemTime makeTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    SystemTime st;
    st.year = y;
    st.month = mo;
    st.day = d;
    st.hour = h;
    st.minute = mi;
    st.second = s;
    st.milliseconds = ms;
    return st;
}

// Compares the fields a caller sets (not the derived day of week / day of year).
void expectSameTime(const SystemTime& actual, const SystemTime& expected, const std::string& context)
{
    EXPECT_EQ(actual.year, expected.year) << context;
    EXPECT_EQ(actual.month, expected.month) << context;
    EXPECT_EQ(actual.day, expected.day) << context;
    EXPECT_EQ(actual.hour, expected.hour) << context;
    EXPECT_EQ(actual.minute, expected.minute) << context;
    EXPECT_EQ(actual.second, expected.second) << context;
    EXPECT_EQ(actual.milliseconds, expected.milliseconds) << context;
}

// Fixture for tests that compare local times with fixed numbers, which would otherwise depend on
// the zone of the machine.
class OleDateInUtc : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        // The C library keeps its zone data in process state; this call makes it take up the TZ
        // value just set.
        tzset();
    }
};

// Day 0 is 1899-12-30. The whole part counts days either way, while the fraction is a time of day
// that runs forward even for negative numbers: -1.25 is day -1, 1899-12-29, plus a quarter day, so
// 06:00. Day 60 is 28 February 1900 and day 61 is 1 March, because 1900 was no leap year.
TEST(OleDate, DateNumbersConvertToCalendarTimesWithOleSignConvention)
{
    // Days of the week count from Sunday as 0, days of the year from 1 January as 1, so 31
    // December 2000 is day 366.
    struct Case {
        double date;
        SystemTime expected;
        int dayOfWeek;
        int dayOfYear;
    };
    const Case cases[] = {
        {0.0, makeTime(1899, 12, 30), 6, 364},
        {1.0, makeTime(1899, 12, 31), 0, 365},
        {2.5, makeTime(1900, 1, 1, 12), 1, 1},
        {-1.25, makeTime(1899, 12, 29, 6), 5, 363},
        {-0.5, makeTime(1899, 12, 30, 12), 6, 364},
        {60.0, makeTime(1900, 2, 28), 3, 59},
        {61.75, makeTime(1900, 3, 1, 18), 4, 60},
        {36526.0, makeTime(2000, 1, 1), 6, 1},
        {36891.0, makeTime(2000, 12, 31), 0, 366},
        {2958465.0, makeTime(9999, 12, 31), 5, 365},
        {-657434.0, makeTime(100, 1, 1), 5, 1},
    };
    for (const auto& c : cases) {
        SystemTime st;
        ASSERT_TRUE(win::VariantTimeToSystemTime(c.date, st)) << c.date;
        expectSameTime(st, c.expected, std::to_string(c.date));
        EXPECT_EQ(st.dayOfWeek, c.dayOfWeek) << c.date;
        EXPECT_EQ(st.dayOfYear, c.dayOfYear) << c.date;

        // No case expects this start value, so a conversion that reports success without writing
        // its output fails the comparison below.
        double back = -99.0;
        // The expected times come from makeTime without a day of week or year, so the number has
        // to follow from the calendar and clock fields alone.
        ASSERT_TRUE(win::SystemTimeToVariantTime(c.expected, back)) << c.date;
        // -0.5 and 0.5 name the same moment; the conversion writes the positive form.
        EXPECT_DOUBLE_EQ(back, c.date == -0.5 ? 0.5 : c.date);
    }
}

TEST(OleDate, WholeSecondConversionRoundsToNearestSecondAndCarriesIntoNextDay)
{
    constexpr double kSecond = 1.0 / 86400.0;
    struct Case {
        double date;
        SystemTime expected;
    };
    // The rounding acts on the time of day, not on the signed number. 36527 less 0.3 s is
    // 23:59:59.7 and becomes midnight of 2 January, whereas less 0.7 s it is 23:59:59.3 and stays
    // on 1 January. For -1 less 0.3 s the larger fraction means 0.3 s after midnight on the 29th,
    // which rounds back to 00:00:00. The carry must also get month and year ends right, including
    // the step into 29 February 2000.
    const Case cases[] = {
        {36526.5 + 0.4 * kSecond, makeTime(2000, 1, 1, 12, 0, 0)},
        {36526.5 + 0.6 * kSecond, makeTime(2000, 1, 1, 12, 0, 1)},
        {36526.5 - 0.4 * kSecond, makeTime(2000, 1, 1, 12, 0, 0)},
        {36527.0 - 0.7 * kSecond, makeTime(2000, 1, 1, 23, 59, 59)},
        {36527.0 - 0.3 * kSecond, makeTime(2000, 1, 2, 0, 0, 0)},
        {36585.0 - 0.2 * kSecond, makeTime(2000, 2, 29, 0, 0, 0)},
        {36891.0 + 1.0 - 0.2 * kSecond, makeTime(2001, 1, 1, 0, 0, 0)},
        {-1.0 - 0.3 * kSecond, makeTime(1899, 12, 29, 0, 0, 0)},
        {-2.0 + 0.2 * kSecond, makeTime(1899, 12, 30, 0, 0, 0)},  // 29th, 23:59:59.8
    };
    for (const auto& c : cases) {
        SystemTime st;
        ASSERT_TRUE(win::VariantTimeToSystemTime(c.date, st)) << c.date;
        expectSameTime(st, c.expected, std::to_string(c.date));
    }

    // Milliseconds are ignored on the way in: 12:00:00.999 is 12:00:00.
    double date = 0.0;
    ASSERT_TRUE(win::SystemTimeToVariantTime(makeTime(2000, 1, 1, 12, 0, 0, 999), date));
    EXPECT_DOUBLE_EQ(date, 36526.5);
}

TEST(OleDate, ImpossibleTimesAndOutOfRangeNumbersAreRefused)
{
    // Every entry has a single field out of range, so a refusal can be traced to that field's
    // check. The years 99 and 10000 lie just outside the supported span.
    const SystemTime invalid[] = {
        makeTime(2001, 2, 29),  makeTime(1900, 2, 29),       makeTime(2023, 2, 31),
        makeTime(2023, 4, 31),  makeTime(2023, 13, 1),       makeTime(2023, 0, 1),
        makeTime(2023, 1, 0),   makeTime(2023, 1, 1, 24),    makeTime(2023, 1, 1, 0, 60),
        makeTime(2023, 1, 1, 0, 0, 60), makeTime(2023, 1, 1, -1), makeTime(99, 12, 31),
        makeTime(10000, 1, 1),
    };
    for (const auto& st : invalid) {
        double date = 1234.0;
        EXPECT_FALSE(win::SystemTimeToVariantTime(st, date)) << win::formatTimestamp(st);
        EXPECT_EQ(date, 1234.0);
        // This conversion has no success flag: it returns 0.0 on failure, which is also the number
        // of 1899-12-30 at midnight. A caller that must tell the two apart has to check the time
        // with isValidSystemTime.
        EXPECT_EQ(win::SystemTimeToVariantTimeMs(st), 0.0) << win::formatTimestamp(st);
        EXPECT_FALSE(win::isValidSystemTime(st)) << win::formatTimestamp(st);
        // The C library's mktime would turn 31 February into a day in March; here such a time has
        // to give no value instead.
        EXPECT_FALSE(win::timeTFromLocalTime(st).has_value()) << win::formatTimestamp(st);
    }
    // Milliseconds count in this conversion, so 1000 is out of range just as second 60 is.
    EXPECT_EQ(win::SystemTimeToVariantTimeMs(makeTime(2023, 1, 1, 0, 0, 0, 1000)), 0.0);
    EXPECT_TRUE(win::isValidDate(2000, 2, 29));
    EXPECT_TRUE(win::isValidDate(2024, 2, 29));

    // -657435 and 2958466 are one day beyond either end. The last number still lies on 9999-12-31,
    // but only about 86 microseconds before midnight, so rounding would carry it into the year
    // 10000.
    const double refused[] = {NAN, INFINITY, -INFINITY, -657435.0, 2958466.0, 2958465.999999999};
    for (const double date : refused) {
        SystemTime st = makeTime(1, 2, 3);
        EXPECT_FALSE(win::VariantTimeToSystemTime(date, st)) << date;
        // The two conversions treat their output differently on failure: the first leaves it
        // alone, the millisecond one resets it to an empty SystemTime. This check must therefore
        // come before the second call.
        EXPECT_EQ(st, makeTime(1, 2, 3)) << "output untouched for " << date;
        EXPECT_EQ(win::VariantTimeToSystemTimeMs(date, st), -1) << date;
        EXPECT_EQ(st, SystemTime{}) << date;
    }
}

TEST(OleDate, MillisecondConversionsRoundTrip)
{
    // The 750 and 999 millisecond entries would move to the next second, or the next day, if
    // whole-second rounding were applied. Even in the year 9999 neighbouring doubles are only
    // about 40 microseconds apart, so a millisecond survives the trip through the number.
    const SystemTime times[] = {
        makeTime(2000, 1, 1, 12, 0, 0, 250),   makeTime(2000, 1, 1, 12, 0, 0, 750),
        makeTime(2000, 1, 1, 12, 0, 0, 500),   makeTime(2024, 2, 29, 23, 59, 59, 999),
        makeTime(2024, 2, 29, 0, 0, 0, 1),     makeTime(1899, 12, 30, 0, 0, 0, 0),
        makeTime(1899, 12, 29, 6, 30, 15, 125), makeTime(1850, 7, 14, 23, 59, 59, 999),
        makeTime(9999, 12, 31, 23, 59, 59, 999), makeTime(100, 1, 1, 0, 0, 0, 1),
    };
    for (const auto& original : times) {
        const double date = win::SystemTimeToVariantTimeMs(original);
        SystemTime back;
        const int secondOfDay = win::VariantTimeToSystemTimeMs(date, back);
        expectSameTime(back, original, win::formatTimestamp(original));
        // The return value is the second of the day without the milliseconds: 06:30:15.125 gives 6
        // * 3600 + 30 * 60 + 15 = 23415. It lies between 0 and 86399, which leaves -1 free to
        // signal failure.
        EXPECT_EQ(secondOfDay, original.hour * 3600 + original.minute * 60 + original.second);
    }

    // The documented example: 12:00:00.250 gives milliseconds 250 and the second of day 43,200.
    SystemTime st;
    EXPECT_EQ(win::VariantTimeToSystemTimeMs(36526.5 + 0.25 / 86400.0, st), 43200);
    EXPECT_EQ(st.milliseconds, 250);
    EXPECT_EQ(st.second, 0);

    // Before 1899-12-30 the whole number counts back while the time of day, milliseconds
    // included, still counts forward: the fraction grows with the time.
    EXPECT_DOUBLE_EQ(win::SystemTimeToVariantTimeMs(makeTime(1899, 12, 29, 6, 0, 0, 400)),
                     -1.0 - (6 * 3600 * 1000 + 400) / 86400000.0);

    // Half a millisecond before midnight rounds into the next day.
    EXPECT_EQ(win::VariantTimeToSystemTimeMs(36527.0 - 0.0004 / 86400.0, st), 0);
    // The input was 23:59:59.9996. After the carry the second of the day is 0 of the new day, not
    // 86400 of the old one.
    expectSameTime(st, makeTime(2000, 1, 2), "carry");
}

TEST(OleDate, GetLocalTimeMsCarriesWholeSecondsOfNow)
{
    const SystemTime before = win::localTimeNow();
    const SystemTime now = win::GetLocalTimeMs();
    const SystemTime after = win::localTimeNow();
    EXPECT_EQ(now.milliseconds, 0);
    ASSERT_TRUE(win::isValidSystemTime(now));
    // The clock may tick between the three readings, so only their order is checked. That works
    // because SystemTimeToVariantTime ignores milliseconds; otherwise a first reading at .700
    // would come out later than the second, whose milliseconds are 0.
    double b = 0, n = 0, a = 0;
    ASSERT_TRUE(win::SystemTimeToVariantTime(before, b));
    ASSERT_TRUE(win::SystemTimeToVariantTime(now, n));
    ASSERT_TRUE(win::SystemTimeToVariantTime(after, a));
    EXPECT_LE(b, n);
    EXPECT_LE(n, a);
    EXPECT_NEAR(win::localOleDateNow(), n, 5.0 / 86400.0);
}

TEST_F(OleDateInUtc, TimeTConversionsFollowTheLocalZone)
{
    const std::time_t y2k = 946684800;  // 2000-01-01 00:00:00 UTC
    // Half a day plus 61 seconds, so hour, minute and second all differ from zero and a mix-up
    // between them would show.
    const auto st = win::localTimeFromTimeT(y2k + 43200 + 61);
    ASSERT_TRUE(st.has_value());
    expectSameTime(*st, makeTime(2000, 1, 1, 12, 1, 1), "from time_t");
    EXPECT_EQ(st->dayOfWeek, 6);
    EXPECT_EQ(win::timeTFromLocalTime(*st), y2k + 43200 + 61);

    // The second argument is in nanoseconds, here a quarter of a second. That is about 2.9e-6 of a
    // day, far more than the 1e-9 tolerance below, so dropping it would fail.
    const auto date = win::oleDateFromTimeT(y2k, 250000000);
    ASSERT_TRUE(date.has_value());
    EXPECT_NEAR(*date, 36526.0 + 0.25 / 86400.0, 1e-9);
    EXPECT_EQ(win::timeTFromOleDate(36526.5), y2k + 43200);
    // Day 25569 is 1970-01-01. Its result 0 is a real time, which is why failure is an empty
    // optional and not a special number.
    EXPECT_EQ(win::timeTFromOleDate(25569.0), 0);
    EXPECT_FALSE(win::timeTFromOleDate(NAN).has_value());
    // A full second of nanoseconds is refused, not carried into the seconds.
    EXPECT_FALSE(win::oleDateFromTimeT(y2k, 1000000000).has_value());
}

TEST(OleDate, TimestampAndDateTextsRoundTripAndRefuseImpossibleDates)
{
    const SystemTime times[] = {makeTime(2000, 1, 1, 0, 0, 0, 0), makeTime(2024, 2, 29, 23, 59, 59, 999),
                                makeTime(100, 12, 31, 7, 8, 9, 10), makeTime(9999, 1, 2, 3, 4, 5, 6)};
    for (const auto& original : times) {
        const std::string text = win::formatTimestamp(original);
        SystemTime back;
        ASSERT_TRUE(win::parseTimestamp(text, back)) << text;
        expectSameTime(back, original, text);
        SystemTime dateOnly;
        ASSERT_TRUE(win::parseDate(win::formatDate(original), dateOnly));
        expectSameTime(dateOnly, makeTime(original.year, original.month, original.day), text);
    }
    // Fixed texts pin the layout and the zero padding; a round trip alone would still pass if
    // writer and parser changed together.
    EXPECT_EQ(win::formatTimestamp(makeTime(2024, 3, 5, 7, 8, 9, 10)), "2024-03-05 07:08:09.010");
    EXPECT_EQ(win::formatDate(makeTime(2024, 3, 5)), "2024-03-05");

    struct Accepted {
        const char* text;
        SystemTime expected;
    };
    // The digits after the point are a decimal fraction, not a count of milliseconds: .5 is 500
    // and .12 is 120. Digits beyond the third are accepted, and .123456 gives 123.
    const Accepted accepted[] = {
        {"2024-03-05 07:08:09", makeTime(2024, 3, 5, 7, 8, 9, 0)},
        {"2024-03-05 07:08:09.5", makeTime(2024, 3, 5, 7, 8, 9, 500)},
        {"2024-03-05 07:08:09.12", makeTime(2024, 3, 5, 7, 8, 9, 120)},
        {"2024-03-05 07:08:09.123456", makeTime(2024, 3, 5, 7, 8, 9, 123)},
    };
    for (const auto& a : accepted) {
        SystemTime st;
        ASSERT_TRUE(win::parseTimestamp(a.text, st)) << a.text;
        expectSameTime(st, a.expected, a.text);
    }
    SystemTime parsed;
    ASSERT_TRUE(win::parseDate("2000-01-01", parsed));
    // parseDate also works out the day of week, which expectSameTime does not compare; 1 January
    // 2000 was a Saturday.
    EXPECT_EQ(parsed.dayOfWeek, 6);

    // Besides impossible dates, these hold near misses of the layout: a T separator, a one-digit
    // month, a point without digits, ten fraction digits, outer spaces, a comma, and a sign inside
    // the fraction that a lenient number parser would take.
    const char* refusedTimestamps[] = {
        "2001-02-29 00:00:00.000", "2023-04-31 00:00:00.000", "2023-13-01 00:00:00.000",
        "2023-01-01 24:00:00.000", "2023-01-01 23:60:00.000", "2023-01-01 23:59:60.000",
        "2023-01-01T00:00:00.000", "2023-1-01 00:00:00.000",  "2023-01-01 00:00:00.",
        "2023-01-01 00:00:00.1234567890", "2023-01-01 00:00:00.000 ", " 2023-01-01 00:00:00",
        "2023-01-01",              "",                        "abcd-ef-gh ij:kl:mn.opq",
        "0099-12-31 00:00:00.000", "2023-01-01 00:00:00,000", "2023-01-01 00:00:00.+12",
    };
    for (const char* text : refusedTimestamps) {
        SystemTime st = makeTime(1, 1, 1);
        EXPECT_FALSE(win::parseTimestamp(text, st)) << text;
        // A refused text must leave the caller's time unchanged, even when its leading fields
        // could be read.
        EXPECT_EQ(st, makeTime(1, 1, 1)) << text;
    }
    const char* refusedDates[] = {"2023-02-29", "1900-02-29", "2023-00-10", "2023-01-32", "2023-01-1",
                                  "2023/01/01", "2023-01-01 ", "",          "2023-01-01 00:00:00"};
    for (const char* text : refusedDates) {
        SystemTime st;
        EXPECT_FALSE(win::parseDate(text, st)) << text;
    }
}

TEST(OleDate, RegistryTextsOfDateNumbers)
{
    EXPECT_EQ(win::oleDateText(36526.5), "36526.500000");
    EXPECT_EQ(win::oleDateText(-1.25), "-1.250000");
    EXPECT_EQ(win::oleDateText(0.0), "0.000000");

    // Some values need more than six decimals, and 2958465.9999999 becomes 2958466.000000 in the
    // fixed form. That is past the last date the conversions accept, yet parseOleDateText must
    // still read it: it parses the number and does not check the date range.
    const double values[] = {36526.5, 45000.123456789012, 0.1, -1.25, 2958465.9999999, -657434.0};
    for (const double value : values) {
        const std::string exact = win::oleDateTextExact(value);
        EXPECT_EQ(exact.find_first_of("eE,"), std::string::npos) << exact;
        // Exact equality on purpose: this text has to bring back the very same double, without an
        // exponent or a comma.
        EXPECT_EQ(win::parseOleDateText(exact), value) << exact;
        const auto fromFixed = win::parseOleDateText(win::oleDateText(value));
        ASSERT_TRUE(fromFixed.has_value());
        // Six decimals are off by at most half a unit in the last place, 5e-7 of a day or about 43
        // milliseconds.
        EXPECT_NEAR(*fromFixed, value, 5e-7);
    }

    struct Parse {
        const char* text;
        std::optional<double> expected;
    };
    // Outer spaces, a plus sign and an exponent are accepted, but the rest of the text must be one
    // finite number. The C function strtod would read "nan" and "inf", and would stop quietly at
    // the x in "1.5x"; here all three give no value.
    const Parse parses[] = {
        {" 36526.5 ", 36526.5}, {"+2.5", 2.5}, {"1e3", 1000.0}, {"-0.25", -0.25},
        {"", std::nullopt},     {"  ", std::nullopt}, {"abc", std::nullopt}, {"1.5x", std::nullopt},
        {"1,5", std::nullopt},  {"nan", std::nullopt}, {"inf", std::nullopt}, {"++1", std::nullopt},
        {"1 2", std::nullopt},
    };
    for (const auto& p : parses)
        EXPECT_EQ(win::parseOleDateText(p.text), p.expected) << "'" << p.text << "'";
}

}  // namespace

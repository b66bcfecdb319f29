// Repetition and postponing of follow-up actions across month ends, year ends and leap years,
// up to the last date one may enter, and the date texts of boxes and statements.
#include "history/followup/core/action_dates.h"

#include <gtest/gtest.h>

using namespace followup;

namespace {
// A computed date as a statement writes it, "none" for no date.
std::string text(const std::optional<Date>& date) { return date ? SqlDateText(*date) : "none"; }
}  // namespace

TEST(ActionDates, CompletionMovesTheDueDateByTheRepetition)
{
    const Date today{2024, 6, 10};
    struct Case {
        int rythm;
        std::optional<Date> due;
        bool repeats;
        Date next;
    };
    const Case cases[] = {
        {Monthly, Date{2024, 1, 31}, true, {2024, 2, 29}},   // leap February
        {Monthly, Date{2024, 2, 29}, true, {2024, 3, 29}},   // the day stays where it landed
        {Monthly, Date{2023, 1, 31}, true, {2023, 2, 28}},
        {Monthly, Date{2024, 12, 15}, true, {2025, 1, 15}},  // year end
        {Monthly, Date{2024, 8, 31}, true, {2024, 9, 30}},
        {Yearly, Date{2024, 2, 29}, true, {2025, 2, 28}},
        {Yearly, Date{2023, 3, 1}, true, {2024, 3, 1}},
        {Weekly, Date{2020, 12, 28}, true, {2021, 1, 4}},
        {Weekly, Date{2024, 2, 26}, true, {2024, 3, 4}},
        {Daily, Date{2020, 1, 1}, true, {2024, 6, 11}},      // from today, whatever the due date
        {Daily, std::nullopt, true, {2024, 6, 11}},
        {Once, Date{2024, 6, 1}, false, {}},
        {0, Date{2024, 6, 1}, false, {}},
        {9, Date{2024, 6, 1}, false, {}},
        {Weekly, std::nullopt, false, {}},                  // no due date: completed as once
        {Monthly, std::nullopt, false, {}},
        {Yearly, std::nullopt, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rythm " << c.rythm << " due " << (c.due ? SqlDateText(*c.due) : "none"));
        const Completion done = CompleteAction(c.rythm, c.due, today);
        EXPECT_EQ(done.repeats, c.repeats);
        if (c.repeats) {
            EXPECT_EQ(text(done.nextDue), SqlDateText(c.next));
        }
    }
}

TEST(ActionDates, PostponingStartsFromTodayAndClampsTheMonth)
{
    struct Case {
        Date today;
        Postpone step;
        Date expected;
    };
    const Case cases[] = {
        {{2024, 12, 31}, Postpone::Day, {2025, 1, 1}},   {{2024, 2, 28}, Postpone::Day, {2024, 2, 29}},
        {{2023, 2, 28}, Postpone::Day, {2023, 3, 1}},    {{2024, 12, 28}, Postpone::Week, {2025, 1, 4}},
        {{2024, 12, 15}, Postpone::Month, {2025, 1, 15}}, {{2025, 1, 31}, Postpone::Month, {2025, 2, 28}},
        {{2024, 3, 31}, Postpone::Month, {2024, 4, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SqlDateText(c.today));
        EXPECT_EQ(text(PostponedDate(c.step, c.today)), SqlDateText(c.expected));
    }
}

// Every repetition and every postponing step, one day before the bound and at it: a next date
// up to 31.12.9999 is given, one after it never (no "10000-01-07"); the action repeats still, so
// the window tells and stores nothing.
TEST(ActionDates, NoStepGivesADateAfterTheLastDateOneMayEnter)
{
    const Date lastDay{9999, 12, 31};
    struct Case {
        int rythm;
        Date due;  // for a daily action: today
        std::optional<Date> next;
    };
    const Case completions[] = {
        {Daily, {9999, 12, 30}, lastDay},       {Daily, lastDay, std::nullopt},
        {Weekly, {9999, 12, 24}, lastDay},      {Weekly, {9999, 12, 25}, std::nullopt},
        {Weekly, lastDay, std::nullopt},        {Monthly, {9999, 11, 30}, Date{9999, 12, 30}},
        {Monthly, {9999, 12, 1}, std::nullopt}, {Yearly, {9998, 12, 31}, lastDay},
        {Yearly, {9999, 1, 1}, std::nullopt},
    };
    for (const Case& c : completions) {
        SCOPED_TRACE(testing::Message() << "rythm " << c.rythm << " from " << SqlDateText(c.due));
        const Completion done = CompleteAction(c.rythm, c.due, c.rythm == Daily ? c.due : Date{2024, 6, 10});
        EXPECT_TRUE(done.repeats);
        EXPECT_EQ(text(done.nextDue), text(c.next));
    }
    struct Postponing {
        Postpone step;
        Date today;
        std::optional<Date> next;
    };
    const Postponing postponings[] = {
        {Postpone::Day, {9999, 12, 30}, lastDay},  {Postpone::Day, lastDay, std::nullopt},
        {Postpone::Week, {9999, 12, 24}, lastDay}, {Postpone::Week, {9999, 12, 25}, std::nullopt},
        {Postpone::Month, {9999, 11, 30}, Date{9999, 12, 30}}, {Postpone::Month, {9999, 12, 1}, std::nullopt},
    };
    for (const Postponing& c : postponings) {
        SCOPED_TRACE(testing::Message() << "postponed from " << SqlDateText(c.today));
        EXPECT_EQ(text(PostponedDate(c.step, c.today)), text(c.next));
    }
}

TEST(ActionDates, BoxDigitsAndDatabaseTextsRefuseImpossibleDates)
{
    EXPECT_EQ(SqlDateText({2024, 3, 4}), "2024-03-04");
    EXPECT_EQ(DateFromBoxDigits("29022024"), (Date{2024, 2, 29}));
    EXPECT_FALSE(DateFromBoxDigits("29022023"));
    EXPECT_FALSE(DateFromBoxDigits("31042024"));
    EXPECT_FALSE(DateFromBoxDigits("1203202"));
    EXPECT_FALSE(DateFromBoxDigits("12a32024"));
    EXPECT_EQ(BoxDigitsFromSqlText("2024-02-29 00:00:00.000"), "29022024");
    EXPECT_EQ(BoxDigitsFromSqlText("2024-02-30"), "");
    EXPECT_EQ(BoxDigitsFromSqlText(""), "");
    EXPECT_EQ(DateFromSqlText("2021-1-4"), std::nullopt);
}

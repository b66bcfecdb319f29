// The birthday list's periods run on a real database whose BIRTHDATE_DAY is filled as at start,
// across a year end and for 29 February in a year without it; the owner condition for each kind
// of reader; and the reminder setting's number reading with 1000 as "off".
#include "history/followup/core/birthday_periods.h"

#include "base/rights/login_info.h"
#include "platform/win/format_message.h"
#include "records/address/core/birthday_days.h"
#include "records/address/core/tests/address_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace followup;
using apprights::LoginInfo;
using apprights::Right;

namespace {

// Runs the period filters on a temporary database and compares the listed persons and their order
// with expected ids. The tests fill PERSON with birthdates and a BIRTHDATE_DAY computed for a
// chosen day, then open the list for the same or another day. One test compares the filter with
// the plain day range over many dates, another reads the query plan to see that the index is used.
// Owner condition and reminder setting are checked by direct calls without a database.
class BirthdayPeriods : public ::testing::Test {
protected:
    void SetUp() override
    {
        addresstest::createAddressDatabase(folder.path() + "address.db");
        db.SetDatabaseFile(folder.path() + "address.db");
        ASSERT_TRUE(db.Connect());
    }

    // Persons 1.. with these birthdates, BIRTHDATE_DAY as the start-up computes it for today.
    void persons(const std::vector<std::string>& birthdates, const win::SystemTime& today)
    {
        // Lets a test call this again for another day: the old rows go and the ids start at 1 once
        // more, so the expected strings refer to positions in the latest list.
        ASSERT_EQ(addresstest::runScript(db, "DELETE FROM PERSON;"), "");
        int id = 0;
        for (const std::string& birthdate : birthdates) {
            const auto parsed = addresscore::ParseBirthdate(birthdate);
            ASSERT_TRUE(parsed);
            // The column depends on the day it is computed for, so the same birthdates have to be
            // stored anew when today changes.
            const auto day = addresscore::RelativeBirthdayDay(parsed->month, parsed->day, today);
            ASSERT_TRUE(day);
            ASSERT_EQ(addresstest::runScript(db, "INSERT INTO PERSON (PERSONID, ADDRESSID, BIRTHDATE, BIRTHDATE_DAY) "
                                                 "VALUES (" + std::to_string(++id) + ", 1, '" + birthdate + "', " +
                                                     std::to_string(*day) + ");"),
                      "");
        }
    }

    // The ids come back in birthday order, so a comparison checks the sorting as well as the
    // selection. The day must be the one the column was filled for if the expected ids are to be
    // read off the calendar.
    std::string listed(int period, const win::SystemTime& today, int reminderDays)
    {
        const int dayOfYear = addresscore::BirthdayYearOf(today).dayOfYear;
        std::string ids;
        for (const std::string& row : addresstest::rows(db, "select personid from person where 1=1" +
                                                                PeriodFilter(period, dayOfYear, reminderDays) +
                                                                kBirthdayOrder))
            ids += ids.empty() ? row : "," + row;
        return ids;
    }

    addresstest::TempFolder folder;
    WTransaction db;
};

// Sets the date alone; the other fields keep what SystemTime gives them by default.
win::SystemTime day(int year, int month, int d)
{
    win::SystemTime t;
    t.year = year;
    t.month = month;
    t.day = d;
    return t;
}

}  // namespace

TEST_F(BirthdayPeriods, ComingDaysReachOverTheYearEndInBirthdayOrder)
{
    // 28 December 2023: seven days reach 4 January.
    persons({"1970-01-03", "1980-12-28", "1990-01-05", "1960-12-27", "1975-12-31", "2000-02-29"}, day(2023, 12, 28));
    // The range ends on 4 January, so 28 December (2), 31 December (5) and 3 January (1) are in.
    // Person 3, on 5 January, is one day too late, and person 4 had his birthday the day before.
    EXPECT_EQ(listed(0, day(2023, 12, 28), 7), "2,5,1");
    // Zero days still covers today itself, which is different from -1, where the range is empty.
    EXPECT_EQ(listed(0, day(2023, 12, 28), 0), "2");
    EXPECT_EQ(listed(0, day(2023, 12, 28), -1), "");  // no reminder: nobody
    // Calendar months go by the month of the birthdate, so the -1 that empties period 0 has no
    // effect here.
    EXPECT_EQ(listed(1, day(2023, 12, 28), -1), "1,3");
    EXPECT_EQ(listed(12, day(2023, 12, 28), 7), "2,5,4");  // 27 December comes next year
    EXPECT_EQ(listed(2, day(2023, 12, 28), 7), "6");
    // Shows the order over a whole year: 28 and 31 December, 3 and 5 January, 29 February, and
    // last 27 December, which has just passed.
    EXPECT_EQ(listed(13, day(2023, 12, 28), 7), "2,5,1,3,6,4");
    // 14 lies beyond the last period and falls through to kNoPersons. That condition asks for
    // addressid 0, while the rows here all have 1.
    EXPECT_EQ(listed(14, day(2023, 12, 28), 7), "");
}

TEST_F(BirthdayPeriods, TwentyNinthFebruaryFallsOnTheTwentyEighthInACommonYear)
{
    persons({"2000-02-29", "1999-03-01", "1998-02-27"}, day(2023, 2, 28));
    // 2023 has no 29 February, so person 1 counts on the 28th and is listed with zero days. One
    // more day brings in 1 March, person 2.
    EXPECT_EQ(listed(0, day(2023, 2, 28), 0), "1");
    EXPECT_EQ(listed(0, day(2023, 2, 28), 1), "1,2");
    // In 2024 the day exists: on the 28th nobody is due, and one day ahead reaches the 29th but
    // not yet 1 March. Person 3, on the 27th, is already past in both years.
    persons({"2000-02-29", "1999-03-01", "1998-02-27"}, day(2024, 2, 28));
    EXPECT_EQ(listed(0, day(2024, 2, 28), 0), "");
    EXPECT_EQ(listed(0, day(2024, 2, 28), 1), "1");
}

TEST_F(BirthdayPeriods, ComingDaysListWhatTheDayAloneListsWhicheverDayTheColumnWasComputedOn)
{
    // One person for every month and day; the column computed on one day, the list opened on
    // another (the column may be from an earlier day or year when the list opens).
    std::string insert = "BEGIN;";
    int id = 0;
    for (int month = 1; month <= 12; ++month)
        for (int d = 1; d <= win::daysInMonth(2000, month); ++d) {
            char birthdate[40];
            std::snprintf(birthdate, sizeof birthdate, "%04d-%02d-%02d", month == 2 && d == 29 ? 1996 : 1970 + month,
                          month, d);
            insert += "INSERT INTO PERSON (PERSONID, ADDRESSID, BIRTHDATE) VALUES (" + std::to_string(++id) + ", 1, '" +
                      birthdate + "');";
        }
    // One more person has a time behind the date, so the month-day condition is also tried on a
    // birthdate that is longer than ten characters. He falls on the last day of the year, at the
    // edge of a range.
    insert += "INSERT INTO PERSON (PERSONID, ADDRESSID, BIRTHDATE) VALUES (" + std::to_string(++id) +
              ", 1, '1985-12-31 00:00:00'); COMMIT;";
    ASSERT_EQ(addresstest::runScript(db, "DELETE FROM PERSON;" + insert), "");
    const win::SystemTime dates[] = {day(2023, 1, 1),  day(2023, 2, 28), day(2023, 3, 1), day(2023, 12, 31),
                                     day(2024, 1, 1),  day(2024, 2, 28), day(2024, 2, 29), day(2024, 3, 1),
                                     day(2024, 7, 15), day(2024, 12, 30), day(2024, 12, 31), day(2025, 6, 30)};
    // Runs from today alone to well over a year. The values from 362 to 366 lie around the length
    // at which a range covers the whole calendar and a month-day condition can no longer narrow
    // it.
    const int reminders[] = {0, 1, 6, 7, 30, 58, 180, 300, 362, 363, 364, 365, 366, 400, 729, 999};
    // Counts the filters that carry the extra condition. Without this count the comparison below
    // would also pass if the condition were never added. Twelve computed days times twelve opened
    // days give 144 pairs, and the eight reminders from 0 to 300 must each be narrowed in every
    // pair, which makes at least 1152.
    int narrowed = 0;
    for (const win::SystemTime& computed : dates) {
        std::string update = "BEGIN;";
        // Id and birthdate come back joined by a bar, so the row is split at the first one. The
        // updates are gathered into one script and run in a single transaction.
        for (const std::string& row : addresstest::rows(db, "select personid || '|' || birthdate from person")) {
            const std::size_t bar = row.find('|');
            const auto birthdate = addresscore::ParseBirthdate(row.substr(bar + 1));
            ASSERT_TRUE(birthdate) << row;
            update += "UPDATE PERSON SET BIRTHDATE_DAY = " +
                      std::to_string(*addresscore::RelativeBirthdayDay(birthdate->month, birthdate->day, computed)) +
                      " WHERE PERSONID = " + row.substr(0, bar) + ";";
        }
        ASSERT_EQ(addresstest::runScript(db, update + "COMMIT;"), "");
        for (const win::SystemTime& opened : dates) {
            const int dayOfYear = addresscore::BirthdayYearOf(opened).dayOfYear;
            for (int reminderDays : reminders) {
                SCOPED_TRACE(win::formatMessage("computed %1!d!-%2!d!-%3!d!, opened %4!d!-%5!d!-%6!d!, %7!d! days",
                                                {computed.year, computed.month, computed.day, opened.year,
                                                 opened.month, opened.day, reminderDays}));
                // Has to stay the same text as the day range in PeriodFilter, because the length
                // comparison below takes everything beyond it for the month-day condition.
                const std::string dayAlone = win::formatMessage(" and birthdate_day >= %1!d! and birthdate_day <= %2!d!",
                                                                {dayOfYear, dayOfYear + reminderDays});
                const std::string filter = PeriodFilter(0, dayOfYear, reminderDays);
                narrowed += filter.size() > dayAlone.size() ? 1 : 0;
                // Both queries use the same order, so the lists must agree in sequence as well as
                // in content, whichever index the database goes through.
                EXPECT_EQ(addresstest::rows(db, "select personid from person where 1=1" + filter + kBirthdayOrder),
                          addresstest::rows(db, "select personid from person where 1=1" + dayAlone + kBirthdayOrder));
            }
        }
    }
    // The month-day condition is there for every range shorter than some 362 days.
    EXPECT_GE(narrowed, 144 * 8);
}

TEST_F(BirthdayPeriods, ComingDaysSeekThroughTheMonthDayIndex)
{
    // The three ranges lie inside the year (100 to 130), across its end (360 to 370) and close to
    // its start (3 to 10), since the month-day condition may take another form when it wraps
    // around.
    for (const auto& [dayOfYear, reminderDays] : {std::pair{100, 30}, std::pair{360, 10}, std::pair{3, 7}}) {
        SCOPED_TRACE(dayOfYear);
        std::string plan;
        for (const std::string& row : addresstest::rows(db, "explain query plan select personid from person where 1=1" +
                                                                PeriodFilter(0, dayOfYear, reminderDays) +
                                                                kBirthdayOrder))
            plan += row + "\n";
        // Finding the index name is not enough on its own: a condition made of several parts could
        // use the index for one and read the whole table for another, so a scan is ruled out as
        // well.
        EXPECT_NE(plan.find("USING INDEX PERSON_BIRTHDATE_MONTHDAY"), std::string::npos) << plan;
        EXPECT_EQ(plan.find("SCAN person"), std::string::npos) << plan;
    }
}

TEST(BirthdayOwner, ReadRightsGiveTheOwnerCondition)
{
    // Gives the reader two groups, so that the expected GROUPID = 7 shows that the second one, 9,
    // is left out.
    const auto reader = [](std::initializer_list<Right> rights) {
        LoginInfo login;
        login.UserId = 5;
        login.GroupIds[0] = 7;
        login.GroupIds[1] = 9;
        for (Right right : rights)
            login.Set(right, true);
        return login;
    };
    struct Case {
        const char* name;
        LoginInfo login;
        const char* condition;
    };
    // In the first case AllRead outweighs OwnRead and no condition is left. In the last one the
    // user may edit his own records but has no read right, and so sees nobody.
    const Case cases[] = {
        {"all", reader({Right::AllRead, Right::OwnRead}), ""},
        {"own", reader({Right::OwnRead}), " AND (USERID = 5) "},
        {"group", reader({Right::GroupRead}), " AND (GROUPID = 7) "},
        {"own and group", reader({Right::OwnRead, Right::GroupRead}), " AND (USERID = 5 OR GROUPID = 7) "},
        {"none", reader({Right::OwnEdit}), " AND (1=0) "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OwnerCondition(&c.login, false), c.condition);
    }
    // A missing login is treated like a user without read rights. With filterEmpty set the
    // condition comes without the leading AND, ready to stand first.
    EXPECT_EQ(OwnerCondition(nullptr, true), " (1=0) ");
}

TEST(BirthdayReminder, StoredTextReadsAsAtoiAndThousandSwitchesOff)
{
    struct Case {
        std::optional<std::string> stored;
        int list;
        int dialog;
    };
    // 1500 shows where the two readers part: the list takes it as off, the dialog keeps the
    // number. The eleven nines are clamped to 2147483647, which is above 1000 and so is off for
    // the list too. A negative number such as -3 passes through both unchanged.
    const Case cases[] = {
        {std::nullopt, -1, 1000}, {"1000", -1, 1000}, {"1500", -1, 1500}, {"999", 999, 999},
        {"14", 14, 14},           {"  12 days", 12, 12}, {"-3", -3, -3}, {"abc", 0, 0},
        {"", 0, 0},               {"+7", 7, 7},        {"99999999999", -1, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("<missing>"));
        EXPECT_EQ(ListReminderDays(c.stored), c.list);
        EXPECT_EQ(DialogReminderDays(c.stored), c.dialog);
    }
}

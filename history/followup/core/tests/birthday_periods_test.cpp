// The birthday list's periods run on a real database whose BIRTHDATE_DAY is filled as at start,
// across a year end and for 29 February in a year without it; the owner condition for each kind
// of reader; and the reminder setting's number reading with 1000 as "off".
#include "history/followup/core/birthday_periods.h"

#include "base/rights/login_info.h"
#include "records/address/core/birthday_days.h"
#include "records/address/core/tests/address_test_support.h"

#include <gtest/gtest.h>

using namespace followup;
using apprights::LoginInfo;
using apprights::Right;

namespace {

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
        ASSERT_EQ(addresstest::runScript(db, "DELETE FROM PERSON;"), "");
        int id = 0;
        for (const std::string& birthdate : birthdates) {
            const auto parsed = addresscore::ParseBirthdate(birthdate);
            ASSERT_TRUE(parsed);
            const auto day = addresscore::RelativeBirthdayDay(parsed->month, parsed->day, today);
            ASSERT_TRUE(day);
            ASSERT_EQ(addresstest::runScript(db, "INSERT INTO PERSON (PERSONID, ADDRESSID, BIRTHDATE, BIRTHDATE_DAY) "
                                                 "VALUES (" + std::to_string(++id) + ", 1, '" + birthdate + "', " +
                                                     std::to_string(*day) + ");"),
                      "");
        }
    }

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
    EXPECT_EQ(listed(0, day(2023, 12, 28), 7), "2,5,1");
    EXPECT_EQ(listed(0, day(2023, 12, 28), 0), "2");
    EXPECT_EQ(listed(0, day(2023, 12, 28), -1), "");  // no reminder: nobody
    EXPECT_EQ(listed(1, day(2023, 12, 28), -1), "1,3");
    EXPECT_EQ(listed(12, day(2023, 12, 28), 7), "2,5,4");  // 27 December comes next year
    EXPECT_EQ(listed(2, day(2023, 12, 28), 7), "6");
    EXPECT_EQ(listed(13, day(2023, 12, 28), 7), "2,5,1,3,6,4");
    EXPECT_EQ(listed(14, day(2023, 12, 28), 7), "");
}

TEST_F(BirthdayPeriods, TwentyNinthFebruaryFallsOnTheTwentyEighthInACommonYear)
{
    persons({"2000-02-29", "1999-03-01", "1998-02-27"}, day(2023, 2, 28));
    EXPECT_EQ(listed(0, day(2023, 2, 28), 0), "1");
    EXPECT_EQ(listed(0, day(2023, 2, 28), 1), "1,2");
    persons({"2000-02-29", "1999-03-01", "1998-02-27"}, day(2024, 2, 28));
    EXPECT_EQ(listed(0, day(2024, 2, 28), 0), "");
    EXPECT_EQ(listed(0, day(2024, 2, 28), 1), "1");
}

TEST(BirthdayOwner, ReadRightsGiveTheOwnerCondition)
{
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
    EXPECT_EQ(OwnerCondition(nullptr, true), " (1=0) ");
}

TEST(BirthdayReminder, StoredTextReadsAsAtoiAndThousandSwitchesOff)
{
    struct Case {
        std::optional<std::string> stored;
        int list;
        int dialog;
    };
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

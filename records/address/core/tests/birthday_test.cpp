// Relative birthday days and the birthday thread on a real address database with a fixed
// "today": the column it writes, the setting "DayOfYear" and the reminder it reports.
#include "records/address/core/birthday_day_store.h"
#include "records/address/core/birthday_days.h"
#include "records/address/core/birthday_index.h"
#include "records/address/core/birthday_recalc.h"

#include "address_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>

using namespace addresscore;
using namespace std::chrono_literals;

namespace {

win::SystemTime day(int year, int month, int d) {
    win::SystemTime t;
    t.year = year;
    t.month = month;
    t.day = d;
    return t;
}

TEST(BirthdayDays, RelativeDayCountsFromTheFirstOfJanuaryAndWrapsPastBirthdays) {
    const win::SystemTime march1st = day(2023, 3, 1);  // day 59 of a year of 365 days
    EXPECT_EQ(BirthdayYearOf(march1st).dayOfYear, 59);
    EXPECT_EQ(BirthdayYearOf(march1st).yearLength, 365);
    EXPECT_EQ(BirthdayYearOf(day(2024, 12, 31)).dayOfYear, 365);
    EXPECT_EQ(BirthdayYearOf(day(2024, 1, 1)).yearLength, 366);

    struct Case {
        win::SystemTime today;
        int month;
        int dayOfMonth;
        std::optional<int> relative;
    };
    const std::vector<Case> cases = {
        {march1st, 3, 5, 63},
        {march1st, 3, 1, 59},             // today
        {march1st, 2, 28, 58 + 365},      // yesterday
        {march1st, 1, 1, 365},
        {march1st, 12, 31, 364},
        {march1st, 2, 29, 58 + 365},      // no 29 February this year: the 28th
        {day(2024, 3, 1), 2, 29, 59 + 366},
        {day(2024, 2, 1), 2, 29, 59},
        {march1st, 2, 30, std::nullopt},
        {march1st, 13, 1, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RelativeBirthdayDay(c.month, c.dayOfMonth, c.today), c.relative)
            << c.today.year << ": " << c.month << "/" << c.dayOfMonth;
}

TEST(BirthdayDays, ReminderSettingAndDueRule) {
    const BirthdayYear year{59, 365};
    EXPECT_EQ(ReminderDays(std::string("7"), year), 7);
    EXPECT_EQ(ReminderDays(std::string(" 12 days"), year), 12);
    EXPECT_EQ(ReminderDays(std::string("729"), year), 729);
    EXPECT_EQ(ReminderDays(std::string("730"), year), std::nullopt);
    EXPECT_EQ(ReminderDays(std::string("1000"), year), std::nullopt);
    EXPECT_EQ(ReminderDays(std::nullopt, year), std::nullopt);
    EXPECT_EQ(ReminderDays(std::string("abc"), year), 0);

    EXPECT_TRUE(IsBirthdayDue(63, year, 7, true));
    EXPECT_FALSE(IsBirthdayDue(63, year, 3, true));
    EXPECT_FALSE(IsBirthdayDue(63, year, 7, false));
    EXPECT_TRUE(IsBirthdayDue(59, year, 0, true));  // today
    EXPECT_FALSE(IsBirthdayDue(58 + 365, year, 7, true));

    EXPECT_EQ(ParseBirthdate("1980-03-05")->month, 3);
    EXPECT_EQ(ParseBirthdate("1980-03-05 00:00:00.000")->day, 5);
    EXPECT_EQ(ParseBirthdate("05.03.1980"), std::nullopt);
}

class BirthdayThread : public ::testing::Test {
protected:
    void SetUp() override {
        addresstest::createAddressDatabase(folder.path() + "address.db");
        db.SetDatabaseFile(folder.path() + "address.db");
        ASSERT_TRUE(db.Connect());
        ASSERT_EQ(addresstest::runScript(db, R"(
            INSERT INTO PERSON (PERSONID, BIRTHDATE, BIRTHDATE_REMIND, BIRTHDATE_DAY) VALUES (1, '1980-03-05', 1, 5);
            INSERT INTO PERSON (PERSONID, BIRTHDATE, BIRTHDATE_REMIND, BIRTHDATE_DAY) VALUES (2, '1975-02-28', 1, 5);
            INSERT INTO PERSON (PERSONID, BIRTHDATE, BIRTHDATE_REMIND, BIRTHDATE_DAY) VALUES (3, NULL, 1, 5);
            INSERT INTO PERSON (PERSONID, BIRTHDATE, BIRTHDATE_REMIND, BIRTHDATE_DAY) VALUES (4, '1992-02-29', 0, 5);
            INSERT INTO PERSON (PERSONID, BIRTHDATE, BIRTHDATE_REMIND, BIRTHDATE_DAY) VALUES (5, 'unknown', 1, 5);
        )"), "");
    }

    // Runs the thread to its end with 1 March 2023 as today; the reports it made.
    std::vector<bool> run(const BirthdayChunks& chunks = {}) {
        addresstest::Reports<bool> reports;
        BirthdayRecalculation thread(DatabaseLocation::OfFile(folder.path() + "address.db"), settings,
                                     [&](bool due) { reports.add(due); }, {}, [] { return day(2023, 3, 1); });
        thread.SetChunks(chunks);
        EXPECT_TRUE(thread.Start());
        EXPECT_TRUE(thread.WaitFinished(10s));
        return reports.values();
    }

    addresstest::TempFolder folder;
    WTransaction db;
    win::RegistryKey settings{win::Hive::CurrentUser, "Software\\RUR\\rur.rorov"};
};

TEST_F(BirthdayThread, WritesRelativeDaysAndReportsADueReminder) {
    ASSERT_EQ(settings.setText(kBirthdateRemindDaysValue, "7"), win::RegStatus::Ok);
    EXPECT_EQ(run(), std::vector<bool>{true});
    EXPECT_EQ(addresstest::rows(db, "select personid, birthdate_day from person order by personid"),
              (std::vector<std::string>{"1|63", "2|423", "3|<null>", "4|423", "5|<null>"}));
    EXPECT_EQ(settings.text(kDayOfYearValue), "59");
}

// Every birthdate one may enter gets its day on both roads that write it, the birthday thread
// and a person's save, year 0001 (a birthday whose year is not known) included.
TEST_F(BirthdayThread, EveryBirthdateOneMayEnterGetsItsDayOnEachRoad) {
    ASSERT_EQ(addresstest::runScript(db, R"(
        INSERT INTO PERSON (PERSONID, BIRTHDATE, BIRTHDATE_REMIND) VALUES (6, '0001-01-01', 1);
        INSERT INTO PERSON (PERSONID, BIRTHDATE, BIRTHDATE_REMIND) VALUES (7, '0050-03-05 00:00:00.000', 1);
        INSERT INTO PERSON (PERSONID, BIRTHDATE, BIRTHDATE_REMIND) VALUES (8, '9999-12-31', 1);
        INSERT INTO PERSON (PERSONID, BIRTHDATE, BIRTHDATE_REMIND) VALUES (9, '0000-03-05', 1);
    )"), "");
    const std::vector<std::string> expected{"6|365", "7|63", "8|364", "9|<null>"};
    const std::string read = "select personid, birthdate_day from person where personid > 5 order by personid";
    ASSERT_EQ(settings.setText(kBirthdateRemindDaysValue, "7"), win::RegStatus::Ok);
    run();
    EXPECT_EQ(addresstest::rows(db, read), expected) << "the birthday thread";
    ASSERT_EQ(addresstest::runScript(db, "UPDATE PERSON SET BIRTHDATE_DAY = 5;"), "");
    for (std::int64_t person : {6, 7, 8, 9})
        EXPECT_TRUE(StoreBirthdayDay(db, person, day(2023, 3, 1))) << person;
    EXPECT_EQ(addresstest::rows(db, read), expected) << "a person's save";
}

TEST_F(BirthdayThread, NothingDueOutsideTheReminderDays) {
    ASSERT_EQ(settings.setText(kBirthdateRemindDaysValue, "3"), win::RegStatus::Ok);
    EXPECT_EQ(run(), std::vector<bool>{false});
    EXPECT_EQ(addresstest::value(db, "select birthdate_day from person where personid = 1"), "63");
}

TEST_F(BirthdayThread, NoReminderClearsTheColumnAndReportsNothing) {
    ASSERT_EQ(settings.setText(kBirthdateRemindDaysValue, "1000"), win::RegStatus::Ok);
    EXPECT_TRUE(run().empty());
    EXPECT_EQ(addresstest::value(db, "select count(*) from person where birthdate_day is not null"), "0");
    EXPECT_EQ(settings.text(kDayOfYearValue), "59");
}

TEST_F(BirthdayThread, WritesInChunksEachCommittedBeforeTheNext) {
    ASSERT_EQ(settings.setText(kBirthdateRemindDaysValue, "7"), win::RegStatus::Ok);
    std::string more;
    for (int id = 10; id < 30; ++id)
        more += "INSERT INTO PERSON (PERSONID, BIRTHDATE, BIRTHDATE_REMIND) VALUES (" + std::to_string(id) +
                ", '1980-12-24', 0);";
    ASSERT_EQ(addresstest::runScript(db, more), "");
    // Another connection that never waits: it gets the write lock between any two chunks, and
    // no chunk has written beyond its end yet.
    WTransaction other;
    other.SetDatabaseFile(folder.path() + "address.db");
    other.SetBusyTimeout(0);
    ASSERT_TRUE(other.Connect());
    std::vector<std::int64_t> ends;
    std::vector<std::string> writtenBeyond;
    bool writerGotIn = true;
    BirthdayChunks chunks;
    chunks.persons = 4;
    chunks.statementTime = 0ms;  // four at a time, however long a chunk takes
    chunks.pause = 0ms;
    chunks.afterChunk = [&](std::int64_t last) {
        ends.push_back(last);
        writerGotIn = writerGotIn && other.BeginImmediate() && other.Rollback();
        writtenBeyond.push_back(addresstest::value(
            other, "select count(*) from person where personid > " + std::to_string(last) +
                       " and (birthdate_day is not null or personid < 10)"));
    };
    addresstest::Reports<bool> reports;
    BirthdayRecalculation thread(DatabaseLocation::OfFile(folder.path() + "address.db"), settings,
                                 [&](bool due) { reports.add(due); }, {}, [] { return day(2023, 3, 1); });
    thread.SetChunks(chunks);
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(thread.WaitFinished(10s));

    // 25 persons, four at a time.
    EXPECT_EQ(ends, (std::vector<std::int64_t>{4, 12, 16, 20, 24, 28, 29}));
    EXPECT_TRUE(writerGotIn);
    // Before the first chunk's end person 5 still has its old day; afterwards nothing beyond.
    EXPECT_EQ(writtenBeyond, (std::vector<std::string>{"1", "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(reports.values(), std::vector<bool>{true});
    EXPECT_EQ(addresstest::value(db, "select count(*) from person where birthdate_day = 357"), "20");
    EXPECT_EQ(addresstest::rows(db, "select personid, birthdate_day from person where personid < 10 order by personid"),
              (std::vector<std::string>{"1|63", "2|423", "3|<null>", "4|423", "5|<null>"}));
}

// A clock that moves on by a step at every reading, and calls a hook of the test at each one
// (on the birthday thread, between two of its statements).
class SteppingClock final : public win::Clock {
public:
    TimePoint Now() const override {
        const int reading = ++readings;
        if (atReading)
            atReading(reading);
        std::lock_guard lock(mutex);
        now += step;
        return TimePoint{} + now;
    }
    WallTime WallNow() const override { return WallTime{}; }
    bool WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                   const std::function<bool()>& done) override {
        return Clock::Steady().WaitUntil(wake, lock, deadline, done);
    }

    void setStep(Duration duration) {
        std::lock_guard lock(mutex);
        step = duration;
    }
    std::function<void(int reading)> atReading;

private:
    mutable std::mutex mutex;
    mutable std::atomic<int> readings{0};
    Duration step{};
    mutable Duration now{};
};

// Persons 10 and on, born on 24 December (day 357 from 1 March 2023).
std::string personsFrom10(int count) {
    std::string sql;
    for (int id = 10; id < 10 + count; ++id)
        sql += "INSERT INTO PERSON (PERSONID, BIRTHDATE, BIRTHDATE_REMIND) VALUES (" + std::to_string(id) +
               ", '1980-12-24', 0);";
    return sql;
}

TEST_F(BirthdayThread, ChunksFollowTheTimeTheLastOneTook) {
    ASSERT_EQ(settings.setText(kBirthdateRemindDaysValue, "7"), win::RegStatus::Ok);
    ASSERT_EQ(addresstest::runScript(db, personsFrom10(40)), "");
    // The statements take no time until the chunk ending with person 18 is written, then 20 ms
    // each (twice the time aimed at) until the chunk ending with person 34, then none again.
    SteppingClock clock;
    std::vector<std::int64_t> ends;
    BirthdayChunks chunks;
    chunks.persons = 8;
    chunks.fewest = 2;
    chunks.statementTime = 10ms;
    chunks.writeTime = 10ms;
    chunks.pause = 0ms;
    chunks.clock = &clock;
    chunks.afterChunk = [&](std::int64_t last) {
        ends.push_back(last);
        if (last == 18)
            clock.setStep(20ms);
        if (last == 34)
            clock.setStep(0ms);
    };
    EXPECT_EQ(run(chunks), std::vector<bool>{true});

    // 45 persons (1..5, 10..49), every one with a day to write: two, four, eight at no time;
    // eight, four, two and two while slow; then two (sized while slow), four, eight and the last one.
    EXPECT_EQ(ends, (std::vector<std::int64_t>{2, 10, 18, 26, 30, 32, 34, 36, 40, 48, 49}));
    EXPECT_EQ(addresstest::value(db, "select count(*) from person where birthdate_day = 357"), "40");
    EXPECT_EQ(addresstest::rows(db, "select personid, birthdate_day from person where personid < 10 order by personid"),
              (std::vector<std::string>{"1|63", "2|423", "3|<null>", "4|423", "5|<null>"}));
}

// The commit flushes every page a chunk changed while the write lock is held: a written chunk
// is timed until its commit has let the lock go, so a slow flush keeps the next chunk small.
TEST_F(BirthdayThread, AWrittenChunkIsTimedUntilItsCommitLetTheWriteLockGo) {
    ASSERT_EQ(settings.setText(kBirthdateRemindDaysValue, "7"), win::RegStatus::Ok);
    ASSERT_EQ(addresstest::runScript(db, personsFrom10(20)), "");
    // At each reading of the clock another connection that never waits asks for the write lock.
    // Time passes only while nobody holds it: the statements take no time, the commit (and each
    // read) 20 ms.
    WTransaction other;
    other.SetDatabaseFile(folder.path() + "address.db");
    other.SetBusyTimeout(0);
    ASSERT_TRUE(other.Connect());
    SteppingClock clock;
    std::vector<bool> lockHeld;
    clock.atReading = [&](int) {
        const bool got = other.BeginImmediate();
        lockHeld.push_back(!got);
        if (got)
            other.Rollback();
        clock.setStep(got ? 20ms : 0ms);
    };
    std::vector<std::int64_t> ends;
    BirthdayChunks chunks;
    chunks.persons = 10;
    chunks.fewest = 1;
    chunks.statementTime = 100ms;
    chunks.writeTime = 10ms;
    chunks.pause = 0ms;
    chunks.clock = &clock;
    chunks.afterChunk = [&](std::int64_t last) { ends.push_back(last); };
    EXPECT_EQ(run(chunks), std::vector<bool>{true});

    // Every chunk took twice the time aimed at: each of the 25 persons is written on its own
    // (once person 5 is written, everybody up to person 9 has today's day).
    std::vector<std::int64_t> each = {1, 2, 3, 4, 9};
    for (std::int64_t id = 10; id < 30; ++id)
        each.push_back(id);
    EXPECT_EQ(ends, each);
    // A written chunk read the clock twice: holding the lock, then with the lock let go.
    EXPECT_EQ(static_cast<std::size_t>(std::count(lockHeld.begin(), lockHeld.end(), true)), ends.size());
    EXPECT_EQ(addresstest::value(db, "select count(*) from person where birthdate_day = 357"), "20");
}

TEST_F(BirthdayThread, APersonEditedBetweenTheReadAndTheWriteGetsTheDayOfItsNewBirthdate) {
    ASSERT_EQ(settings.setText(kBirthdateRemindDaysValue, "7"), win::RegStatus::Ok);
    WTransaction other;
    other.SetDatabaseFile(folder.path() + "address.db");
    ASSERT_TRUE(other.Connect());
    // The clock is read before and after each read of persons: the second reading comes after
    // the first chunk (persons 1..4, all with a day to write) was read and before it is written.
    SteppingClock clock;
    std::string edited = "not run";
    clock.atReading = [&](int reading) {
        if (reading == 2)
            edited = addresstest::runScript(other, R"(
                UPDATE PERSON SET BIRTHDATE = '1980-03-10' WHERE PERSONID = 2;
                UPDATE PERSON SET BIRTHDATE = '1980-03-05', BIRTHDATE_DAY = 63 WHERE PERSONID = 3;
            )");
    };
    BirthdayChunks chunks;
    chunks.persons = 4;
    chunks.statementTime = 0ms;
    chunks.pause = 0ms;
    chunks.clock = &clock;
    EXPECT_EQ(run(chunks), std::vector<bool>{true});
    EXPECT_EQ(edited, "");
    // Person 2 was read with 28 February and is written with its new 10 March; person 3 got its
    // day with its birthdate and keeps it.
    EXPECT_EQ(addresstest::rows(db, "select personid, birthdate_day from person order by personid"),
              (std::vector<std::string>{"1|63", "2|68", "3|63", "4|423", "5|<null>"}));
}

TEST_F(BirthdayThread, DaysToWriteFoundOverSeveralReadsAreWrittenTogether) {
    ASSERT_EQ(settings.setText(kBirthdateRemindDaysValue, "7"), win::RegStatus::Ok);
    ASSERT_EQ(addresstest::runScript(db, personsFrom10(20)), "");
    EXPECT_EQ(run(), std::vector<bool>{true});
    // The next run finds three days to write among 25 persons read four at a time.
    ASSERT_EQ(addresstest::runScript(db, R"(
        UPDATE PERSON SET BIRTHDATE_DAY = 1 WHERE PERSONID IN (11, 17, 28);
        CREATE TABLE WRITTEN (PERSONID INTEGER);
        CREATE TRIGGER PERSON_DAY_WRITTEN AFTER UPDATE OF BIRTHDATE_DAY ON PERSON
        BEGIN INSERT INTO WRITTEN VALUES (new.PERSONID); END;
    )"), "");
    std::vector<std::int64_t> ends;
    BirthdayChunks chunks;
    chunks.persons = 4;
    chunks.statementTime = 0ms;
    chunks.afterChunk = [&](std::int64_t last) { ends.push_back(last); };
    EXPECT_EQ(run(chunks), std::vector<bool>{true});
    // One transaction for the three, after the last read.
    EXPECT_EQ(ends, std::vector<std::int64_t>{29});
    EXPECT_EQ(addresstest::rows(db, "select personid from written order by personid"),
              (std::vector<std::string>{"11", "17", "28"}));
    EXPECT_EQ(addresstest::value(db, "select count(*) from person where birthdate_day = 357"), "20");
}

TEST_F(BirthdayThread, OnlyDaysThatChangeAreWritten) {
    ASSERT_EQ(settings.setText(kBirthdateRemindDaysValue, "7"), win::RegStatus::Ok);
    ASSERT_EQ(addresstest::runScript(db, R"(
        INSERT INTO PERSON (PERSONID, BIRTHDATE, BIRTHDATE_REMIND, BIRTHDATE_DAY) VALUES (6, '1970-06-01', 0, 151);
        CREATE TABLE WRITTEN (PERSONID INTEGER);
        CREATE TRIGGER PERSON_DAY_WRITTEN AFTER UPDATE OF BIRTHDATE_DAY ON PERSON
        BEGIN INSERT INTO WRITTEN VALUES (new.PERSONID); END;
    )"), "");
    EXPECT_EQ(run(), std::vector<bool>{true});
    // Person 6 had today's day already.
    EXPECT_EQ(addresstest::rows(db, "select personid from written order by personid"),
              (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    ASSERT_EQ(addresstest::runScript(db, "DELETE FROM WRITTEN;"), "");
    // The same day again: nothing to write.
    EXPECT_EQ(run(), std::vector<bool>{true});
    EXPECT_EQ(addresstest::value(db, "select count(*) from written"), "0");
}

TEST_F(BirthdayThread, AnOlderDatabaseGetsTheMonthDayIndexInsteadOfTheDayIndexOnce) {
    ASSERT_EQ(settings.setText(kBirthdateRemindDaysValue, "7"), win::RegStatus::Ok);
    ASSERT_EQ(addresstest::runScript(db, R"(
        DROP INDEX PERSON_BIRTHDATE_MONTHDAY;
        CREATE INDEX PERSON_BIRTHDATE_DAY ON PERSON (BIRTHDATE_DAY);
        ANALYZE;
    )"), "");
    const std::string indexes = "select name from sqlite_master where type = 'index' and name like 'PERSON_BIRTH%'";
    EXPECT_EQ(run(), std::vector<bool>{true});
    EXPECT_EQ(addresstest::rows(db, indexes), std::vector<std::string>{"PERSON_BIRTHDATE_MONTHDAY"});
    // The file had statistics: the new index has its own.
    EXPECT_EQ(addresstest::value(db, "select count(*) from sqlite_stat1 where idx = 'PERSON_BIRTHDATE_MONTHDAY'"), "1");
    EXPECT_EQ(addresstest::rows(db, "select personid, birthdate_day from person order by personid"),
              (std::vector<std::string>{"1|63", "2|423", "3|<null>", "4|423", "5|<null>"}));
    // Later starts find it there and write nothing to the schema.
    EXPECT_EQ(EnsureBirthdayIndex(db), BirthdayIndexUpgrade::Current);
    db.Disconnect();
    db.SetAccessMode(WTransaction::AccessMode::ReadOnly);
    ASSERT_TRUE(db.Connect());
    EXPECT_EQ(EnsureBirthdayIndex(db), BirthdayIndexUpgrade::Skipped);
}

TEST_F(BirthdayThread, MissingDatabaseChangesNothingAndReportsNothing) {
    ASSERT_EQ(settings.setText(kBirthdateRemindDaysValue, "7"), win::RegStatus::Ok);
    addresstest::Reports<bool> reports;
    BirthdayRecalculation thread(DatabaseLocation::OfFile(folder.path() + "missing.db"), settings,
                                 [&](bool due) { reports.add(due); });
    ASSERT_TRUE(thread.Start());
    EXPECT_TRUE(thread.WaitFinished(10s));
    EXPECT_TRUE(reports.values().empty());
    EXPECT_FALSE(settings.text(kDayOfYearValue));
}

}  // namespace

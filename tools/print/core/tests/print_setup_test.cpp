// The installation side of printing and the daily periods: the program's registration and the
// default templates, both keeping what is there, the version adjustment of the template files, the runner of real
// processes killing a running program, and the periods counted from the local date.
#include "base/testsupport/temp_dir.h"
#include "platform/win/files.h"
#include "platform/win/registry.h"
#include "tools/print/core/daily_period.h"
#include "tools/print/core/print_templates.h"
#include "tools/print/core/report_runner.h"
#include "tools/print/core/report_setup.h"
#include "tools/print/core/word_print.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <condition_variable>
#include <mutex>

using namespace printcore;
using namespace std::chrono;

namespace {

// Checks registration, default templates and version adjustment against a registry and template
// files in a temporary folder, the process runner against a real child process, and the daily
// periods against fixed dates. The registry tests each call useSystemFolders with a folder of
// their own before they touch a key. The period tests pass the current day in as a value, so their
// results do not depend on the day they run; the last one puts the generated condition to SQLite.
TEST(PrintSetup, RegistrationFillsOnlyWhatIsMissing)
{
    testsupport::TempDir dir;
    testsupport::useSystemFolders(dir);
    ASSERT_TRUE(RegisterReportProgram("/opt/rur/"));
    EXPECT_EQ(FindReportProgram(), "/opt/rur/rur.writer");
    EXPECT_EQ(win::RegistryKey(win::Hive::LocalMachine, kVersionKey).text(""), kRegisteredVersion);
    // This command has neither quotes nor the "/n" that the registration writes, and it still has
    // to be found and left alone by the second registration.
    win::RegistryKey(win::Hive::LocalMachine, kProgramCommandKey).setText("", "/elsewhere/rur.writer");
    ASSERT_TRUE(RegisterReportProgram("/opt/rur/"));
    EXPECT_EQ(FindReportProgram(), "/elsewhere/rur.writer");
}

TEST(PrintSetup, DefaultTemplatesFillOnlyWhatIsMissing)
{
    testsupport::TempDir dir;
    testsupport::useSystemFolders(dir);
    const win::RegistryKey key(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov");
    ASSERT_EQ(key.create(), win::RegStatus::Ok);
    key.setText("PersonDefaultPrintTemplate", "Visitenkarte");
    // An empty value counts as missing and is filled, unlike the chosen name above.
    key.setText("EmailDefaultPrintTemplate", "");
    ASSERT_TRUE(WriteMissingDefaultTemplates(key, 9));
    EXPECT_EQ(key.text("PersonDefaultPrintTemplate"), "Visitenkarte");
    EXPECT_EQ(key.text("EmailDefaultPrintTemplate"), "~EMail");
    EXPECT_EQ(key.text("BirthdateDefaultPrintTemplate"), "~Geburtstagsliste");
    EXPECT_EQ(key.text("ReportDailyDefaultPrintTemplate"), "~Tagesbericht");
    // The language number 9 gives the English name; the next test shows that 7 gives "Adresse".
    EXPECT_EQ(key.text("AddressDefaultPrintTemplate"), "Address");
}

// Each language's folder holds the address letter under its own name: a switch of language
// moves the shipped default along and keeps a name somebody chose.
TEST(PrintSetup, TheAddressDefaultFollowsTheLanguageUnlessChosen)
{
    testsupport::TempDir dir;
    testsupport::useSystemFolders(dir);
    const win::RegistryKey key(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov");
    ASSERT_EQ(key.create(), win::RegStatus::Ok);
    ASSERT_TRUE(WriteMissingDefaultTemplates(key, 7));
    EXPECT_EQ(key.text("AddressDefaultPrintTemplate"), "Adresse");
    ASSERT_TRUE(WriteMissingDefaultTemplates(key, 9));
    EXPECT_EQ(key.text("AddressDefaultPrintTemplate"), "Address");
    // Going back to 7 shows that the name moves in both directions, since either shipped name
    // counts as not chosen.
    ASSERT_TRUE(WriteMissingDefaultTemplates(key, 7));
    EXPECT_EQ(key.text("AddressDefaultPrintTemplate"), "Adresse");
    // This is neither of the two shipped names, so it is taken as somebody's choice and stays.
    key.setText("AddressDefaultPrintTemplate", "Serienbrief");
    ASSERT_TRUE(WriteMissingDefaultTemplates(key, 9));
    EXPECT_EQ(key.text("AddressDefaultPrintTemplate"), "Serienbrief");
}

TEST(PrintSetup, TheVersionAdjustmentRenamesAndDeletesAsTheVersionNeeds)
{
    struct Case {
        const char* version;  // nullptr: none registered
        std::vector<std::string> kept;
        const char* message;
    };
    // Each entry of kept is a path and the content expected there. The contents tell where a file
    // came from: under version 8 PhoneList.htm changes from "new" to "97" because the WORD97 file
    // was renamed over it, and under version 11 the macro template changes from "old" to "2002".
    // The first version is in lower case to show that case is ignored.
    const std::vector<Case> cases = {
        {"word.application.8", {"english/PhoneList.htm=97"}, ""},
        {"Word.Application.9", {"english/PhoneList.htm=new", "english/rur.rorov.Normal.dot=old"}, ""},
        {"Word.Application.11", {"english/PhoneList.htm=new", "english/rur.rorov.Normal.dot=2002"}, ""},
        {"Word.Application.99", {"english/PhoneList.htm=new", "english/rur.rorov.Normal.dot=2002"}, "<contact_unknownword>"},
        {nullptr, {"english/PhoneList.htm=new", "english/PhoneList.WORD97.htm=97"}, "<contact_noword>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version ? c.version : "none");
        testsupport::TempDir dir;
        testsupport::useSystemFolders(dir);
        const std::string folder = dir.path() + "PrintTemplates/";
        testsupport::writeFile(folder + "english/PhoneList.htm", "new");
        testsupport::writeFile(folder + "english/PhoneList.WORD97.htm", "97");
        testsupport::writeFile(folder + "english/rur.rorov.Normal.dot", "old");
        testsupport::writeFile(folder + "english/rur.rorov.Normal.WORD2002.dot", "2002");
        if (c.version) {
            // Without a version the key is not even created, which is how the last case reaches
            // the "noword" message.
            win::RegistryKey(win::Hive::LocalMachine, kVersionKey).create();
            win::RegistryKey(win::Hive::LocalMachine, kVersionKey).setText("", c.version);
        }
        std::vector<std::string> messages;
        PrintUi ui;
        ui.text = [](const std::string& tag) { return "<" + tag + ">"; };
        ui.message = [&](const std::string& text) { messages.push_back(text); };
        AdjustTemplatesToVersion(dir.path(), ui);
        for (const std::string& kept : c.kept) {
            // In "english/PhoneList.htm=97" the sign is at index 21, so the first 21 characters
            // are the path and the content starts at 22.
            const std::size_t is = kept.find('=');
            EXPECT_EQ(testsupport::readFile(folder + kept.substr(0, is)), kept.substr(is + 1)) << kept;
        }
        // Versions 9, 11 and the unknown one delete the WORD97 document, while it stays when no
        // version is registered.
        if (c.version && std::string(c.version) != "word.application.8") {
            EXPECT_FALSE(win::pathExists(folder + "english/PhoneList.WORD97.htm"));
        }
        // An empty text in the case means that no message at all may appear.
        EXPECT_EQ(messages, *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
}

TEST(PrintSetup, TheProcessRunnerKillsARunningProgramAndReportsItsEnd)
{
    const auto runner = MakeProcessRunner();
    std::string error;
    // The program would sleep for 600 seconds, ten times the bound below, so an end seen within
    // that bound can only come from the kill.
    const auto process = runner->Start("/bin/sleep", {"600"}, &error);
    ASSERT_TRUE(process) << error;
    std::mutex mutex;
    std::condition_variable wake;
    bool ended = false;
    process->NotifyEnd([&] {
        std::lock_guard lock(mutex);
        ended = true;
        wake.notify_all();
    });
    // Called without holding the mutex, because the notice takes it and may run on another thread
    // or on this one.
    process->Terminate();
    std::unique_lock lock(mutex);
    // The bound only guards against a hang; the end is reported as soon as the kill lands.
    EXPECT_TRUE(wake.wait_for(lock, seconds(60), [&] { return ended; }));
    // A program that does not exist gives null instead of a process.
    EXPECT_FALSE(runner->Start("/nonexistent/rur.writer", {}, &error));
}

TEST(DailyPeriod, PeriodsCountFromTheLocalDate)
{
    struct Case {
        year_month_day today;
        DailyPeriod period;
        const char* from;
        const char* to;
    };
    // Weeks run from Monday to Sunday: 5 May 2024 is a Sunday and closes the week begun on 29
    // April, and the next day opens a new one. The other rows cross the leap day of 2024, the turn
    // of the year and the end of February 2023.
    const std::vector<Case> cases = {
        {2024y / 5 / 5, DailyPeriod::ThisWeek, "29.04.2024", "05.05.2024"},
        {2024y / 5 / 5, DailyPeriod::LastWeek, "22.04.2024", "28.04.2024"},
        {2024y / 5 / 6, DailyPeriod::ThisWeek, "06.05.2024", "12.05.2024"},
        {2024y / 3 / 15, DailyPeriod::ThisMonth, "01.03.2024", "31.03.2024"},
        {2024y / 3 / 15, DailyPeriod::LastMonth, "01.02.2024", "29.02.2024"},
        {2025y / 1 / 10, DailyPeriod::LastMonth, "01.12.2024", "31.12.2024"},
        {2023y / 3 / 1, DailyPeriod::Yesterday, "28.02.2023", "28.02.2023"},
        {2023y / 3 / 1, DailyPeriod::Today, "01.03.2023", "01.03.2023"},
    };
    for (const Case& c : cases) {
        const DateRange range = PeriodRange(c.period, c.today);
        EXPECT_EQ(BoxDate(range.from), c.from) << BoxDate(c.today);
        EXPECT_EQ(BoxDate(range.to), c.to) << BoxDate(c.today);
    }
    // The whole of each day: from the first day alone, which sorts before each of its stored
    // times, up to the last day's last instant.
    EXPECT_EQ(DailyCondition(2024y / 5 / 3, 2024y / 5 / 3),
              "(report.datecreated >= '2024-05-03' and report.datecreated <= '2024-05-03 23:59:59.999')");
    year_month_day day;
    EXPECT_TRUE(ParseBoxDate("29.02.2024", day));
    EXPECT_EQ(day, 2024y / 2 / 29);
    // Slashes are accepted as well as dots, and year 1 is the earliest year.
    EXPECT_TRUE(ParseBoxDate("01/01/0001", day));
    EXPECT_EQ(day, 1y / 1 / 1);
    // Refused are an empty box, single-digit parts, letters, days the month does not have, month
    // 0, year 0 and a negative year.
    for (const char* bad : {"", "29.02.2023", "1.2.2024", "aa.bb.cccc", "31.04.2024", "24.00.2026", "00.00.0000",
                            "31.12.0000", "25.11.-4714"})
        EXPECT_FALSE(ParseBoxDate(bad, day)) << bad;
}

// What the print button finds in the two boxes: a period (one day too), a box holding no date (the
// from-box named first), an empty box, or
// a from-date after the to-date, by a day or by a year.
TEST(DailyPeriod, APeriodNeedsTwoDatesTheFirstNotAfterTheSecond)
{
    struct Case {
        const char* from;
        const char* to;
        PeriodEntry entry;
    };
    // The rows fix which finding wins. An unreadable from-box is named even when the to-box is
    // empty or wrong too, an empty box next to a readable one gives NoDate, and the order of the
    // dates matters only once both are valid.
    const Case cases[] = {
        {"01.05.2024", "03.05.2024", PeriodEntry::Ready},    {"03.05.2024", "03.05.2024", PeriodEntry::Ready},
        {"04.05.2024", "03.05.2024", PeriodEntry::Reversed}, {"03.05.2025", "04.05.2024", PeriodEntry::Reversed},
        {"31.12.9999", "01.01.0001", PeriodEntry::Reversed}, {"", "03.05.2024", PeriodEntry::NoDate},
        {"04.05.2024", "31.02.2024", PeriodEntry::ToInvalid}, {"32.13.1999", "03.05.2024", PeriodEntry::FromInvalid},
        {"04.05", "", PeriodEntry::FromInvalid},             {"32.13.1999", "31.02.2024", PeriodEntry::FromInvalid},
        {"03.05.2024", "", PeriodEntry::NoDate},             {"", "", PeriodEntry::NoDate},
    };
    for (const Case& c : cases) {
        DateRange range;
        EXPECT_EQ(ReadPeriod(c.from, c.to, range), c.entry) << c.from << " - " << c.to;
        // The range is looked at only for a usable period; for the other findings nothing is
        // expected of it.
        if (c.entry == PeriodEntry::Ready) {
            EXPECT_EQ(BoxDate(range.from), c.from);
            EXPECT_EQ(BoxDate(range.to), c.to);
        }
    }
}

// The condition run on stored entries: each period finds the entries of its days, the whole last
// day and 31 December 9999 included.
TEST(DailyPeriod, TheConditionFindsEveryEntryOfItsDays)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // Entries 1 and 5 lie just outside 3 May 2024, one on each side, and entries 2 and 4 are its
    // first and last instants. Entry 3 has no milliseconds, as some stored times do not.
    ASSERT_EQ(sqlite3_exec(db,
                           "create table report (reportid integer, datecreated text);"
                           "insert into report values (1, '2024-05-02 23:59:59.999'), (2, '2024-05-03 00:00:00.000'),"
                           " (3, '2024-05-03 23:59:30'), (4, '2024-05-03 23:59:59.999'), (5, '2024-05-04 00:00:00'),"
                           " (6, '9999-12-31 23:59:59'), (7, '0001-01-01 08:00:00.000');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const auto found = [db](year_month_day from, year_month_day to) {
        // The inner query sorts the numbers before they are joined, so the result can be compared
        // with a fixed text.
        const std::string sql =
            "select group_concat(reportid) from (select reportid from report where " + DailyCondition(from, to) +
            " order by reportid)";
        sqlite3_stmt* statement = nullptr;
        std::string ids;
        // group_concat gives NULL when no row matches, which leaves ids empty. A statement that
        // fails does the same, and since no case expects an empty list, it shows up as a mismatch.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW &&
            sqlite3_column_text(statement, 0))
            ids = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        // Also reached when preparing failed; SQLite accepts a null statement here.
        sqlite3_finalize(statement);
        return ids;
    };
    struct Case {
        year_month_day from;
        year_month_day to;
        const char* ids;
    };
    // The dates are compared as text. Entry 4 equals the upper bound of 3 May and is included;
    // entry 6 is included because '9999-12-31 23:59:59' is the beginning of its bound and so sorts
    // before it. Entry 7 is found only if the year is written with four digits, as 0001.
    const Case cases[] = {
        {2024y / 5 / 3, 2024y / 5 / 3, "2,3,4"},
        {2024y / 5 / 2, 2024y / 5 / 3, "1,2,3,4"},
        {2024y / 5 / 4, 9999y / 12 / 31, "5,6"},
        {1y / 1 / 1, 9999y / 12 / 31, "1,2,3,4,5,6,7"},
        {1y / 1 / 1, 1y / 1 / 1, "7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(found(c.from, c.to), c.ids) << BoxDate(c.from) << " - " << BoxDate(c.to);
    sqlite3_close(db);
}

}  // namespace

// The dialect adapter: statement translation, LIKE with the dialect's meaning, the case fold
// and the registered functions, on a raw SQLite connection as tools use it.
#include "platform/data/dialect.h"
#include "platform/win/clock.h"

#include "test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <vector>

namespace {

// Tests the dialect adapter in two layers: first the plain functions that rewrite or match text,
// driven by tables of input and expected result, then the same rules through SQL on an in-memory
// database with the adapter registered. Both layers run kLikeCases, so the matcher and the LIKE
// operator must agree on its rows. The last tests set a program clock that steps at each wall-time
// reading, so that its counter tells how often a statement asked for the time.
struct Translation {
    const char* written;
    const char* prepared;
};

TEST(TranslateStatement, ResolvesLiteralEscapesAndOwnerPrefixOnly) {
    // The raw strings hold backslashes as the statement has them. An escape takes exactly two hex
    // digits, so \x62c is b followed by c, while \x4 and \x00 stay as written. The owner prefix
    // goes only where it stands as an owner of its own: not inside a literal or comment, not
    // behind another dot as in x.DBA.y, not as the tail of MYDBA, and not within the single quoted
    // name "DBA.q".
    const Translation cases[] = {
        {R"(select 'O\x27Brien')", "select 'O''Brien'"},
        {R"(select 'a\x5Cb')", R"(select 'a\b')"},
        {R"(select 'a\\b')", R"(select 'a\b')"},
        {R"(select 'line\nbreak')", "select 'line\nbreak'"},
        {R"(select '\x41\x62c')", "select 'Abc'"},
        {R"(select '\x5Cx27')", R"(select '\x27')"},         // an escape's result is not read again
        {R"(select 'it''s \x27')", "select 'it''s '''"},     // doubled apostrophes stay
        {R"(select 'caf\xE9 \x80')", "select 'café €'"},     // code-page bytes become characters
        {R"(select '\xC3\xA4')", "select 'ä'"},              // a run of UTF-8 bytes stays UTF-8
        {R"(select 'C:\temp\')", R"(select 'C:\temp\')"},   // other backslashes are characters
        {R"(select '\x4' , '\x00')", R"(select '\x4' , '\x00')"},
        {"SELECT * FROM DBA.ADDRESS ADDRESS", "SELECT * FROM ADDRESS ADDRESS"},
        {"select count(*) from dba.report report, Dba.person", "select count(*) from report report, person"},
        {"select * from \"DBA\".TITLE", "select * from TITLE"},
        {R"(select 'DBA.x\x27' from DBA.t)", "select 'DBA.x''' from t"},
        {R"(select x.DBA.y, MYDBA.t, "DBA.q" from t where a = '\\')", R"(select x.DBA.y, MYDBA.t, "DBA.q" from t where a = '\')"},
        {"-- DBA.x it's\nselect DBA.t.a from DBA.t", "-- DBA.x it's\nselect t.a from t"},
        {"/* 'DBA. */ select 1 from DBA.t", "/* 'DBA. */ select 1 from t"},
        {"select 'unterminated \\x27", "select 'unterminated ''"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(data::translateStatement(c.written), c.prepared) << c.written;
}

TEST(TranslateStatement, LeavesPlainStatementsAlone) {
    const char* plain[] = {"select 'it''s' from address where addressid = ?", "update t set x = 'dba' where y = 1",
                           "select adba.x from t"};
    // These come close to what is translated: a doubled apostrophe, the word dba inside a literal,
    // and a table name that merely ends in dba. The quick check must say no, and a translation
    // made anyway must change nothing.
    for (const char* sql : plain) {
        EXPECT_FALSE(data::needsTranslation(sql)) << sql;
        EXPECT_EQ(data::translateStatement(sql), sql);
    }
    EXPECT_TRUE(data::needsTranslation("select 1 from DBA.t"));
    EXPECT_TRUE(data::needsTranslation("select 'a\\x27'"));
}

struct LikeCase {
    const char* pattern;
    const char* text;
    bool matches;
};

// A class makes a wildcard literal, so 100[%] matches 100% but not 1000, and a [ that is never
// closed is an ordinary character. _ stands for one character and not one byte: a_c matches aäc
// although ä takes two bytes. Where a string is split before c, the split keeps c from being read
// as another hex digit. The rows must hold no apostrophe or backslash, because the operator test
// pastes them into SQL literals.
const LikeCase kLikeCases[] = {
    {"100[%]", "100%", true},  {"100[%]", "1000", false}, {"100[%]", "100", false},
    {"a[_]b", "a_b", true},    {"a[_]b", "axb", false},   {"[[]x]", "[x]", true},
    {"[[]x]", "x]", false},    {"abc", "ABC", true},      {"%ä%", "BÄR", true},
    {"ÄRGER", "ärger", true},  {"straße", "STRAẞE", true}, {"ΣΟΦΊΑ", "σοφία", true},
    {"москва", "МОСКВА", true}, {"Łódź", "łÓDŹ", true},    {"a_c", "abc", true},
    {"a_c", "ac", false},      {"a_c", "aäc", true},      {"[a-c]x", "Bx", true},
    {"[a-c]x", "dx", false},   {"[^abc]x", "dx", true},   {"[^abc]x", "Ax", false},
    {"%son", "Johnson", true}, {"J%n%n", "Johnson", true}, {"J%n%x", "Johnson", false},
    {"%", "", true},           {"_", "", false},          {"[", "[", true},
    {"%a%b%", "xxaxxbxx", true}, {"%[%]%", "50% off", true}, {"%[%]%", "50 off", false},
    // Overlong and other invalid forms of '%', '_', '[' and ']' are bytes, never wildcards.
    {"a\xC0\xA5", "abc", false},         {"a\xC0\xA5", "a\xC0\xA5", true}, {"a\xC1\x9F" "c", "abc", false},
    {"a\xC1\x9F" "c", "a\xC1\x9F" "c", true}, {"\xE0\x80\xA5", "x", false},  {"\xF0\x80\x80\xA5", "x", false},
    {"\xC1\x9Bx\xC1\x9D", "x", false},  {"\xC1\x9Bx\xC1\x9D", "\xC1\x9Bx\xC1\x9D", true},
    {"\xED\xA0\x80", "\xED\xA0\x80", true}, {"_", "\xED\xA0\x80", false},
};

// The local date and time of a moment with its milliseconds, in the zone of the machine.
TEST(ClockTexts, WriteTheLocalDateAndTimeWithMilliseconds) {
    const char* old = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer from getenv; afterwards old only tells
    // whether TZ was set at all.
    const std::string saved = old ? old : "";
    ::setenv("TZ", "UTC-2", 1);  // two hours east of UTC
    ::tzset();
    using std::chrono::milliseconds;
    const auto at = [](long long ms) { return std::chrono::system_clock::time_point(milliseconds(ms)); };
    // Moments before 1970 must round down, not towards zero: -1 ms is the last millisecond of the
    // second before, hence .999. -7200001 ms lies one millisecond before minus two hours, which in
    // this zone is just before local midnight, so the date changes as well. 1250 ms behind
    // 22:13:20 UTC gives 00:13:21.250 on the next local day.
    const std::pair<long long, const char*> cases[] = {
        {0, "1970-01-01 02:00:00.000"},
        {-1, "1970-01-01 01:59:59.999"},
        {-7200001, "1969-12-31 23:59:59.999"},
        {1700000000000LL + 1250, "2023-11-15 00:13:21.250"},
        {1709164800007LL, "2024-02-29 02:00:00.007"},
        {7258111199999LL, "2199-12-31 23:59:59.999"},
    };
    for (const auto& [ms, text] : cases) {
        EXPECT_EQ(data::timestampText(at(ms)), text) << ms;
        EXPECT_EQ(data::dateText(at(ms)), std::string(text).substr(0, std::string(text).find(' '))) << ms;
    }
    // The zone belongs to the whole process, so later tests would run in this one. An unset TZ is
    // removed again instead of being left empty, since the two can mean different zones.
    if (old)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST(FixClockCalls, ReplacesOnlyRealCallsOfNowAndToday) {
    const auto moment = std::chrono::system_clock::from_time_t(1700000000) + std::chrono::milliseconds(42);
    // The expected texts come from the same functions that write the time, so the cases hold in
    // whatever zone the machine has.
    const std::string now = "'" + data::timestampText(moment) + "'";
    const std::string today = "'" + data::dateText(moment) + "'";
    // A blank before the parentheses or a * inside them still makes a call, while an argument as
    // in now(1), a dot in front or a longer name does not. Double quotes, brackets and backquotes
    // protect a name just as literals and comments do. In 'C:\temp\' the last backslash does not
    // escape the apostrophe, so the literal ends there and the now() behind it is replaced.
    const std::pair<std::string, std::string> cases[] = {
        {"insert into t (a, b, c, d) values (1, now(), NOW (), today(*))",
         "insert into t (a, b, c, d) values (1, " + now + ", " + now + ", " + today + ")"},
        {"update t set x = 'now()', y = now() where z = \"now()\" and [today()] = `now()`",
         "update t set x = 'now()', y = " + now + " where z = \"now()\" and [today()] = `now()`"},
        {"select 'it''s now()', Today( ) from t -- now()\n/* today() */", "select 'it''s now()', " + today +
                                                                            " from t -- now()\n/* today() */"},
        {R"(select 'C:\temp\', now(), 'a\\', now())", R"(select 'C:\temp\', )" + now + R"(, 'a\\', )" + now},
        {"select now, t.now(), knownow(), now(1), today from t", "select now, t.now(), knownow(), now(1), today from t"},
        {"update t set d = now()", "update t set d = " + now},
    };
    for (const auto& [written, fixed] : cases) {
        EXPECT_EQ(data::fixClockCalls(written, moment), fixed) << written;
        // The quick check must say yes exactly for the rows that the rewriting changes, so the row
        // left as written tests its no.
        EXPECT_EQ(data::callsClockFunctions(written), written != fixed) << written;
    }
    // Compared with a fixed sample because the expected texts above were made by the code under
    // test: 42 ms must be padded to three digits.
    EXPECT_EQ(now.size(), std::string("'2023-11-14 22:13:20.042'").size());
    EXPECT_EQ(now.substr(now.size() - 5), ".042'");
}

TEST(LikeMatch, FollowsTheOriginalRules) {
    for (const auto& c : kLikeCases)
        EXPECT_EQ(data::likeMatch(c.pattern, c.text), c.matches) << c.pattern << " / " << c.text;
}

// Texts that mix plain ASCII with other characters and stray bytes read the same wherever
// each character stands: letters fold, classes test the written and the folded character, and
// a byte that starts no character matches only itself.
TEST(LikeMatch, MixedAsciiAndOtherCharactersMatchCharacterByCharacter) {
    EXPECT_TRUE(data::likeMatch("M%er%", "MÜLLER"));
    EXPECT_TRUE(data::likeMatch("m%ER%", "Meier & Söhne"));
    EXPECT_FALSE(data::likeMatch("M%er%", "Müllr"));
    EXPECT_TRUE(data::likeMatch("_ller", "Üller"));
    EXPECT_TRUE(data::likeMatch("[A-C]%", "brauerei"));
    EXPECT_TRUE(data::likeMatch("[a-c]%", "Brauerei"));
    // Folding holds for a negated class too: b counts as B, so [^B] refuses it.
    EXPECT_FALSE(data::likeMatch("[^B]%", "brauerei"));
    // A stray byte counts as one character for _, although it matches no other byte, as the \xFE
    // case below shows.
    EXPECT_TRUE(data::likeMatch("x_y", "x\xFFy"));
    EXPECT_TRUE(data::likeMatch("x\xFFy", "X\xFFY"));
    EXPECT_FALSE(data::likeMatch("x\xFEy", "x\xFFy"));
    EXPECT_TRUE(data::likeMatch("%@%.de", "Anna.1@EXAMPLE.DE"));
    EXPECT_FALSE(data::likeMatch("ABC", "ab"));
}

TEST(LikeMatch, EscapeCharacterMakesNextLiteral) {
    EXPECT_TRUE(data::likeMatch("a!%b", "a%b", U'!'));
    EXPECT_FALSE(data::likeMatch("a!%b", "axb", U'!'));
    // The escape character also escapes itself, so two of them stand for one in the text.
    EXPECT_TRUE(data::likeMatch("a!!", "a!", U'!'));
}

// A raw in-memory connection with the adapter registered, as a tool would use it.
class DialectOnRawConnection : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        // Functions are registered per connection in SQLite, so each test's new database needs
        // this before its first statement that uses the dialect.
        ASSERT_TRUE(data::registerDialect(db_));
        exec("create table v (x text, n integer)");
    }
    // sqlite3_close refuses while a statement is still open, so a test that prepares its own must
    // finalize it.
    void TearDown() override { sqlite3_close(db_); }

    // Translates the text first, because the raw connection does not do so by itself. A failed
    // ASSERT leaves only this helper, and the calling test goes on.
    void exec(const std::string& sql) {
        char* message = nullptr;
        int rc = sqlite3_exec(db_, data::translateStatement(sql).c_str(), nullptr, nullptr, &message);
        // Copied and freed before the assertion, which returns on failure and would leak the
        // message.
        std::string text = message ? message : "";
        sqlite3_free(message);
        ASSERT_EQ(rc, SQLITE_OK) << text << " in " << sql;
    }

    // First column of the first row as text; "<null>" for NULL, "<error: ...>" on failure.
    std::string scalar(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        std::string result;
        // A failed prepare leaves stmt null, so there is nothing to finalize on this way out.
        if (sqlite3_prepare_v2(db_, data::translateStatement(sql).c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            return std::string("<error: ") + sqlite3_errmsg(db_) + ">";
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            // The text belongs to the statement and is gone after sqlite3_finalize, so it is
            // copied here.
            result = text ? reinterpret_cast<const char*>(text) : "<null>";
        } else {
            // A statement that gives no row ends here too, so an empty result reads as an error
            // and not as <null>.
            result = std::string("<error: ") + sqlite3_errmsg(db_) + ">";
        }
        sqlite3_finalize(stmt);
        return result;
    }

    sqlite3* db_ = nullptr;
};

TEST_F(DialectOnRawConnection, EscapedLiteralsStoreTheCharactersTheyStandFor) {
    exec(R"(insert into v (x) values ('O\x27Brien'), ('a\x5Cb'), ('c\\d'), ('e\nf'))");
    EXPECT_EQ(scalar("select count(*) from v where x = 'O''Brien'"), "1");
    // char(92) and char(10) build the expected backslash and line break without any escape, so a
    // mistake in the translation cannot hide on both sides of the comparison.
    EXPECT_EQ(scalar("select count(*) from v where x = 'a' || char(92) || 'b'"), "1");
    EXPECT_EQ(scalar("select count(*) from v where x = 'c' || char(92) || 'd'"), "1");
    EXPECT_EQ(scalar("select count(*) from v where x = 'e' || char(10) || 'f'"), "1");
    // This is no raw string: C++ turns the doubled backslash into one, and the adapter then sees
    // \x27.
    EXPECT_EQ(scalar("select x from DBA.v where x like 'O\\x27%'"), "O'Brien");
}

TEST_F(DialectOnRawConnection, LikeOperatorUsesTheOriginalRules) {
    for (const auto& c : kLikeCases) {
        std::string sql = "select '" + std::string(c.text) + "' like '" + c.pattern + "'";
        EXPECT_EQ(scalar(sql), c.matches ? "1" : "0") << sql;
    }
    EXPECT_EQ(scalar("select 'a%b' like 'a!%b' escape '!'"), "1");
    EXPECT_EQ(scalar("select 'axb' not like 'a!%b' escape '!'"), "1");
    EXPECT_EQ(scalar("select 'a' like 'a' escape '!!'"), "<error: ESCAPE expression must be a single character>");
    // A NULL operand gives NULL, neither 1 nor 0.
    EXPECT_EQ(scalar("select null like 'a'"), "<null>");
}

TEST_F(DialectOnRawConnection, LikeComparesNumbersAsText) {
    exec("insert into v (n) values (12), (120), (3)");
    EXPECT_EQ(scalar("select count(*) from v where n like '12%'"), "2");
    // Without a wildcard the whole text has to match, so 12 and 120 do not match 1.
    EXPECT_EQ(scalar("select count(*) from v where n like 1"), "0");
    EXPECT_EQ(scalar("select 12.5 like '12.5'"), "1");
}

// Gets the date from the C library and not from the data layer, which makes it an independent
// measure for today() and now().
std::string localToday() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

TEST_F(DialectOnRawConnection, RegisteredFunctionsGiveTheOriginalResults) {
    exec("insert into v (x) values ('b'), (NULL), ('a'), ('c')");
    exec("create table e (x text)");
    // list skips NULL and keeps the order of its rows, so b, NULL, a, c becomes b,a,c; over the
    // empty table e it gives NULL and not an empty text. length counts characters, 3 for äbc
    // although it has four bytes. 5 - LENGTH('DE') leaves three blanks of padding. A number such
    // as 20240305 is not taken for a date.
    const std::pair<const char*, const char*> cases[] = {
        {"select year('2024-03-05 10:11:12.123')", "2024"},
        {"select month('2024-03-05')", "3"},
        {"select DAY('2024-03-05 10:11:12.123')", "5"},
        {"select day(NULL)", "<null>"},
        {"select month('not a date')", "<null>"},
        {"select month(20240305)", "<null>"},
        {"select date('2024-03-05 10:11:12.123')", "2024-03-05"},
        {"select length ('äbc')", "3"},
        {"select repeat('ab', 3)", "ababab"},
        {"select repeat('x', 0) || '|'", "|"},
        {"select 'DE' || REPEAT (' ', 5 - LENGTH ('DE')) || 'Germany'", "DE   Germany"},
        {"select list (x) from (select x from v order by rowid)", "b,a,c"},
        {"select list(x, '; ') from (select x from v order by x)", "a; b; c"},
        {"select list(x) from e", "<null>"},
        {"select count (x) from v", "3"},
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(scalar(sql), expected) << sql;
}

TEST_F(DialectOnRawConnection, ClockFunctionsGiveLocalTimeTexts) {
    // Dates are read before and after, so a run across midnight cannot fail the test.
    std::string before = localToday();
    std::string now = scalar("select now()");
    std::string today = scalar("select today()");
    std::string starred = scalar("select Today(*)");
    std::string after = localToday();
    auto isLocalDate = [&](const std::string& date) { return date == before || date == after; };
    EXPECT_TRUE(std::regex_match(now, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})"))) << now;
    EXPECT_TRUE(isLocalDate(now.substr(0, 10))) << now;
    EXPECT_TRUE(isLocalDate(today)) << today;
    EXPECT_TRUE(isLocalDate(starred)) << starred;
    // With the year first and fixed widths, comparing the texts compares the dates.
    EXPECT_EQ(scalar("select date(now()) <= today(*)"), "1");
}

// A clock whose wall time moves one second at every reading, so any second reading within a
// statement would show.
std::atomic<int> clockReadings{0};
// Only the wall time is made up; Now and the waiting go to the steady clock, so deadlines keep
// their real length.
class SteppingClock final : public win::Clock {
public:
    TimePoint Now() const override { return Clock::Steady().Now(); }
    bool WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                   const std::function<bool()>& done) override {
        return Clock::Steady().WaitUntil(wake, lock, deadline, done);
    }
    WallTime WallNow() const override {
        // The counter is raised before it is added, so the first reading after a reset to 0 is
        // 1700000000 s + 250 ms + 1 s, the 1250 ms expected below. It lies outside the class
        // because this method is const.
        return std::chrono::system_clock::from_time_t(1700000000) + std::chrono::milliseconds(250) +
               std::chrono::seconds(++clockReadings);
    }
};
// Handed over by pointer, so it has static lifetime and outlasts each test that sets it.
SteppingClock steppingClock;

class ClockOnRawConnection : public DialectOnRawConnection {
protected:
    void SetUp() override {
        DialectOnRawConnection::SetUp();
        clockReadings = 0;
        win::SetProgramClock(&steppingClock);
    }
    void TearDown() override {
        win::SetProgramClock(nullptr);
        DialectOnRawConnection::TearDown();
    }
    // Every row of the statement's first column, stepped to its end.
    std::vector<std::string> column(const std::string& sql) {
        std::vector<std::string> values;
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            values.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return values;
    }
};

TEST_F(ClockOnRawConnection, NowAndTodayGiveOneTimePerStatement) {
    exec("create table stamps (created text, changed text, day text)");
    exec("create table echo (at text)");
    exec("create trigger stamped after insert on stamps begin insert into echo values (now()); end");
    // Set back so that only the insert counts, whatever creating the tables and the trigger may
    // have read.
    clockReadings = 0;
    exec("insert into stamps values (now(), now(), today()), (now(), NOW(), Today())");
    // Six calls in the two rows and one more in the trigger for each row share a single reading.
    EXPECT_EQ(clockReadings, 1);
    const std::string first = data::timestampText(std::chrono::system_clock::from_time_t(1700000000) +
                                                  std::chrono::milliseconds(1250));
    EXPECT_EQ(column("select created || '|' || changed || '|' || day from stamps"),
              std::vector<std::string>(2, first + "|" + first + "|" + first.substr(0, 10)));
    EXPECT_EQ(column("select at from echo"), std::vector<std::string>(2, first));  // the triggers' too

    // A statement that gives many rows keeps its time over all of them; the next one reads
    // the clock again, also when it is the same statement run again.
    const std::vector<std::string> rows = column("select now() from (values (1), (2), (3))");
    EXPECT_EQ(rows, std::vector<std::string>(3, rows.front()));
    // One reading for the insert and one for this three-row select; the selects on stamps and echo
    // call no clock function and add none.
    EXPECT_EQ(clockReadings, 2);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db_, "select now() = now()", -1, &stmt, nullptr), SQLITE_OK);
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(stmt, 0), 1);
        // The reset ends the run, so the next step starts the statement anew and must take a new
        // time.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    // The two readings so far plus one for each of the two runs, although each run calls now()
    // twice.
    EXPECT_EQ(clockReadings, 4);
}

}  // namespace

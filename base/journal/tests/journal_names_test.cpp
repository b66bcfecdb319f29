// Journal file names: which names are journal files, the counter they carry and its order.
#include "base/journal/journal_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// These tests feed literal names and numbers to the journal name functions and compare the
// results, so no folder or file is touched and no test depends on another. One pair of functions
// keeps the counter as hexadecimal text of any length, and the sort test passes what the first
// reads straight to the second for comparing. The others work with 64-bit numbers, where a counter
// too large to fit is held at the maximum.
TEST(JournalNames, CounterIsReadFromWellFormedNamesOnly)
{
    // The counter comes back in upper case without its leading zeros, so 0001a gives 1A. Five
    // digits are not required: one digit or nineteen are read too, which is why the result is
    // text. nullopt means the name is no journal file.
    const struct {
        const char* name;
        std::optional<std::string> number;
    } cases[] = {
        {"SQL0001A.TMP", "1A"},
        {"sql0001a.tmp", "1A"},
        {"Sql0001A.Tmp", "1A"},
        {"SQL00000.TMP", ""},
        {"SQLFFFFF.TMP", "FFFFF"},
        {"SQL100000.TMP", "100000"},
        {"SQL1.TMP", "1"},
        {"SQL123456789ABCDEF0123.TMP", "123456789ABCDEF0123"},
        {"SQL.TMP", std::nullopt},
        {"SQLXYZ.TMP", std::nullopt},
        {"SQL0001G.TMP", std::nullopt},
        {"SQL 0001.TMP", std::nullopt},
        {"SQL0001A.TMP.bak", std::nullopt},
        {"SQL0001A.TXT", std::nullopt},
        {"SQL0001A", std::nullopt},
        {"XSQL0001A.TMP", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(journal::journalCounterTextOf(c.name), c.number) << c.name;
}

TEST(JournalNames, CandidatesAreNamesBeginningWithSqlInAnyCase)
{
    // This check is wider than the counter's: sqlx and SQLite.notes pass although no counter can
    // be read from them.
    for (const char* name : {"SQL0001A.TMP", "sqlx", "SqL", "SQLite.notes"})
        EXPECT_TRUE(journal::isJournalCandidate(name)) << name;
    for (const char* name : {"", "SQ", "rur.sync.ini", " SQL0001.TMP", "rejected"})
        EXPECT_FALSE(journal::isJournalCandidate(name)) << name;
}

TEST(JournalNames, CountersOrderAsNumbersNotAsText)
{
    // Sorted as text, SQL100000 would come before SQLFFFFF, although 0xFFFFF is the smaller
    // number. SQL0FFFFF0 has seven digits like SQL1000000, but its leading zero must not count.
    std::vector<std::string> names = {"SQL100000.TMP", "SQLFFFFF.TMP", "SQL0000A.TMP", "SQL00009.TMP",
                                      "SQL00001.TMP", "SQL1000000.TMP", "SQL0FFFFF0.TMP"};
    // The optionals are dereferenced unchecked, so every name in the list must be well formed.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return journal::compareJournalCounters(*journal::journalCounterTextOf(a), *journal::journalCounterTextOf(b)) < 0;
    });
    EXPECT_EQ(names, (std::vector<std::string>{"SQL00001.TMP", "SQL00009.TMP", "SQL0000A.TMP", "SQLFFFFF.TMP",
                                               "SQL100000.TMP", "SQL0FFFFF0.TMP", "SQL1000000.TMP"}));
    EXPECT_EQ(journal::compareJournalCounters(*journal::journalCounterTextOf("SQL0001A.TMP"),
                                            *journal::journalCounterTextOf("SQL001a.tmp")),
              0);
}

TEST(JournalNames, LeadingCounterValueStopsAtTheFirstNonDigitAndSaturates)
{
    // Sixteen F digits are exactly the 64-bit maximum; a 1 with sixteen zeros is one more and
    // stays at that maximum instead of wrapping to 0.
    const struct {
        const char* text;
        unsigned long long value;
    } cases[] = {
        {"", 0},        {"XYZ", 0},    {"0001A", 0x1A},      {"1ax", 0x1A},
        {"ff.tmp", 0xFF}, {"00000", 0}, {"FFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFFull},
        {"10000000000000000", 0xFFFFFFFFFFFFFFFFull},
    };
    for (const auto& c : cases)
        EXPECT_EQ(journal::leadingCounterValue(c.text), c.value) << c.text;
}

TEST(JournalNames, NamesAndNumbersOfTheMainProgramsCounter)
{
    // 26 is 0x1A, padded to five digits; five is a minimum width, so 0x100000 takes six.
    EXPECT_EQ(journal::journalFileName("SQL", 26), "SQL0001A.TMP");
    EXPECT_EQ(journal::journalFileName("SQL", 0x100000), "SQL100000.TMP");
    EXPECT_EQ(journal::journalFilePath("/x/Sync", "SQL", 1), "/x/Sync/SQL00001.TMP");
    // The two readers differ on malformed counters: SQL12x.TMP has no journal number, yet its
    // leading digits still give the value 0x12. Both refuse another extension.
    const struct {
        const char* name;
        std::optional<std::uint64_t> number;  // journalNumberOf
        std::optional<std::uint64_t> value;   // counterValueOfName
    } cases[] = {
        {"SQL0001A.TMP", 0x1A, 0x1A},
        {"sql001a.tmp", 0x1A, 0x1A},
        {"SQL123456789ABCDEF0123.TMP", 0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull},
        {"SQLXYZ.TMP", std::nullopt, 0},
        {"SQL12x.TMP", std::nullopt, 0x12},
        {"SQL0001A.TXT", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(journal::journalNumberOf(c.name, "SQL"), c.number) << c.name;
        EXPECT_EQ(journal::counterValueOfName(c.name, "SQL"), c.value) << c.name;
    }
}

}  // namespace

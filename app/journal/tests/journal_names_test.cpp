// Journal file names: which names are journal files, the counter they carry and its order.
#include "upload/journal_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// The counter comes back as text, in upper case and without leading zeros, so "sql0001a.tmp" gives
// "1A". As text it may outgrow 64 bits: the 19 digits of the longest name come back whole.
TEST(JournalName, CounterIsReadFromWellFormedNamesOnly)
{
    const struct {
        const char* name;
        // nullopt marks a name that is no journal name, whether digits are missing, a character is
        // not hexadecimal, or something stands before or after the pattern.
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
        EXPECT_EQ(upload::journalNumberOf(c.name), c.number) << c.name;
}

// This check looks at the first three letters only and is looser than journalNumberOf:
// "SQLite.notes" passes although it carries no counter.
TEST(JournalName, CandidatesAreNamesBeginningWithSqlInAnyCase)
{
    for (const char* name : {"SQL0001A.TMP", "sqlx", "SqL", "SQLite.notes"})
        EXPECT_TRUE(upload::isJournalCandidate(name)) << name;
    for (const char* name : {"", "SQ", "rur.sync.ini", " SQL0001.TMP", "rejected"})
        EXPECT_FALSE(upload::isJournalCandidate(name)) << name;
}

// As text "SQL100000.TMP" would sort before "SQLFFFFF.TMP", because '1' comes before 'F'; as
// numbers 0xFFFFF is below 0x100000.
TEST(JournalName, CountersOrderAsNumbersNotAsText)
{
    std::vector<std::string> names = {"SQL100000.TMP", "SQLFFFFF.TMP", "SQL0000A.TMP", "SQL00009.TMP",
                                      "SQL00001.TMP", "SQL1000000.TMP", "SQL0FFFFF0.TMP"};
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // Both results are dereferenced unchecked, so each name in the list must be well-formed.
        return upload::compareJournalNumbers(*upload::journalNumberOf(a), *upload::journalNumberOf(b)) < 0;
    });
    EXPECT_EQ(names, (std::vector<std::string>{"SQL00001.TMP", "SQL00009.TMP", "SQL0000A.TMP", "SQLFFFFF.TMP",
                                               "SQL100000.TMP", "SQL0FFFFF0.TMP", "SQL1000000.TMP"}));
    // Letter case and zero padding don't count: both names carry 1A and compare as equal.
    EXPECT_EQ(upload::compareJournalNumbers(*upload::journalNumberOf("SQL0001A.TMP"),
                                            *upload::journalNumberOf("SQL001a.tmp")),
              0);
}

// "1ax" stops at 'x' and gives 0x1A. The 17 digits of 2^64 stay at the 64-bit maximum, where
// wrapping round would give 0.
TEST(JournalName, LeadingHexNumberStopsAtTheFirstNonDigitAndSaturates)
{
    const struct {
        const char* text;
        unsigned long long value;
    } cases[] = {
        {"", 0},        {"XYZ", 0},    {"0001A", 0x1A},      {"1ax", 0x1A},
        {"ff.tmp", 0xFF}, {"00000", 0}, {"FFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFFull},
        {"10000000000000000", 0xFFFFFFFFFFFFFFFFull},
    };
    for (const auto& c : cases)
        EXPECT_EQ(upload::leadingHexNumber(c.text), c.value) << c.text;
}

}  // namespace

// The index ranges of LIKE patterns: what a literal start gives, and that every text like()
// lets through lies inside one of the ranges as SQLite's NOCASE compares.
#include "platform/data/dialect.h"
#include "platform/data/like_range.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

struct RangeCase {
    const char* pattern;
    std::vector<data::LikeRange> ranges;
};

TEST(LikePrefixRanges, TakeTheLiteralStartFoldedAndRaiseItsLastCharacter) {
    // A range runs from low up to but not including high: "Schm%" gives schm to schn, which holds
    // "schmidt" but not "schn". The rare ranges cover letters beyond ASCII that like() equates
    // with s or i and NOCASE does not. A wildcard in brackets is literal, so "100[%]%" starts with
    // "100%". A pattern whose first character is a wildcard or not ASCII gives no range.
    const RangeCase cases[] = {
        {"Schm%", {{"schm", "schn"}, {"\xC5\xBF", "\xC6\x80", true}}},
        {"M%er", {{"m", "n"}}},
        {"Ab", {{"ab", "ac"}}},
        {"a[_]b%", {{"a_b", "a_c"}}},
        {"100[%]%", {{"100%", "100&"}}},
        {"[[]x", {{"[x", "[y"}}},
        {"a&", {{"a&", "a("}}},   // the raised character steps over the apostrophe
        {"a[[]", {{"a[", "a]"}}},  // and over the backslash
        {"O\\x27Neil%", {{"o", "p"}}},
        {"Zu%", {{"zu", "zv"}}},
        {"Wien", {{"wien", "wieo"}, {"w\xC4\xB0", "w\xC4\xB1", true}}},
        {"%Ab", {}},
        {"_b", {}},
        {"[ab]c", {}},
        {"\xC3\x84rzte%", {}},
        {"", {}},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        const std::vector<data::LikeRange> ranges = data::likePrefixRanges(c.pattern);
        // The sizes must agree before the loop, which indexes both lists with the same i.
        ASSERT_EQ(ranges.size(), c.ranges.size());
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            EXPECT_EQ(ranges[i].low, c.ranges[i].low);
            EXPECT_EQ(ranges[i].high, c.ranges[i].high);
            EXPECT_EQ(ranges[i].rare, c.ranges[i].rare);
        }
    }
}

TEST(LikePrefixRanges, HoldEveryTextLikeLetsThrough) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    sqlite3_stmt* inside = nullptr;
    // One statement tests low <= text < high. The explicit collation on the right operand governs
    // each comparison, so SQLite itself decides and not a copy of its rules.
    ASSERT_EQ(sqlite3_prepare_v2(db, "select ?1 >= ?2 collate nocase and ?1 < ?3 collate nocase", -1, &inside, nullptr),
              SQLITE_OK);
    const std::vector<std::string> patterns = {"Schm%", "schm%", "SCHM", "i%", "Is%", "k%", "Berlin%", "a[_]b%",
                                               "[[]x%", "z%", "Mü%", "100[%]%", "a@%", "~%"};
    const std::vector<std::string> texts = {
        "Schmidt", "SCHMITZ", "schm", "\xC5\xBF" "chmidt", "Sch\xC5\xBF", "\xC4\xB0stanbul", "istanbul", "Istanbul",
        "I\xC5\xBF", "Kiel", "\xE2\x84\xAA" "iel", "BERLIN", "Berl\xC4\xB0n", "a_b", "a_bc", "[x", "[X1", "Zoo",
        "zz", "M\xC3\xBCller", "M\xC3\x9Cller", "100%", "100% sicher", "a@b", "A@", "~x", "Schm\xC3\xA4", ""};
    int matched = 0;
    for (const std::string& pattern : patterns) {
        const std::vector<data::LikeRange> ranges = data::likePrefixRanges(pattern);
        for (const std::string& text : texts) {
            if (!data::likeMatch(pattern, text, std::nullopt))
                continue;
            ++matched;
            // No ranges means no restriction, so nothing can lie outside. Otherwise one range
            // holding the text is enough.
            bool held = ranges.empty();
            for (const data::LikeRange& range : ranges) {
                // A statement that has been stepped takes no new bindings until it is reset.
                sqlite3_reset(inside);
                sqlite3_bind_text(inside, 1, text.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(inside, 2, range.low.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(inside, 3, range.high.c_str(), -1, SQLITE_TRANSIENT);
                ASSERT_EQ(sqlite3_step(inside), SQLITE_ROW);
                held = held || sqlite3_column_int(inside, 0) == 1;
            }
            EXPECT_TRUE(held) << pattern << " lets " << text << " through outside its ranges";
        }
    }
    // Without this the test would also pass if likeMatch let nothing through, since the check
    // above would then not run.
    EXPECT_GT(matched, 20);
    sqlite3_finalize(inside);
    sqlite3_close(db);
}

}  // namespace

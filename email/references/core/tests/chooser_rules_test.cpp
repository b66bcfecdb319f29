// The chooser pages' probe text and the type-ahead search, with the keyboard's rest counted on
// a clock the test moves.
#include "email/references/core/chooser_rules.h"

#include "platform/win/tests/manual_clock.h"

#include <gtest/gtest.h>

#include <vector>

using namespace emailref;

namespace {

TEST(ChooserRules, TheProbeIsCutBeforeTheFirstOrderBy)
{
    const std::string tail = " and address.addressid = 0";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"select a from address where x = 1 ORDER BY a", "select a from address where x = 1 "},
        {"select a from address where x = 1 order by a, b", "select a from address where x = 1 "},
        {"select a from address where x = 1\norder\n  By a ORDER BY b", "select a from address where x = 1\n"},
        {"select a from address where x = 1", "select a from address where x = 1"},
        {"select recorder, a from address where x = 1 ORDER BY a", "select recorder, a from address where x = 1 "},
        {"select borderby from address where x = 1", "select borderby from address where x = 1"},
    };
    for (const auto& [sql, cut] : cases)
        EXPECT_EQ(ProbeSql(sql), cut + tail) << sql;
}

TEST(ChooserRules, LettersAreCollectedUntilTheKeyboardRestsASecond)
{
    wintest::ManualClock clock;
    TypeAhead typed(clock);
    EXPECT_FALSE(typed.Due());
    for (const char* c : {"m", "\xC3\xBC", "9", "-", "z"}) {
        typed.Type(c);
        clock.Advance(std::chrono::milliseconds(400));
        EXPECT_FALSE(typed.Due());  // each key restarts the rest
    }
    EXPECT_EQ(typed.Text(), "M\xC3\x9C" "9-Z");  // ü as Ü
    clock.Advance(std::chrono::milliseconds(599));
    EXPECT_FALSE(typed.Due());
    EXPECT_EQ(typed.Remaining(), std::chrono::milliseconds(1));  // a timer woken early waits this long
    clock.Advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(typed.Due());
    EXPECT_EQ(typed.Remaining(), std::chrono::milliseconds(0));
    EXPECT_EQ(typed.Take(), "M\xC3\x9C" "9-Z");
    EXPECT_EQ(typed.Text(), "");
    EXPECT_FALSE(typed.Due());
}

TEST(ChooserRules, TheSearchFindsTheNextRowBeginningWithTheLetters)
{
    const std::vector<std::string> surnames = {"Abel", "Meier", "mei", "Adams", "MEIER-Lutz", "Zorn"};
    const RowValue value = [&](std::size_t row) { return surnames.at(row); };
    struct Case {
        std::optional<std::size_t> current;
        std::string search;
        std::optional<std::size_t> found;
    };
    const std::vector<Case> cases = {
        {0, "MEI", 1},            // letter case does not matter
        {1, "MEI", 2},            // the next match after the current row; a value equal to the letters
        {2, "MEI", 4},
        {4, "MEI", std::nullopt}, // no further match
        {std::nullopt, "ABE", 0}, // no current row: the search begins at the first row
        {std::nullopt, "MEI", 1},
        {std::nullopt, "", std::nullopt},
        {0, "ABE", std::nullopt}, // the current row itself is not looked at
        {0, "AD", 3},
        {0, "ZORNE", std::nullopt},
        {0, "", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindNextRow(value, surnames.size(), c.current, c.search), c.found)
            << c.search << " after " << (c.current ? std::to_string(*c.current) : "none");
}

}  // namespace

// The one case-fold table: which characters fold to which, in both directions, and the text
// functions the registry store, the LIKE matcher, file patterns and the pickers use.
#include "platform/win/case_fold.h"

#include <gtest/gtest.h>

namespace {

// Checks the fold functions one character at a time, then on whole texts. The character tests
// separate pairs that fold both ways, characters that never change and folds that have no way
// back; the last test covers malformed bytes and the order of folded texts.
struct Pair {
    char32_t upper;
    char32_t lower;
};

TEST(CaseFold, LettersFoldBothWays)
{
    const Pair pairs[] = {
        {U'A', U'a'}, {U'Z', U'z'}, {U'Ä', U'ä'}, {U'Ö', U'ö'}, {U'Ü', U'ü'}, {U'À', U'à'},
        {U'Þ', U'þ'}, {U'Ÿ', U'ÿ'}, {U'Ł', U'ł'}, {U'Ž', U'ž'}, {U'Ω', U'ω'}, {U'Ά', U'ά'},
        {U'Я', U'я'}, {U'Ё', U'ё'}, {U'Ѣ', U'ѣ'}, {U'Ḁ', U'ḁ'}, {U'Ｚ', U'ｚ'},
    };
    for (const Pair& p : pairs) {
        EXPECT_EQ(win::foldUpper(p.lower), p.upper) << static_cast<unsigned>(p.lower);
        // Folding a character already in the target case must change nothing.
        EXPECT_EQ(win::foldUpper(p.upper), p.upper) << static_cast<unsigned>(p.upper);
        EXPECT_EQ(win::foldLower(p.upper), p.lower) << static_cast<unsigned>(p.upper);
        EXPECT_EQ(win::foldLower(p.lower), p.lower) << static_cast<unsigned>(p.lower);
    }
}

TEST(CaseFold, OtherCharactersStay)
{
    // × and ÷ lie 0x20 apart among the Latin-1 letters, just like a capital and its small letter,
    // so a fold by range and offset alone would swap them.
    for (const char32_t c : {U'ß', U'×', U'÷', U'1', U'_', U'€', U'中', char32_t{0x1F600}}) {
        EXPECT_EQ(win::foldUpper(c), c) << static_cast<unsigned>(c);
        EXPECT_EQ(win::foldLower(c), c) << static_cast<unsigned>(c);
    }
}

TEST(CaseFold, OneWayFolds)
{
    EXPECT_EQ(win::foldUpper(U'ı'), U'I');
    EXPECT_EQ(win::foldUpper(U'ς'), U'Σ');
    EXPECT_EQ(win::foldLower(U'ς'), U'σ');
    EXPECT_EQ(win::foldLower(U'İ'), U'i');
    EXPECT_EQ(win::foldLower(U'ſ'), U's');
    EXPECT_EQ(win::foldLower(U'µ'), U'μ');
    EXPECT_EQ(win::foldLower(U'ẞ'), U'ß');
}

TEST(CaseFold, TextsFoldByCharacterAndKeepMalformedBytes)
{
    EXPECT_EQ(win::foldUpperText("Straße Müller"), "STRAßE MÜLLER");
    // The literal is split so that b is not read as part of the hex escape.
    EXPECT_EQ(win::foldUpperText("a\xFF" "b"), "A\xFF" "B");
    EXPECT_EQ(win::compareFolded("müller", "MÜLLER"), 0);
    EXPECT_LT(win::compareFolded("Abel", "baker"), 0);
    EXPECT_LT(win::compareFolded("Zander", "über"), 0);  // by code point, not by alphabet
    // The second letter decides, U before Ü, although "Mull" is also the shorter text.
    EXPECT_LT(win::compareFolded("Mull", "MÜLLER"), 0);
    // Equal up to the end of the shorter text, so the longer one sorts after it.
    EXPECT_GT(win::compareFolded("Müllers", "müller"), 0);
}

}  // namespace

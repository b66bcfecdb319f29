// Stored dates and times as each language writes them on screen; other texts stay as they are.
#include "platform/win/date_display.h"

#include <gtest/gtest.h>

#include <limits>

// Checks how dates are written for language 7, with dots, and 9, with slashes, both from stored
// texts and from day numbers. The two sources treat bad input differently: a text that is no
// stored date comes back unchanged, while a number that is no date gives an empty text.
TEST(DateDisplay, StoredDatesShowInTheLanguagesFormAndOtherTextsStay)
{
    struct Case {
        const char* stored;
        const char* german;
        const char* english;
    };
    // Seconds are cut off, not rounded: 18:26:55 shows as 18:26. A midnight that is written out
    // stays visible as 00:00.
    const Case cases[] = {
        {"2026-12-15", "15.12.2026", "15/12/2026"},
        {"2026-12-15 18:26:55.283", "15.12.2026 18:26", "15/12/2026 18:26"},
        {"2026-12-15 18:26:55", "15.12.2026 18:26", "15/12/2026 18:26"},
        {"2026-12-15 18:26", "15.12.2026 18:26", "15/12/2026 18:26"},
        {"1899-12-30 00:00:00.000", "30.12.1899 00:00", "30/12/1899 00:00"},
        // Not a stored date: shown as it is.
        {"", "", ""},
        {"2026-13-15", "2026-13-15", "2026-13-15"},
        {"2026-12-00", "2026-12-00", "2026-12-00"},
        {"2026-12-15 25:00", "2026-12-15 25:00", "2026-12-15 25:00"},
        {"2026-12-15T18:26", "2026-12-15T18:26", "2026-12-15T18:26"},
        {"2026-12-15 Besuch", "2026-12-15 Besuch", "2026-12-15 Besuch"},
        {"20261215", "20261215", "20261215"},
        {"Musterstr. 12", "Musterstr. 12", "Musterstr. 12"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win::displayDate(c.stored, 7), c.german) << c.stored;
        EXPECT_EQ(win::displayDate(c.stored, 9), c.english) << c.stored;
    }
    EXPECT_EQ(win::dateSeparator(7), '.');
    EXPECT_EQ(win::dateSeparator(9), '/');
}

TEST(DateDisplay, DateNumbersShowToTheMinuteAndNonDatesAsNothing)
{
    // 46371.5 is 15 December 2026 at noon; 0 is 30 December 1899.
    EXPECT_EQ(win::displayDateNumber(46371.5 + 26.0 / 1440, 7), "15.12.2026 12:26");
    // A day has 1440 minutes, so noon plus 26.0 / 1440 is 12:26. The fraction has no exact binary
    // form, so plain truncation could show 12:25.
    EXPECT_EQ(win::displayDateNumber(46371.5 + 26.0 / 1440, 9), "15/12/2026 12:26");
    EXPECT_EQ(win::displayDateNumber(0.0, 7), "30.12.1899 00:00");
    // NaN compares false with everything, so a check for "too small or too large" alone would let
    // it through.
    EXPECT_EQ(win::displayDateNumber(std::numeric_limits<double>::quiet_NaN(), 7), "");
    EXPECT_EQ(win::displayDateNumber(1e12, 9), "");
}

// Conversion between UTF-8 and code page 1252: the characters it has, those it lacks, bad UTF-8.
#include "platform/win/cp1252.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* utf8;
    const char* bytes;
};

TEST(Cp1252Test, ConvertsBothWaysAndMarksWhatTheCodePageLacks)
{
    const Case both[] = {
        {"", ""},
        {"Hello\r\n", "Hello\r\n"},
        {"M\xC3\xBCller \xC3\x9F \xC3\x84\xC3\x96\xC3\x9C", "M\xFCller \xDF \xC4\xD6\xDC"},  // Müller ß ÄÖÜ
        {"\xE2\x82\xAC \xE2\x80\x9E\xE2\x80\x9C \xC5\xA0", "\x80 \x84\x93 \x8A"},          // € „“ Š
        {"\xC3\xBF", "\xFF"},                                                              // ÿ
    };
    for (const Case& c : both) {
        EXPECT_EQ(win::utf8ToCp1252(c.utf8), c.bytes) << c.utf8;
        EXPECT_EQ(win::cp1252ToUtf8(c.bytes), c.utf8) << c.utf8;
    }
    const Case toBytes[] = {
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "?\xF3" "d?"},  // Łódź: Ł and ź are missing
        {"\xE4\xB8\xAD", "?"},                       // one CJK character, one "?"
        {"\xF0\x9F\x98\x80!", "?!"},                 // beyond the basic plane
        {"a\xFF" "b\xC3", "a?b?"},                   // bytes that are no UTF-8
    };
    for (const Case& c : toBytes)
        EXPECT_EQ(win::utf8ToCp1252(c.utf8), c.bytes) << c.utf8;
    // The five bytes without a character read as the replacement character.
    EXPECT_EQ(win::cp1252ToUtf8("\x81\x8D\x8F\x90\x9D"),
              "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(win::cp1252Char(0x81), 0u);
    EXPECT_EQ(win::cp1252Char(0x80), U'\u20AC');
}

// A text is kept when all of it is UTF-8, else read as the code page whole.
TEST(Cp1252Test, TextIsUtf8WholeOrReadAsTheCodePage)
{
    const struct {
        const char* bytes;
        bool utf8;
        const char* text;
    } cases[] = {
        {"", true, ""},
        {"plain", true, "plain"},
        {"M\xC3\xBCller \xE2\x82\xAC", true, "M\xC3\xBCller \xE2\x82\xAC"},
        {"M\xFCller \x80", false, "M\xC3\xBCller \xE2\x82\xAC"},
        {"M\xC3\xBCller \x80", false, "M\xC3\x83\xC2\xBCller \xE2\x82\xAC"},  // one stray byte decides
        {"\xC3", false, "\xC3\x83"},                                           // cut at the end
        {"\xC0\xAF", false, "\xC3\x80\xC2\xAF"},                                // overlong
        {"\xED\xA0\x80", false, "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},                  // a surrogate
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win::isUtf8(c.bytes), c.utf8) << c.bytes;
        EXPECT_EQ(win::utf8OrCp1252ToUtf8(c.bytes), c.text) << c.bytes;
    }
}

}  // namespace

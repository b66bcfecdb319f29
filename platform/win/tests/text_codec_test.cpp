// Hexadecimal digits and the strict UTF-8 step every text reader shares.
#include "platform/win/text_codec.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

// Drives the digit reader and the decoder from tables of input and expected result, so a new case
// is one more row.
TEST(TextCodec, HexDigitValues)
{
    // The rejected characters include the direct neighbours of the accepted ranges, such as '/'
    // and ':' around the digits, which catches a bound that is off by one.
    const struct {
        char c;
        int value;
    } cases[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},
                 {'g', -1}, {'G', -1}, {'/', -1}, {':', -1}, {'@', -1}, {'`', -1}, {' ', -1}, {'\xC3', -1}};
    for (const auto& c : cases)
        EXPECT_EQ(win::hexDigitValue(c.c), c.value) << c.c;
}

TEST(TextCodec, Utf8StepTakesOnlyShortestFormsOfCharacters)
{
    const struct {
        std::string_view text;
        std::size_t length;
        char32_t code;
    } cases[] = {
        {"A", 1, U'A'},
        {"\xC3\xA4", 2, 0xE4},
        {"\xE2\x82\xAC", 3, 0x20AC},
        {"\xF0\x9F\x98\x80", 4, 0x1F600},
        {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"\xC0\xA5", 0, 0},          // overlong '%'
        {"\xC1\xBF", 0, 0},          // overlong
        {"\xE0\x80\xAA", 0, 0},      // overlong '*'
        {"\xF0\x80\x80\xA5", 0, 0},  // overlong
        {"\xED\xA0\x80", 0, 0},      // surrogate
        {"\xF4\x90\x80\x80", 0, 0},  // beyond U+10FFFF
        {"\xF5\x80\x80\x80", 0, 0},
        {"\x80", 0, 0},              // continuation byte
        {"\xE2\x82", 0, 0},          // cut short
        {"\xC3(", 0, 0},             // no continuation
    };
    for (const auto& c : cases) {
        // Reset for each row, so the 0 expected for a refused sequence shows that no partial value
        // was written.
        char32_t code = 0;
        // PrintToString keeps a failure message readable when the row holds bytes that are not
        // valid UTF-8.
        EXPECT_EQ(win::decodeUtf8Step(c.text, 0, &code), c.length) << testing::PrintToString(c.text);
        EXPECT_EQ(code, c.code) << testing::PrintToString(c.text);
    }
}

}  // namespace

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

// The way a text is read is decided on the whole text: UTF-8 when its bytes form UTF-8
// throughout; UTF-8 with stray bytes, read sequence by sequence, when its well-formed sequences
// are at least as many as its stray bytes; else the code page throughout, also where a capital
// umlaut or ß before a symbol forms a UTF-8 sequence. A file's byte-order mark is no text. Read
// whole, in parts of any length or counted in parts cut between values, it gives the same.
TEST(Cp1252Test, DecidesOnTheWholeTextAndReadsItTheSameInParts)
{
    using win::TextEncoding;
    const struct {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
        std::string text;
    } cases[] = {
        {"empty", "", TextEncoding::Utf8, ""},
        {"ASCII", "plain", TextEncoding::Utf8, "plain"},
        {"ASCII with a separator", "Firma;Ort", TextEncoding::Utf8, "Firma;Ort"},
        {"UTF-8", "M\xC3\xBCller \xE2\x82\xAC", TextEncoding::Utf8, "M\xC3\xBCller \xE2\x82\xAC"},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" "Firma;Stra\xC3\x9F" "e", TextEncoding::Utf8,
         "Firma;Stra\xC3\x9F" "e"},
        {"pure UTF-8 with the pairs", "\xC3\x9C\xE2\x82\xAC \xC3\x9F\xE2\x80\x9C", TextEncoding::Utf8,
         "\xC3\x9C\xE2\x82\xAC \xC3\x9F\xE2\x80\x9C"},
        {"code page", "M\xFCller \x80 Stra\xDF" "e", TextEncoding::Cp1252, "M\xC3\xBCller \xE2\x82\xAC Stra\xC3\x9F" "e"},
        {"UTF-8 with one stray byte", "M\xC3\xBCller \x80 \xC3\x9F", TextEncoding::Utf8WithStrayBytes,
         "M\xC3\xBCller \xE2\x82\xAC \xC3\x9F"},
        {"UTF-8 with one stray byte at the end", "M\xC3\xBCller \x80", TextEncoding::Utf8WithStrayBytes,
         "M\xC3\xBCller \xE2\x82\xAC"},
        {"UTF-8 with a stray byte and a pair", "\xC3\xA4 \xC4\x85 \x93", TextEncoding::Utf8WithStrayBytes,
         "\xC3\xA4 \xC4\x85 \xE2\x80\x9C"},
        {"a sequence cut at the end", "\xC3\xA4\xE2\x82", TextEncoding::Utf8WithStrayBytes,
         "\xC3\xA4\xC3\xA2\xE2\x80\x9A"},
        {"a lead byte alone at the end", "\xC3", TextEncoding::Cp1252, "\xC3\x83"},
        {"a sequence cut short before a blank", "\xC3\xA4\xE2\x82 b", TextEncoding::Utf8WithStrayBytes,
         "\xC3\xA4\xC3\xA2\xE2\x80\x9A b"},
        // A malformed run of full length is three stray bytes, more than the two sequences.
        {"an overlong run of full length", "\xC3\xA4\xC3\xB6 \xE0\x80\x80", TextEncoding::Cp1252,
         "\xC3\x83\xC2\xA4\xC3\x83\xC2\xB6 \xC3\xA0\xE2\x82\xAC\xE2\x82\xAC"},
        {"a surrogate of full length", "\xC3\xA4\xC3\xB6 \xED\xA0\x80", TextEncoding::Cp1252,
         "\xC3\x83\xC2\xA4\xC3\x83\xC2\xB6 \xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"overlong", "\xC0\xAF", TextEncoding::Cp1252, "\xC3\x80\xC2\xAF"},
        {"a surrogate", "\xED\xA0\x80", TextEncoding::Cp1252, "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"a byte that stands for no character", "a\x81" "b", TextEncoding::Cp1252, "a\xEF\xBF\xBD" "b"},
        {"\xC3\x9C before the euro sign", "K\xF6ln \xDC\x80", TextEncoding::Cp1252, "K\xC3\xB6ln \xC3\x9C\xE2\x82\xAC"},
        {"\xC3\x84 before \xC2\xB2", "K\xF6ln \xC4\xB2", TextEncoding::Cp1252, "K\xC3\xB6ln \xC3\x84\xC2\xB2"},
        {"\xC3\x9F before a curly quote", "\x84Gru\xDF\x93", TextEncoding::Cp1252,
         "\xE2\x80\x9EGru\xC3\x9F\xE2\x80\x9C"},
        {"\xC3\x9F before a dash", "Stra\xDF\x96" "Ende \xFC", TextEncoding::Cp1252,
         "Stra\xC3\x9F\xE2\x80\x93" "Ende \xC3\xBC"},
        {"\xC3\x96 before a no-break space", "\xD6\xA0" "5 m\xB2", TextEncoding::Cp1252, "\xC3\x96\xC2\xA0" "5 m\xC2\xB2"},
        {"every pair in one text", "\xDC\x80 \xC4\xB2 \xDF\x93 \xD6\xA0 \xE4", TextEncoding::Cp1252,
         "\xC3\x9C\xE2\x82\xAC \xC3\x84\xC2\xB2 \xC3\x9F\xE2\x80\x9C \xC3\x96\xC2\xA0 \xC3\xA4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string_view text = win::withoutByteOrderMark(c.bytes);
        EXPECT_EQ(win::isUtf8(text), c.encoding == TextEncoding::Utf8);
        EXPECT_EQ(win::textEncodingOf(text), c.encoding);
        EXPECT_EQ(win::utf8OrCp1252ToUtf8(text), c.text);
        EXPECT_EQ(win::fileTextToUtf8(c.bytes), c.text);
        // A file's mark in front changes nothing but the mark.
        EXPECT_EQ(win::fileTextToUtf8("\xEF\xBB\xBF" + std::string(text)), c.text);
        // Counted in parts cut between values, the decision is the same.
        win::TextEncodingEvidence counted;
        const std::size_t blank = text.find(' ');
        counted.add(text.substr(0, blank));
        if (blank != std::string_view::npos)
            counted.add(text.substr(blank));
        EXPECT_EQ(counted.encoding(), c.encoding);
        // Decoded in two parts cut anywhere, the text is the same.
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            win::Utf8OrCp1252Decoder parts(c.encoding);
            std::string read = parts.take(text.substr(0, cut));
            read += parts.take(text.substr(cut));
            read += parts.finish();
            EXPECT_EQ(read, c.text) << "cut at " << cut;
        }
    }
    // The mark only counts at the start of a file.
    EXPECT_EQ(win::utf8OrCp1252ToUtf8("\xEF\xBB\xBFx"), "\xEF\xBB\xBFx");
}

}  // namespace

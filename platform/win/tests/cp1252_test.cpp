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

// Text is UTF-8 where its bytes form UTF-8 and code page 1252 where they do not; a file's
// byte-order mark is no text. Read whole or in parts of any length, it gives the same text.
TEST(Cp1252Test, ReadsUtf8SequencesAsUtf8AndOnlyStrayBytesAsTheCodePage)
{
    const struct {
        const char* name;
        std::string bytes;
        bool utf8;
        std::string text;
    } cases[] = {
        {"empty", "", true, ""},
        {"ASCII", "plain", true, "plain"},
        {"UTF-8", "M\xC3\xBCller \xE2\x82\xAC", true, "M\xC3\xBCller \xE2\x82\xAC"},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" "Firma;Stra\xC3\x9F" "e", true, "Firma;Stra\xC3\x9F" "e"},
        {"code page", "M\xFCller \x80 Stra\xDF" "e", false, "M\xC3\xBCller \xE2\x82\xAC Stra\xC3\x9F" "e"},
        {"UTF-8 with one stray byte", "M\xC3\xBCller \x80 \xC3\x9F", false, "M\xC3\xBCller \xE2\x82\xAC \xC3\x9F"},
        {"a sequence cut at the end", "\xC3\xA4\xE2\x82", false, "\xC3\xA4\xC3\xA2\xE2\x80\x9A"},
        {"a lead byte alone at the end", "\xC3", false, "\xC3\x83"},
        {"overlong", "\xC0\xAF", false, "\xC3\x80\xC2\xAF"},
        {"a surrogate", "\xED\xA0\x80", false, "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"a byte that stands for no character", "a\x81" "b", false, "a\xEF\xBF\xBD" "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string_view text = win::withoutByteOrderMark(c.bytes);
        EXPECT_EQ(win::isUtf8(text), c.utf8);
        EXPECT_EQ(win::fileTextToUtf8(c.bytes), c.text);
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            win::Utf8OrCp1252Decoder parts(win::textEncodingOf(text));
            std::string read = parts.take(text.substr(0, cut));
            read += parts.take(text.substr(cut));
            read += parts.finish();
            EXPECT_EQ(read, c.text) << "cut at " << cut;
        }
    }
    // The mark only counts at the start of a file.
    EXPECT_EQ(win::utf8OrCp1252ToUtf8("\xEF\xBB\xBFx"), "\xEF\xBB\xBFx");
}

// The way is decided on the whole text: a code-page text is the code page throughout, also where
// a capital umlaut or ß before a symbol forms a UTF-8 sequence; only a text that is UTF-8 apart
// from stray bytes is read sequence by sequence.
TEST(Cp1252Test, DecidesOnTheWholeText)
{
    using win::TextEncoding;
    const struct {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
        std::string text;
    } cases[] = {
        {"\xC3\x9C before the euro sign", "K\xF6ln \xDC\x80", TextEncoding::Cp1252, "K\xC3\xB6ln \xC3\x9C\xE2\x82\xAC"},
        {"\xC3\x84 before \xC2\xB2", "K\xF6ln \xC4\xB2", TextEncoding::Cp1252, "K\xC3\xB6ln \xC3\x84\xC2\xB2"},
        {"\xC3\x9F before a curly quote", "\x84Gru\xDF\x93", TextEncoding::Cp1252,
         "\xE2\x80\x9EGru\xC3\x9F\xE2\x80\x9C"},
        {"\xC3\x9F before a dash", "Stra\xDF\x96" "Ende \xFC", TextEncoding::Cp1252,
         "Stra\xC3\x9F\xE2\x80\x93" "Ende \xC3\xBC"},
        {"\xC3\x96 before a no-break space", "\xD6\xA0" "5 m\xB2", TextEncoding::Cp1252, "\xC3\x96\xC2\xA0" "5 m\xC2\xB2"},
        {"every pair in one text", "\xDC\x80 \xC4\xB2 \xDF\x93 \xD6\xA0 \xE4", TextEncoding::Cp1252,
         "\xC3\x9C\xE2\x82\xAC \xC3\x84\xC2\xB2 \xC3\x9F\xE2\x80\x9C \xC3\x96\xC2\xA0 \xC3\xA4"},
        {"UTF-8 with one stray byte", "M\xC3\xBCller \x80", TextEncoding::Utf8WithStrayBytes,
         "M\xC3\xBCller \xE2\x82\xAC"},
        {"UTF-8 with a stray byte and a pair", "\xC3\xA4 \xC4\x85 \x93", TextEncoding::Utf8WithStrayBytes,
         "\xC3\xA4 \xC4\x85 \xE2\x80\x9C"},
        {"pure UTF-8", "\xC3\x9C\xE2\x82\xAC \xC3\x9F\xE2\x80\x9C", TextEncoding::Utf8,
         "\xC3\x9C\xE2\x82\xAC \xC3\x9F\xE2\x80\x9C"},
        {"ASCII", "Firma;Ort", TextEncoding::Utf8, "Firma;Ort"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(win::textEncodingOf(c.bytes), c.encoding);
        EXPECT_EQ(win::utf8OrCp1252ToUtf8(c.bytes), c.text);
        // A file's mark in front changes nothing but the mark.
        EXPECT_EQ(win::fileTextToUtf8("\xEF\xBB\xBF" + c.bytes), c.text);
        // Counted in parts cut between values, the decision is the same.
        win::TextEncodingEvidence parts;
        const std::size_t blank = c.bytes.find(' ');
        parts.add(std::string_view(c.bytes).substr(0, blank));
        if (blank != std::string::npos)
            parts.add(std::string_view(c.bytes).substr(blank));
        EXPECT_EQ(parts.encoding(), c.encoding);
    }
}

}  // namespace

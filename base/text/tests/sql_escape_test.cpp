// Escaping of values for SQL literals and LIKE patterns: the replacement rules, the size limit
// on character boundaries, the buffer contract, and values that reach a real address database
// through a literal and are found again through a LIKE pattern.
#include "base/text/sql_escape.h"

#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "test_folders.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using apptext::EscapeLikePattern;
using apptext::EscapeSqlString;

struct EscapeCase {
    std::string source;
    std::string expected;
};

// True when the text is well-formed UTF-8 (ASCII counts as well formed).
bool isWellFormedUtf8(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

TEST(EscapeSqlString, ReplacesQuotesBackslashAndEuroAndKeepsOtherCharactersWhole)
{
    const EscapeCase cases[] = {
        {"O'Brien", "O\\x27Brien"},
        {"\\", "\\x5C"},
        {"C:\\temp\\new", "C:\\x5Ctemp\\x5Cnew"},
        {"Preis 5 \xE2\x82\xAC", "Preis 5 EUR"},            // U+20AC
        {"Preis 5 \x80", "Preis 5 EUR"},                     // the code-page euro sign
        {"It\xE2\x80\x99s", "It\\x27s"},                     // U+2019
        {"It\x92s", "It\\x27s"},                             // its code-page byte
        {"M\xC3\xBCller \xE2\x80\x93 Stra\xC3\x9F" "e", "M\xC3\xBCller \xE2\x80\x93 Stra\xC3\x9F" "e"},
        {"\xE2\x82 '", "\xE2\x82 \\x27"},                    // a cut sequence never swallows the quote
        {"\xF0\x9F\x98\x80!", "\xF0\x9F\x98\x80!"},
        {"100%_[x]*?", "100%_[x]*?"},                        // LIKE characters mean nothing here
        {"", ""},
        {std::string("ab\0'c", 5), "ab"},                    // the value ends at a zero byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeSqlString(c.source), c.expected) << c.source;
}

TEST(StoredSqlString, IsTheEscapedLiteralReadBack)
{
    const EscapeCase cases[] = {
        {"O'Brien", "O'Brien"},
        {"C:\\temp\\new", "C:\\temp\\new"},
        {"\\x27", "\\x27"},                                  // a written escape stays text
        {"Preis 5 \xE2\x82\xAC", "Preis 5 EUR"},
        {"It\xE2\x80\x99s", "It's"},
        {"M\xC3\xBCller", "M\xC3\xBCller"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(apptext::StoredSqlString(c.source), c.expected) << c.source;
    EXPECT_EQ(apptext::StoredSqlString("'''", 7), "'") << "the literal's limit counts the escapes";
}

TEST(EscapeLikePattern, BracketsLikeCharactersAndEscapesQuoteBackslashAndEuro)
{
    const EscapeCase cases[] = {
        {"100%", "100[%]"},
        {"a_b", "a[_]b"},
        {"[x]", "[[]x]"},
        {"O'Brien", "O\\x27Brien"},
        {"a\\nb", "a\\x5Cnb"},
        {"5 \xE2\x82\xAC and 5 \x80", "5 EUR and 5 EUR"},
        {"It\xE2\x80\x99s", "It\xE2\x80\x99s"},              // U+2019 stays in a pattern
        {"Mei*r?", "Mei*r?"},                                // the user's wildcards pass
        {"\xC3\xA4%", "\xC3\xA4[%]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeLikePattern(c.source), c.expected) << c.source;
    EXPECT_EQ(apptext::UserWildcardsToLike(EscapeLikePattern("Mei*r?_")), "Mei%r_[_]");
}

TEST(EscapeSqlString, StopsAtSizeLessFourWritingTheLastReplacementWhole)
{
    struct Cut {
        std::string source;
        std::size_t size;
        std::string expected;
    };
    const Cut cuts[] = {
        {"abcdefghijklmnopqrst", 10, "abcdef"},
        {"abcde'fghijklmn", 10, "abcde\\x27"},
        {"abcd'efgh", 10, "abcd\\x27"},
        {"abcde\xE2\x82\xAC" "fgh", 10, "abcdeEUR"},
        {"abcde\xF0\x9F\x98\x80xyz", 10, "abcde\xF0\x9F\x98\x80"},
        {"abcdef", 5, "a"},
        {"abcdef", 4, ""},
        {"abcdef", 0, ""},
    };
    for (const auto& c : cuts)
        EXPECT_EQ(EscapeSqlString(c.source, c.size), c.expected) << c.source << " / " << c.size;
    EXPECT_EQ(EscapeLikePattern("ab%cdefgh", 6), "ab");
    EXPECT_EQ(EscapeLikePattern("a%bcdefgh", 6), "a[%]");
}

// Characters of a UTF-8 text (replacements are ASCII, so they count their bytes).
std::size_t characterCount(const std::string& text)
{
    std::size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

TEST(EscapeSqlString, NeverCutsInsideACharacterWhateverTheSize)
{
    const std::string sources[] = {
        "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xE2\x82\xAC'\\\xE2\x80\x99\xF0\x9F\x98\x80\xE4\xB8\xAD\xE6\x96\x87",
        "Gr\xC3\xBC\xC3\x9F" "e an O'Brien & M\xC3\xBCller \xE2\x80\x93 100 \xE2\x82\xAC",
    };
    for (const std::string& source : sources) {
        const std::string whole = EscapeSqlString(source);
        const std::string wholeLike = EscapeLikePattern(source);
        for (std::size_t size = 5; size < 60; ++size) {
            for (const auto& [cut, full] : {std::pair{EscapeSqlString(source, size), whole},
                                            std::pair{EscapeLikePattern(source, size), wholeLike}}) {
                EXPECT_LE(characterCount(cut), size - 1) << size;
                EXPECT_TRUE(isWellFormedUtf8(cut)) << size;
                EXPECT_EQ(full.compare(0, cut.size(), cut), 0) << size;  // a start of the whole
                if (cut.size() < full.size()) {
                    EXPECT_GE(characterCount(cut), size - 4) << size;  // cut only at the mark
                }
            }
        }
    }
}

TEST(EscapeSqlString, TheLimitCountsCharactersAsTheSingleByteFormDid)
{
    std::string umlauts;
    for (int i = 0; i < 120; ++i)
        umlauts += "\xC3\xA4";
    EXPECT_EQ(EscapeLikePattern(umlauts, 199), umlauts);  // 120 characters fit 195
    EXPECT_EQ(characterCount(EscapeSqlString(umlauts, 50)), 46u);
}

// Whether the limit cut the value: the value's last character reached or not, however the
// replacements grew it.
TEST(EscapeKeepsWhole, TellsWhetherTheLimitCutTheValue)
{
    const struct {
        std::string value;
        std::size_t size;
        bool whole;
    } cases[] = {
        {"", 10, true},
        {"abcdef", 10, true},                  // six characters up to the mark of six
        {"abcdefg", 10, false},                // the seventh is past it
        {std::string(6, '\''), 10, false},     // six quotes of four bytes each
        {"\xC3\xA4\xC3\xB6\xC3\xBC", 8, true},  // three umlauts count three
        {std::string("a\0b", 3), 10, false},  // the value ends at its zero byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(apptext::EscapeKeepsWhole(c.value, c.size), c.whole) << c.value << " " << c.size;
}

TEST(EscapeSqlString, BufferFormClearsTheBufferAndRefusesMissingArguments)
{
    std::array<char, 16> buffer;
    buffer.fill('#');
    EXPECT_EQ(EscapeSqlString(buffer.data(), "O'B", buffer.size()), buffer.data());
    EXPECT_STREQ(buffer.data(), "O\\x27B");
    for (std::size_t i = std::strlen(buffer.data()); i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], '\0') << i;

    EXPECT_EQ(EscapeSqlString(nullptr, "x", 16), nullptr);
    EXPECT_EQ(EscapeSqlString(buffer.data(), nullptr, 16), nullptr);
    EXPECT_EQ(EscapeSqlString(buffer.data(), "x", 0), nullptr);
    EXPECT_EQ(EscapeLikePattern(buffer.data(), "a_b", buffer.size()), buffer.data());
    EXPECT_STREQ(buffer.data(), "a[_]b");
}

TEST(IsPlainIdentifier, AcceptsOnlyNamesThatCannotChangeAStatement)
{
    const std::pair<const char*, bool> cases[] = {
        {"ADDRESS", true}, {"address_id", true}, {"_x1", true}, {"FIRMA2", true},
        {"", false}, {"1abc", false}, {"a b", false}, {"a;drop", false}, {"a'", false},
        {"a.b", false}, {"a--", false}, {"Stra\xC3\x9F" "e", false}, {"a)", false},
    };
    for (const auto& [name, plain] : cases)
        EXPECT_EQ(apptext::IsPlainIdentifier(name), plain) << name;
    EXPECT_TRUE(apptext::IsPlainIdentifier(std::string(128, 'a')));
    EXPECT_FALSE(apptext::IsPlainIdentifier(std::string(129, 'a')));
}

// The escaped values written into and searched in a database made from the address schema.
class EscapeRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string file = folder_.file("address.db");
        testfolders::makeAddressDatabase(file);
        connection_.SetDatabaseFile(file);
        ASSERT_TRUE(connection_.Connect());
    }

    // Inserts the value through a literal made by EscapeSqlString and returns the stored text.
    std::string storeThroughLiteral(int id, const std::string& value)
    {
        WQuery insert(&connection_);
        EXPECT_TRUE(insert.Execute("insert into kontaktgroup (groupid, groupname) values (" + std::to_string(id) +
                                   ", '" + EscapeSqlString(value) + "')"))
            << value;
        WQuery read(&connection_);
        read.SetSQL("select groupname from kontaktgroup where groupid = ?");
        read.SetParameter(1, id);
        EXPECT_TRUE(read.Open());
        return read.GetString(1);
    }

    // The ids of the rows whose name matches the pattern, ascending.
    std::vector<std::int64_t> idsMatching(const std::string& pattern)
    {
        WQuery query(&connection_);
        EXPECT_TRUE(query.Open("select groupid from kontaktgroup where groupname like '" + pattern +
                               "' order by groupid"))
            << pattern;
        std::vector<std::int64_t> ids;
        for (bool row = !query.IsEOF(); row; row = query.MoveNext())
            ids.push_back(query.GetLong(1));
        return ids;
    }

    testfolders::TempFolder folder_;
    WTransaction connection_;
};

TEST_F(EscapeRoundTrip, ValuesReachTheDatabaseUnchangedAndLikeFindsExactlyThem)
{
    struct Row {
        std::string value;
        std::string stored;  // what the database holds afterwards
    };
    const std::vector<Row> rows = {
        {"O'Brien", "O'Brien"},
        {"C:\\temp\\new\\x27", "C:\\temp\\new\\x27"},
        {"100%", "100%"},
        {"1000", "1000"},
        {"a_b", "a_b"},
        {"axb", "axb"},
        {"[x]", "[x]"},
        {"x]", "x]"},
        {"It\xE2\x80\x99s 5 \xE2\x82\xAC", "It's 5 EUR"},
        {"M\xC3\xBCller & S\xC3\xB6hne", "M\xC3\xBCller & S\xC3\xB6hne"},
        {"'; delete from kontaktuser; --", "'; delete from kontaktuser; --"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(storeThroughLiteral(static_cast<int>(i) + 10, rows[i].value), rows[i].stored) << rows[i].value;

    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::vector<std::int64_t> expected = {static_cast<std::int64_t>(i) + 10};
        EXPECT_EQ(idsMatching(EscapeLikePattern(rows[i].stored)), expected) << rows[i].stored;
    }
}

TEST_F(EscapeRoundTrip, UserWildcardsActWhileEscapedCharactersStayLiteral)
{
    const char* names[] = {"O'Brien", "O'Bannon", "100%", "1000", "100% Bio", "a_b", "axb", "ab"};
    for (int i = 0; i < 8; ++i)
        storeThroughLiteral(i + 1, names[i]);

    const std::pair<const char*, std::vector<std::int64_t>> searches[] = {
        {"O'B*", {1, 2}},
        {"o'bri?n", {1}},
        {"100%*", {3, 5}},
        {"100?", {3, 4}},
        {"a?b", {6, 7}},
        {"a_b", {6}},
    };
    for (const auto& [search, ids] : searches)
        EXPECT_EQ(idsMatching(apptext::UserWildcardsToLike(EscapeLikePattern(search))), ids) << search;
}

}  // namespace

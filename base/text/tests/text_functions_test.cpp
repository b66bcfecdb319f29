// The small text, byte and time functions, the letter salutation and the removal of direction
// controls from names.
#include "base/text/bidi_controls.h"
#include "base/text/hex_codec.h"
#include "base/text/salutation.h"
#include "base/text/system_services.h"
#include "base/text/text_functions.h"

#include "platform/data/wtransaction.h"
#include "test_folders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>

namespace {

using Pieces = std::vector<std::string>;

TEST(TextFunctions, DirectionControlsAreRemovedFromNames)
{
    // The row of neighbours holds code points just outside the removed ones, such as U+200D before
    // U+200E and U+202F after U+202E, so a range widened by one fails. In the stray byte row \xE4
    // looks like the start of a three-byte character; a reader that trusted it would swallow
    // \xE2\x80 and miss the control character behind it.
    const std::pair<std::string, std::string> cases[] = {
        {"photo\u202Egnp.exe", "photognp.exe"},                       // right-to-left override
        {"\u202A\u202B\u202Ca\u202Db\u202E.txt", "ab.txt"},            // embeddings and overrides
        {"\u2066x\u2067y\u2068z\u2069.pdf", "xyz.pdf"},                  // isolates
        {"\u200Eleft\u200Fright\u061C.doc", "leftright.doc"},           // marks
        {"\u200D\u2065\u2070\u202F\u061B", "\u200D\u2065\u2070\u202F\u061B"},  // neighbours stay
        {"Angebot M\u00E4rz \u05D0.pdf", "Angebot M\u00E4rz \u05D0.pdf"},
        {std::string("cp\xE4\xE2\x80\xAE.txt"), std::string("cp\xE4.txt")},  // stray byte kept
        {"", ""},
    };
    for (const auto& [name, clean] : cases)
        EXPECT_EQ(apptext::RemoveBidiControls(name), clean) << name;
}

TEST(TextFunctions, NumberAndDateTexts)
{
    // INT32_MIN has no positive counterpart in 32 bits, so a conversion that negates first would
    // overflow on it.
    const std::pair<std::int32_t, const char*> numbers[] = {
        {0, "0"}, {42, "42"}, {-7, "-7"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
    for (const auto& [value, text] : numbers)
        EXPECT_EQ(apptext::IntToText(value), text);

    EXPECT_EQ(apptext::DateToDDMMYYYY("2024-03-07"), "07032024");
    EXPECT_EQ(apptext::DateToDDMMYYYY("1999-12-31 23:59:59.000"), "31121999");
    EXPECT_EQ(apptext::DateToDDMMYYYY("2024-03"), "");

    // ReplaceChar takes its text by non-const reference, so the call needs a variable and not a
    // literal.
    std::string text = "a;b;c";
    EXPECT_EQ(apptext::ReplaceChar(text, ';', ','), "a,b,c");
    EXPECT_EQ(text, "a,b,c");  // changed in place as well
}

TEST(TextFunctions, SplitStringReturnsThePiecesEndingAtASeparator)
{
    struct Split {
        const char* text;
        const char* separator;
        Pieces pieces;
    };
    // The rows fix how counting and cutting work together. In "xAndyandz" the exact first search
    // passes over "And" and counts the "and" at 5, which makes one piece; cutting then ignores
    // case, stops at the "And" at 1 and gives "x". In ";a;" both searches begin at position 1, so
    // the first semicolon stays in the piece.
    const Split cases[] = {
        {"a;b;c", ";", {"a", "b"}},
        {"a;b;", ";", {"a", "b"}},
        {";a;", ";", {";a"}},            // a separator at the first character is not counted
        {"abc", ";", {}},
        {"", ";", {}},
        {"a;b", "", {}},
        {"oneANDtwoandthreeAndfour", "and", {"one", "two"}},
        {"xAndyandz", "and", {"x"}},     // only the first search for counting compares exactly
        {"oneANDtwoandthree", "AND", {"one", "two"}},
        {"a::b::::c::", "::", {"a", "b", "", "c"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(apptext::SplitString(c.text, c.separator), c.pieces) << c.text << " / " << c.separator;
}

TEST(HexCodec, WritesUpperCaseDigitsAndReadsAnyCase)
{
    const std::vector<unsigned char> bytes = {0x00, 0xAB, 0xFF, 0x10, 0x7E};
    EXPECT_EQ(apptext::BytesToHex(bytes), "00ABFF107E");
    EXPECT_EQ(apptext::BytesToHex({}), "");

    // Digits are read in pairs: in "zz9G" the pair zz gives 0x00, and 9G gives 0x90 because G
    // counts as 0 in the low half.
    const std::pair<const char*, std::vector<unsigned char>> decodings[] = {
        {"00abff", {0x00, 0xAB, 0xFF}},
        {"00ABFF107E", bytes},
        {"0A1", {0x0A}},          // an odd last character is ignored
        {"zz9G", {0x00, 0x90}},   // characters that are no digits read as 0
        {"", {}},
    };
    for (const auto& [hex, expected] : decodings)
        EXPECT_EQ(apptext::HexToBytes(hex), expected) << hex;

    // All 256 byte values make the round trip, so a wrong digit in either direction shows, also
    // for bytes above 0x7F.
    std::vector<unsigned char> all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<unsigned char>(i);
    EXPECT_EQ(apptext::HexToBytes(apptext::BytesToHex(all)), all);
}

TEST(DateNumbers, CarryMillisecondsBothWays)
{
    // The day is the fourth value, 7, after a 0 that follows the month; the 250 are the
    // milliseconds.
    apptext::SystemTime noon{2024, 3, 0, 7, 12, 0, 0, 250, 0};
    const double date = apptext::SystemTimeToVariantTimeMs(noon);
    apptext::SystemTime back;
    // The return value is the whole seconds since midnight, 12 * 3600 = 43200; the 250
    // milliseconds come back in the structure alone.
    EXPECT_EQ(apptext::VariantTimeToSystemTimeMs(date, back), 43200);
    EXPECT_EQ(back.milliseconds, 250);
    EXPECT_EQ(back.hour, 12);
    EXPECT_EQ(back.day, 7);
    EXPECT_EQ(apptext::GetLocalTimeMs().milliseconds, 0);
}

TEST(SystemServices, FilePatternsAndErrorTexts)
{
    testfolders::TempFolder folder;
    testfolders::writeFile(folder.file("SQL0001A.TMP"), "x");
    // An empty pattern answers false, the same as a pattern that finds a file, so false alone does
    // not prove that a file exists.
    EXPECT_FALSE(apptext::NoFileMatches(""));
    // The pattern is in lower case and the file name in upper case, so matching must ignore case.
    // It is joined to folder.path() directly, which relies on that path ending in a separator.
    EXPECT_FALSE(apptext::NoFileMatches(folder.path() + "sql*.tmp"));
    EXPECT_TRUE(apptext::NoFileMatches(folder.path() + "*.DB"));
    EXPECT_FALSE(apptext::CopyFiles("", folder.file("copy")));

    // The wording depends on the system and its language, so the test asks for some text that is
    // not the failure message.
    const std::string text = apptext::GetSystemErrorText(ENOENT);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find("FormatMessage failed"), std::string::npos);
}

TEST(Salutation, ChoosesLanguageAndPhraseByTheSalutationText)
{
    struct Case {
        const char* salutation;
        std::optional<std::string> title;
        const char* surname;
        const char* expected;
    };
    // The salutation is compared without regard to case and picks the language. A German phrase
    // takes title and trimmed surname; a surname that is empty or blank leads to the general
    // phrase even when a title is given. The English phrases name neither title nor surname, yet
    // an empty surname still changes them to the general one. An unknown salutation such as
    // "Firma" gives an empty text.
    const Case cases[] = {
        {"Herr", "Dr.", "Meier", "Sehr geehrter Herr Dr. Meier"},
        {"herrn", std::nullopt, " Meier ", "Sehr geehrter Herr Meier"},
        {"Frau", std::nullopt, "", "Sehr geehrte Damen und Herren"},
        {"Frau", "Prof.", "Schulz", "Sehr geehrte Frau Prof. Schulz"},
        {"Frau", "", "Schulz", "Sehr geehrte Frau Schulz"},           // an empty title is none
        {"Fr\xC3\xA4ulein", std::nullopt, "Lang", "Sehr geehrte Frau Lang"},
        {"Herr", "Dr.", "   ", "Sehr geehrte Damen und Herren"},
        {"Mrs", "Dr.", "Smith", "Dear Madam"},
        {"MISS", std::nullopt, "Smith", "Dear Madam"},
        {"Ms", std::nullopt, "Smith", "Dear Madam"},
        {"Ms", std::nullopt, "", "Ladies and Gentlemen"},
        {"Mr", "Dr.", "Smith", "Dear Sir"},
        {"Mr", std::nullopt, "", "Ladies and Gentlemen"},
        {"Firma", std::nullopt, "Meier", ""},
        {"", std::nullopt, "Meier", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(apptext::BuildSalutation(c.salutation, c.title, c.surname), c.expected) << c.salutation;
}

TEST(Salutation, ReadsTheLetterTitleOfTheTitleId)
{
    testfolders::TempFolder folder;
    const std::string file = folder.file("address.db");
    testfolders::makeAddressDatabase(file);
    // Title 5 has different second and third columns, so the expected "Dr. med." proves that the
    // third is read. Title 0 has NULL there.
    testfolders::runStatements(file, "insert into title values (0, ' ', NULL);"
                                     "insert into title values (5, 'Dr.', 'Dr. med.');");
    WTransaction connection;
    connection.SetDatabaseFile(file);
    ASSERT_TRUE(connection.Connect());

    EXPECT_EQ(apptext::GetSalutation(&connection, 5, "Herr", "Meier"), "Sehr geehrter Herr Dr. med. Meier");
    EXPECT_EQ(apptext::GetSalutation(&connection, 0, "Herr", "Meier"), "Sehr geehrter Herr Meier");
    // No row has the id 99; the salutation is then built without a title, as for the NULL of title
    // 0.
    EXPECT_EQ(apptext::GetSalutation(&connection, 99, "Frau", "Meier"), "Sehr geehrte Frau Meier");
    EXPECT_EQ(apptext::GetSalutation(&connection, 5, "Mr", "Meier"), "Dear Sir");
    // Without a connection the title is left out and the rest of the salutation is still built.
    EXPECT_EQ(apptext::GetSalutation(nullptr, 5, "Herr", "Meier"), "Sehr geehrter Herr Meier");
}

}  // namespace

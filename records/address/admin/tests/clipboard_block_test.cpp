// The clipboard blocks of an address, byte for byte in both languages and all three layouts,
// and the load from a real address database with trimming, NULL values and a missing row.
#include "records/address/admin/clipboard_block.h"

#include "records/address/core/tests/address_test_support.h"

#include <gtest/gtest.h>

using namespace addressadmin;

namespace {

// Checks the text of the clipboard blocks in two stages. The parameterised cases start from small
// sample addresses, change single fields on copies and compare the result of BuildClipboardBlock
// with the full expected text, line ends included. The ClipboardLoad fixture then runs
// LoadClipboardBlock with a joined query on a temporary database and captures its log lines
// through a sink. Two plain tests between them cover the layout numbers and the trimming that the
// load's expected text also depends on.
ClipboardAddress meier()
{
    ClipboardAddress a;
    a.companyName = "Firma";
    a.salutation = "Herrn";
    a.title = "Dr.";
    a.firstName = "Hans";
    a.surname = "Meier";
    a.street = "Hauptstrasse 1";
    a.streetZip = "12345";
    a.city = "Berlin";
    a.country = "Deutschland";
    return a;
}

// The English counterpart to meier(). It has a title because English puts it behind the name, as
// in "Mr John Smith, PhD", while German puts it before the first name.
ClipboardAddress smith()
{
    ClipboardAddress a;
    a.companyName = "Acme";
    a.salutation = "Mr";
    a.title = "PhD";
    a.firstName = "John";
    a.surname = "Smith";
    a.street = "1 Main Street";
    a.streetZip = "12345";
    a.city = "Springfield";
    a.country = "USA";
    return a;
}

// With all other fields empty, this address shows which separators survive on their own: none in
// German, two leading blanks in English.
ClipboardAddress surnameOnly()
{
    ClipboardAddress a;
    a.surname = "Meier";
    return a;
}

// Works on its own copy, so the sample passed in is unchanged. Street and street post code stay
// filled next to the post box, which lets the post box cases prove the choice: the city line must
// carry 54321, not 12345.
ClipboardAddress withBoxAndFax(ClipboardAddress a)
{
    a.companyLine2 = "Vertrieb";
    a.personLine2 = "3. Stock";
    a.postBox = "10 20 30";
    a.postBoxZip = "54321";
    a.fax = "030 123456";
    return a;
}

// The member pointer lets a case name the one field it changes. Calls can be nested to change two
// fields, as the English case without title and first name does.
ClipboardAddress edited(ClipboardAddress a, std::string ClipboardAddress::*field, std::string value)
{
    a.*field = std::move(value);
    return a;
}

struct BlockCase {
    // Serves only as the label in a failure message; it does not influence the result.
    const char* name;
    ClipboardAddress address;
    ClipboardLayout layout;
    bool german;
    std::string expected;
};

class ClipboardBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(ClipboardBlocks, MatchByteForByte)
{
    const BlockCase& c = GetParam();
    EXPECT_EQ(BuildClipboardBlock(c.address, c.layout, c.german), c.expected) << c.name;
}

const auto S = ClipboardLayout::Street;
const auto P = ClipboardLayout::PostBox;
const auto F = ClipboardLayout::Fax;

// The expected texts pin down how missing parts behave. English has an empty line before the city
// and German has none. A missing post code leaves the city alone on its line, but a missing city
// drops the whole line, post code included. Without a surname the person's line disappears even
// though salutation, title and first name are filled. An English line without first name keeps
// both blanks, as in "Mr  Smith". The fax layout ends after the fax line and shows neither city
// nor country.
INSTANTIATE_TEST_SUITE_P(
    AllLayouts, ClipboardBlocks,
    ::testing::Values(
        BlockCase{"german street", meier(), S, true,
                  "Firma\r\nHerrn Dr. Hans Meier\r\nHauptstrasse 1\r\n12345 Berlin\r\nDeutschland\r\n"},
        BlockCase{"english street", smith(), S, false,
                  "Acme\r\nMr John Smith, PhD\r\n1 Main Street\r\n\r\nSpringfield, 12345\r\nUSA\r\n"},
        BlockCase{"german surname only", surnameOnly(), S, true, "Meier\r\n"},
        BlockCase{"english surname only", surnameOnly(), S, false, "  Meier\r\n"},
        BlockCase{"german fax of surname only", surnameOnly(), F, true, "Meier\r\n"},
        BlockCase{"no surname, no person line", edited(meier(), &ClipboardAddress::surname, ""), S, true,
                  "Firma\r\nHauptstrasse 1\r\n12345 Berlin\r\nDeutschland\r\n"},
        BlockCase{"german city without post code", edited(meier(), &ClipboardAddress::streetZip, ""), S, true,
                  "Firma\r\nHerrn Dr. Hans Meier\r\nHauptstrasse 1\r\nBerlin\r\nDeutschland\r\n"},
        BlockCase{"english city without post code", edited(smith(), &ClipboardAddress::streetZip, ""), S, false,
                  "Acme\r\nMr John Smith, PhD\r\n1 Main Street\r\n\r\nSpringfield\r\nUSA\r\n"},
        BlockCase{"post code without city", edited(meier(), &ClipboardAddress::city, ""), S, true,
                  "Firma\r\nHerrn Dr. Hans Meier\r\nHauptstrasse 1\r\nDeutschland\r\n"},
        BlockCase{"english without title and first name",
                  edited(edited(smith(), &ClipboardAddress::title, ""), &ClipboardAddress::firstName, ""), S, false,
                  "Acme\r\nMr  Smith\r\n1 Main Street\r\n\r\nSpringfield, 12345\r\nUSA\r\n"},
        BlockCase{"german street with both address lines", withBoxAndFax(meier()), S, true,
                  "Firma\r\nVertrieb\r\nHerrn Dr. Hans Meier\r\n3. Stock\r\nHauptstrasse 1\r\n12345 Berlin\r\n"
                  "Deutschland\r\n"},
        BlockCase{"german post box", withBoxAndFax(meier()), P, true,
                  "Firma\r\nVertrieb\r\nHerrn Dr. Hans Meier\r\n3. Stock\r\nPostfach 10 20 30\r\n54321 Berlin\r\n"
                  "Deutschland\r\n"},
        BlockCase{"english post box", withBoxAndFax(smith()), P, false,
                  "Acme\r\nVertrieb\r\nMr John Smith, PhD\r\n3. Stock\r\nPO-Box 10 20 30\r\n\r\nSpringfield, "
                  "54321\r\nUSA\r\n"},
        BlockCase{"post box without number keeps the city line", edited(meier(), &ClipboardAddress::postBoxZip, "999"),
                  P, true, "Firma\r\nHerrn Dr. Hans Meier\r\n999 Berlin\r\nDeutschland\r\n"},
        BlockCase{"german fax", withBoxAndFax(meier()), F, true,
                  "Firma\r\nVertrieb\r\nHerrn Dr. Hans Meier\r\n3. Stock\r\n\r\nFax: 030 123456\r\n"},
        BlockCase{"english fax", withBoxAndFax(smith()), F, false,
                  "Acme\r\nVertrieb\r\nMr John Smith, PhD\r\n3. Stock\r\n\r\nFax: 030 123456\r\n"},
        BlockCase{"fax without number ends after the person's line",
                  edited(withBoxAndFax(meier()), &ClipboardAddress::fax, ""), F, true,
                  "Firma\r\nVertrieb\r\nHerrn Dr. Hans Meier\r\n3. Stock\r\n"}));

TEST(ClipboardLayoutNumber, UnknownNumbersMeanTheStreetAddress)
{
    // 1, 2 and 3 are the known numbers; 0, a number above the range and a negative one all fall
    // back to the street layout.
    const std::pair<long, ClipboardLayout> cases[] = {
        {1, S}, {2, P}, {3, F}, {0, S}, {7, S}, {-2, S},
    };
    for (const auto& [number, layout] : cases)
        EXPECT_EQ(ClipboardLayoutFromNumber(number), layout) << number;
}

TEST(TrimBlanks, RemovesOnlyTheSpaceCharacterAtBothEnds)
{
    EXPECT_EQ(TrimBlanks("  a b  "), "a b");
    EXPECT_EQ(TrimBlanks("   "), "");
    // A tab is not a blank here, so it stays at both ends.
    EXPECT_EQ(TrimBlanks("\ta\t"), "\ta\t");
}

// A query of the address page's shape: the address joined with its default person, NULL
// lookups joined with their row 0.
constexpr const char* kClipboardSql =
    "SELECT ADDRESS.COMPANYNAME, ADDRESS.ADDRESSLINE2, ANREDE.REFTEXT, TITLE.TITLETEXT, PERSON.FIRSTNAME, "
    "PERSON.SURNAME, PERSON.ADDRESSLINE2, ADDRESS.STREET, ADDRESS.ZIP_STREET, ADDRESS.CITY, COUNTRYCODE.COUNTRY, "
    "ADDRESS.POSTBOX, ADDRESS.ZIP_POSTBOX, PERSON.FAX FROM ADDRESS, PERSON, ANREDE, TITLE, COUNTRYCODE "
    "WHERE PERSON.ADDRESSID = ADDRESS.ADDRESSID AND PERSON.DEFAULTPERSON <> 0 "
    "AND ANREDE.REFID = ifnull(PERSON.REFID, 0) AND TITLE.TITLEID = ifnull(PERSON.TITLEID, 0) "
    "AND COUNTRYCODE.CCODEID = ifnull(ADDRESS.CCODEID, 0) AND ADDRESS.ADDRESSID = ?";

class ClipboardLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        addresstest::createAddressDatabase(folder.path() + "address.db");
        db.SetDatabaseFile(folder.path() + "address.db");
        ASSERT_TRUE(db.Connect());
        // Address 10 has a default person, blanks around two values and no title, so its NULL
        // title joins with row 0. Address 20 has only a person whose DEFAULTPERSON is 0; the
        // query's condition removes that person, and the join therefore yields no row although the
        // address exists.
        ASSERT_EQ(addresstest::runScript(db, R"(
            INSERT INTO ANREDE (REFID, REFTEXT) VALUES (1, 'Herrn');
            INSERT INTO ADDRESS (ADDRESSID, COMPANYNAME, STREET, ZIP_STREET, CITY, CCODEID)
                VALUES (10, '  Firma ', 'Hauptstrasse 1', '12345', 'Berlin', 1);
            INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, REFID, FIRSTNAME, SURNAME)
                VALUES (100, 10, 1, 1, 'Hans', ' Meier ');
            INSERT INTO ADDRESS (ADDRESSID, COMPANYNAME) VALUES (20, 'Without default person');
            INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, SURNAME) VALUES (200, 20, 0, 'Other');
        )"),
                  "");
        // The query gets its connection and text once; the tests then pass it to
        // LoadClipboardBlock with different address ids.
        query.SetTransaction(&db);
        query.SetSQL(kClipboardSql);
    }

    addresstest::TempFolder folder;
    WTransaction db;
    WQuery query;
    std::vector<std::pair<std::string, int>> log;
    // The sink writes to the fixture's own log through this, so it must not be used after the
    // fixture is gone.
    apptext::LogSink sink = [this](std::string_view text, int level) { log.emplace_back(std::string(text), level); };
};

TEST_F(ClipboardLoad, TrimsValuesAndJoinsNullLookupsWithTheirEmptyRow)
{
    const auto block = LoadClipboardBlock(query, 10, ClipboardLayout::Street, true, sink);
    // Stops here when nothing was loaded, because the next check dereferences the result.
    ASSERT_TRUE(block);
    // The country row 1 and the blank title row 0: the title's single blank trims to nothing.
    EXPECT_EQ(*block, "Firma\r\nHerrn Hans Meier\r\nHauptstrasse 1\r\n12345 Berlin\r\nDeutschland\r\n");
    // A successful load logs nothing.
    EXPECT_TRUE(log.empty());
    // The load must leave the query closed, also after success, so that the caller can use it
    // again.
    EXPECT_FALSE(query.IsOpen());
}

TEST_F(ClipboardLoad, AddressWithoutDefaultPersonLogsTheLayoutsLineAndGivesNothing)
{
    const std::pair<ClipboardLayout, const char*> cases[] = {
        {ClipboardLayout::Street, "AddressForm::CopyClipboardStreet - query open failed or no data found"},
        {ClipboardLayout::PostBox, "AddressForm::CopyClipboardPObox - query open failed or no data found"},
        {ClipboardLayout::Fax, "AddressForm::CopyClipboardFax - query open failed or no data found"},
    };
    // All three layouts run the same query on the same address and differ only in the log line
    // they write.
    for (const auto& [layout, line] : cases) {
        // Cleared for each layout, so that the size check below counts the lines of one load only.
        log.clear();
        EXPECT_FALSE(LoadClipboardBlock(query, 20, layout, false, sink));
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].first, line);
        EXPECT_EQ(log[0].second, 1);
    }
    // Address id 0 gives no block either.
    EXPECT_FALSE(LoadClipboardBlock(query, 0, ClipboardLayout::Street, false, sink));
}

}  // namespace

// The default country of new addresses: only a whole number from the setting reaches the
// INSERT, anything else writes NULL.
#include "records/address/core/default_country.h"

#include "address_test_support.h"
#include "records/address/core/address_commands.h"

#include <gtest/gtest.h>

using namespace addresscore;

namespace {

// Follows the country setting from its text to the finished INSERT. Parsing gives an optional
// number, and an empty optional becomes the SQL word NULL. The second test reads the same setting
// through a registry key and rewrites one value step by step, so its checks depend on their order.
TEST(DefaultCountry, OnlyAWholeNumberIsUsed) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> country;
    };
    // Blanks around the digits are accepted but a sign is not, not even a plus. The upper limit is
    // 2147483647: one more gives no country, although the result type could hold it.
    const std::vector<Case> cases = {
        {"49", 49},      {" 7 ", 7},        {"0", 0},           {"2147483647", 2147483647},
        {"x", {}},       {"4.5", {}},       {"", {}},           {"  ", {}},
        {"-3", {}},      {"+3", {}},        {"12abc", {}},      {"2147483648", {}},
        {"99999999999999999999", {}},       {"1) ; drop table address", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseDefaultCountryCode(c.text), c.country) << '"' << c.text << '"';
    EXPECT_EQ(DefaultCountrySql(49), "49");
    EXPECT_EQ(DefaultCountrySql(std::nullopt), "NULL");
    EXPECT_EQ(InsertAddressStatement(5, 1, 2, ParseDefaultCountryCode("x")),
              "insert into address (addressid, userid, groupid, datecreated, datechanged, statusnew, ccodeid) "
              "values (5, 1, 2, now(), now(), 1, NULL )");
}

TEST(DefaultCountry, IsReadFromTheSettingsKey) {
    addresstest::TempFolder folder;
    const win::RegistryKey key(win::Hive::CurrentUser, "Software\\RUR\\rur.rorov");
    EXPECT_EQ(ReadDefaultCountryCode(key), std::nullopt);  // no key, no value
    ASSERT_EQ(key.setText("DefaultCountryCode", "49"), win::RegStatus::Ok);
    EXPECT_EQ(ReadDefaultCountryCode(key), 49);
    ASSERT_EQ(key.setText("defaultcountrycode", "4.5"), win::RegStatus::Ok);  // names ignore case
    EXPECT_EQ(ReadDefaultCountryCode(key), std::nullopt);
    // The value may also be stored as a number instead of text; it replaces the unusable "4.5"
    // under the same name.
    ASSERT_EQ(key.setNumber("DefaultCountryCode", 12), win::RegStatus::Ok);
    EXPECT_EQ(ReadDefaultCountryCode(key), 12);
}

}  // namespace

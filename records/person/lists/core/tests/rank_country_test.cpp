// The ranks and the countries over a small address database: the list lines, adding, changing
// and deleting with the clean-up of the persons' and addresses' references, the administrator
// test at the write of ranks (the countries have none), a country code longer than three
// characters, and the default country in the settings key that the next new address takes.
#include "records/person/lists/core/country_list.h"
#include "records/person/lists/core/rank_list.h"

#include "lists_test_support.h"
#include "records/address/core/address_commands.h"
#include "records/address/core/default_country.h"

using namespace listscore;
using liststest::ListsTest;

TEST_F(ListsTest, RanksAreListedByValueAddedChangedAndDeleted)
{
    RankListEditor ranks(*services);
    std::int64_t chief = 0;
    std::int64_t assistant = 0;
    ASSERT_EQ(ranks.Add(" 10", " Chief's deputy ", &chief), Outcome::Written);
    ASSERT_EQ(ranks.Add("letters", "Assistant", &assistant), Outcome::Written);  // no number: 0
    ASSERT_EQ(ranks.Add("-3", "", nullptr), Outcome::Written);                  // empty texts are kept
    ASSERT_TRUE(ranks.Reload());
    std::vector<std::string> lines;
    for (const RankEntry& rank : ranks.Entries())
        lines.push_back(RankLine(rank));
    EXPECT_EQ(lines, (std::vector<std::string>{"-3     ", "0      Assistant", "10     Chief's deputy"}));
    EXPECT_EQ(ranks.IndexAfterRefresh(chief), 2);

    // A value of 0 changes nothing; a real one moves the rank in the order.
    EXPECT_EQ(ranks.Modify(1, "abc", "Assistant"), Outcome::NoValue);
    ASSERT_EQ(ranks.Modify(1, "20", "Assistant"), Outcome::Written);
    ASSERT_TRUE(ranks.Reload());
    EXPECT_EQ(ranks.IndexAfterRefresh(assistant), 2);

    services->administrator = false;
    services->written.clear();
    EXPECT_EQ(ranks.Add("5", "x", nullptr), Outcome::NotAllowed);
    EXPECT_EQ(ranks.Modify(0, "5", "x"), Outcome::NotAllowed);
    EXPECT_EQ(ranks.Delete(0), Outcome::NotAllowed);
    EXPECT_TRUE(services->written.empty());
    services->administrator = true;

    ASSERT_EQ(run("insert into PERSON (PERSONID, RANGID) values (1, " + std::to_string(assistant) + ")"), "");
    ASSERT_EQ(ranks.Delete(ranks.IndexAfterRefresh(assistant)), Outcome::Written);
    EXPECT_EQ(value("select RANGID from PERSON where PERSONID = 1"), "0");
    EXPECT_EQ(value("select count(*) from RANG where RANGID = 0"), "1");
}

TEST_F(ListsTest, CountriesAreChangedByTheirIdByAnyUser)
{
    CountryListEditor countries(*services);
    ASSERT_TRUE(countries.Reload());
    // The shipped countries: A, CH, D.
    std::vector<std::string> lines;
    for (const CountryEntry& country : countries.Entries())
        lines.push_back(CountryLine(country.code, country.country));
    EXPECT_EQ(lines, (std::vector<std::string>{"A    Österreich", "CH   Schweiz", "D    Deutschland"}));

    EXPECT_EQ(countries.Add("  ", "Nowhere", false, nullptr), Outcome::NoName);
    EXPECT_EQ(countries.Add("ch", "schweiz", false, nullptr), Outcome::Exists);
    std::int64_t longCode = 0;
    ASSERT_EQ(countries.Add(" gbr-x ", " Great Britain's ", false, &longCode), Outcome::Written);
    EXPECT_EQ(value("select CODE || '|' || COUNTRY from COUNTRYCODE where CCODEID = " + std::to_string(longCode)),
              "GBR-X|Great Britain's");

    // A code longer than three characters is found by its id and changed, also by letter case.
    ASSERT_TRUE(countries.Reload());
    ASSERT_NE(countries.Find(longCode), nullptr);
    EXPECT_EQ(countries.Modify(longCode, "GBR-X", "Great Britain's"), Outcome::Exists);
    ASSERT_EQ(countries.Modify(longCode, "GBR-X", "great britain's"), Outcome::Written);
    ASSERT_EQ(countries.Modify(longCode, "UK", "United Kingdom"), Outcome::Written);
    EXPECT_EQ(value("select CODE || '|' || COUNTRY from COUNTRYCODE where CCODEID = " + std::to_string(longCode)),
              "UK|United Kingdom");
    EXPECT_EQ(value("select CODE from COUNTRYCODE where CCODEID = 3"), "CH");
    EXPECT_EQ(countries.Modify(0, "X", "Y"), Outcome::NothingSelected);

    // Every user keeps the countries, an administrator or not.
    services->administrator = false;
    std::int64_t france = 0;
    EXPECT_EQ(countries.Add("F", "France", true, &france), Outcome::Written);
    EXPECT_EQ(countries.DefaultCountry(), std::to_string(france));
    ASSERT_TRUE(countries.Reload());
    EXPECT_EQ(countries.Modify(france, "FR", "France"), Outcome::Written);
    EXPECT_EQ(value("select CODE from COUNTRYCODE where CCODEID = " + std::to_string(france)), "FR");

    ASSERT_EQ(run("insert into ADDRESS (ADDRESSID, CCODEID) values (1, 3)"), "");
    ASSERT_EQ(countries.Delete(3), Outcome::Written);
    EXPECT_EQ(value("select CCODEID from ADDRESS where ADDRESSID = 1"), "0");
    EXPECT_EQ(value("select count(*) from COUNTRYCODE where CCODEID = 3"), "0");
}

TEST_F(ListsTest, TheDefaultCountryGoesToTheSettingsKeyAndToTheNextNewAddress)
{
    CountryListEditor countries(*services);
    ASSERT_TRUE(countries.Reload());
    std::int64_t france = 0;
    ASSERT_EQ(countries.Add("F", "France", true, &france), Outcome::Written);
    EXPECT_EQ(countries.DefaultCountry(), std::to_string(france));

    // The next new address takes it.
    const win::RegistryKey settings(services->GetRegistryRoot(), services->GetSettingsKey());
    addresstest::RecordingExecutor executor(db);
    addresscore::NewAddressRequest request{1, 1, addresscore::ReadDefaultCountryCode(settings)};
    const addresscore::NewAddressResult created = addresscore::CreateNewAddress(
        executor.batch(), [this](const std::string& t, const std::string& c) { return services->GetNextId(t, c); },
        request);
    ASSERT_TRUE(created.ok);
    EXPECT_EQ(value("select CCODEID from ADDRESS where ADDRESSID = " + std::to_string(created.addressId)),
              std::to_string(france));

    // Adding without the tick keeps another default; removing it, and a stale value at close.
    ASSERT_EQ(countries.Add("I", "Italia", false, nullptr), Outcome::Written);
    EXPECT_EQ(countries.DefaultCountry(), std::to_string(france));
    EXPECT_FALSE(countries.DropStaleDefault());
    ASSERT_TRUE(countries.Reload());
    ASSERT_EQ(countries.Delete(france), Outcome::Written);
    EXPECT_EQ(countries.DefaultCountry(), std::to_string(france));
    EXPECT_TRUE(countries.DropStaleDefault());
    EXPECT_EQ(countries.DefaultCountry(), "");
    ASSERT_EQ(settings.setText(addresscore::kDefaultCountryCodeValue, "1; drop table ADDRESS"), win::RegStatus::Ok);
    EXPECT_TRUE(countries.DropStaleDefault());
    EXPECT_EQ(settings.text(addresscore::kDefaultCountryCodeValue), std::optional<std::string>(""));
    EXPECT_FALSE(countries.DropStaleDefault());  // "no default" is not stale
    EXPECT_TRUE(countries.SetDefaultCountry(2));
    EXPECT_TRUE(countries.RemoveDefaultCountry());
    EXPECT_EQ(countries.DefaultCountry(), "");
}

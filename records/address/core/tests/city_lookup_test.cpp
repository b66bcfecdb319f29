// The city lookup thread on a small post-code database: it reports the town of a post code
// and country, collapses requests, and ends promptly when stopped during a lookup.
#include "records/address/core/city_lookup.h"

#include "address_test_support.h"
#include "platform/win/tests/busy_threads.h"

#include <gtest/gtest.h>

using namespace addresscore;
using namespace std::chrono_literals;

namespace {

std::string makeZipcity(const addresstest::TempFolder& folder, const std::string& script) {
    const std::string path = folder.path() + "Zipcity.DB";
    WTransaction transaction;
    transaction.SetDatabaseFile(path);
    transaction.SetCreateIfMissing(true);
    if (!transaction.Connect())
        throw std::runtime_error("cannot create " + path);
    const std::string error = addresstest::runScript(transaction, script);
    if (!error.empty())
        throw std::runtime_error(error);
    return path;
}

constexpr const char* kTowns = R"(
    CREATE TABLE ORTE (ort TEXT COLLATE NOCASE, plz TEXT COLLATE NOCASE, staat TEXT COLLATE NOCASE);
    INSERT INTO ORTE VALUES ('Bregenz', '6900', 'A');
    INSERT INTO ORTE VALUES ('Bonn', '53111', 'D');
    INSERT INTO ORTE VALUES ('Zürich', '8001', 'CH');
    INSERT INTO ORTE VALUES ('Wien', '1010', 'A');
)";

TEST(CityLookup, ReportsTheTownOfAPostCodeInTheCountry) {
    addresstest::TempFolder folder;
    addresstest::Reports<std::string> found;
    CityLookup lookup(DatabaseLocation::OfFile(makeZipcity(folder, kTowns)),
                      [&](const std::string& city) { found.add(city); });
    lookup.Request("6900", "A");  // before the start: nothing to wake
    ASSERT_TRUE(lookup.Start());
    EXPECT_FALSE(lookup.Start());

    lookup.Request("6900", "A");
    ASSERT_TRUE(found.waitFor(1));
    lookup.Request("8001", "C%");  // the country is a LIKE pattern
    ASSERT_TRUE(found.waitFor(2));
    lookup.Request("53111", "d");
    ASSERT_TRUE(found.waitFor(3));
    EXPECT_EQ(found.values(), (std::vector<std::string>{"Bregenz", "Zürich", "Bonn"}));
    EXPECT_EQ(lookup.City(), "Bonn");

    // An unknown post code, or one in another country, reports nothing; the next known one does.
    lookup.Request("6900", "D");
    lookup.Request("99999", "A");
    lookup.Request("1010", "A");
    ASSERT_TRUE(found.waitFor(4));
    EXPECT_EQ(found.values().back(), "Wien");

    EXPECT_TRUE(lookup.Stop(20000ms));  // a bound against a hang only
    EXPECT_FALSE(lookup.IsRunning());
}

TEST(CityLookup, LongRequestTextsAreCutAndFindNothing) {
    addresstest::TempFolder folder;
    addresstest::Reports<std::string> found;
    CityLookup lookup(DatabaseLocation::OfFile(makeZipcity(folder, kTowns)),
                      [&](const std::string& city) { found.add(city); });
    ASSERT_TRUE(lookup.Start());
    lookup.Request("6900" + std::string(100, '0'), std::string(200, 'A'));
    lookup.Request("1010", "A");
    ASSERT_TRUE(found.waitFor(1));
    EXPECT_EQ(found.values(), std::vector<std::string>{"Wien"});
}

TEST(CityLookup, MissingDatabaseEndsTheThreadWithoutReport) {
    addresstest::TempFolder folder;
    std::vector<std::string> log;
    std::mutex logMutex;
    addresstest::Reports<std::string> found;
    CityLookup lookup(DatabaseLocation::OfFile(folder.path() + "missing.DB"),
                      [&](const std::string& city) { found.add(city); },
                      [&](std::string_view text, int) {
                          std::lock_guard lock(logMutex);
                          log.emplace_back(text);
                      });
    ASSERT_TRUE(lookup.Start());
    lookup.Request("6900", "A");
    EXPECT_TRUE(lookup.Stop(5000ms));
    EXPECT_TRUE(found.values().empty());
    std::lock_guard lock(logMutex);
    EXPECT_EQ(log, (std::vector<std::string>{"AddressForm::GetCityThread - thread started",
                                             "AddressForm::GetCityThread - connect failed"}));
}

TEST(CityLookup, StopBreaksOffARunningLookupPromptly) {
    addresstest::TempFolder folder;
    // A table so slow to search that the lookup at the start runs for many seconds.
    const std::string path = makeZipcity(folder, R"(
        CREATE VIEW ORTE AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000000000)
        SELECT 'Nowhere' AS ort, CAST(i AS TEXT) AS plz, 'D' AS staat FROM n;
    )");
    addresstest::Reports<std::string> found;
    CityLookup lookup(DatabaseLocation::OfFile(path), [&](const std::string& city) { found.add(city); });
    const auto before = wintest::otherThreadsCpuTime();
    ASSERT_TRUE(lookup.Start());
    // Connecting takes a few milliseconds of CPU; a thread that has used far more is inside the
    // lookup, which by itself would run for minutes.
    ASSERT_TRUE(wintest::awaitOtherThreadsBusy(before, 300ms));
    ASSERT_TRUE(lookup.IsRunning());

    // The bound is only against a hang; nothing but the break-off ends the lookup within it.
    EXPECT_TRUE(lookup.Stop(20000ms));
    EXPECT_FALSE(lookup.IsRunning());
    EXPECT_TRUE(found.values().empty());
}

}  // namespace

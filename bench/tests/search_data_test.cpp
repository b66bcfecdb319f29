// The benchmark data generator: the rows it promises, owned as it says, in both languages'
// spellings, and the same data for the same options.
#include "bench/search_data.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Each test has the fixture build a SQLite file from the schema and seed scripts, fill it with
// generated rows and run one query, whose first column comes back as text. Several counts are
// joined into one value, so a single comparison checks them together. Within a test each database
// needs its own file name, since the tables are created in that file. The source folder and the
// relative path are joined without a separator, and a script that cannot be opened reads as empty
// text.
std::string readSource(const std::string& relative)
{
    std::ifstream in(std::string(RUR_SOURCE_DIR) + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class GeneratedData : public ::testing::Test {
protected:
    void SetUp() override
    {
        // File names are appended straight to this path, so it has to end with a separator.
        dir_ = temp_.path();
    }

    // A database of the given size; every value of the query's first column as text.
    std::vector<std::string> make(const std::string& name, int addresses, const std::string& query)
    {
        // Apart from the number of addresses the generator's defaults apply, and the expected
        // counts of the callers rest on them.
        benchdata::GeneratorOptions options;
        options.addresses = addresses;
        return make(name, options, query);
    }

    std::vector<std::string> make(const std::string& name, const benchdata::GeneratorOptions& options,
                                  const std::string& query)
    {
        const std::string file = dir_ + name;
        std::string error;
        // The checks here are EXPECT because ASSERT cannot be used in a function that returns a
        // value. If the query does not compile, stmt stays null, the loop ends at once and the
        // result is empty.
        EXPECT_TRUE(benchdata::CreateAddressDatabase(file, readSource("data/schema/address.sql"),
                                                     readSource("data/schema/seed.sql"), error))
            << error;
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        EXPECT_TRUE(benchdata::GenerateAddressData(db, options, error)) << error;
        std::vector<std::string> values;
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, query.c_str(), -1, &stmt, nullptr), SQLITE_OK) << query;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // The text belongs to SQLite and lasts only until the next step, so it is copied into
            // the vector; SQL NULL arrives as a null pointer.
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            values.emplace_back(text ? reinterpret_cast<const char*>(text) : "<null>");
        }
        // The statement goes first, as sqlite3_close refuses to close a connection with open
        // statements.
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return values;
    }

    testsupport::TempDir temp_;
    std::string dir_;
};

TEST_F(GeneratedData, EveryAddressHasTwoPersonsOneOfThemTheDefaultPerson)
{
    // With 300 addresses the defaults give 2 * 300 persons and reports and 300 next actions; the
    // last number counts the addresses with exactly two persons and one default among them.
    const auto counts = make("a.DB", 300,
                             "select (select count(*) from address) || ',' || (select count(*) from person) || ',' ||"
                             " (select count(*) from report) || ',' || (select count(*) from nextactions) || ',' ||"
                             " (select count(*) from (select addressid from person group by addressid"
                             "   having count(*) = 2 and sum(defaultperson) = 1))");
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0], "300,600,600,300,300");
}

TEST_F(GeneratedData, AddressesAreSpreadOverTheUsersAndGroupsInBothLanguages)
{
    // An address owned outside these ranges, or one without a ccodeid, is missing from both sums,
    // so the total of 400 below also proves that none strayed.
    const auto owners = make("b.DB", 400,
                             "select count(distinct userid) || ',' || count(distinct groupid) || ',' ||"
                             " sum(ccodeid <= 3) || ',' || sum(ccodeid > 3) from address"
                             " where userid between 2 and 9 and groupid between 2 and 5");
    ASSERT_EQ(owners.size(), 1u);
    int users = 0, groups = 0, german = 0, english = 0;
    ASSERT_EQ(std::sscanf(owners[0].c_str(), "%d,%d,%d,%d", &users, &groups, &german, &english), 4);
    EXPECT_EQ(users, benchdata::kUsers);
    EXPECT_EQ(groups, benchdata::kGroups);
    EXPECT_EQ(german + english, 400);
    EXPECT_GT(german, 100);
    EXPECT_GT(english, 50);
    const auto umlauts = make("c.DB", 400, "select count(*) from person where surname like '%ü%' or surname like '%''%'");
    EXPECT_NE(umlauts[0], "0");
}

TEST_F(GeneratedData, TheCrowdedAddressHasItsOwnCountsAndTheOthersKeepTheirs)
{
    benchdata::GeneratorOptions options;
    options.addresses = 20;
    options.personsPerAddress = 3;
    options.historyPerAddress = 5;
    options.crowdedAddress = 7;
    options.crowdedPersons = 50;
    options.crowdedHistory = 1000;
    // Addresses 6 and 8 show that the crowding of 7 does not spill over. The join counts a report
    // only if its person belongs to the same address.
    const auto counts = make("f.DB", options,
                             "select a.addressid || ':' ||"
                             " (select count(*) from person p where p.addressid = a.addressid) || ',' ||"
                             " (select sum(defaultperson) from person p where p.addressid = a.addressid) || ',' ||"
                             " (select count(*) from report r join person p on p.personid = r.personid"
                             "   where r.addressid = a.addressid and p.addressid = a.addressid)"
                             " from address a where a.addressid in (6, 7, 8) order by a.addressid");
    EXPECT_EQ(counts, (std::vector<std::string>{"6:3,1,5", "7:50,1,1000", "8:3,1,5"}));
}

TEST_F(GeneratedData, TheSameOptionsGiveTheSameData)
{
    // All 50 rows become one string, so a difference in any company or city shows, as would state
    // carried over from the first generation to the second.
    const std::string query = "select group_concat(companyname || '|' || city, ';') from address";
    EXPECT_EQ(make("d.DB", 50, query), make("e.DB", 50, query));
}

}  // namespace

// The plans of the search benchmark's cases: each reads the addresses and persons through an
// index, for a user who reads everything and for one who reads his own and his group's, so a
// change that falls back to reading every row shows here.
#include "bench/search_cases.h"
#include "bench/search_data.h"
#include "data/tools/message_source.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "search/terms/search_term_collection.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cctype>
#include <fstream>
#include <sstream>

namespace {

std::string readSource(const std::string& relative)
{
    std::ifstream in(std::string(RUR_SOURCE_DIR) + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string searchSql()
{
    dbsource::SourceErrors errors;
    for (const auto& text : dbsource::parseMessageSource(readSource("data/messages/search.txt"), "search.txt", errors))
        if (text.tag == "search_sql")
            return text.english;
    return {};
}

TEST(SearchPlans, EveryBenchmarkCaseSeeksThroughAnIndex)
{
    testsupport::TempDir temp;
    const std::string file = temp.path() + "plans.DB";
    std::string error;
    ASSERT_TRUE(benchdata::CreateAddressDatabase(file, readSource("data/schema/address.sql"),
                                                 readSource("data/schema/seed.sql"), error))
        << error;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    benchdata::GeneratorOptions options;
    options.addresses = 10000;
    const bool generated = benchdata::GenerateAddressData(db, options, error);
    sqlite3_exec(db, "ANALYZE", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_TRUE(generated) << error;

    WTransaction connection;
    connection.SetName("Contact::transaction_plans");
    connection.SetDatabaseFile(file);
    ASSERT_TRUE(connection.Connect());
    const std::string select = searchSql();
    ASSERT_FALSE(select.empty());
    for (benchdata::SearchField field : benchdata::kSearchFields) {
        for (bool ownAndGroup : {false, true}) {
            PlainTextControl box;
            SearchTermCollection collection;
            collection.AddTerm(benchdata::SearchTermFor(field, box));
            const search::SearchStatement statement = search::BuildSearchStatement(
                select, collection.GetSQL(), benchdata::SearchRights(ownAndGroup), " order by address.addressid");
            SCOPED_TRACE(statement.sql);
            WQuery plan(&connection);
            ASSERT_TRUE(plan.Open("EXPLAIN QUERY PLAN " + statement.sql));
            int steps = 0;
            for (plan.MoveFirst(); !plan.IsEOF(); plan.MoveNext()) {
                std::string detail = plan.GetString(4);
                for (char& c : detail)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                ++steps;
                EXPECT_NE(detail.rfind("SCAN ADDRESS", 0), 0u) << detail;
                EXPECT_NE(detail.rfind("SCAN PERSON", 0), 0u) << detail;
            }
            EXPECT_GT(steps, 0);
        }
    }
}

}  // namespace

// The plans of the search benchmark's cases, for a user who reads everything and for one who
// reads his own and his group's: a search by a start of several letters seeks through its
// column's index, so a change that falls back to reading every row shows here.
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

TEST(SearchPlans, EachBenchmarkCaseHasThePlanItsPatternCallsFor)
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
    // Company and city start with several letters: their indexes find the addresses. The
    // surname starts with one letter, a tenth of all names: the addresses are read in key order
    // (no sort), each one's persons through the persons' index, which holds the surname.
    struct Expected {
        benchdata::SearchField field;
        const char* seek;  // a step that must be there
        bool sorts;
    };
    const Expected expectations[] = {
        {benchdata::SearchField::CompanyPrefix, "SEARCH ADDRESS USING INDEX ADDRESS_COMPANYNAME", true},
        {benchdata::SearchField::SurnameWildcard, "SEARCH PERSON USING INDEX PERSON_ADDRESSID", false},
        {benchdata::SearchField::City, "SEARCH ADDRESS USING INDEX ADDRESS_CITY", true},
    };
    for (const Expected& expected : expectations) {
        for (bool ownAndGroup : {false, true}) {
            PlainTextControl box;
            SearchTermCollection collection;
            collection.AddTerm(benchdata::SearchTermFor(expected.field, box));
            const search::SearchStatement statement = search::BuildSearchStatement(
                select, collection.GetSQL(), benchdata::SearchRights(ownAndGroup), " order by address.addressid");
            SCOPED_TRACE(statement.sql);
            WQuery plan(&connection);
            ASSERT_TRUE(plan.Open("EXPLAIN QUERY PLAN " + statement.sql));
            bool seeks = false, sorts = false;
            for (plan.MoveFirst(); !plan.IsEOF(); plan.MoveNext()) {
                std::string detail = plan.GetString(4);
                for (char& c : detail)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                seeks = seeks || detail.rfind(expected.seek, 0) == 0;
                sorts = sorts || detail.find("TEMP B-TREE") != std::string::npos;
                EXPECT_NE(detail.rfind("SCAN PERSON", 0), 0u) << detail;
                if (expected.field != benchdata::SearchField::SurnameWildcard) {
                    EXPECT_NE(detail.rfind("SCAN ADDRESS", 0), 0u) << detail;
                }
            }
            EXPECT_TRUE(seeks) << expected.seek;
            EXPECT_EQ(sorts, expected.sorts);
        }
    }
}

}  // namespace

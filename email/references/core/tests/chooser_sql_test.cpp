// The shipped queries of the person and address choosers, in both languages, on the fixture
// database: their probe gives the columns without rows, and the ids stand where the pages
// read them.
#include "email/references/core/chooser_rules.h"

#include "references_fixture.h"

namespace {

using reftest::ReferencesTest;

// The text of a tag in one language column of the built UI-text database.
std::string builtText(const std::string& tag, const std::string& language)
{
    WTransaction texts;
    texts.SetDatabaseFile(std::string(RUR_PROGRAM_DIR_BUILT) + "Database/Message.DB");
    if (!texts.Connect())
        return {};
    WQuery query(&texts);
    query.SetSQL("select " + language + " from QK_message where tagname = ?");
    query.SetParameter(1, WDataValue(tag));
    return query.Open() && query.MoveFirst() ? query.GetString(1) : std::string();
}

TEST_F(ReferencesTest, TheChooserQueriesGiveTheirIdsAndShownColumns)
{
    struct Case {
        const char* tag;
        int shownColumns;
        std::vector<std::string> rows;  // id columns 1 and 2 and the first shown column
    };
    const std::vector<Case> cases = {
        {"emailref_p2_sql", 4, {"100|1000|Main", "100|1001|Other"}},  // persons by surname
        {"emailref_p5_sql", 5, {"100|1000|Acme"}},                    // default persons only
    };
    for (const Case& c : cases)
        for (const char* language : {"deutsch", "englisch"}) {
            SCOPED_TRACE(std::string(c.tag) + " " + language);
            const std::string sql = builtText(c.tag, language);
            ASSERT_FALSE(sql.empty());
            WQuery probe(&connection_);
            ASSERT_TRUE(probe.Open(emailref::ProbeSql(sql))) << emailref::ProbeSql(sql);
            EXPECT_FALSE(probe.MoveFirst());
            EXPECT_EQ(probe.GetColumnCount(), 4 + c.shownColumns);
            WQuery query(&connection_);
            ASSERT_TRUE(query.Open(sql));
            std::vector<std::string> got;
            for (bool on = query.MoveFirst(); on; on = query.MoveNext())
                got.push_back(query.GetString(1) + "|" + query.GetString(2) + "|" + query.GetString(5));
            EXPECT_EQ(got, c.rows);
        }
}

}  // namespace

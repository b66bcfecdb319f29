// The search statement on a real address database made from the shipped schema: the reading
// filter of own, group and all rights, the user's wildcards, the read-only guard, saved searches
// crafted to widen the filter, and the statements made from a search's result.
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "search/terms/read_only_guard.h"
#include "search/terms/result_progress.h"
#include "search/terms/search_statement.h"
#include "search/terms/search_term_collection.h"
#include "search/terms/search_term_complex.h"
#include "search/terms/search_term_textbox.h"
#include "search/terms/sql_text.h"
#include "search/terms/tests/search_test_support.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <set>

namespace {

using search::ReadingRights;

// Owners: address 10 user 2 / group 7 (two persons), 11 user 3 / group 5, 12 user 1 / group 6,
// 13 user 1 / group 7, 14 user 9 / no group.
const char* const kRows = R"SQL(
INSERT INTO KONTAKTGROUP VALUES (5, 'Nord'), (6, 'Sued'), (7, 'West');
INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME, CITY, CCODEID, STATUSNEW) VALUES
  (10, 2, 7, 'Meier GmbH', 'Berlin', 1, 1), (11, 3, 5, 'Müller AG', 'Wien', 2, 0),
  (12, 1, 6, 'O''Brien Ltd', 'Dublin', NULL, 1), (13, 1, 7, '100% Bio', 'Berlin', 1, 0),
  (14, 9, NULL, 'Schmidt KG', 'Graz', 2, 0);
INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, SURNAME, FIRSTNAME) VALUES
  (100, 10, 1, 'Meier', 'Max'), (101, 10, 0, 'Mayer', 'Eva'), (110, 11, 1, 'Müller', 'Anna'),
  (120, 12, 1, 'O''Brien', 'Sean'), (130, 13, 1, 'Schmid_t', 'Jo'), (140, 14, 1, 'Schmidt', 'Karl');
)SQL";

// Each test runs on its own copy of the built database, filled with kRows. Most tests go through
// search(), which joins a condition and reading rights to the shipped statement text in searchSql_
// and returns person ids. dir_ is declared before connection_, so the connection is destroyed
// before the directory object that its database file was copied into.
class SearchStatementOnDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        searchtest::installWords();
        searchSql_ = searchtest::builtUiText("search_sql");
        // A fatal assertion in SetUp keeps the test body from running, so no test goes on with an
        // empty statement text or without a connection. TearDown still runs.
        ASSERT_FALSE(searchSql_.empty()) << "search_sql missing from the built UI texts";
        connection_.SetDatabaseFile(searchtest::copyBuiltDatabase(dir_, "qortarvo_database.DB"));
        ASSERT_TRUE(connection_.Connect());
        for (const std::string& statement : split(kRows)) {
            WQuery insert(&connection_);
            ASSERT_TRUE(insert.Execute(statement)) << statement;
        }
    }
    // The lookup is set through a free function and not held by the fixture, so it has to be reset
    // here or it would stay in place for the tests that follow.
    void TearDown() override { SetUiTextLookup({}); }

    // Cuts the script where a semicolon is followed by a line break and drops both. Text after the
    // last such pair is not returned, so the last statement needs its own semicolon and line
    // break, and a literal containing that pair would be cut in two. kRows gives three statements.
    static std::vector<std::string> split(const std::string& script)
    {
        std::vector<std::string> out;
        std::size_t start = 0;
        for (std::size_t end; (end = script.find(";\n", start)) != std::string::npos; start = end + 2)
            out.push_back(script.substr(start, end - start));
        return out;
    }

    // The person ids a search finds, under the read-only guard; nullopt when it does not run.
    std::optional<std::set<std::int64_t>> search(const std::string& condition, const ReadingRights& rights)
    {
        const search::SearchStatement statement =
            search::BuildSearchStatement(searchSql_, condition, rights, " order by address.addressid");
        if (statement.Refused())
            return std::nullopt;
        // The guard is created before the query, so it is in force while the statement is opened
        // and while the rows are fetched, and it is destroyed after the query.
        ReadOnlyStatementGuard guard(connection_);
        WQuery query(&connection_);
        if (!query.Open(statement.sql))
            return std::nullopt;
        std::set<std::int64_t> persons;
        // Columns count from 1, and the person id has to stay the second column of the shipped
        // select list. The set drops the row order, so the comparisons do not depend on the
        // sorting.
        for (bool row = query.MoveFirst(); row; row = query.MoveNext())
            persons.insert(query.GetLong(2));
        return persons;
    }

    searchtest::TempDir dir_;
    WTransaction connection_;
    std::string searchSql_;
};

// The values stand in the order user, own, group, all, group ids. So own(2) filters by USERID = 2,
// and groups(3, {5, 6}) by GROUPID = 5 OR GROUPID = 6.
ReadingRights own(std::int32_t user) { return {user, true, false, false, {}}; }
ReadingRights groups(std::int32_t user, std::vector<std::int32_t> ids) { return {user, false, true, false, std::move(ids)}; }
ReadingRights all(std::int32_t user) { return {user, false, false, true, {}}; }

TEST_F(SearchStatementOnDatabase, TheReadingFilterAdmitsOwnGroupOrAllRecords)
{
    struct Case {
        const char* what;
        ReadingRights rights;
        std::set<std::int64_t> persons;
    };
    // User 2 owns address 10 and so sees its persons 100 and 101. Groups 5 and 6 lead to addresses
    // 11 and 12; with {5, 0, 6} the list ends after 5 and leaves address 11. User 3 with own
    // rights and group 7 gets address 11 as owner and 10 and 13 through the group. Person 140
    // belongs to an address without a group and appears only under the right to all records.
    const std::vector<Case> cases = {
        {"own records", own(2), {100, 101}},
        {"group records", groups(3, {5, 6}), {110, 120}},
        {"groups end at the first 0", groups(3, {5, 0, 6}), {110}},
        {"own and group records", {3, true, true, false, {7}}, {100, 101, 110, 130}},
        {"all records", all(4), {100, 101, 110, 120, 130, 140}},
        {"group right without groups", groups(3, {}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(search("", c.rights), c.persons);
    }
}

TEST_F(SearchStatementOnDatabase, TypedValuesFindWhatWasTypedAndWildcardsActAsSuch)
{
    struct Case {
        std::string surname;
        std::set<std::int64_t> persons;
    };
    // The term matches the start of the surname by default, so "me" finds Meier whatever the case.
    // The star in "M*er" spans any text and finds Meier, Mayer and Müller, while the question mark
    // in "M?yer" stands for one character and finds Mayer. A typed underscore is literal:
    // "schmid_" finds Schmid_t but not Schmidt. The last value stays inside its literal, and no
    // surname starts with it.
    const std::vector<Case> cases = {
        {"me", {100}},
        {"M*er", {100, 101, 110}},
        {"M?yer", {101}},
        {"O'Brien", {120}},
        {"schmid_", {130}},
        {"x') or (1=1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.surname);
        PlainTextControl box(c.surname);
        SearchTermCollection collection;
        collection.AddTerm(std::make_unique<SearchTermTextBox>(&box, "surname", "", "person.surname"));
        EXPECT_EQ(search(collection.GetSQL(), all(1)), c.persons);
    }
}

TEST_F(SearchStatementOnDatabase, ACraftedSavedSearchFindsNoMoreThanTheFilterAllows)
{
    // AND binds tighter than OR. Without parentheses around the condition, "1=1 or 1=1 AND (USERID
    // = 2)" would be true for every row. Enclosed, the filter applies to the condition as a whole.
    const std::vector<std::string> widening = {
        "1=1 or 1=1",
        "address.userid <> 2 or address.userid = 2",
        "(select count(addressid) from address) > 0",
    };
    for (const std::string& condition : widening) {
        SCOPED_TRACE(condition);
        const std::string path = dir_.file("crafted.stc");
        // The condition, wording and operator come first, followed by two complex records. The
        // second record closes a parenthesis it did not open: enclosed it would read (1=1) or
        // (1=1), which is no longer one enclosed condition.
        searchtest::writeFile(path, searchtest::stcBytes({"c", "d", "or", "complex", "0", condition, "d", "x.stc",
                                                          "complex", "0", "1=1) or (1=1", "d", "y.stc"}));
        SearchTermCollection collection;
        ASSERT_TRUE(collection.Load(path));
        ASSERT_EQ(collection.GetCount(), 1) << "the unenclosable record is left out";
        EXPECT_EQ(search(collection.GetSQL(), own(2)), (std::set<std::int64_t>{100, 101}));
        // A group right without groups still gives a statement that runs and finds nothing, hence
        // an empty set here and not nullopt.
        EXPECT_EQ(search(collection.GetSQL(), groups(3, {})), std::set<std::int64_t>{});
    }

    // A condition that reads the users' password hashes does not run at all.
    const std::string path = dir_.file("probe.stc");
    searchtest::writeFile(path, searchtest::stcBytes(
                                    {"c", "d", "and", "complex", "0",
                                     "exists (select 1 from kontaktuser where password like 'a%')", "d", "p.stc"}));
    SearchTermCollection collection;
    ASSERT_TRUE(collection.Load(path));
    // User 1 may read all records, so the statement is not refused for lack of rights. The nullopt
    // comes from opening it under the guard.
    EXPECT_EQ(search(collection.GetSQL(), all(1)), std::nullopt);
}

TEST_F(SearchStatementOnDatabase, TheGuardRefusesEveryWriteWhileASearchRuns)
{
    WQuery probe(&connection_);
    const std::string readsPasswords = "select count(*) from kontaktuser where password is null";
    ASSERT_TRUE(probe.Open(readsPasswords));  // prepared and cached before the guard
    probe.Close();
    {
        ReadOnlyStatementGuard guard(connection_);
        ASSERT_TRUE(guard.IsActive());
        {
            // The inner guard ends before the writes below are tried, so they also check that its
            // end does not lift the outer guard.
            ReadOnlyStatementGuard nested(connection_);
        }
        for (const char* write : {"update address set userid = 1", "delete from person",
                                  "insert into kontaktgroup values (99, 'x')", "create table t (a)",
                                  "drop table address", "pragma user_version = 5",
                                  "attach database ':memory:' as other"}) {
            WQuery query(&connection_);
            EXPECT_FALSE(query.Execute(write)) << write;
        }
        // The same text opened before the guard was set, so it is valid SQL. A statement prepared
        // earlier must be refused too, otherwise the cache would be a way past the guard.
        EXPECT_FALSE(probe.Open(readsPasswords));
        WQuery read(&connection_);
        ASSERT_TRUE(read.Open("select count(*) from address where userid = 2"));
        EXPECT_EQ(read.GetLong(1), 1);
    }
    // The guard's scope has ended, so the password read and an ordinary write work again on the
    // same connection.
    EXPECT_TRUE(probe.Open(readsPasswords));
    WQuery write(&connection_);
    EXPECT_TRUE(write.Execute("update address set userid = 1 where addressid = 14"));
    EXPECT_EQ(write.GetChangedRows(), 1);
}

TEST_F(SearchStatementOnDatabase, TheIdListOfAResultHoldsEachAddressOnce)
{
    const search::SearchStatement statement =
        search::BuildSearchStatement(searchSql_, "", own(2), " order by address.addressid");
    // Address 10 has two persons and fills two rows of the search. The id statement keeps the from
    // and where part of the search, selects distinct address ids and so returns one row.
    const std::optional<std::string> ids = search::AddressIdListStatement(statement.sql);
    ASSERT_TRUE(ids.has_value());
    WQuery query(&connection_);
    ASSERT_TRUE(query.Open(*ids));
    ASSERT_EQ(query.GetRowCount(), 1);
    EXPECT_EQ(query.GetLong(1), 10);

    // An empty list must still give a condition that is valid SQL, and one that matches nothing.
    // Id 99 does not exist, so {10, 12, 99} counts 2.
    for (const auto& [list, count] : std::vector<std::pair<std::vector<std::int32_t>, int>>{
             {{}, 0}, {{10}, 1}, {{10, 12, 99}, 2}}) {
        WQuery in(&connection_);
        ASSERT_TRUE(in.Open("select count(*) from address where " + search::IdInCondition("addressid", list)));
        EXPECT_EQ(in.GetLong(1), count);
    }
}

TEST(SearchStatement, ReadingFilterAndRefusals)
{
    EXPECT_EQ(search::ReadingFilter(own(2)), " AND (USERID = 2) ");
    EXPECT_EQ(search::ReadingFilter({2, true, true, false, {5, 6}}), " AND (USERID = 2 OR GROUPID = 5 OR GROUPID = 6) ");
    EXPECT_EQ(search::ReadingFilter(groups(2, {5})), " AND (GROUPID = 5) ");
    EXPECT_EQ(search::ReadingFilter(all(2)), "");
    EXPECT_EQ(search::ReadingFilter(groups(2, {})), " AND (0 = 1) ");
    // The filter takes at most 100 group ids. Equal ids are not merged, which is why 150 times the
    // id 8 still gives 100 items.
    std::vector<std::int32_t> many(150, 8);
    const std::string filter = search::ReadingFilter(groups(2, many));
    std::size_t items = 0;
    for (std::size_t at = 0; (at = filter.find("GROUPID", at)) != std::string::npos; ++at)
        ++items;
    EXPECT_EQ(items, 100u);

    // User 0 is refused before the rights count, even with all three of them set. A known user
    // without a single right gets a different tag.
    EXPECT_EQ(search::BuildSearchStatement("S", "", {0, true, true, true, {}}, "").refusalTag, "search_nouser");
    EXPECT_EQ(search::BuildSearchStatement("S", "", {3, false, false, false, {}}, "").refusalTag,
              "search_accessdenied");
    // The filter ends with a space and the order part begins with one, which explains the two
    // spaces in the expected text.
    const search::SearchStatement built =
        search::BuildSearchStatement("S", "(a like 'M%_') and (select count(*) from t) > 0", own(3),
                                     " order by address.addressid");
    // The condition is taken as it stands: the terms made their own wildcards.
    EXPECT_EQ(built.sql, "S and (a like 'M%_') and (select count(*) from t) > 0 AND (USERID = 3)  order by "
                         "address.addressid");
    // With no condition and the right to all records nothing is appended, not even a dangling
    // "and".
    EXPECT_EQ(search::BuildSearchStatement("S", "", all(3), "").sql, "S");
}

TEST(SearchStatement, FromWherePartIsFoundOutsideLiterals)
{
    // The part runs from the "from" up to the "order by" and keeps its spelling. An "order by"
    // inside a literal does not end it, nor does a doubled apostrophe end the literal. A text that
    // begins with its "from", or has none, gives nullopt.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"select a from t where b = 1 order by c", " from t where b = 1"},
        {"SELECT a FROM t WHERE b = 1 ORDER BY c", " FROM t WHERE b = 1"},
        {"select a from t where x like 'y order by z' order by c", " from t where x like 'y order by z'"},
        {"select a from t where x like 'it''s order by' order by c", " from t where x like 'it''s order by'"},
        {"select a from t", " from t"},
        {" from t where a = 1", std::nullopt},
        {"select 1", std::nullopt},
    };
    for (const auto& [statement, part] : cases)
        EXPECT_EQ(search::FromWherePart(statement), part) << statement;
    EXPECT_EQ(search::AddressIdListStatement("select a from t"), "select distinct address.addressid  from t");
}

TEST(SearchStatement, EscapingCutsLongValuesBetweenEscapes)
{
    // Each percent sign grows to the three characters [%]. The result stops after 65 of them, at
    // 195 characters, and not in the middle of an escape.
    EXPECT_EQ(search::EscapeLikeValue(std::string(120, '%')), [] {
        std::string s;
        for (int i = 0; i < 65; ++i)
            s += "[%]";
        return s;
    }());
    EXPECT_EQ(search::EscapeSqlValue("it's \xE2\x80\x99q\xE2\x80\x99 \\ \xE2\x82\xAC"),
              "it\\x27s \\x27q\\x27 \\x5C EUR");
    // Both results end four characters below the limit, the length of one escape such as \x27:
    // limit 4 leaves nothing, limit 7 leaves three characters.
    EXPECT_EQ(search::EscapeSqlValue("abc", 4), "");
    EXPECT_EQ(search::EscapeSqlValue("abcdef", 7), "abc");
}

TEST(ResultProgress, LargeResultsNeverGiveAnEmptyRange)
{
    struct Case {
        std::int64_t rows;
        std::int32_t extra;
        std::int32_t end;
    };
    // The end is rows plus extra, but at least 1 and at most the largest 32-bit value: 65526 + 10
    // gives 65536, no rows and no extra give 1, and 2 to the power of 40 is capped.
    const std::vector<Case> cases = {
        {0, 0, 1},
        {0, 10, 10},
        {65526, 10, 65536},
        {65536, 0, 65536},
        {70000, 10, 70010},
        {std::int64_t{1} << 40, 10, std::numeric_limits<std::int32_t>::max()},
    };
    for (const Case& c : cases) {
        const search::ProgressRange range = search::ResultProgressRange(c.rows, c.extra);
        EXPECT_EQ(range.start, 0);
        EXPECT_EQ(range.end, c.end) << c.rows;
    }
    const search::ProgressRange big = search::ResultProgressRange(70000, 10);
    // Percentages are whole numbers: 10 of 70010 is about 0.01 percent and gives 0, while 35005 is
    // exactly half.
    EXPECT_EQ(search::ProgressPercent(10, big), 0);
    EXPECT_EQ(search::ProgressPercent(35005, big), 50);
    EXPECT_EQ(search::ProgressPercent(70010, big), 100);
    // A range without length has no percentage, while one whose end lies before its start gives 0.
    EXPECT_EQ(search::ProgressPercent(5, search::ProgressRange{5, 5}), std::nullopt);
    EXPECT_EQ(search::ProgressPercent(5, search::ProgressRange{10, 0}), 0);
}

}  // namespace

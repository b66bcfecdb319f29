// The terms of the extended search pages on a small real address database: what each page's
// inputs ask for in SQL and in words, and which persons the condition finds, including the
// user's wildcards, apostrophes, lookup lists, birthdate parts, whole-day date bounds, the
// has-report and has-follow-up sub-selects, negation and "or".
#include "search/extended/core/birthdate_lists.h"
#include "search/extended/core/date_box_check.h"
#include "search/extended/core/extended_page_terms.h"
#include "base/ui/ui_text.h"
#include "search/terms/search_term_complex.h"
#include "search/terms/search_term_textbox.h"
#include "search/terms/tests/search_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using extsearch::Page;

// Addresses 1 (Berlin, created 5 March 23:59:30), 2 (Dublin, 6 March 00:00), 3 (Graz, January);
// persons 10 and 11 at 1, 20 at 2, 30 at 3; reports, follow-ups and group members around them.
const char* const kRows = R"SQL(
INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME, CITY, INFO, VATNO, STATUSNEW, INTERESTGROUPID1,
  INTERESTGROUPID2, DATECREATED) VALUES
  (1, 2, 7, 'Meier GmbH', 'Berlin', 'key client', 'DE1', 1, 3, NULL, '2024-03-05 23:59:30'),
  (2, 3, 5, 'O''Brien Ltd', 'Dublin', NULL, '', 0, NULL, 3, '2024-03-06 00:00:00'),
  (3, 2, 5, '100% Bio', 'Graz', NULL, NULL, 0, NULL, NULL, '2024-01-01 10:00:00');
INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, SURNAME, FIRSTNAME, BIRTHDATE, PHONE1, MOBILE, EMAIL) VALUES
  (10, 1, 1, 'Meier', 'Max', '1972-02-29', NULL, '0171 5', NULL),
  (11, 1, 0, 'Mayer', 'Eva', '1980-05-29', '', NULL, 'eva@example.org'),
  (20, 2, 1, 'O''Brien', 'Sean', '1972-02-29', NULL, NULL, ''),
  (30, 3, 1, 'Bio', 'Jo', NULL, NULL, NULL, NULL);
INSERT INTO GROUP_USER_REL (GROUPID, USERID) VALUES (9, 4), (7, 2);
INSERT INTO REPORT (REPORTID, PERSONID, USERID, TYPEID, REPORTTEXT, FILENAME, ATTACHMENT, DATECREATED) VALUES
  (1, 10, 2, 1, 'called about the offer', 'a.doc', NULL, '2024-03-05 23:59:30'),
  (2, 10, 3, 2, 'sent the price list', NULL, NULL, '2024-03-07 09:00:00'),
  (3, 20, 2, 2, 'visit', 'b.pdf', 'stored', '2024-03-08 09:00:00'),
  (4, 11, 4, 1, 'lunch', NULL, NULL, '2024-03-09 09:00:00');
INSERT INTO NEXTACTIONS (ACTIONID, ADDRESSID, KONTAKTUSER, DATEACTION, DATEDONE, ACTIONTEXT) VALUES
  (1, 1, 2, '2024-04-10 09:00:00', NULL, 'call back'),
  (2, 2, 3, '2024-04-01 09:00:00', '2024-04-02 10:00:00', 'send offer'),
  (3, 2, 3, '2024-05-20 09:00:00', NULL, 'call back');
)SQL";

// Every list of the pages offers these keys (index 0 is key 2); the birthdate lists their own.
const std::vector<PlainListControl::Item> kListItems = {{2, "two"}, {3, "three"}, {9, "nine"}, {7, "seven"}};

// The controls of one page, made in memory, and the page's terms over them.
struct PageUnderTest {
    // Declared before the collection because members are destroyed in reverse order: the terms,
    // which point at these controls, go first.
    std::vector<std::unique_ptr<TermControl>> owned;
    // Holds plain pointers into `owned`, by name.
    extsearch::PageControls controls;
    SearchTermCollection collection;

    // Creates the controls from the same table the page windows use, registers them by name and
    // only then builds the terms. A control added after AddPageTerms would not reach its term,
    // which looks its control up while it is being built.
    explicit PageUnderTest(Page page)
    {
        for (const extsearch::TermControlSpec& spec : extsearch::TermControlsOf(page)) {
            std::unique_ptr<TermControl> control;
            if (spec.kind == extsearch::ControlKind::List) {
                // A copy, because the day and month lists replace it. The keys 2, 3, 9 and 7
                // differ from their positions 0 to 3, so a term that confused index and key would
                // ask for the wrong value.
                std::vector<PlainListControl::Item> items = kListItems;
                if (spec.name.find("birthdate_day") != std::string::npos)
                    items = extsearch::BirthdateItems(extsearch::BirthdatePart::Day);
                if (spec.name.find("birthdate_month") != std::string::npos)
                    items = extsearch::BirthdateItems(extsearch::BirthdatePart::Month);
                control = std::make_unique<PlainListControl>(items);
            } else if (spec.kind == extsearch::ControlKind::Check) {
                control = std::make_unique<PlainCheckControl>();
            } else {
                // Covers both Text and Date, as the terms read a date box through a TextControl.
                control = std::make_unique<PlainTextControl>();
            }
            // Registered before the move, which leaves `control` empty. The object itself stays
            // where it is, so the stored pointer remains good.
            controls.Add(spec.name, control.get());
            owned.push_back(std::move(control));
        }
        extsearch::AddPageTerms(page, collection, controls);
    }

    // A text for a text or date box, the key of the item to choose in a list, "1" to tick a box.
    void Set(const std::string& name, const std::string& value)
    {
        // The kind of control is found by trying the lookups in turn, each of which gives null for
        // another kind. A name that no lookup knows is reported, so a misspelt input cannot pass
        // as a condition that restricts nothing.
        if (TextControl* text = controls.Text(name)) {
            text->SetText(value);
        } else if (CheckControl* check = controls.Check(name)) {
            check->SetChecked(value == "1");
        } else if (ListControl* list = controls.List(name)) {
            // Compares keys as text and selects by position: "9" selects index 2 of the common
            // items, "29" index 29 of the day list, which has key 0 in front. If no key matches,
            // the selection stays as it was.
            for (int i = 0; i < list->GetCount(); ++i)
                if (std::to_string(list->GetItemKey(i)) == value)
                    list->SetSelectedIndex(i);
        } else {
            ADD_FAILURE() << "no control " << name;
        }
    }
};

class ExtendedPageTerms : public ::testing::Test {
protected:
    // Runs before each test of the fixture: texts first, then a copy of the database in the test's
    // own directory, then the rows. Since gtest makes a new fixture for each test, rows changed by
    // one test are not seen by the next.
    void SetUp() override
    {
        searchtest::installWords();
        connection_.SetDatabaseFile(searchtest::copyBuiltDatabase(dir_, "qortarvo_database.DB"));
        // A fatal check here also keeps the test body from running, which would otherwise report a
        // string of failures that stem from the missing connection.
        ASSERT_TRUE(connection_.Connect());
        std::string script = kRows;
        // Runs the script one statement at a time, split at a semicolon directly followed by a
        // line break; `end + 2` skips both characters. The last statement needs that ending as
        // well, because text after the final separator is not run, and no value in the rows may
        // contain it.
        for (std::size_t start = 0, end; (end = script.find(";\n", start)) != std::string::npos; start = end + 2) {
            WQuery insert(&connection_);
            ASSERT_TRUE(insert.Execute(script.substr(start, end - start))) << script.substr(start, end - start);
        }
    }
    // The text lookup is set through a free function and not kept in the fixture, so it has to be
    // taken back explicitly.
    void TearDown() override { SetUiTextLookup({}); }

    // The persons the condition finds, as the search page joins addresses and persons.
    std::set<std::int64_t> persons(const std::string& condition)
    {
        // Runs a condition against the database, so the cases check what it finds and not just how
        // it is written. An empty condition drops the "where" and gives every person that has an
        // address. The inner join leaves out addresses without persons.
        WQuery query(&connection_);
        const std::string sql = "select distinct person.personid from address join person on person.addressid = "
                                "address.addressid" +
                                (condition.empty() ? std::string() : " where " + condition);
        // An EXPECT, because the fatal ASSERT form cannot be used in a function that returns a
        // value. On failure the message holds the full statement.
        EXPECT_TRUE(query.Open(sql)) << sql;
        std::set<std::int64_t> found;
        for (bool row = query.MoveFirst(); row; row = query.MoveNext())
            found.insert(query.GetLong(1));
        return found;
    }

    // Declared before the connection, so on destruction the connection goes first and the
    // directory with the database file after it.
    searchtest::TempDir dir_;
    WTransaction connection_;
};

// The persons of kRows, and so the result of a search without conditions. A test that inserts more
// persons has to work out its own set.
const std::set<std::int64_t> kEveryone = {10, 11, 20, 30};

// One row of the table below: the inputs go to the controls of a fresh page, `found` is compared
// with the database's answer, and the two pieces are looked up in the SQL and in the words.
struct Case {
    const char* what;
    Page page;
    std::vector<std::pair<std::string, std::string>> inputs;
    std::set<std::int64_t> found;
    std::string sqlPart;  // a piece the condition must hold; empty: not checked
    std::string wordsPart;
};

// Takes each case the whole way: controls, terms, SQL, database, persons. The expected sets follow
// from kRows, so changing a row there can change several cases here.
TEST_F(ExtendedPageTerms, EachPageFindsWhatItsInputsAskFor)
{
    // Person 30 has no report and no follow-up, which separates two outcomes that look alike: a
    // bound that admits every stored date finds 10, 11 and 20, whereas an input that asks for
    // nothing leaves out the sub-select and finds kEveryone. Example of a plain case: interest 3
    // matches address 1 in the first column and address 2 in the second, giving 10, 11 and 20.
    const std::vector<Case> cases = {
        // Address page: text terms start with the value, wildcards act inside it only.
        {"company", Page::Address, {{"tb_searchext2addr_company", "Meier"}}, {10, 11},
         "address.companyname like 'Meier%')) or ((likelihood(address.addressline2 >= 'meier' collate nocase, 0.0001)",
         "(<searchext2addr_company> starts with \"Meier\" or <searchext2addr_company2> starts with \"Meier\")"},
        {"apostrophe", Page::Address, {{"tb_searchext2addr_company", "O'Brien"}}, {20}, "", ""},
        {"percent is literal", Page::Address, {{"tb_searchext2addr_company", "100%"}}, {30}, "", ""},
        {"star", Page::Address, {{"tb_searchext2addr_company", "*Bio"}}, {30}, "like '%Bio%'", "\"*Bio\""},
        {"question mark", Page::Address, {{"tb_searchext2addr_city", "Berli?"}}, {10, 11}, "", ""},
        {"info contains", Page::Address, {{"tb_searchext2addr_addressinfo", "client"}}, {10, 11}, "'%client%'", ""},
        {"interest in either column", Page::Address, {{"cb_searchext2addr_interest", "3"}}, {10, 11, 20}, "", ""},
        // Only the empty entry is no choice: a first entry with a key asks for it.
        {"first list item is a choice", Page::Address, {{"cb_searchext2addr_type", "2"}}, {}, "address.typeid = 2",
         ""},
        {"has vat id", Page::Address, {{"ch_searchext2addr_has_vatno", "1"}}, {10, 11}, "", ""},
        {"status new", Page::Address, {{"ch_searchext2addr_status_new", "1"}}, {10, 11}, "", ""},
        // Person page.
        {"29 February", Page::Person,
         {{"cb_searchext2pers_birthdate_day", "29"}, {"cb_searchext2pers_birthdate_month", "2"}}, {10, 20}, "", ""},
        {"phone in any column", Page::Person, {{"tb_searchext2pers_phone", "0171"}}, {10}, "", ""},
        {"has a phone", Page::Person, {{"ch_searchext2pers_has_phone", "1"}}, {10}, "", ""},
        {"has e-mail", Page::Person, {{"ch_searchext2pers_has_email", "1"}}, {11}, "", ""},
        {"main contact", Page::Person, {{"ch_searchext2pers_maincontact", "1"}}, {10, 20, 30}, "", ""},
        // History page: every condition holds for one and the same report.
        {"user and type on one report", Page::Report,
         {{"cb_searchext2rep_user", "2"}, {"cb_searchext2rep_reptype", "3"}}, {}, "person.personid in (select", ""},
        {"first user counts", Page::Report, {{"cb_searchext2rep_user", "2"}}, {10, 20}, "", ""},
        {"writer in group", Page::Report, {{"cb_searchext2rep_group", "9"}}, {11},
         "report.userid in (select userid from group_user_rel where", ""},
        {"linked file", Page::Report, {{"ch_searchext2rep_has_linkedfile", "1"}}, {10}, "", ""},
        {"attached file", Page::Report, {{"ch_searchext2rep_has_attachedfile", "1"}}, {20}, "", ""},
        {"report text", Page::Report, {{"tb_searchext2rep_reportinfo", "offer"}}, {10}, "", ""},
        {"created up to a whole day", Page::Report, {{"tb_searchext2rep_createbefore", "05032024"}}, {10},
         "report.datecreated <= '2024-03-05 23:59:59.999'", "<searchext2rep_created> <= '05/03/2024'"},
        {"created from a day", Page::Report, {{"tb_searchext2rep_createafter", "08032024"}}, {11, 20},
         "report.datecreated >= '2024-03-08'", ""},
        {"bound at the end of a year", Page::Report, {{"tb_searchext2rep_createbefore", "31122023"}}, {},
         "<= '2023-12-31 23:59:59.999'", ""},
        {"no calendar date asks for nothing", Page::Report, {{"tb_searchext2rep_createafter", "31022024"}},
         kEveryone, "", ""},
        // The first and the last day one may enter bound every stored date.
        {"created up to the last day", Page::Report, {{"tb_searchext2rep_createbefore", "31129999"}}, {10, 11, 20},
         "report.datecreated <= '9999-12-31 23:59:59.999'", "<searchext2rep_created> <= '31/12/9999'"},
        {"created from the first day", Page::Report, {{"tb_searchext2rep_createafter", "01010001"}}, {10, 11, 20},
         "report.datecreated >= '0001-01-01'", ""},
        {"year 0000 asks for nothing", Page::Report, {{"tb_searchext2rep_createafter", "01010000"}}, kEveryone, "",
         ""},
        {"follow-ups up to the last day", Page::NextAction, {{"tb_searchext2next_before", "31129999"}},
         {10, 11, 20}, "<= '9999-12-31 23:59:59.999'", ""},
        {"addresses created up to the last day", Page::Misc, {{"tb_searchext2misc_createbefore", "31129999"}},
         kEveryone, "<= '9999-12-31 23:59:59.999'", ""},
        // Follow-up page: open and in the range, on one follow-up.
        {"open in April", Page::NextAction,
         {{"ch_searchext2next_has_uncompleted", "1"},
          {"tb_searchext2next_after", "01042024"},
          {"tb_searchext2next_before", "30042024"}},
         {10, 11}, "((not nextactions.datedone is null )) is not true", ""},
        {"follow-up text", Page::NextAction, {{"tb_searchext2next_nextinfo", "offer"}}, {20}, "", ""},
        {"first user counts on follow-ups", Page::NextAction, {{"cb_searchext2next_user", "2"}}, {10, 11}, "", ""},
        // Owner and date page.
        {"owner user", Page::Misc, {{"cb_searchext2misc_user", "2"}}, {10, 11, 30}, "address.userid = 2", ""},
        {"first group is a choice", Page::Misc, {{"cb_searchext2misc_group", "2"}}, {}, "address.groupid = 2", ""},
        {"owner user and group", Page::Misc, {{"cb_searchext2misc_user", "2"}, {"cb_searchext2misc_group", "7"}},
         {10, 11}, "", ""},
        {"address created through 5 March", Page::Misc, {{"tb_searchext2misc_createbefore", "05032024"}},
         {10, 11, 30}, "", ""},
        {"address created from 6 March", Page::Misc, {{"tb_searchext2misc_createafter", "06032024"}}, {20}, "", ""},
    };
    for (const Case& c : cases) {
        // Puts the case's name into the failure messages of this round.
        SCOPED_TRACE(c.what);
        // A new page for each case, so that the inputs of one do not add conditions to the next.
        PageUnderTest page(c.page);
        for (const auto& [name, value] : c.inputs)
            page.Set(name, value);
        const std::string sql = page.collection.GetSQL();
        EXPECT_EQ(persons(sql), c.found) << sql;
        // Looks for a piece of the condition instead of comparing the whole, so the case does not
        // depend on the brackets and terms around it.
        EXPECT_NE(sql.find(c.sqlPart), std::string::npos) << sql;
        std::string words;
        // Joins the texts of the page's terms, as the expected piece may come from whichever term
        // the input has filled.
        for (int i = 0; i < page.collection.GetCount(); ++i)
            words += page.collection.GetListText(i);
        EXPECT_NE(words.find(c.wordsPart), std::string::npos) << words;
    }
}

// Follows one page through several states: negated, set back, then joined with "or". The SQL is
// fetched anew after each change.
TEST_F(ExtendedPageTerms, NegationAndOrJoinThePageTerms)
{
    PageUnderTest page(Page::Address);
    page.Set("tb_searchext2addr_city", "Berlin");
    // FindTerm takes the term's name, "city", not the name of its text box. Berlin is address 1,
    // so the negation leaves addresses 2 and 3 with persons 20 and 30.
    page.collection.FindTerm("city")->ToggleNegated();
    EXPECT_EQ(persons(page.collection.GetSQL()), (std::set<std::int64_t>{20, 30}));

    // A second toggle restores the plain condition, so the next step starts from "city starts with
    // Berlin".
    page.collection.FindTerm("city")->ToggleNegated();
    page.Set("tb_searchext2addr_company", "O'B");
    // The two conditions match different addresses, Berlin address 1 and O'B address 2. Joined
    // with "and" they would find nobody; with "or" they find 10, 11 and 20.
    ASSERT_TRUE(page.collection.SetOperator("or"));
    EXPECT_EQ(persons(page.collection.GetSQL()), (std::set<std::int64_t>{10, 11, 20}));
    std::string words;
    for (int i = 0; i < page.collection.GetCount(); ++i)
        words += page.collection.GetListText(i);
    // The city term is added before the company term, so the joining word stands in front of the
    // company condition.
    EXPECT_NE(words.find("or      (<searchext2addr_company>"), std::string::npos) << words;
}

// Rows whose columns are empty (NULL): an address just made with the new-address button, a
// person with only its first telephone number and one with nothing at all, a follow-up and a
// history entry that belong to nobody.
const char* const kEmptyRows = R"SQL(
UPDATE ADDRESS SET STATUSACTIVE = 1, CCODEID = 3 WHERE ADDRESSID = 1;
UPDATE ADDRESS SET STATUSACTIVE = 0 WHERE ADDRESSID = 2;
INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID) VALUES (4, 2, 5);
INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, PHONE1) VALUES (40, 4, 1, '0791 23'), (41, 4, NULL, NULL);
INSERT INTO NEXTACTIONS (ACTIONID, ADDRESSID, ACTIONTEXT) VALUES (4, NULL, 'Messe Berlin'), (5, 3, 'Messe Graz');
INSERT INTO REPORT (REPORTID, PERSONID, USERID, REPORTTEXT) VALUES (5, NULL, NULL, 'offer declined');
)SQL";

// In SQL a comparison with NULL is neither true nor false, and a plain "not" leaves it so; such a
// row would be missed by a condition and by its negation alike. The test demands that both results
// together are everyone and share nobody. For city Berlin these are 10 and 11 against 20, 30, 40
// and 41, the last two living at an address with no city.
TEST_F(ExtendedPageTerms, ANegatedTermFindsExactlyTheRowsItsTermDoesNotFind)
{
    // Split in the same way as in SetUp. The changes go into this test's own copy of the database,
    // on top of kRows.
    std::string script = kEmptyRows;
    for (std::size_t start = 0, end; (end = script.find(";\n", start)) != std::string::npos; start = end + 2) {
        WQuery change(&connection_);
        ASSERT_TRUE(change.Execute(script.substr(start, end - start))) << script.substr(start, end - start);
    }
    // Fetched with no condition and then checked against the literal set, so a failed insert shows
    // up here and not as a puzzling difference in a later case.
    const std::set<std::int64_t> everyone = persons("");
    ASSERT_EQ(everyone, (std::set<std::int64_t>{10, 11, 20, 30, 40, 41}));

    // One term of each kind, each over a column that some rows leave empty.
    struct NegationCase {
        const char* what;
        Page page;
        std::vector<std::pair<std::string, std::string>> inputs;
        // The name of the term to negate. For the history and follow-up cases this is the detail
        // term around the input, so the whole sub-select is negated and not the condition within
        // it.
        const char* term;
    };
    // The last three cases put NULL into a sub-select. "Messe" matches follow-ups of address 3 and
    // of no address; "addressid not in (3, NULL)" is never true in SQL, so a plain negation would
    // find nobody instead of everyone but person 30.
    const std::vector<NegationCase> cases = {
        {"text", Page::Address, {{"tb_searchext2addr_city", "Berlin"}}, "city"},
        {"text over three columns", Page::Person, {{"tb_searchext2pers_phone", "079"}}, "phone"},
        {"text contains", Page::Address, {{"tb_searchext2addr_addressinfo", "client"}}, "addressinfo"},
        {"date", Page::Misc, {{"tb_searchext2misc_createafter", "06032024"}}, "addresscreateafter"},
        {"list", Page::Address, {{"cb_searchext2addr_lkz", "3"}}, "lkz"},
        {"list over two columns", Page::Address, {{"cb_searchext2addr_interest", "3"}}, "interest"},
        {"list over a part of a date", Page::Person, {{"cb_searchext2pers_birthdate_day", "29"}}, "birthdate.day"},
        {"status box", Page::Address, {{"ch_searchext2addr_status_active", "1"}}, "status_active"},
        {"main contact", Page::Person, {{"ch_searchext2pers_maincontact", "1"}}, "maincontact"},
        {"has a value", Page::Person, {{"ch_searchext2pers_has_phone", "1"}}, "has_phone"},
        {"follow-up whose address is empty", Page::NextAction, {{"tb_searchext2next_nextinfo", "Messe"}},
         "has_nextaction"},
        {"history entry whose person is empty", Page::Report, {{"tb_searchext2rep_reportinfo", "offer"}},
         "has_report"},
        {"writer in a group, entries without a writer", Page::Report, {{"cb_searchext2rep_group", "9"}}, "has_report"},
    };
    for (const NegationCase& c : cases) {
        SCOPED_TRACE(c.what);
        PageUnderTest page(c.page);
        for (const auto& [name, value] : c.inputs)
            page.Set(name, value);
        // The collection keeps the term; the pointer is used to toggle it in place, so both
        // searches come from the same page with the same inputs.
        SearchTermBase* term = page.collection.FindTerm(c.term);
        // Fatal, because the term is used right after. A wrong name in the table therefore ends
        // the whole test, not just this round.
        ASSERT_NE(term, nullptr);
        // Fetched and run before the toggle, as the same collection delivers the negated SQL
        // afterwards.
        const std::string sql = page.collection.GetSQL();
        const std::set<std::int64_t> found = persons(sql);
        term->ToggleNegated();
        const std::string negatedSql = page.collection.GetSQL();
        const std::set<std::int64_t> foundByNegation = persons(negatedSql);
        // Without this check a condition that finds nobody would pass, provided its negation found
        // everyone.
        EXPECT_FALSE(found.empty()) << sql;
        // `both` becomes the intersection of the two results and `either` their union. A person in
        // `both` is claimed by the condition and its opposite; one missing from `either` is lost
        // by both.
        std::set<std::int64_t> both;
        std::set<std::int64_t> either = foundByNegation;
        for (std::int64_t person : found) {
            if (foundByNegation.count(person))
                both.insert(person);
            either.insert(person);
        }
        EXPECT_TRUE(both.empty()) << sql << "\n" << negatedSql;
        EXPECT_EQ(either, everyone) << sql << "\n" << negatedSql;
    }

    // A saved search over an empty column, added and negated.
    const std::string path = dir_.file("active.stc");
    searchtest::writeFile(path, searchtest::stcBytes({"(address.statusactive > 0)", "active"}));
    SearchTermComplex saved;
    ASSERT_TRUE(saved.LoadFromFile(path));
    // The SQL is built before it is read, and built again after SetNegated below. Status 1 is set
    // at address 1 alone, hence 10 and 11; address 2 with 0 and addresses 3 and 4 with NULL belong
    // to the negation.
    saved.BuildSQL();
    EXPECT_EQ(persons(saved.GetSQL()), (std::set<std::int64_t>{10, 11}));
    saved.SetNegated(true);
    saved.BuildSQL();
    EXPECT_EQ(persons(saved.GetSQL()), (std::set<std::int64_t>{20, 30, 40, 41})) << saved.GetSQL();

    // Main contacts whose numbers do not start with 079: also those without a second number.
    PageUnderTest page(Page::Person);
    page.Set("ch_searchext2pers_maincontact", "1");
    page.Set("tb_searchext2pers_phone", "079");
    page.collection.FindTerm("phone")->ToggleNegated();
    // The main contacts are 10, 20, 30 and 40, and 40 drops out for its number 0791 23. The others
    // each have at least one NULL among the three telephone columns and must still be found.
    EXPECT_EQ(persons(page.collection.GetSQL()), (std::set<std::int64_t>{10, 20, 30})) << page.collection.GetSQL();
}

TEST_F(ExtendedPageTerms, AnOldSavedConditionWithTypedWildcardsFindsTheSameRows)
{
    // Saved searches written before the terms made their own wildcards hold "*" and "?" as typed.
    const std::vector<std::pair<std::string, std::set<std::int64_t>>> cases = {
        {"(address.companyname like 'M*er%')", {10, 11}},
        {"(address.city like 'Berli?%')", {10, 11}},
        {"(address.companyname like '100[%]%')", {30}},
    };
    // Each condition goes through a file and back, as a stored search does. "M*er%" has to find
    // Meier GmbH and "Berli?%" Berlin, while "[%]" stands for a percent sign itself, so the last
    // one finds "100% Bio" with person 30.
    for (const auto& [condition, found] : cases) {
        SCOPED_TRACE(condition);
        const std::string path = dir_.file("old.stc");
        searchtest::writeFile(path, searchtest::stcBytes({condition, "old"}));
        SearchTermComplex complex;
        ASSERT_TRUE(complex.LoadFromFile(path));
        // The database gets the SQL made by this call, not the text as it stands in the file, so
        // this is where the old wildcards have to take effect.
        complex.BuildSQL();
        EXPECT_EQ(persons(complex.GetSQL()), found) << complex.GetSQL();
    }
}

TEST(ExtendedDateBox, OnlyEmptyTextOrACalendarDatePasses)
{
    // Beyond the format the day has to exist: 31042024 fails because April has 30 days, 0503202
    // for having seven digits. 1900 is divisible by 100 but not by 400 and thus no leap year, so
    // 29021900 fails, while 29022000 passes. Blanks around a date do no harm.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true},          {"   ", true},        {"29022024", true},  {" 01012000 ", true},
        {"29022023", false}, {"31042024", false},  {"0503202", false},  {"00012024", false},
        {"01132024", false}, {"ab012024", false},  {"29021900", false}, {"29022000", true},
    };
    for (const auto& [text, accepted] : cases)
        EXPECT_EQ(extsearch::IsAcceptedDateText(text), accepted) << "'" << text << "'";
}

// Every date box of every page, those gathered in the history and follow-up conditions too: a
// text that is no date is found before the search runs and named with the condition it sits in;
// a calendar date is not.
TEST(ExtendedDateBox, EveryRefusedDateOfEveryPageIsFoundAndNamed)
{
    struct Case {
        Page page;
        const char* box;
        const char* within;  // the caption of the detail condition around it, if any
        const char* caption;
        // Which end of the range the box sets. Both boxes of a pair have the same caption, so this
        // is what tells them apart.
        bool upper;
    };
    // Has to list the boxes that TermControlsOf marks as Date: four on the history page, two on
    // the follow-up page and four on the owner and date page. A new date box needs a row here to
    // be covered.
    const Case cases[] = {
        {Page::Report, "tb_searchext2rep_createafter", "searchext2rep_report", "searchext2rep_created", false},
        {Page::Report, "tb_searchext2rep_createbefore", "searchext2rep_report", "searchext2rep_created", true},
        {Page::Report, "tb_searchext2rep_changeafter", "searchext2rep_report", "searchext2rep_changed", false},
        {Page::Report, "tb_searchext2rep_changebefore", "searchext2rep_report", "searchext2rep_changed", true},
        {Page::NextAction, "tb_searchext2next_after", "searchext2next_nextaction", "searchext2next_created", false},
        {Page::NextAction, "tb_searchext2next_before", "searchext2next_nextaction", "searchext2next_created", true},
        {Page::Misc, "tb_searchext2misc_createafter", nullptr, "searchext2misc_created", false},
        {Page::Misc, "tb_searchext2misc_createbefore", nullptr, "searchext2misc_created", true},
        {Page::Misc, "tb_searchext2misc_changeafter", nullptr, "searchext2misc_changed", false},
        {Page::Misc, "tb_searchext2misc_changebefore", nullptr, "searchext2misc_changed", true},
    };
    // Tries each box with three texts that are no date (day 32 of month 13, 31 February, 29
    // February outside a leap year) and with one real date as the opposite case.
    for (const Case& c : cases)
        for (const char* typed : {"32132024", "31022000", "29022023", "05032024"}) {
            SCOPED_TRACE(std::string(c.box) + " " + typed);
            PageUnderTest page(c.page);
            // Another condition of the same page beside it, as a user's search would have.
            if (c.page == Page::NextAction)
                page.Set("ch_searchext2next_has_uncompleted", "1");
            page.Set(c.box, typed);
            // The result is not needed, but the call is: FirstRefusedDate reports on the terms as
            // they were last built, so without it the typed text would not have been taken in yet.
            page.collection.GetSQL();
            const extsearch::RefusedDate refused = extsearch::FirstRefusedDate(page.collection);
            // The real date must not be reported, even with another condition filled in beside it.
            if (std::string(typed) == "05032024") {
                EXPECT_FALSE(refused);
                continue;
            }
            // Fatal, because refused.term is dereferenced below and is null when nothing was
            // refused.
            ASSERT_TRUE(refused);
            // Builds the expected name the way refusedIn does: the detail term's caption, a colon
            // and a blank, with the first letter in upper case. Both sides read their texts
            // through GetUiText, so the comparison holds for whatever texts are in effect.
            std::string within = c.within ? GetUiText(c.within) + ": " : "";
            if (!within.empty())
                within[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(within[0])));
            EXPECT_EQ(refused.caption, within + GetUiText(c.caption));
            EXPECT_EQ(refused.term->IsUpperBound(), c.upper);
        }
}

TEST(ExtendedBirthdateLists, OfferAnEmptyItemAndTheNumbers)
{
    const auto years = extsearch::BirthdateItems(extsearch::BirthdatePart::Year);
    // The years 1900 to 2020 are 121 numbers, and the item with key 0 makes 122. That item also
    // moves 1900 to index 1.
    ASSERT_EQ(years.size(), 122u);
    EXPECT_EQ(years.front().key, 0);
    EXPECT_EQ(years[1].text, "1900");
    EXPECT_EQ(years.back().key, 2020);
    // 31 days and the leading item. The last month's text shows that the upper end of the range is
    // included.
    EXPECT_EQ(extsearch::BirthdateItems(extsearch::BirthdatePart::Day).size(), 32u);
    EXPECT_EQ(extsearch::BirthdateItems(extsearch::BirthdatePart::Month).back().text, "12");
}

}  // namespace

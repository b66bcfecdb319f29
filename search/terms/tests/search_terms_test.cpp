// The search terms: the condition and the wording each kind builds from its control, with the
// escaping of typed values, negation, clearing and the modified flags, and the collection that
// joins them with "and" or "or".
#include "search/terms/search_term_checkbox.h"
#include "search/terms/search_term_collection.h"
#include "search/terms/search_term_combobox.h"
#include "search/terms/search_term_complex.h"
#include "search/terms/search_term_hasdetail.h"
#include "search/terms/search_term_radiobutton.h"
#include "search/terms/search_term_textbox.h"
#include "search/terms/tests/search_test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The terms take their wording from the UI text lookup, so the words are installed before each
// test and the lookup is reset afterwards. Most tests set a plain control, build the term and
// compare its condition and wording with fixed text.
class SearchTerms : public ::testing::Test {
protected:
    void SetUp() override { searchtest::installWords(); }
    void TearDown() override { SetUiTextLookup({}); }
};

std::string surnameIn(const std::string& low, const std::string& high, const std::string& pattern,
                      const std::string& share)
{
    return searchtest::inRange("person.surname", low, high, pattern, share);
}

struct TextCase {
    const char* what;
    int matchType;
    std::string value;
    bool negated;
    std::string sql;
    std::string display;
};

TEST_F(SearchTerms, TextTermEscapesTheValueAndWordsEachMatchType)
{
    // Match type 0 is equals, 1 starts with and 2 contains. A range is expected only where the
    // start of the value is fixed text: "contains" has none, nor do the values with an apostrophe,
    // a backslash or a user wildcard. The range uses the value as typed, a_b to a_c, while the
    // pattern carries the escaped form a[_]b. Negation is written "is not true" because "not" over
    // a null field gives null and would drop that record.
    const std::vector<TextCase> cases = {
        {"starts with", 1, "Ab", false, "(" + surnameIn("ab", "ac", "Ab%", "0.1") + ")", "(Surname starts with \"Ab\")"},
        {"equals", 0, "Ab", false, "(" + surnameIn("ab", "ac", "Ab", "0.1") + ")", "(Surname =  \"Ab\")"},
        {"contains", 2, "Ab", false, "(person.surname like '%Ab%')", "(Surname contains \"Ab\")"},
        {"apostrophe", 1, "O'Neil", false, "(person.surname like 'O\\x27Neil%')", "(Surname starts with \"O'Neil\")"},
        {"percent", 2, "100%", false, "(person.surname like '%100[%]%')", "(Surname contains \"100%\")"},
        {"underscore", 0, "a_b", false, "(" + surnameIn("a_b", "a_c", "a[_]b", "0.01") + ")", "(Surname =  \"a_b\")"},
        {"bracket", 1, "[x", false, "(" + surnameIn("[x", "[y", "[[]x%", "0.1") + ")", "(Surname starts with \"[x\")"},
        {"backslash", 1, "a\\b", false, "(person.surname like 'a\\x5Cb%')", "(Surname starts with \"a\\b\")"},
        {"user wildcards act in the value", 1, "M*er?", false, "(person.surname like 'M%er_%')", "(Surname starts with \"M*er?\")"},
        {"euro sign", 2, "5 \xE2\x82\xAC", false, "(person.surname like '%5 EUR%')", "(Surname contains \"5 \xE2\x82\xAC\")"},
        {"negated", 1, "Ab", true, "(" + surnameIn("ab", "ac", "Ab%", "0.1") + ") is not true", "not (Surname starts with \"Ab\")"},
        {"empty asks nothing", 1, "", false, "", ""},
        {"empty negated asks nothing", 1, "", true, "", ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        PlainTextControl box(c.value);
        SearchTermTextBox term(&box, "surname", "Surname:", "person.surname");
        ASSERT_TRUE(term.SetMatchType(c.matchType));
        term.SetNegated(c.negated);
        EXPECT_TRUE(term.BuildSQL());
        EXPECT_EQ(term.GetSQL(), c.sql);
        EXPECT_EQ(term.GetDisplayText(), c.display);
        // Building the condition also clears the modified flag, even when the value is empty and
        // nothing is asked.
        EXPECT_FALSE(term.IsModified());
    }
}

TEST_F(SearchTerms, TextTermOverSeveralFieldsJoinsThemWithOr)
{
    PlainTextControl box("Ab");
    SearchTermTextBox term(&box, "company", "Company", "address.companyname");
    // A field without a caption is accepted and worded by its field name. A caption without a
    // field is refused and leaves the term as it was.
    EXPECT_TRUE(term.AddField("address.addressline2", ""));
    EXPECT_FALSE(term.AddField("", "ignored"));
    term.BuildSQL();
    EXPECT_EQ(term.GetSQL(), "(" + searchtest::inRange("address.companyname", "ab", "ac", "Ab%", "0.1") + " or " +
                                 searchtest::inRange("address.addressline2", "ab", "ac", "Ab%", "0.1") + ")");
    EXPECT_EQ(term.GetDisplayText(),
              "(Company starts with \"Ab\" or address.addressline2 starts with \"Ab\")");
}

TEST_F(SearchTerms, AFieldAddedAfterTheTermWasBuiltCountsAtTheNextReading)
{
    PlainTextControl text("Ab");
    PlainListControl list({{7, "first"}, {8, "second"}});
    list.SetSelectedIndex(1);
    PlainCheckControl box(true);
    SearchTermCollection collection;
    // The collection owns the terms and AddTerm returns a plain base pointer, so these pointers
    // hold only as long as the terms stay in the collection.
    auto* textTerm = static_cast<SearchTermTextBox*>(
        collection.AddTerm(std::make_unique<SearchTermTextBox>(&text, "company", "", "address.companyname")));
    auto* listTerm = static_cast<SearchTermComboBox*>(
        collection.AddTerm(std::make_unique<SearchTermComboBox>(&list, "lkz", "", "address.ccodeid", "countrycode")));
    auto* valueTerm = static_cast<SearchTermHasValue*>(
        collection.AddTerm(std::make_unique<SearchTermHasValue>(&box, "phone", "", "person.phone1")));
    // This first reading builds the terms and stores their conditions. Without the modified flag
    // that AddField sets, the second reading would return the stored text without the new fields.
    collection.GetSQL();
    textTerm->AddField("address.addressline2", "");
    listTerm->AddField("address.other", "");
    valueTerm->AddField("person.phone2", "");
    EXPECT_TRUE(textTerm->IsModified());
    EXPECT_TRUE(collection.IsModified());
    const std::string sql = collection.GetSQL();
    for (const char* field : {"address.addressline2 like", "address.other =", "person.phone2 is null"})
        EXPECT_NE(sql.find(field), std::string::npos) << field << " missing in " << sql;
}

TEST_F(SearchTerms, OnlyTheFirst120CharactersOfATextCount)
{
    // The limit counts characters, not bytes. The second unit takes two bytes in UTF-8, so its
    // first 120 characters are 240 bytes long, and a cut by bytes would keep just 60 of them.
    for (const std::string& unit : {std::string("x"), std::string("\xC3\xA4")}) {
        std::string typed;
        for (int i = 0; i < 130; ++i)
            typed += unit;
        std::string first120;
        for (int i = 0; i < 120; ++i)
            first120 += unit;
        PlainTextControl box(typed);
        SearchTermTextBox term(&box, "city", "City", "address.city");
        term.SetMatchType(SearchTermTextBox::Equals);
        term.BuildSQL();
        EXPECT_EQ(term.GetValue(), first120);
        // Only an ASCII start gives an index range.
        EXPECT_EQ(term.GetSQL(), unit == "x" ? "(" + searchtest::inRange("address.city", first120, first120.substr(0, 119) + "y",
                                                             first120, "0.000001") + ")"
                                             : "(address.city like '" + first120 + "')");
        search::StcWriter writer;
        term.Save(writer);
        // The saved record holds the shortened value too, so saving and loading cannot bring back
        // the characters beyond the limit.
        EXPECT_EQ(writer.Data(), searchtest::stcBytes({"city", "0", first120}));
    }
}

TEST_F(SearchTerms, MatchTypesOutsideTheirRangeAreRefused)
{
    PlainTextControl box;
    SearchTermTextBox text(&box, "t", "", "f");
    SearchTermDateTextBox date(&box, "d", "", "f");
    // Text terms know the types 0 to 2 and date terms 3 to 7, so 3 and 7 are refused here and 2 is
    // refused for the date. A refused type leaves the previous one in place.
    for (int type : {-1, 3, 7}) {
        EXPECT_FALSE(text.SetMatchType(type)) << type;
    }
    EXPECT_EQ(text.GetMatchType(), SearchTermTextBox::StartsWith);
    for (int type : {0, 2, 8}) {
        EXPECT_FALSE(date.SetMatchType(type)) << type;
    }
    EXPECT_EQ(date.GetMatchType(), SearchTermDateTextBox::Equal);
}

TEST_F(SearchTerms, DateTermComparesWithTheDateAndTimeOfDay)
{
    // The wording writes the date as the host's language does (English without a host); the
    // condition keeps the database's form.
    struct DateCase {
        int matchType;
        std::string time;
        std::string value;
        std::string sql;
        std::string display;
    };
    // The value holds day, month and year without separators: 05032024 is 5 March 2024 and becomes
    // 2024-03-05 in the condition. The time decides how much of the day counts: <= with 23:59
    // takes in that day, > with 00:00 leaves out just its first minute. The last two values are no
    // full dates, so their wording keeps the database's order of parts.
    const std::vector<DateCase> cases = {
        {3, "00:00", "05032024", "(report.datecreated = '2024-03-05 00:00')", "(Created = '05/03/2024 00:00')"},
        {4, "00:00", "05032024", "(report.datecreated >= '2024-03-05 00:00')", "(Created >= '05/03/2024 00:00')"},
        {5, "00:00", "05032024", "(report.datecreated > '2024-03-05 00:00')", "(Created > '05/03/2024 00:00')"},
        {6, "23:59", "05032024", "(report.datecreated <= '2024-03-05 23:59')", "(Created <= '05/03/2024 23:59')"},
        {7, "23:59", "05032024", "(report.datecreated < '2024-03-05 23:59')", "(Created < '05/03/2024 23:59')"},
        // A crafted value reaches the literal only escaped; a short one gives short parts.
        {4, "00:00", "0503'024", "(report.datecreated >= '\\x27024-03-05 00:00')", "(Created >= ''024-03-05 00:00')"},
        {4, "00:00", "0503", "(report.datecreated >= '-03-05 00:00')", "(Created >= '-03-05 00:00')"},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.value + " " + std::to_string(c.matchType));
        PlainTextControl box(c.value);
        SearchTermDateTextBox term(&box, "created", "Created", "report.datecreated");
        ASSERT_TRUE(term.SetMatchType(c.matchType));
        term.SetTime(c.time);
        term.BuildSQL();
        EXPECT_EQ(term.GetSQL(), c.sql);
        EXPECT_EQ(term.GetDisplayText(), c.display);
    }
}

TEST_F(SearchTerms, ListTermComparesTheKeyOfTheChosenItem)
{
    // The chosen number in the cases is a position in this list, while the condition compares the
    // key stored there. Position 3 has the key -3 and position 4 the key 0, and neither asks for
    // anything.
    const std::vector<PlainListControl::Item> items = {{0, " "}, {1, "D"}, {2, "CH"}, {-3, "broken"}, {0, "zero"}};
    struct ListCase {
        const char* what;
        int chosen;
        bool twoFields;
        bool negated;
        std::string sql;
        std::string display;
    };
    // The key is repeated for each field and the parts are joined with "or". Negation wraps the
    // condition as a whole, and it adds nothing when no usable key is chosen.
    const std::vector<ListCase> cases = {
        {"an entry", 1, false, false, "(address.ccodeid = 1)", "Country = \"D\""},
        {"two fields", 2, true, false, "(address.ccodeid = 2 or address.other = 2)",
         "(Country = \"CH\" or Other = \"CH\")"},
        {"negated", 1, false, true, "(address.ccodeid = 1) is not true", "not Country = \"D\""},
        {"the empty entry", 0, false, false, "", ""},
        {"negative key", 3, false, false, "", ""},
        {"key 0 further down", 4, false, false, "", ""},
        {"nothing chosen", -1, false, false, "", ""},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        PlainListControl list(items);
        list.SetSelectedIndex(c.chosen);
        SearchTermComboBox term(&list, "lkz", "Country", "address.ccodeid", "countrycode");
        if (c.twoFields)
            term.AddField("address.other", "Other");
        term.SetNegated(c.negated);
        term.BuildSQL();
        EXPECT_EQ(term.GetSQL(), c.sql);
        EXPECT_EQ(term.GetDisplayText(), c.display);
    }
}

// Only the empty entry means no choice: a rank whose value sorts it before the empty entry,
// and the first user of a list that has no empty entry, are choices like any other.
TEST_F(SearchTerms, TheFirstEntryOfAListIsAChoiceUnlessItIsTheEmptyOne)
{
    struct FirstCase {
        const char* what;
        std::vector<PlainListControl::Item> items;
        int chosen;
        std::string sql;
    };
    // The key decides, not the position: position 0 with key 5 gives (t.x = 5), while position 1
    // with key 0 asks for nothing.
    const std::vector<FirstCase> cases = {
        {"a rank of value -1 before the empty rank", {{5, "Praktikant"}, {0, " "}, {1, "Leitung"}}, 0,
         "(t.x = 5)"},
        {"the empty rank after it", {{5, "Praktikant"}, {0, " "}, {1, "Leitung"}}, 1, ""},
        {"the first user of a list without an empty entry", {{7, "Anna"}, {8, "Bert"}}, 0, "(t.x = 7)"},
    };
    for (const FirstCase& c : cases) {
        SCOPED_TRACE(c.what);
        PlainListControl list(c.items);
        list.SetSelectedIndex(c.chosen);
        SearchTermComboBox term(&list, "x", "X", "t.x", "t");
        term.BuildSQL();
        EXPECT_EQ(term.GetSQL(), c.sql);
        // An empty expected condition stands for the empty choice, whose value is 0. Otherwise the
        // value is the key at the chosen position.
        EXPECT_EQ(term.GetValue(), c.sql.empty() ? 0 : c.items[static_cast<std::size_t>(c.chosen)].key);
    }
}

TEST_F(SearchTerms, CheckBoxAndHasValueTermsAskOnlyWhenTicked)
{
    // An unticked box asks for nothing even when negated; otherwise a negated term would restrict
    // the search without a tick. Once ticked, the negated form also finds records whose field is
    // null.
    for (bool negated : {false, true}) {
        PlainCheckControl box(false);
        SearchTermCheckBox term(&box, "status_new", "New:", "address.statusnew");
        term.SetNegated(negated);
        term.BuildSQL();
        EXPECT_EQ(term.GetSQL(), "") << "an unticked box never asks for 0";
        box.SetChecked(true);
        term.BuildSQL();
        EXPECT_EQ(term.GetSQL(), negated ? "(address.statusnew > 0) is not true" : "address.statusnew > 0");
        EXPECT_EQ(term.GetDisplayText(), negated ? "not (New is set)" : "New is set");
    }

    PlainCheckControl box(true);
    SearchTermHasValue one(&box, "email", "E-mail", "person.email");
    one.BuildSQL();
    EXPECT_EQ(one.GetSQL(), "((not person.email is null and not person.email = ''))");
    EXPECT_EQ(one.GetDisplayText(), "E-mail has a value");
    // By default a field has a value when it is neither null nor an empty string. With this switch
    // off only null counts as missing, and an empty string passes.
    one.SetCheckEmpty(false);
    one.BuildSQL();
    EXPECT_EQ(one.GetSQL(), "((not person.email is null ))");

    SearchTermHasValue two(&box, "phone", "Phone 1", "person.phone1");
    two.AddField("person.phone2", "Phone 2");
    // The operator is trimmed and put in lower case, so " OR " is stored as "or". It goes into the
    // condition as plain text, which is why anything beyond the bare word is refused.
    EXPECT_TRUE(two.SetOperator(" OR "));
    EXPECT_FALSE(two.SetOperator("or 1=1"));
    EXPECT_EQ(two.GetOperator(), "or");
    two.SetNegated(true);
    two.BuildSQL();
    EXPECT_EQ(two.GetSQL(), "((not person.phone1 is null and not person.phone1 = '') or "
                            "(not person.phone2 is null and not person.phone2 = '')) is not true");
    EXPECT_EQ(two.GetDisplayText(), "not (Phone 1 has a value or Phone 2 has a value)");
}

TEST_F(SearchTerms, OptionButtonTermsClearToTheirPartnerExceptTheDefaultPerson)
{
    PlainCheckControl withPerson(false);
    PlainCheckControl defaultPerson(true);
    // The first control belongs to the term, the second is its partner. The condition can be read
    // at once, without a call to BuildSQL.
    SearchTermDefaultPerson person(&defaultPerson, &withPerson, "defaultperson", "", "person.defaultperson");
    EXPECT_EQ(person.GetSQL(), "person.defaultperson > 0");
    person.Clear();
    EXPECT_TRUE(defaultPerson.IsChecked());
    EXPECT_FALSE(withPerson.IsChecked());
    EXPECT_EQ(person.GetSQL(), "person.defaultperson > 0");

    PlainCheckControl a(true);
    PlainCheckControl b(false);
    SearchTermRadioButton radio(&a, &b, "radio", "Radio", "t.flag");
    // Clearing moves the choice to the partner, as one button of a pair has to stay chosen. The
    // default person term above is the exception and chooses itself again.
    radio.Clear();
    EXPECT_FALSE(a.IsChecked());
    EXPECT_TRUE(b.IsChecked());
    EXPECT_EQ(radio.GetSQL(), "");
    b.SetChecked(false);  // a click on the partner marks the term
    // The term watches its partner as well as its own control. The change was made to b alone, and
    // the term still counts as modified.
    EXPECT_TRUE(radio.IsModified());
}

TEST_F(SearchTerms, ATermWhoseControlIsGoneAsksForNothing)
{
    SearchTermCollection collection;
    auto box = std::make_unique<PlainTextControl>("Berlin");
    // The term gets a plain pointer and does not own the box, so the box can go first.
    auto* term = collection.AddTerm(std::make_unique<SearchTermTextBox>(box.get(), "city", "", "address.city"));
    // A value with an i gets a second condition beside the range, built from the text before that
    // letter: "berl" for Berlin. The two are joined with "or" in their own parentheses, inside
    // those of the term and of the collection.
    EXPECT_EQ(collection.GetSQL(), "(((" + searchtest::inRange("address.city", "berlin", "berlio", "Berlin%", "0.00001") + " or " +
                                       searchtest::dottedIIn("address.city", "berl", "Berlin%") + ")))");
    box.reset();
    // The term drops its pointer when the control is destroyed, so later calls find null and not a
    // dangling address. Building then gives an empty condition, and UpdateControl still reports
    // success.
    EXPECT_EQ(term->GetControl(), nullptr);
    term->BuildSQL();
    EXPECT_EQ(collection.GetSQL(), "");
    EXPECT_TRUE(term->UpdateControl());
}

// A term with a fixed condition, to see how the collection joins what terms give it.
class FixedTerm : public SearchTermBase {
public:
    // BuildSQL is virtual, but called from this constructor it resolves to the version of this
    // class. It reads sql_ and display_, which the initializer list has already set.
    FixedTerm(std::string name, std::string sql, std::string display) : sql_(std::move(sql)), display_(std::move(display))
    {
        SetName(std::move(name));
        BuildSQL();
    }
    bool BuildSQL() override
    {
        SetDisplayText(display_);
        SetSQL(sql_);
        return true;
    }
    bool UpdateControl() override { return BuildSQL(); }
    void Clear() override {}

protected:
    bool SaveValues(search::StcWriter&) override { return true; }
    bool LoadValues(search::StcReader&) override { return true; }

private:
    std::string sql_;
    std::string display_;
};

TEST_F(SearchTerms, CollectionJoinsTrimmedConditionsWithItsOperator)
{
    SearchTermCollection collection;
    EXPECT_EQ(collection.GetSQL(), "");
    collection.AddTerm(std::make_unique<FixedTerm>("a", "  A ", "a"));
    collection.AddTerm(std::make_unique<FixedTerm>("empty", "", ""));
    collection.AddTerm(std::make_unique<FixedTerm>("b", "B", "b"));
    // The spaces around A are trimmed, and the term without a condition leaves no stray operator
    // behind. The two spaces before "and" belong to the joining text, as the "or" form below shows
    // after B.
    EXPECT_EQ(collection.GetSQL(), "(A  and B)");
    collection.AddTerm(std::make_unique<FixedTerm>("c", "C", "c"));
    EXPECT_TRUE(collection.SetOperator("OR"));
    EXPECT_EQ(collection.GetSQL(), "(A  or B  or C)");
    // The operator stands unescaped between the conditions, so just the two known words are taken.
    // A refused text, the empty one included, leaves the last operator in force.
    for (const char* refused : {"", "xor", "or 1=1) or (1=1", "and;"}) {
        EXPECT_FALSE(collection.SetOperator(refused)) << refused;
    }
    EXPECT_EQ(collection.GetOperator(), "or");
}

TEST_F(SearchTerms, ListLinesLeadEveryLineButTheFirstWithTheOperatorWord)
{
    SearchTermCollection collection;
    collection.AddTerm(std::make_unique<FixedTerm>("none", "", ""));
    collection.AddTerm(std::make_unique<FixedTerm>("a", "A", "first"));
    collection.AddTerm(std::make_unique<FixedTerm>("b", "B", "second"));
    collection.SetOperator("or");
    // A term without wording gives an empty line and does not count as the first one. The term
    // after it is therefore indented by 13 spaces in place of an operator, and the next one starts
    // with "or". Positions outside the list give an empty text.
    EXPECT_EQ(collection.GetListText(0), "");
    EXPECT_EQ(collection.GetListText(1), std::string(13, ' ') + "first");
    EXPECT_EQ(collection.GetListText(2), "or      second");
    EXPECT_EQ(collection.GetListText(3), "");
    EXPECT_EQ(collection.GetListText(-1), "");
}

TEST_F(SearchTerms, NegatingATermThatAsksNothingMarksItAndItsCollectionOnly)
{
    searchtest::RecordingHost host;
    SearchTermCollection collection;
    collection.SetMainForm(&host);
    // The box is declared after the collection and so destroyed before it. At the end of the test
    // the term outlives its control for a moment and must not touch it.
    PlainTextControl box;
    auto* term = collection.AddTerm(std::make_unique<SearchTermTextBox>(&box, "city", "", "address.city"));
    EXPECT_FALSE(collection.IsModified());
    term->ToggleNegated();
    EXPECT_TRUE(term->IsModified());
    EXPECT_TRUE(collection.IsModified());
    // Reading the collection rebuilds the modified term and clears its flag, though an empty value
    // gives no condition, negated or not.
    EXPECT_EQ(collection.GetSQL(), "");
    EXPECT_FALSE(term->IsModified());

    // The flag is reset by hand so that the next check sees the typing and not the negation before
    // it.
    collection.SetModified(false);
    box.SetText("Wien");  // typing marks the term and the collection
    EXPECT_TRUE(collection.IsModified());
    // The negation set while the box was empty is still in force and applies as soon as there is a
    // value.
    EXPECT_EQ(collection.GetSQL(), "(((" + searchtest::inRange("address.city", "wien", "wieo", "Wien%", "0.001") + " or " +
                                       searchtest::dottedIIn("address.city", "w", "Wien%") + ")) is not true)");
}

TEST_F(SearchTerms, RemovingByIndexOrTermOutsideTheCollectionChangesNothing)
{
    SearchTermCollection collection;
    collection.AddTerm(std::make_unique<FixedTerm>("a", "A", "a"));
    // This term lives on the stack and was never added. The call must return null: a unique_ptr
    // holding it would destroy it a second time.
    FixedTerm stranger("s", "S", "s");
    EXPECT_EQ(collection.RemoveTerm(1, true), nullptr);
    EXPECT_EQ(collection.RemoveTerm(&stranger, true), nullptr);
    EXPECT_EQ(collection.GetCount(), 1);
    // Ownership passes to the caller and the link back to the collection is cleared, so the term
    // can outlive the collection without pointing to it.
    std::unique_ptr<SearchTermBase> taken = collection.RemoveTerm(0, false);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->GetCollection(), nullptr);
    EXPECT_EQ(collection.GetCount(), 0);
}

TEST_F(SearchTerms, ClearEmptiesEveryTermAndRemovesComplexTerms)
{
    searchtest::TempDir dir;
    const std::string saved = dir.file("berlin.stc");
    searchtest::writeFile(saved, searchtest::stcBytes({"(address.city like 'Berlin%')", "City starts with Berlin", "and"}));

    SearchTermCollection collection;
    PlainTextControl city("Wien");
    PlainCheckControl statusNew(true);
    PlainCheckControl withPerson(false);
    PlainCheckControl defaultPerson(true);
    PlainListControl country({{0, " "}, {1, "D"}});
    country.SetSelectedIndex(1);
    auto first = std::make_unique<SearchTermComplex>();
    ASSERT_TRUE(first->LoadFromFile(saved));
    auto second = std::make_unique<SearchTermComplex>();
    ASSERT_TRUE(second->LoadFromFile(saved));
    collection.AddTerm(std::make_unique<SearchTermTextBox>(&city, "city", "", "address.city"));
    // The two complex terms stand next to each other on purpose: a loop that steps on after
    // removing one would skip its neighbour. Of the six terms four must be left.
    collection.AddTerm(std::move(first));
    collection.AddTerm(std::move(second));
    collection.AddTerm(std::make_unique<SearchTermCheckBox>(&statusNew, "status_new", "", "address.statusnew"));
    collection.AddTerm(std::make_unique<SearchTermComboBox>(&country, "lkz", "", "address.ccodeid", "countrycode"));
    collection.AddTerm(std::make_unique<SearchTermDefaultPerson>(&defaultPerson, &withPerson, "defaultperson", "",
                                                                 "person.defaultperson"));
    collection.SetOperator("or");
    EXPECT_NE(collection.GetSQL().find("((address.city like 'Berlin%'))"), std::string::npos);

    collection.Clear();
    EXPECT_EQ(collection.GetCount(), 4);
    EXPECT_EQ(city.GetText(), "");
    EXPECT_FALSE(statusNew.IsChecked());
    EXPECT_EQ(country.GetSelectedIndex(), 0) << "the item whose key is 0";
    EXPECT_TRUE(defaultPerson.IsChecked());
    EXPECT_EQ(collection.GetOperator(), "and");
    // The default person stays ticked after clearing, so the condition is not empty. The operator
    // is back to "and", though "or" was set before.
    EXPECT_EQ(collection.GetSQL(), "(person.defaultperson > 0)");
}

TEST_F(SearchTerms, ComplexTermSetsTheSavedConditionInItsOwnParentheses)
{
    searchtest::TempDir dir;
    const std::string saved = dir.file("s.stc");
    // The complex term uses the first two strings, the condition and its wording. The operator and
    // the term record after them do not show in its result.
    searchtest::writeFile(saved, searchtest::stcBytes({"(A  or B)", "a or b", "or", "a", "0", "x"}));
    SearchTermComplex term;
    ASSERT_TRUE(term.LoadFromFile(saved));
    term.BuildSQL();
    // The term adds its own parentheses even when the saved condition already has a pair. A saved
    // "A or B" would otherwise mix with the conditions joined to it.
    EXPECT_EQ(term.GetSQL(), "((A  or B))");
    EXPECT_EQ(term.GetDisplayText(), saved + ": a or b");
    term.SetNegated(true);
    term.BuildSQL();
    EXPECT_EQ(term.GetSQL(), "((A  or B)) is not true");
    EXPECT_EQ(term.GetDisplayText(), "not (" + saved + ": a or b)");

    // Only the condition: it is also the display text.
    searchtest::writeFile(saved, searchtest::stcBytes({"C"}));
    SearchTermComplex bare;
    ASSERT_TRUE(bare.LoadFromFile(saved));
    EXPECT_EQ(bare.GetSavedDisplayText(), "C");
}

TEST_F(SearchTerms, ComplexTermRefusesMissingEmptyAndUnenclosableFiles)
{
    searchtest::TempDir dir;
    searchtest::RecordingHost host;
    SearchTermComplex term;
    EXPECT_FALSE(term.LoadFromFile(""));
    EXPECT_FALSE(term.LoadFromFile(dir.file("missing.stc")));
    searchtest::writeFile(dir.file("empty.stc"), "");
    EXPECT_FALSE(term.LoadFromFile(dir.file("empty.stc")));
    // Counting parentheses is not enough: "1=1) or (1=1" has equal numbers but closes before it
    // opens. A comment or an open literal could swallow the closing parenthesis that the term
    // adds, and a semicolon would end the statement. A parenthesis inside a bracketed or quoted
    // name is refused too, though SQL reads it as part of the name.
    for (const std::string condition :
         {"1=1) or (1=1", "x = 1) or 1=1 --", "(1=1", "a = 'open", "1=1; delete from address", "1=1 /* x */",
          "[(] = 1", "\"a(\" = 1"}) {
        SCOPED_TRACE(condition);
        searchtest::writeFile(dir.file("bad.stc"), searchtest::stcBytes({condition, "d", "and"}));
        // The host records its message boxes, so they are emptied for each condition to prove that
        // one refusal shows exactly one message.
        host.boxes.clear();
        EXPECT_FALSE(term.LoadFromFile(dir.file("bad.stc"), &host));
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].text, "<searchcol_badfile>");
    }
    // The same term went through all the refused files and still holds nothing, so a failed load
    // leaves no partial condition behind.
    EXPECT_EQ(term.GetSavedCondition(), "");
    EXPECT_EQ(term.GetSQL(), "");
}

TEST_F(SearchTerms, HasDetailTermWrapsItsSubTermsIntoASubSelect)
{
    PlainTextControl text("call");
    PlainCheckControl done(false);
    // The detail term holds terms of its own and turns their joined conditions into a sub-select
    // on its table. The key field is compared outside with the detail key field selected inside.
    auto detail = std::make_unique<SearchTermHasDetail>();
    detail->SetName("nextaction");
    detail->SetCaption("Follow-ups:");
    detail->SetKeyField("address.addressid");
    detail->SetDetailKeyField("addressid");
    detail->SetTable("nextactions");
    detail->AddTerm(std::make_unique<SearchTermTextBox>(&text, "na_text", "Text", "nextactions.actiontext"));
    detail->AddTerm(std::make_unique<SearchTermCheckBox>(&done, "na_done", "Done", "nextactions.datedone"));

    SearchTermCollection collection;
    auto* term = collection.AddTerm(std::move(detail));
    term->BuildSQL();
    // The unticked box adds nothing, so the where part holds the text condition alone.
    // Sub-conditions follow "where" directly, without a further pair of parentheses around them.
    EXPECT_EQ(term->GetSQL(),
              "address.addressid in (select addressid from nextactions where (" +
                  searchtest::inRange("nextactions.actiontext", "call", "calm", "call%", "0.001") + "))");
    done.SetChecked(true);
    // A change in a control of a sub-term marks the detail term itself. A collection that rebuilds
    // modified terms would otherwise miss the change.
    EXPECT_TRUE(term->IsModified());
    term->BuildSQL();
    EXPECT_EQ(term->GetSQL(), "address.addressid in (select addressid from nextactions where (" +
                                  searchtest::inRange("nextactions.actiontext", "call", "calm", "call%", "0.001") +
                                  ") and nextactions.datedone > 0)");
    EXPECT_EQ(term->GetDisplayText(), "has Follow-ups: ((Text starts with \"call\") and Done is set) ");
    term->SetNegated(true);
    term->BuildSQL();
    // The sub-select is long, so only its ends are compared: 24 characters at the start and 14 at
    // the end. They show that the whole "in" condition is enclosed before "is not true" follows.
    EXPECT_EQ(term->GetSQL().substr(0, 24), "(address.addressid in (s");
    EXPECT_EQ(term->GetSQL().substr(term->GetSQL().size() - 14), ")) is not true");

    term->Clear();
    EXPECT_EQ(text.GetText(), "");
    EXPECT_FALSE(done.IsChecked());
    term->BuildSQL();
    // Without a sub-condition the term gives nothing, although it is still negated. An
    // unconditional sub-select would sort addresses by whether they have a detail record, which
    // nobody asked for here.
    EXPECT_EQ(term->GetSQL(), "");
}

}  // namespace

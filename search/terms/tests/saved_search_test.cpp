// Saved searches (".stc"): the byte format written and read back, the boxes of the special
// cases, and the refusals that keep a file passed around from changing what a search may do:
// an operator other than "and"/"or", a condition that would leave its parentheses, and a
// search larger than the reader's limit.
#include "search/terms/saved_search_format.h"
#include "search/terms/search_term_checkbox.h"
#include "search/terms/search_term_collection.h"
#include "search/terms/search_term_combobox.h"
#include "search/terms/search_term_complex.h"
#include "search/terms/search_term_radiobutton.h"
#include "search/terms/search_term_textbox.h"
#include "search/terms/tests/search_test_support.h"
#include "tests/support/named_pipe.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>

namespace {

using searchtest::readFile;
using searchtest::stcBytes;
using searchtest::writeFile;

// The search page's fields as a collection over plain controls.
struct PageFields {
    // The terms hold plain pointers to these controls. The controls stand before the collection,
    // so they are destroyed after it and outlive its terms.
    PlainListControl country{{{0, " "}, {1, "D"}, {2, "A"}}};
    PlainTextControl customerNo, zip, city, street, surname, email, company, phone;
    PlainCheckControl statusNew, statusActive;
    // Both boxes belong to the one main contact term. With only withPerson ticked, as here, that
    // term adds nothing to a search: an untouched page counts as empty when it is saved.
    PlainCheckControl withPerson{true}, defaultPerson{false};
    searchtest::RecordingHost host;
    SearchTermCollection collection;

    PageFields()
    {
        collection.SetMainForm(&host);
        // The order of these calls fixes the term indexes the tests use: country is 0, surname 5,
        // company 7 and the main contact 11. With twelve terms here, the first term added later
        // gets index 12. Inserting a term in between shifts those numbers.
        collection.AddTerm(std::make_unique<SearchTermComboBox>(&country, "lkz", "Country", "address.ccodeid", "countrycode"));
        addText(customerNo, "customerno", "Customer no.", "address.customerno");
        addText(zip, "zip_street", "ZIP", "address.zip_street");
        addText(city, "city", "City", "address.city");
        addText(street, "street", "Street", "address.street");
        addText(surname, "surname", "Surname", "person.surname");
        addText(email, "email", "E-mail", "person.email");
        static_cast<SearchTermTextBox*>(addText(company, "company", "Company", "address.companyname"))
            ->AddField("address.addressline2", "Line 2");
        auto* phoneTerm = static_cast<SearchTermTextBox*>(addText(phone, "phone", "Phone", "person.phone1"));
        phoneTerm->AddField("person.phone2", "Phone 2");
        phoneTerm->AddField("person.mobile", "Mobile");
        collection.AddTerm(std::make_unique<SearchTermCheckBox>(&statusNew, "status_new", "New", "address.statusnew"));
        collection.AddTerm(
            std::make_unique<SearchTermCheckBox>(&statusActive, "status_active", "Active", "address.statusactive"));
        collection.AddTerm(std::make_unique<SearchTermDefaultPerson>(&defaultPerson, &withPerson, "defaultperson",
                                                                     "Main contact", "person.defaultperson"));
    }
    // The collection owns the term; the returned pointer is only borrowed, to add further fields.
    // Callers may cast it to SearchTermTextBox because no other type is created here.
    SearchTermBase* addText(PlainTextControl& box, const char* name, const char* caption, const char* field)
    {
        return collection.AddTerm(std::make_unique<SearchTermTextBox>(&box, name, caption, field));
    }
};

class SavedSearch : public ::testing::Test {
protected:
    void SetUp() override { searchtest::installWords(); }
    // The lookup is set through a free function and not held by the fixture, so it would outlast
    // the test if it were not emptied here.
    void TearDown() override { SetUiTextLookup({}); }
    searchtest::TempDir dir;
};

TEST_F(SavedSearch, TheExampleSearchIsStoredAsItsNineStrings)
{
    PageFields page;
    page.customerNo.SetText("1");
    page.statusNew.SetChecked(true);
    const std::string path = dir.file("example.stc");
    ASSERT_TRUE(page.collection.Save(path));
    // Three strings open the file: condition, description and operator. Each filled term then adds
    // its name, "0" or "1" for negation, and its value. Two terms are set here, so 3 + 2 * 3 = 9
    // strings. Empty terms leave no record.
    const std::string condition =
        "((address.customerno like '1%')  and address.statusnew > 0)";
    EXPECT_EQ(readFile(path), stcBytes({condition, "(Customer no. starts with \"1\") and New is set",
                                        "and", "customerno", "0", "1", "status_new", "0", "1"}));
}

TEST_F(SavedSearch, AFileReadBackRestoresTheControlsAndIsWrittenAgainByteForByte)
{
    PageFields original;
    original.country.SetSelectedIndex(2);
    // The value mixes a two-byte UTF-8 letter, a quote and the wildcard characters of LIKE. It has
    // to come back as typed, not in the form it takes inside the SQL condition.
    original.company.SetText("M\xC3\xBCller & O'Brien [50%_]");
    original.phone.SetText("030*");
    original.statusActive.SetChecked(true);
    original.defaultPerson.SetChecked(true);
    original.withPerson.SetChecked(false);
    original.collection.GetTerm(5)->SetNegated(true);  // an empty term: negation alone writes nothing
    // Term 7 is the company, which has text, so its negation is written and must be found again
    // after the load.
    original.collection.GetTerm(7)->SetNegated(true);
    original.collection.SetOperator("or");
    const std::string first = dir.file("first.stc");
    ASSERT_TRUE(original.collection.Save(first));

    PageFields restored;
    restored.city.SetText("stale");  // cleared by the load, as its term has no record
    ASSERT_TRUE(restored.collection.Load(first));
    EXPECT_EQ(restored.country.GetSelectedIndex(), 2);
    EXPECT_EQ(restored.company.GetText(), "M\xC3\xBCller & O'Brien [50%_]");
    EXPECT_EQ(restored.phone.GetText(), "030*");
    EXPECT_EQ(restored.city.GetText(), "");
    EXPECT_TRUE(restored.statusActive.IsChecked());
    EXPECT_TRUE(restored.defaultPerson.IsChecked());
    EXPECT_FALSE(restored.withPerson.IsChecked());
    EXPECT_TRUE(restored.collection.GetTerm(7)->IsNegated());
    EXPECT_EQ(restored.collection.GetOperator(), "or");
    EXPECT_EQ(restored.collection.GetSQL(), original.collection.GetSQL());

    // Saving the restored page again compares the whole file, including the description and the
    // record order, which the checks on single controls above do not cover.
    const std::string second = dir.file("second.stc");
    ASSERT_TRUE(restored.collection.Save(second));
    EXPECT_EQ(readFile(second), readFile(first));
}

// The file the user chose keeps the mode it had when a search is saved over it.
TEST_F(SavedSearch, ASearchSavedOverAFileKeepsItsMode)
{
    PageFields fields;
    fields.city.SetText("Berlin");
    // A newly created file usually gets 0644 under umask 022 and 0664 under umask 002. With both
    // modes tried, a save that merely created a new file would lose one of them under either
    // umask.
    for (const mode_t mode : {0644u, 0664u}) {
        const std::string path = dir.file("kunden" + std::to_string(mode) + ".stc");
        writeFile(path, "alt");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(fields.collection.Save(path));
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // The mask drops the file type bits of st_mode and keeps the permission, setuid, setgid
        // and sticky bits.
        EXPECT_EQ(info.st_mode & 07777, mode);
        EXPECT_NE(readFile(path), "alt");
    }
}

TEST_F(SavedSearch, NothingToSaveShowsABoxAndLeavesTheFileAlone)
{
    PageFields page;
    const std::string path = dir.file("kept.stc");
    writeFile(path, "old content");
    // Nothing to save counts as success: the result is true although a box is shown, and the file
    // is not even truncated.
    EXPECT_TRUE(page.collection.Save(path));
    EXPECT_EQ(readFile(path), "old content");
    ASSERT_EQ(page.host.boxes.size(), 1u);
    EXPECT_EQ(page.host.boxes[0].caption, "<searchext2_caption>");
    EXPECT_EQ(page.host.boxes[0].text, "<searchcol_noterms>");
    EXPECT_TRUE(page.host.logged("SearchTermCollection::Save - collection empty, nothing to do"));
}

TEST_F(SavedSearch, ASearchBeyondTheReadersLimitIsRefusedWhenSavedAndWhenLoaded)
{
    SearchTermCollection collection;
    searchtest::RecordingHost host;
    collection.SetMainForm(&host);
    // Each control has its own allocation, so the pointers given to the terms stay valid while the
    // vector grows.
    std::vector<std::unique_ptr<PlainTextControl>> boxes;
    // The thirty values alone make 3600 characters, and each also goes into the condition, which
    // pushes the search over the limit.
    for (int i = 0; i < 30; ++i) {
        boxes.push_back(std::make_unique<PlainTextControl>(std::string(120, static_cast<char>('a' + i % 26))));
        collection.AddTerm(std::make_unique<SearchTermTextBox>(boxes.back().get(), "t" + std::to_string(i), "",
                                                               "address.freefield" + std::to_string(i)));
    }
    const std::string path = dir.file("large.stc");
    writeFile(path, "old content");
    EXPECT_FALSE(collection.Save(path));
    EXPECT_EQ(readFile(path), "old content");
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "<searchcol_toolarge>");

    // A file one byte over the limit is refused whole; one at the limit is read.
    host.boxes.clear();
    std::string tooLarge = stcBytes({"c", "d", "and", "t0", "0"});
    // With n bytes so far and a limit of L, this adds L - n letters and one closing NUL, so the
    // file has n + (L - n) + 1 = L + 1 bytes.
    tooLarge += std::string(search::kSavedSearchLimit + 1 - tooLarge.size() - 1, 'z') + '\0';
    ASSERT_EQ(tooLarge.size(), search::kSavedSearchLimit + 1);
    writeFile(path, tooLarge);
    EXPECT_FALSE(collection.Load(path));
    // The file has a record for t0, so an unchanged box shows that the refusal comes before any
    // control is cleared or filled.
    EXPECT_EQ(boxes[0]->GetText(), std::string(120, 'a'));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "<searchcol_toolarge>");

    // Dropping the first byte brings the file to exactly the limit. It only empties the condition
    // string "c"; the strings after it keep their places, so the file still reads as a search.
    writeFile(path, tooLarge.substr(1));
    EXPECT_TRUE(collection.Load(path));
}

struct LoadCase {
    const char* what;
    std::string file;
    bool result;
    std::string operatorAfter;
    std::string cityAfter;
    std::string box;  // text of the one box shown, empty for none
};

TEST_F(SavedSearch, LoadingHandlesTheSpecialFilesAsTold)
{
    // Each case starts with operator "or" and city "Wien". A refused or empty file leaves both,
    // while a readable one first clears the city. For an unknown name only the name itself is
    // skipped: "nosuch" is followed directly by "city", and Linz must still arrive. A file without
    // an operator string falls back to "and" instead of keeping the page's "or".
    const std::vector<LoadCase> cases = {
        {"empty file", "", true, "or", "Wien", "<searchcol_emptyfile>"},
        {"only the first three strings", stcBytes({"c", "d", "OR"}), true, "or", "", ""},
        {"operator in capitals", stcBytes({"c", "d", "OR", "city", "0", "Graz"}), true, "or", "Graz", ""},
        {"an unknown name is skipped", stcBytes({"c", "d", "and", "nosuch", "city", "0", "Linz"}), true, "and", "Linz", ""},
        {"a record cut at the end", stcBytes({"c", "d", "and", "city"}), true, "and", "", ""},
        {"no operator string", stcBytes({"c", "d"}), true, "and", "", ""},
        {"operator that is no operator", stcBytes({"c", "d", "or 1=1) or (1=1", "city", "0", "Graz"}), false, "or",
         "Wien", "<searchcol_badfile>"},
        {"operator with a statement", stcBytes({"c", "d", "and; drop table address"}), false, "or", "Wien",
         "<searchcol_badfile>"},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        PageFields page;
        page.city.SetText("Wien");
        page.collection.SetOperator("or");
        const std::string path = dir.file("case.stc");
        writeFile(path, c.file);
        EXPECT_EQ(page.collection.Load(path), c.result);
        EXPECT_EQ(page.collection.GetOperator(), c.operatorAfter);
        EXPECT_EQ(page.city.GetText(), c.cityAfter);
        if (c.box.empty()) {
            EXPECT_TRUE(page.host.boxes.empty());
        } else {
            ASSERT_EQ(page.host.boxes.size(), 1u);
            EXPECT_EQ(page.host.boxes[0].text, c.box);
        }
    }
    PageFields page;
    EXPECT_FALSE(page.collection.Load(dir.file("missing.stc")));
    ASSERT_EQ(page.host.boxes.size(), 1u);
    // rfind from position 0 tests for a prefix, as the rest of the message is not fixed here.
    EXPECT_EQ(page.host.boxes[0].text.rfind("<searchcol_filewriteerror> ", 0), 0u);
}

// A folder or a named pipe under the name is refused with its kind, by the page and by a saved
// search taken as a term, and the pipe is never waited on; the page stays as it was.
TEST_F(SavedSearch, AFolderOrANamedPipeIsRefusedWithItsKind)
{
    std::filesystem::create_directory(dir.file("ordner.stc"));
    const testsupport::NamedPipe pipe(dir.file("pipe.stc"));
    const std::vector<std::pair<std::string, std::string>> cases = {{dir.file("ordner.stc"), "<file_folder>"},
                                                                    {pipe.path(), "<file_notafile>"}};
    for (const auto& [path, kind] : cases) {
        SCOPED_TRACE(path);
        PageFields page;
        page.city.SetText("Wien");
        SearchTermComplex term;
        // Both flags start as true, so a load that never ran or never finished cannot look like a
        // refusal.
        bool loaded = true;
        bool termLoaded = true;
        // Opening a pipe for reading normally blocks until someone opens it for writing. Both
        // loads must return with no writer there.
        EXPECT_TRUE(pipe.endsUnaided([&] {
            loaded = page.collection.Load(path);
            termLoaded = term.LoadFromFile(path);
        }));
        EXPECT_FALSE(loaded);
        EXPECT_FALSE(termLoaded);
        EXPECT_EQ(page.city.GetText(), "Wien");
        // Two loads were refused but only one box appears: the page reports to its host, while the
        // separate term has none and just returns false.
        ASSERT_EQ(page.host.boxes.size(), 1u);
        EXPECT_EQ(page.host.boxes[0].text, "<searchcol_filewriteerror>\r\n" + path + "\r\n\r\n" + kind);
    }
}

TEST_F(SavedSearch, ComplexRecordsReplaceTheOldComplexTermsAndUnenclosableOnesAreLeftOut)
{
    PageFields page;
    const std::string saved = dir.file("part.stc");
    writeFile(saved, stcBytes({"(address.city like 'A%')", "A", "and"}));
    // Two complex terms join the twelve of the page, at indexes 12 and 13. The load below has to
    // remove them, or the count would end at 16.
    for (int i = 0; i < 2; ++i) {
        auto complex = std::make_unique<SearchTermComplex>();
        ASSERT_TRUE(complex->LoadFromFile(saved));
        page.collection.AddTerm(std::move(complex));
    }
    ASSERT_EQ(page.collection.GetCount(), 14);

    const std::string file = dir.file("two.stc");
    // A complex record has five strings: the name, the negation, the condition, its description
    // and the path. The second condition would become (1=1) or (1=1) once enclosed, which is true
    // for every row. Its record is left out but still read to its end, so the records after it
    // stay aligned.
    writeFile(file, stcBytes({"c", "d", "and",                                            //
                              "complex", "0", "x = 1", "first", "one.stc",                // kept
                              "complex", "1", "1=1) or (1=1", "widening", "evil.stc",     // refused
                              "complex", "1", "y = 2", "second", "two.stc",               // kept, negated
                              "surname", "0", "Meier"}));
    // A record left out does not fail the load: the result is true, and the box tells the user.
    EXPECT_TRUE(page.collection.Load(file));
    ASSERT_EQ(page.collection.GetCount(), 14);
    auto* first = dynamic_cast<SearchTermComplex*>(page.collection.GetTerm(12));
    auto* second = dynamic_cast<SearchTermComplex*>(page.collection.GetTerm(13));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetSQL(), "(x = 1)");
    EXPECT_EQ(first->GetFilePath(), "one.stc");
    // Negation uses "is not true" because a condition that yields NULL then counts as a match;
    // with plain "not" it would stay NULL and drop the row.
    EXPECT_EQ(second->GetSQL(), "(y = 2) is not true");
    EXPECT_EQ(page.surname.GetText(), "Meier");
    // The surname comes first although its record is last in the file: the SQL follows the order
    // of the terms in the collection.
    EXPECT_EQ(page.collection.GetSQL(), "(((" + searchtest::inRange("person.surname", "meier", "meies", "Meier%", "0.0001") +
                                            " or " + searchtest::dottedIIn("person.surname", "me", "Meier%") +
                                            "))  and (x = 1)  and (y = 2) is not true)");
    ASSERT_EQ(page.host.boxes.size(), 1u);
    EXPECT_EQ(page.host.boxes[0].text, "<searchcol_badfile>");
}

TEST_F(SavedSearch, AFailedSaveLeavesNoFileAndTellsTheUser)
{
    PageFields page;
    page.city.SetText("Bonn");
    // The parent folder does not exist, so opening the file for writing fails.
    const std::string path = dir.file("missing-folder/s.stc");
    EXPECT_FALSE(page.collection.Save(path));
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_EQ(page.host.boxes.size(), 1u);
    EXPECT_EQ(page.host.boxes[0].text.rfind("<searchcol_filewriteerror> ", 0), 0u);
    ASSERT_FALSE(page.host.log.empty());
    EXPECT_EQ(page.host.log.back().first.rfind(
                  "SearchTermCollection::ReportFileError - Save - file open failed  message from system: ", 0),
              0u);
}

TEST(SavedSearchFormat, ReaderNeverReadsPastTheEnd)
{
    // The length is given because the text contains a NUL, at which a view made from the bare
    // literal would end. The four bytes hold "a", its NUL, and "bc" without one, so the last
    // string ends with the data.
    search::StcReader reader(std::string_view("a\0bc", 4));
    EXPECT_EQ(reader.Peek(), "a");
    EXPECT_EQ(reader.Next(), "a");
    EXPECT_EQ(reader.Next(), "bc");
    EXPECT_TRUE(reader.AtEnd());
    // Past the end the reader keeps giving empty strings, which is how a cut record can be read
    // without a check before each string.
    EXPECT_EQ(reader.Next(), "");
    EXPECT_EQ(reader.Peek(), "");
}

TEST(SavedSearchFormat, OnlyConditionsThatStayInTheirParenthesesAreSelfContained)
{
    // Text inside single quotes is ignored, and a doubled quote does not end it, so the
    // parenthesis in 'it''s (here' does not count. The case ")(" has as many opening as closing
    // ones but closes one that was never opened, so comparing totals is not enough. Statement
    // ends, comments and names in double quotes, brackets or backticks are refused outside a
    // string only.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"(address.city like 'Berlin%')", true},
        {"a = 'it''s (here' and (b = 1)", true},
        {"a in (select x from t where y like '[%]%')", true},
        {"x like '--/*;\"[]'", true},
        {"", true},
        {"1=1) or (1=1", false},
        {")(", false},
        {"(a = 1", false},
        {"a = 'open", false},
        {"a = 1; delete from address", false},
        {"a = 1 -- comment", false},
        {"a = 1 /* comment */", false},
        {"\"quoted(\" = 1", false},
        {"[x(] = 1", false},
        {"`x(` = 1", false},
    };
    for (const auto& [condition, expected] : cases)
        EXPECT_EQ(search::IsSelfContainedCondition(condition), expected) << condition;
}

}  // namespace

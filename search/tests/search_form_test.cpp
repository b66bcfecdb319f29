// The search page through its controls: the reading filter, the wildcards, the record cursor,
// the person choice and the operations on the result.
#include "search/tests/search_page_fixture.h"

#include "platform/forms/wcontrol.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wtextbox.h"
#include "search/export/batched_writes.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace searchtest {
namespace {

// Each address with several persons counts once per person, as the join yields one row for each
// pair. The text has no where clause, so the tests append their own, using the aliases a and p.
constexpr const char* kPairs = "select count(*) from address a join person p on p.addressid = a.addressid";

class SearchFormTest : public SearchPageTest {};

// One page serves all the cases and only the login changes between the clicks, so each search has
// to replace the rows, the count label and the current record left by the case before.
TEST_F(SearchFormTest, ASearchListsExactlyTheRowsTheUserMayRead)
{
    // The SQL texts below spell out the same id, so another user means changing them too.
    const int user = 3;
    struct Case {
        const char* name;
        bool own, group, all;
        std::string allowed;  // the rule, as the test states it in SQL
    };
    const std::string groups = "(select groupid from group_user_rel where userid = 3)";
    // The own and group rights add up: with both, a row needs to meet only one of the two
    // conditions. The right to all rows adds no condition.
    const Case cases[] = {
        {"own", true, false, false, " where a.userid = 3"},
        {"group", false, true, false, " where a.groupid in " + groups},
        {"own and group", true, true, false, " where a.userid = 3 or a.groupid in " + groups},
        {"all", false, false, true, ""},
    };
    SearchForm& page = OpenPage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogIn(user, c.own, c.group, c.all);
        ASSERT_TRUE(TestDriver::Click(page.btn_search_search));
        const std::int64_t expected = Count(kPairs + c.allowed);
        // With an expected count of 0, a search that wrongly finds nothing would pass, and the
        // cursor check below would have no row to stand on.
        ASSERT_GT(expected, 0);
        EXPECT_EQ(page.GetResultCount(), expected);
        EXPECT_EQ(page.grid_search_address->GetRowCount(), expected);
        EXPECT_TRUE(page.lbl_search_rowcount->IsVisible());
        EXPECT_EQ(page.lbl_search_rowcount->GetText(), std::to_string(expected) + " found");
        // The first row became the main window's current record.
        page.query_search.MoveFirst();
        // The cursor's columns count from 1: the address id comes first, then the person id.
        EXPECT_EQ(services_->GetAddressId(), page.query_search.GetLong(1));
        EXPECT_EQ(services_->GetPersonId(), page.query_search.GetLong(2));
    }
}

TEST_F(SearchFormTest, ARefusedSearchTellsWhyAndClearsTheCurrentRecord)
{
    SearchForm& page = OpenPage();
    LogIn(3, false, false, true);
    TestDriver::Click(page.btn_search_search);
    // The ids must be set by a successful search first, or the zeros at the end would prove
    // nothing about clearing.
    ASSERT_NE(services_->GetAddressId(), 0);

    LogIn(3, false, false, false);
    TestDriver::Click(page.btn_search_search);
    services_->login.Clear();
    TestDriver::Click(page.btn_search_search);
    // The whole list is compared, so each refusal gives exactly one message, in this order, and
    // the successful search before them gives none.
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"You have no right to read addresses.",
                                                        "Nobody is logged in. Please log in to search."}));
    EXPECT_EQ(services_->GetAddressId(), 0);
    EXPECT_EQ(services_->GetPersonId(), 0);
}

TEST_F(SearchFormTest, GroupRightWithoutGroupsFindsNothing)
{
    SearchForm& page = OpenPage();
    LogIn(3, false, true, false);
    // Zeroed after LogIn, so the login still has the group right but names no group. The search
    // must then find no rows, rather than drop the condition and find them all.
    services_->login.GroupIds.fill(0);
    TestDriver::Click(page.btn_search_search);
    EXPECT_EQ(page.GetResultCount(), 0);
    EXPECT_FALSE(page.lbl_search_rowcount->IsVisible());
    EXPECT_EQ(services_->GetAddressId(), 0);
    // On an empty result every move reports false, whichever direction it takes.
    EXPECT_FALSE(page.MoveFirst());
    EXPECT_FALSE(page.MoveNext());
    EXPECT_FALSE(page.MovePrevious());
    EXPECT_FALSE(page.MoveLast());
}

TEST_F(SearchFormTest, TypedWildcardsActInThePattern)
{
    SearchForm& page = OpenPage();
    LogIn(3, false, false, true);
    // A star becomes % and a question mark becomes _, and a % is added at the end even when no
    // wildcard was typed. So "Schm" finds every surname beginning with it, and "M?ller" needs
    // exactly one character between M and ller.
    struct Case {
        const char* typed;
        const char* like;  // the same pattern in SQL
    };
    for (const Case& c : {Case{"M*er", "M%er%"}, Case{"M?ller", "M_ller%"}, Case{"Schm", "Schm%"}}) {
        SCOPED_TRACE(c.typed);
        TestDriver::SetText(page.tb_search_surname, c.typed);
        // Key 13 is Enter; pressed in the field, it runs the search just as the button does in the
        // other tests.
        TestDriver::PressKey(page.tb_search_surname, 13);
        const std::int64_t expected = Count(std::string(kPairs) + " where p.surname like '" + c.like + "'");
        EXPECT_EQ(page.GetResultCount(), expected);
        // Grid columns count from 0, so column 1 is the surname, behind the company. Its first
        // letter must be the first one typed, which no wildcard replaces.
        for (int row = 0; row < page.grid_search_address->GetRowCount(); ++row)
            EXPECT_EQ(page.grid_search_address->GetCell(row, 1).substr(0, 1), std::string(c.typed, 1)) << row;
    }
}

TEST_F(SearchFormTest, TheCursorWalksTheResultAndStopsAtItsEnds)
{
    SearchForm& page = OpenPage();
    LogIn(3, true, true, false);
    TestDriver::Click(page.btn_search_search);
    const int rows = page.GetResultCount();
    // Three rows give the walk a middle row, and the step back from the end then lands on a row
    // that is neither first nor last.
    ASSERT_GE(rows, 3);
    // The expected order is read straight from the query's own cursor before the page moves it.
    // MoveFirst below then puts the cursor back to the start.
    std::vector<std::pair<int, int>> expected;
    for (bool row = page.query_search.MoveFirst(); row; row = page.query_search.MoveNext())
        expected.emplace_back(page.query_search.GetLong(1), page.query_search.GetLong(2));
    // Reads the main window's record, not the page's, so each check also shows that the move was
    // passed on.
    auto current = [this] { return std::make_pair(services_->GetAddressId(), services_->GetPersonId()); };

    ASSERT_TRUE(page.MoveFirst());
    EXPECT_EQ(current(), expected.front());
    for (int i = 1; i < rows; ++i) {
        ASSERT_TRUE(page.MoveNext());
        EXPECT_EQ(current(), expected[i]);
        EXPECT_EQ(page.grid_search_address->GetCurrentRow(), i);
    }
    // A refused move leaves the cursor on the last row, not behind it. With 5 rows it stays at
    // index 4, so the following MovePrevious reaches index 3.
    EXPECT_FALSE(page.MoveNext());
    EXPECT_EQ(current(), expected.back());
    EXPECT_TRUE(page.MovePrevious());
    EXPECT_EQ(current(), expected[rows - 2]);
    ASSERT_TRUE(page.MoveFirst());
    EXPECT_FALSE(page.MovePrevious());
    EXPECT_EQ(current(), expected.front());
    ASSERT_TRUE(page.MoveLast());
    EXPECT_EQ(current(), expected.back());
    // The owner of the row reaches the rights test.
    page.query_search.MoveLast();
    // Column 4 holds the owning user and column 3 the owning group.
    EXPECT_EQ(services_->GetOwnerUserId(), page.query_search.GetLong(4));
    EXPECT_EQ(services_->GetOwnerGroupId(), page.query_search.GetLong(3));
}

TEST_F(SearchFormTest, ThePersonChoiceDecidesWhetherOtherPersonsAreShownAndSurvivesARestart)
{
    const std::int64_t addresses = Count("select count(*) from address");
    const std::int64_t pairs = Count(kPairs);
    // More pairs than addresses means that at least one address has several persons; without one,
    // both settings of the choice would show the same rows.
    ASSERT_GT(pairs, addresses);
    {
        // The block ends this reference's life together with the page that ClosePage closes; the
        // code after it works on the page from a second OpenPage.
        SearchForm& page = OpenPage();
        LogIn(3, false, false, true);
        EXPECT_TRUE(page.ShowsAllPersons());
        TestDriver::Click(page.btn_search_search);
        EXPECT_EQ(page.GetResultCount(), pairs);
        // Every person of an address is a row: some step of the cursor keeps the address.
        page.MoveFirst();
        bool sameAddressTwice = false;
        // Here last holds the address before the step and the body compares it with the one after.
        // For addresses 7, 7, 9 the first step finds 7 again. This relies on the rows of an
        // address being neighbours, which the default order by address id gives.
        for (int last = services_->GetAddressId(); page.MoveNext(); last = services_->GetAddressId())
            sameAddressTwice = sameAddressTwice || services_->GetAddressId() == last;
        EXPECT_TRUE(sameAddressTwice);

        TestDriver::Click(page.rb_search_defaultperson);
        EXPECT_FALSE(page.ShowsAllPersons());
        EXPECT_EQ(page.grid_search_address->GetRowCount(), pairs) << "the click runs no search";
        ClosePage();
    }
    SearchForm& page = OpenPage();
    EXPECT_TRUE(page.rb_search_defaultperson->GetChecked());
    EXPECT_FALSE(page.rb_search_withperson->GetChecked());
    TestDriver::Click(page.btn_search_search);
    EXPECT_EQ(page.GetResultCount(), Count(std::string(kPairs) + " where p.defaultperson > 0"));
    // The insert reports false for an address already seen. The size check after the loop adds
    // that the cursor visited every row of the result.
    std::set<int> seen;
    for (bool more = page.MoveFirst(); more; more = page.MoveNext())
        EXPECT_TRUE(seen.insert(services_->GetAddressId()).second) << "address shown twice";
    EXPECT_EQ(static_cast<std::int64_t>(seen.size()), page.GetResultCount());
}

TEST_F(SearchFormTest, GettingSelectedEmptiesTheFieldsButKeepsTheResult)
{
    SearchForm& page = OpenPage();
    LogIn(3, false, false, true);
    // One text field and one check box are filled, so both kinds of control are seen to be
    // emptied.
    TestDriver::SetText(page.tb_search_company, "Schm");
    TestDriver::Click(page.ch_search_status_active);
    TestDriver::Click(page.btn_search_search);
    const int found = page.GetResultCount();
    const int address = services_->GetAddressId();
    page.GotSelected();
    EXPECT_EQ(page.tb_search_company->GetText(), "");
    EXPECT_FALSE(page.ch_search_status_active->GetChecked());
    EXPECT_EQ(page.grid_search_address->GetRowCount(), found);
    EXPECT_EQ(services_->GetAddressId(), address);
}

TEST_F(SearchFormTest, GrantingTheResultGivesEachFoundAddressOnceToTheUserAndHisFirstGroup)
{
    SearchForm& page = OpenPage();
    // With only the right to own rows the result is the addresses of user 3, so the list can be
    // checked against a plain count without the person join.
    LogIn(3, true, false, false);
    TestDriver::Click(page.btn_search_search);
    const std::vector<std::int32_t> ids = page.GetAddressIDList();
    ASSERT_EQ(static_cast<std::int64_t>(ids.size()), Count("select count(*) from address where userid = 3"));
    EXPECT_EQ(std::set<std::int32_t>(ids.begin(), ids.end()).size(), ids.size());

    const int receiver = 4;
    // The first group is the one with the lowest primgroup among the receiver's memberships.
    const std::int64_t group =
        Count("select groupid from group_user_rel where userid = 4 order by primgroup asc limit 1");
    // Address id 0 stands for the whole result; any other id used here hands over that one
    // address. The ids were fetched beforehand, so the loop still knows which addresses to check
    // once their owner has changed.
    ASSERT_TRUE(page.GrantAddress(0, receiver));
    for (std::int32_t id : ids) {
        const std::string where = " from address where addressid = " + std::to_string(id);
        EXPECT_EQ(Count("select userid" + where), receiver);
        EXPECT_EQ(Count("select groupid" + where), group);
    }

    // One address: the owner changes, the group stays.
    const std::int32_t single = static_cast<std::int32_t>(Count("select min(addressid) from address where userid = 5"));
    // Read before the grant, as the check below needs the group the address had until then.
    const std::int64_t itsGroup = Count("select groupid from address where addressid = " + std::to_string(single));
    ASSERT_TRUE(page.GrantAddress(single, receiver));
    EXPECT_EQ(Count("select userid from address where addressid = " + std::to_string(single)), receiver);
    EXPECT_EQ(Count("select groupid from address where addressid = " + std::to_string(single)), itsGroup);
    // A receiver of 0 is refused.
    EXPECT_FALSE(page.GrantAddress(single, 0));
}

// The progress window of the hand-over, recording at each position how many addresses the
// receiver has been given by then on the page's own connection (written, committed or not) and
// as another connection reads them (committed).
struct HandOverStep {
    std::int32_t position;
    // The difference between the two is what the open batch holds: with 1,500 addresses written in
    // batches of 1,000, committed stands at 1,000.
    std::int64_t written, committed;
};

class HandOverProgress : public SearchProgress {
public:
    // The window opens a second, read-only connection of its own, because the page's connection
    // would also see its uncommitted changes. The steps go into the caller's vector, which must
    // outlive the window.
    HandOverProgress(const std::string& database, std::function<std::int64_t()> written, int receiver,
                     std::vector<HandOverStep>& steps)
        : written_(std::move(written)), receiver_(receiver), steps_(steps)
    {
        reader_.SetDatabaseFile(database);
        reader_.SetAccessMode(WTransaction::AccessMode::ReadOnly);
        reader_.Connect();
    }
    void SetCaptionText(const std::string&) override {}
    void SetInfoText(const std::string&) override {}
    void SetActionText(const std::string&) override {}
    void SetRange(std::int32_t, std::int32_t) override {}
    // Both counts are taken during the call, while the hand-over waits, so they belong to exactly
    // this position.
    void SetPosition(std::int32_t position) override { steps_.push_back({position, written_(), Committed()}); }
    // Never cancelled, so the run reaches the last address.
    bool IsCancelled() override { return false; }
    void Finish() override {}

    std::int64_t Committed()
    {
        WQuery query(&reader_);
        query.SetSQL("select count(*) from address where userid = " + std::to_string(receiver_));
        // A failed read gives -1, which no count can be, so it shows up as a wrong entry among the
        // commits instead of passing for 0.
        return query.Open() && query.MoveFirst() ? query.GetLong(1) : -1;
    }

private:
    WTransaction reader_;
    std::function<std::int64_t()> written_;
    int receiver_;
    std::vector<HandOverStep>& steps_;
};

// A result of several batches of addresses to hand over.
class HandOverProgressTest : public SearchPageTest {
protected:
    // Set in the constructor, since googletest calls SetUp only after it. With 1,000 to a batch,
    // 2,500 addresses make two full batches and a part of one.
    HandOverProgressTest() { addresses_ = 2500; }
};

// The bar of the hand-over moves as the addresses are written: at every position it shows (10
// plus the addresses), exactly that many are written, it takes a step with each address, also
// within a batch; and the changes are committed a batch of 1,000 at a time (and the rest at the
// end), never more often.
TEST_F(HandOverProgressTest, TheBarMovesWithEachAddressWrittenAndTheCommitsHoldABatchEach)
{
    SearchForm& page = OpenPage();
    LogIn(3, false, false, true);
    TestDriver::Click(page.btn_search_search);
    // Counts addresses rather than result rows, as an address with several persons is handed over
    // once.
    const std::int64_t found = static_cast<std::int64_t>(page.GetAddressIDList().size());
    const auto batch = static_cast<std::int64_t>(searchexport::kRowsPerBatch);
    ASSERT_GT(found, 2 * batch) << "a run of several batches";
    const int receiver = 1;  // owns none of the generated addresses (their owners are 2 and up)
    const std::string given = "select count(*) from address where userid = 1";
    std::vector<HandOverStep> steps;
    const std::int64_t before = Count(given);
    ASSERT_EQ(before, 0);
    const std::uint32_t commitsBefore = CommitCount();
    SearchPageHooks hooks;
    // The lambdas capture the test's locals by reference; they are called while GrantAddress runs,
    // when these are still alive.
    hooks.startProgress = [&] {
        return std::make_unique<HandOverProgress>((dir_ / "address.DB").string(), [&] { return Count(given); },
                                                  receiver, steps);
    };
    page.SetHooks(std::move(hooks));
    ASSERT_TRUE(page.GrantAddress(0, receiver));
    ASSERT_FALSE(steps.empty());
    std::set<std::int64_t> commits;
    std::set<std::int32_t> withinFirstBatch;
    for (const HandOverStep& step : steps) {
        // Position 1010, for example, must come with exactly 1,000 addresses written.
        EXPECT_EQ(step.position - 10, step.written - before)
            << "the bar at " << step.position << " with " << step.written - before << " addresses written";
        const std::int64_t committed = step.committed - before;
        commits.insert(committed);
        if (committed == 0)
            withinFirstBatch.insert(step.position);
    }
    // For 2,500 addresses the loop gives 0, 1,000 and 2,000, and the insert after it adds 2,500.
    // If the total is a multiple of the batch, the loop stops short of it and the insert still
    // supplies it.
    std::set<std::int64_t> batchEnds;
    for (std::int64_t end = 0; end < found; end += batch)
        batchEnds.insert(end);
    batchEnds.insert(found);
    EXPECT_EQ(commits, batchEnds) << "the addresses committed as the bar moved";
    // The positions 11 to 1009 are 999 in number. The 1,000th address is already committed when
    // position 1010 is shown, so a commit has to come before the bar's step for the address that
    // fills the batch.
    EXPECT_EQ(withinFirstBatch.size(), static_cast<std::size_t>(batch - 1)) << "positions shown within the first batch";
    EXPECT_EQ(steps.back().position, 10 + found);
    EXPECT_EQ(Count(given) - before, found);
    // Division rounded up, so a partly filled last batch counts as one commit: (2,500 + 999) /
    // 1,000 gives 3.
    EXPECT_EQ(CommitCount() - commitsBefore, static_cast<std::uint32_t>((found + batch - 1) / batch));
}

TEST_F(SearchFormTest, AfterALayoutTheResultIsEmptyForGrantAndIdList)
{
    SearchForm& page = OpenPage();
    LogIn(3, false, false, true);
    TestDriver::Click(page.btn_search_search);
    // Laying out the grid drops the result along with the rows. The id list is then empty, and a
    // grant with id 0 is refused with a message instead of using the addresses found earlier.
    page.UpdateGrid();
    EXPECT_EQ(page.grid_search_address->GetRowCount(), 0);
    EXPECT_TRUE(page.GetAddressIDList().empty());
    EXPECT_FALSE(page.GrantAddress(0, 4));
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"No addresses are selected for handing over."});
}

TEST_F(SearchFormTest, TheDefaultLayoutShowsTheStatementsColumnsFromTheFifthOnUnderTheirCaptions)
{
    SearchForm& page = OpenPage();
    // These are the statement's column names. The four ids before them, for address, person, group
    // and owner, are read through the cursor and have no grid column.
    EXPECT_EQ(page.grid_search_address->GetColumnList(),
              "Company;Name;First_Name;ZIP;City;CountryCode;Street;Phone1;Phone2;Mobile;Fax;DEFAULTPERSON;"
              "Address_Type;Interest_1;Interest_2");
    // Matched to the column list by position, so a column added or moved there needs the same
    // change here.
    const std::vector<std::string> expected = {"Company", "Surname", "First name", "ZIP", "City", "Country", "Street",
                                               "Phone 1", "Phone 2", "Mobile", "Fax", "Main contact", "Address type",
                                               "Interest 1", "Interest 2"};
    // Reads the titles from the grid at each call, so the same check serves before and after the
    // search.
    auto titles = [&page] {
        std::vector<std::string> shown;
        for (int c = 0; c < page.grid_search_address->GetColumnCount(); ++c)
            shown.push_back(page.grid_search_address->GetColumnTitle(c));
        return shown;
    };
    EXPECT_EQ(titles(), expected);
    EXPECT_EQ(page.GetOrderByClause(), " order by address.addressid");
    // A search fills the grid anew under the same captions.
    LogIn(3, false, false, true);
    TestDriver::Click(page.btn_search_search);
    EXPECT_EQ(titles(), expected);
}

}  // namespace
}  // namespace searchtest

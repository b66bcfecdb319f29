// A result larger than the part the search page shows at once: the first rows are there when
// the search returns, the rest arrives from the event loop, the record cursor reaches rows that
// have not arrived yet, a search paints the grid once, a held row costs at most twice the bytes
// of the texts it shows, and a search done again finds the pages of the file in memory.
#include "search/tests/search_page_fixture.h"

#include "platform/forms/wgrid.h"
#include "platform/forms/wtextbox.h"
#include "tests/support/bytes_read.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <filesystem>

namespace searchtest {
namespace {

constexpr const char* kPairs = "select count(*) from address a join person p on p.addressid = a.addressid";

class SearchLargeResultTest : public SearchPageTest {
protected:
    SearchLargeResultTest() { addresses_ = 2000; }

    // Handles events until the page has read its whole result; false when that did not happen
    // within a minute (a stuck read, never a slow machine).
    static bool WaitForWholeResult(SearchForm& page)
    {
        bool late = false;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, [&late] { late = true; });
        limit.start(60000);
        while (page.IsLoadingResult() && !late)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return !page.IsLoadingResult();
    }
};

TEST_F(SearchLargeResultTest, TheFirstRowsAreShownAtOnceAndTheRestArrivesFromTheEventLoop)
{
    SearchForm& page = OpenPage();
    LogIn(3, false, false, true);
    const std::int64_t total = Count(kPairs);
    ASSERT_GT(total, 2000);

    page.ExecuteSearch();
    // No event was handled yet: the first part is shown, its first row is the current record.
    const int shown = page.grid_search_address->GetRowCount();
    EXPECT_TRUE(page.IsLoadingResult());
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, total);
    EXPECT_EQ(shown, page.query_search.GetRowCount());
    EXPECT_EQ(page.GetResultCount(), shown);
    EXPECT_EQ(page.lbl_search_rowcount->GetText(), std::to_string(shown) + " found");
    EXPECT_EQ(page.grid_search_address->GetCurrentRow(), 0);
    EXPECT_EQ(services_->GetAddressId(), page.query_search.GetValueAt(1, 1).GetLong());

    ASSERT_TRUE(WaitForWholeResult(page));
    EXPECT_EQ(page.grid_search_address->GetRowCount(), total);
    EXPECT_EQ(page.GetResultCount(), total);
    EXPECT_EQ(page.lbl_search_rowcount->GetText(), std::to_string(total) + " found");
    // The rows came in order, and the current record stayed on the first.
    for (std::int64_t row = 2; row <= total; ++row)
        ASSERT_LE(page.query_search.GetValueAt(row - 1, 1).GetLong(), page.query_search.GetValueAt(row, 1).GetLong());
    EXPECT_EQ(page.grid_search_address->GetCurrentRow(), 0);
    EXPECT_EQ(services_->GetAddressId(), page.query_search.GetValueAt(1, 1).GetLong());
}

TEST_F(SearchLargeResultTest, TheRecordCursorReachesRowsThatHaveNotArrivedYet)
{
    SearchForm& page = OpenPage();
    LogIn(3, false, false, true);
    const std::int64_t total = Count(kPairs);

    // The next row after the last one held: the cursor waits for it.
    page.ExecuteSearch();
    const int shown = page.grid_search_address->GetRowCount();
    ASSERT_LT(shown, total);
    for (int row = 1; row < shown; ++row)
        ASSERT_TRUE(page.MoveNext());
    EXPECT_TRUE(page.MoveNext());
    EXPECT_EQ(page.grid_search_address->GetCurrentRow(), shown);
    EXPECT_EQ(services_->GetPersonId(), page.query_search.GetValueAt(shown + 1, 2).GetLong());

    // The last row: the cursor waits for the whole result.
    page.ExecuteSearch();
    ASSERT_TRUE(page.IsLoadingResult());
    EXPECT_TRUE(page.MoveLast());
    EXPECT_FALSE(page.IsLoadingResult());
    EXPECT_EQ(page.grid_search_address->GetRowCount(), total);
    EXPECT_EQ(page.grid_search_address->GetCurrentRow(), total - 1);
    EXPECT_EQ(services_->GetPersonId(), page.query_search.GetValueAt(total, 2).GetLong());
    EXPECT_FALSE(page.MoveNext());

    // A new search while one is still read starts over; a closed page stops its read.
    page.ExecuteSearch();
    page.ExecuteSearch();
    ASSERT_TRUE(WaitForWholeResult(page));
    EXPECT_EQ(page.GetResultCount(), total);
    page.ExecuteSearch();
    ClosePage();
}

// Counts the paints of the grid's rows.
struct GridPaints : QObject {
    QWidget* rows;
    int paints = 0;
    explicit GridPaints(WGrid& grid) : rows(qobject_cast<QAbstractScrollArea*>(grid.GetWidget())->viewport())
    {
        rows->installEventFilter(this);
    }
    ~GridPaints() override { rows->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == rows && event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// On a shown page a search paints the grid's rows once, with its widths, scroll bar and first
// row chosen, however many parts its result arrived in. The grid shows every row of the result, the columns with their captions, the first
// row as the current record and the count found; a new search with fewer rows alike.
TEST_F(SearchLargeResultTest, ASearchPaintsTheGridOnceWithWhatItShows)
{
    SearchForm& page = OpenPage();
    LogIn(3, false, false, true);
    host_->SetRect({0, 0, 1200, 800});
    page.SetRect(host_->GetClientRect());
    host_->Show();
    ProcessPendingEvents();
    WGrid& grid = *page.grid_search_address;
    const std::int64_t all = Count(kPairs);
    const std::int64_t schm = Count(std::string(kPairs) + " where a.companyname like 'Schm%' or a.addressline2 like 'Schm%'");
    ASSERT_GT(all, 2000);
    ASSERT_GT(schm, 0);

    for (const char* company : {"", "Schm", ""}) {
        SCOPED_TRACE(company);
        TestDriver::SetText(page.tb_search_company, company);
        ProcessPendingEvents();
        // The count starts with no event of before pending. A paint request posted meanwhile
        // (the search box's text cursor blinks on a timer, which a loaded machine meets more
        // often) would otherwise take in the search's own request and, held at the head of
        // the queue, paint the window before the grid settled.
        QCoreApplication::sendPostedEvents();
        GridPaints count(grid);
        page.ExecuteSearch();
        // The rest of the result is taken before the event loop runs again, so every part is in
        // before the window paints, however the reading thread and the paint meet on a loaded
        // machine.
        page.FinishResult();
        ASSERT_FALSE(page.IsLoadingResult());
        for (int pass = 0; pass < 5; ++pass)
            QCoreApplication::processEvents();
        EXPECT_EQ(count.paints, 1);

        const std::int64_t rows = *company ? schm : all;
        EXPECT_EQ(grid.GetRowCount(), rows);
        EXPECT_EQ(page.lbl_search_rowcount->GetText(), std::to_string(rows) + " found");
        EXPECT_EQ(grid.GetCurrentRow(), 0);
        EXPECT_EQ(services_->GetAddressId(), page.query_search.GetValueAt(1, 1).GetLong());
        ASSERT_GT(grid.GetColumnCount(), 10);
        EXPECT_EQ(grid.GetColumnTitle(0), "Company");
        for (int column = 0; column < grid.GetColumnCount(); ++column)
            EXPECT_GT(grid.GetColumnWidth(column), 0) << column;
    }
}

TEST_F(SearchLargeResultTest, AHeldRowCostsAtMostTwiceTheBytesOfTheTextsItShows)
{
    SearchForm& page = OpenPage();
    LogIn(3, false, false, true);
    page.ExecuteSearch();
    ASSERT_TRUE(WaitForWholeResult(page));
    WGrid& grid = *page.grid_search_address;
    const int rows = grid.GetRowCount();
    ASSERT_GT(rows, 2000);
    ASSERT_GT(grid.GetColumnCount(), 10);
    std::size_t textBytes = 0;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < grid.GetColumnCount(); ++column)
            textBytes += grid.GetCell(row, column).size();
    const std::size_t stored = page.query_search.GetStoredBytes();
    EXPECT_LE(stored, 2 * textBytes) << stored / rows << " bytes stored a row for " << textBytes / rows
                                     << " bytes of shown text";
}

// A search for a city done again reads none of the file's pages again: the page's reader keeps
// what it read of a database of this size in memory.
TEST_F(SearchLargeResultTest, ASearchDoneAgainReadsNoPageOfTheFileAgain)
{
    SearchForm& page = OpenPage();
    LogIn(3, false, false, true);
    const auto fileBytes = static_cast<std::int64_t>(std::filesystem::file_size(dir_ / "address.DB"));
    ASSERT_GT(fileBytes, 1024 * 1024);
    const std::int64_t berlin = Count(std::string(kPairs) + " where a.city like 'Berlin%'");
    ASSERT_GT(berlin, 100);
    TestDriver::SetText(page.tb_search_city, "Berlin");
    for (int search = 1; search <= 3; ++search) {
        SCOPED_TRACE(search);
        const std::int64_t before = testsupport::BytesRead();
        ASSERT_GE(before, 0);
        page.ExecuteSearch();
        ASSERT_TRUE(WaitForWholeResult(page));
        const std::int64_t read = testsupport::BytesRead() - before;
        ASSERT_EQ(page.GetResultCount(), berlin);
        // The first search reads the pages; the next ones only the file's header, which tells
        // whether another program wrote meanwhile.
        if (search > 1) {
            EXPECT_LT(read, fileBytes / 20) << read << " bytes read of a file of " << fileBytes;
        }
    }
}

// Another program adds rows while the main program runs, between two searches: the next search
// finds them, whatever the journal mode the other program left the file in (a write-ahead log
// lets a reader keep an old snapshot as long as it holds a statement or transaction open), and
// also after a search whose read was stopped halfway by the next one.
TEST_F(SearchLargeResultTest, EverySearchSeesWhatAnotherProgramAddedSinceTheLastOne)
{
    SearchForm& page = OpenPage();
    LogIn(3, false, false, true);
    const std::string file = (dir_ / "address.DB").string();
    int nextId = 900000;
    // The other program: the sqlite3 shell, in a process of its own.
    const auto otherProgramAdds = [&](const char* journalMode, int persons) {
        const std::string sql = std::string("pragma journal_mode = ") + journalMode +
                                "; with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
                                std::to_string(persons) +
                                ") insert into person (personid, addressid, surname) select " +
                                std::to_string(nextId) + " + i, (select min(addressid) from address), 'Neu' from n;";
        nextId += persons;
        // It waits while a read of the page holds the file (a rollback journal lets no write in).
        const std::string command =
            "sqlite3 -bail -cmd '.timeout 60000' '" + file + "' \"" + sql + "\" > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    };
    const auto search = [&] {
        page.ExecuteSearch();
        EXPECT_TRUE(WaitForWholeResult(page));
        return static_cast<std::int64_t>(page.GetResultCount());
    };
    std::int64_t expected = Count(kPairs);
    ASSERT_EQ(search(), expected);
    // (A file in write-ahead mode goes back only when no other program has it open.)
    for (const char* mode : {"delete", "delete", "wal", "wal"}) {
        SCOPED_TRACE(mode);
        otherProgramAdds(mode, 3000);
        expected += 3000;
        EXPECT_EQ(search(), expected);
        EXPECT_EQ(page.lbl_search_rowcount->GetText(), std::to_string(expected) + " found");
        // A search whose read the next one stops halfway.
        page.ExecuteSearch();
        EXPECT_TRUE(page.IsLoadingResult());
        otherProgramAdds(mode, 1000);
        expected += 1000;
        EXPECT_EQ(search(), expected);
    }
    EXPECT_EQ(Count(kPairs), expected);
}

}  // namespace
}  // namespace searchtest

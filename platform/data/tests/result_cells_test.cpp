// Held results in block storage: values of every type read back from any row of a result that
// spans many blocks, texts longer than a block, values replaced in place, the blocks of a
// dropped result taken again by the next result of the same pool, the bytes a row of address
// texts costs, a result read in the background handed over part after part, and a row's columns
// read in any order and into kept strings.
#include "platform/data/result_cells.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"

#include "test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Rows 1..n: the number, its text, half of it, NULL, and in row 2 a text of 100,000 bytes.
constexpr const char* kRows =
    "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
    "select i, 'row ' || i, i * 0.5, null, case when i = 2 then printf('%.*c', 100000, 'x') else '' end from n";

class RawStatement {
public:
    explicit RawStatement(int rows) {
        EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_prepare_v2(db_, kRows, -1, &stmt_, nullptr), SQLITE_OK);
        sqlite3_bind_int(stmt_, 1, rows);
    }
    ~RawStatement() {
        sqlite3_finalize(stmt_);
        sqlite3_close(db_);
    }
    // Appends every row's columns to the cells.
    void readInto(data::ResultCells& cells) {
        while (sqlite3_step(stmt_) == SQLITE_ROW)
            cells.appendRow(stmt_, 5);
        sqlite3_reset(stmt_);
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

TEST(ResultCells, EveryRowOfAResultOverManyBlocksReadsBackAsStored) {
    constexpr int kRowCount = 30000;  // 150,000 cells and about 300 KiB of text: many blocks
    RawStatement statement(kRowCount);
    data::ResultCells cells;
    cells.usePool(std::make_shared<data::BlockPool>());
    statement.readInto(cells);
    ASSERT_EQ(cells.rows(), static_cast<std::size_t>(kRowCount));
    for (int row : {1, 2, 3, 4096, 4097, 13107, 13108, kRowCount}) {
        SCOPED_TRACE(row);
        const auto at = static_cast<std::size_t>(row - 1);
        EXPECT_EQ(cells.value(at, 0).GetLong(), row);
        EXPECT_EQ(cells.value(at, 1).GetString(), "row " + std::to_string(row));
        EXPECT_EQ(cells.value(at, 2).GetType(), WDataValue::Type::Real);
        EXPECT_DOUBLE_EQ(cells.value(at, 2).GetDouble(), row * 0.5);
        EXPECT_TRUE(cells.value(at, 3).IsNull());
        EXPECT_EQ(cells.value(at, 4).GetString(), row == 2 ? std::string(100000, 'x') : std::string());
        EXPECT_TRUE(cells.value(at, 5).IsNull());  // past the row's end
    }
    // A replaced text goes to the storage too; the values around it stay.
    cells.set(1, 1, WDataValue("replaced"));
    cells.set(1, 2, WDataValue(-7));
    EXPECT_EQ(cells.value(1, 1).GetString(), "replaced");
    EXPECT_EQ(cells.value(1, 2).GetLong(), -7);
    EXPECT_EQ(cells.value(1, 0).GetLong(), 2);
    EXPECT_EQ(cells.value(1, 4).GetString().size(), 100000u);
    EXPECT_EQ(cells.value(2, 1).GetString(), "row 3");
}

TEST(ResultCells, TheNextResultTakesTheBlocksTheLastOneGaveBack) {
    auto pool = std::make_shared<data::BlockPool>();
    RawStatement statement(20000);
    data::ResultCells first;
    first.usePool(pool);
    statement.readInto(first);
    EXPECT_EQ(pool->spare(), 0u);
    first.clear();
    const std::size_t given = pool->spare();
    EXPECT_GT(given, 1u);  // the long text's own block is not one of them

    data::ResultCells second;
    second.usePool(pool);
    statement.readInto(second);
    EXPECT_EQ(pool->spare(), 0u);
    EXPECT_EQ(second.value(19999, 0).GetLong(), 20000);
    second.clear();
    EXPECT_EQ(pool->spare(), given);
}

// The rows of kRows held by a query on a connection to a database file.
class HeldRows {
public:
    explicit HeldRows(int rows) {
        makeDatabase(file_, "create table t (id integer primary key, name text)");
        connection_.SetDatabaseFile(file_);
        EXPECT_TRUE(connection_.Connect());
        query.SetTransaction(&connection_);
        EXPECT_TRUE(query.SetParameter(1, WDataValue(rows)));
        query.SetSQL(kRows);
        EXPECT_TRUE(query.Open());
    }

private:
    TempDir dir_;
    std::string file_ = dir_.file("rows.db");
    WTransaction connection_;

public:
    WQuery query;
};

TEST(ResultCells, AQueryReadsAnyHeldRowWithoutMovingItsCursor) {
    HeldRows held(10000);
    WQuery& query = held.query;
    ASSERT_TRUE(query.MoveTo(5));
    EXPECT_EQ(query.GetValueAt(9999, 2).GetString(), "row 9999");
    EXPECT_EQ(query.GetValueAt(2, 5).GetString().size(), 100000u);
    EXPECT_EQ(query.GetRowNumber(), 5);
    for (auto [row, column] : {std::pair{0, 1}, {10001, 1}, {1, 0}, {1, 6}})
        EXPECT_TRUE(query.GetValueAt(row, column).IsNull()) << row << " " << column;
    query.Close();
    EXPECT_TRUE(query.GetValueAt(1, 1).IsNull());
}

TEST(ResultCells, ColumnsReadInAnyOrderAndIntoKeptStringsGiveTheHeldValues) {
    HeldRows held(3);
    WQuery& query = held.query;
    const auto expected = [](int row, int column) {
        switch (column) {
        case 1: return std::to_string(row);
        case 2: return "row " + std::to_string(row);
        case 3: return WDataValue(row * 0.5).GetString();
        case 5: return row == 2 ? std::string(100000, 'x') : std::string();
        default: return std::string();  // NULL, and columns outside the row
        }
    };
    // In order, backwards, skipping, and again after the row changed, for every row; a kept
    // string's old text never shows through.
    const std::vector<std::vector<int>> orders = {{1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}, {2, 5, 1, 3, 0, 6, 2}};
    std::string kept(300, '?');
    for (int row = 1; row <= 3; ++row)
        for (const std::vector<int>& order : orders) {
            ASSERT_TRUE(query.MoveTo(row));
            for (int column : order) {
                query.GetStringInto(column, kept);
                EXPECT_EQ(kept, expected(row, column)) << row << " " << column;
                EXPECT_EQ(query.GetString(column), expected(row, column)) << row << " " << column;
                EXPECT_EQ(query.GetValueAt(1 + row % 3, 2).GetString(), expected(1 + row % 3, 2));
            }
        }
    query.Close();
    query.GetStringInto(1, kept);
    EXPECT_EQ(kept, "");

    // A value replaced right after the one before it was read reads as replaced.
    RawStatement statement(3);
    data::ResultCells cells;
    statement.readInto(cells);
    EXPECT_EQ(cells.value(1, 0).GetLong(), 2);
    cells.set(1, 1, WDataValue("replaced"));
    cells.text(1, 1, kept);
    EXPECT_EQ(kept, "replaced");
    EXPECT_EQ(cells.value(1, 2).GetDouble(), 1.0);
}

// A table of rows as the search shows them: four ids, then the short texts of an address and
// a person (some of them empty or NULL, some with letters beyond ASCII).
void makeAddressRows(const std::string& file, int rows) {
    makeDatabase(file, ("create table r (a integer, p integer, g integer, u integer, company text, surname text, "
                        "firstname text, zip text, city text, cc text, street text, phone1 text, phone2 text, "
                        "mobile text, fax text, dp text, type text, i1 text, i2 text);"
                        "insert into r with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
                        std::to_string(rows) +
                        ") select i, 2 * i, i % 7, i % 13, 'Müller & Söhne GmbH ' || i, 'Schäfer', 'Jürgen', "
                        "printf('%05d', i % 99999), 'Frankfurt am Main', 'D', 'Hauptstraße ' || (i % 200), "
                        "'+49 69 ' || (100000 + i), case when i % 3 = 0 then null else '+49 69 2' || i end, "
                        "'+49 171 ' || (5000000 + i), '', '1', 'Kunde', case when i % 2 = 0 then 'Sport' end, "
                        "null from n")
                           .c_str());
}

TEST(ResultCells, ARowOfAddressTextsCostsAtMostTwiceTheTextsBytes) {
    TempDir dir;
    const std::string file = dir.file("rows.db");
    constexpr int kRows = 20000;
    makeAddressRows(file, kRows);
    // The bytes of the texts a grid shows of these rows (the columns after the four ids).
    const double textBytes =
        std::stod(rawScalar(file, "select sum(length(cast(company as blob)) + length(cast(surname as blob)) + "
                                  "length(cast(firstname as blob)) + length(zip) + length(cast(city as blob)) + "
                                  "length(cc) + length(cast(street as blob)) + ifnull(length(phone1), 0) + "
                                  "ifnull(length(phone2), 0) + ifnull(length(mobile), 0) + length(fax) + length(dp) + "
                                  "length(type) + ifnull(length(i1), 0) + ifnull(length(i2), 0)) from r")) /
        kRows;
    WTransaction connection;
    connection.SetDatabaseFile(file);
    ASSERT_TRUE(connection.Connect());
    WQuery query(&connection);
    ASSERT_TRUE(query.Open("select * from r order by a"));
    ASSERT_EQ(query.GetRowCount(), kRows);
    const double stored = static_cast<double>(query.GetStoredBytes()) / kRows;
    EXPECT_LE(stored, 2 * textBytes) << "stored " << stored << " bytes a row for " << textBytes << " bytes of text";
    EXPECT_GT(stored, textBytes);  // the accounting counts the texts themselves
    EXPECT_EQ(query.GetValueAt(kRows, 5).GetString(), "Müller & Söhne GmbH " + std::to_string(kRows));
    EXPECT_EQ(query.GetValueAt(kRows, 1).GetLong(), kRows);
}

// Holds the reading thread after its first part until the test lets it go on (within a limit,
// so that a failing test cannot hang).
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    int parts = 0;
    void arrived() {
        std::unique_lock lock(mutex);
        if (++parts == 1)
            opened.wait_for(lock, std::chrono::minutes(1), [this] { return open; });
    }
    void let() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
};

TEST(ResultCells, ABackgroundReadHandsTheFirstPartOverBeforeTheRest) {
    TempDir dir;
    const std::string file = dir.file("rows.db");
    constexpr int kRows = 5000;
    makeAddressRows(file, kRows);
    WTransaction connection;
    connection.SetDatabaseFile(file);
    ASSERT_TRUE(connection.Connect());
    WQuery query(&connection);
    query.SetSQL("select * from r order by a");
    Gate gate;
    ASSERT_TRUE(query.OpenInBackground(100, 700, [&gate] { gate.arrived(); }));
    EXPECT_TRUE(query.IsOpen());
    EXPECT_TRUE(query.IsLoading());

    // The reader waits behind its first part (whole blocks of at least 100 rows): exactly that
    // part is there to take.
    const std::int64_t first = query.TakeArrivedRows(true);
    EXPECT_GE(first, 100);
    EXPECT_LT(first, kRows / 2);
    EXPECT_EQ(query.TakeArrivedRows(false), 0);
    EXPECT_TRUE(query.IsLoading());
    EXPECT_EQ(query.GetRowCount(), first);
    EXPECT_EQ(query.GetColumnCount(), 19);
    EXPECT_EQ(query.GetRowNumber(), 1);
    EXPECT_EQ(query.GetLong("a"), 1);
    EXPECT_EQ(query.GetValueAt(first, 1).GetLong(), first);
    EXPECT_TRUE(query.GetValueAt(first + 1, 1).IsNull());

    gate.let();
    EXPECT_TRUE(query.FinishLoading());
    EXPECT_FALSE(query.IsLoading());
    ASSERT_EQ(query.GetRowCount(), kRows);
    for (std::int64_t row : {std::int64_t{1}, first, first + 1, first + 701, std::int64_t{kRows}})
        EXPECT_EQ(query.GetValueAt(row, 1).GetLong(), row) << row;
    EXPECT_EQ(query.GetRowNumber(), 1);
    EXPECT_GT(gate.parts, 2);
    // Parts end with whole blocks: the result takes no more room than when it is read at once.
    WQuery atOnce(&connection);
    ASSERT_TRUE(atOnce.Open(query.GetSQL()));
    EXPECT_LE(query.GetStoredBytes(), atOnce.GetStoredBytes() + data::BlockPool::kBlockBytes / 8);
}

TEST(ResultCells, ClosingAQueryStopsItsBackgroundRead) {
    TempDir dir;
    const std::string file = dir.file("rows.db");
    makeAddressRows(file, 3000);
    WTransaction connection;
    connection.SetDatabaseFile(file);
    ASSERT_TRUE(connection.Connect());
    WQuery query(&connection);
    query.SetSQL("select * from r, (select 1 from r limit 100)");  // 300,000 rows
    Gate gate;
    ASSERT_TRUE(query.OpenInBackground(10, 10, [&gate] { gate.arrived(); }));
    EXPECT_GE(query.TakeArrivedRows(true), 10);
    gate.let();
    query.Close();
    EXPECT_FALSE(query.IsLoading());
    EXPECT_FALSE(query.IsOpen());
    EXPECT_EQ(query.GetRowCount(), 0);
    // A failing statement ends the read with its error.
    query.SetSQL("select * from no_such_table");
    ASSERT_TRUE(query.OpenInBackground(10, 10, {}));
    EXPECT_FALSE(query.FinishLoading());
    EXPECT_FALSE(query.GetErrors().empty());
    EXPECT_EQ(query.GetRowCount(), 0);
}

}  // namespace

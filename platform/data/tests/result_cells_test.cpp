// Held results in block storage: values of every type read back from any row of a result that
// spans many blocks, texts longer than a block, values replaced in place, and the blocks of a
// dropped result taken again by the next result of the same pool.
#include "platform/data/result_cells.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"

#include "test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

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
            for (int k = 0; k < 5; ++k)
                cells.appendColumn(stmt_, k);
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
    ASSERT_EQ(cells.size(), 5u * kRowCount);
    for (int row : {1, 2, 3, 4096, 4097, 13107, 13108, kRowCount}) {
        SCOPED_TRACE(row);
        const std::size_t first = 5u * static_cast<std::size_t>(row - 1);
        EXPECT_EQ(cells.value(first).GetLong(), row);
        EXPECT_EQ(cells.value(first + 1).GetString(), "row " + std::to_string(row));
        EXPECT_EQ(cells.value(first + 2).GetType(), WDataValue::Type::Real);
        EXPECT_DOUBLE_EQ(cells.value(first + 2).GetDouble(), row * 0.5);
        EXPECT_TRUE(cells.value(first + 3).IsNull());
        EXPECT_EQ(cells.value(first + 4).GetString(), row == 2 ? std::string(100000, 'x') : std::string());
    }
    // A replaced text goes to the storage too; the values around it stay.
    cells.set(6, WDataValue("replaced"));
    cells.set(7, WDataValue(7));
    EXPECT_EQ(cells.value(6).GetString(), "replaced");
    EXPECT_EQ(cells.value(7).GetLong(), 7);
    EXPECT_EQ(cells.value(5).GetLong(), 2);
    EXPECT_EQ(cells.value(11).GetString(), "row 3");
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
    EXPECT_EQ(second.value(5 * 19999).GetLong(), 20000);
    second.clear();
    EXPECT_EQ(pool->spare(), given);
}

TEST(ResultCells, AQueryReadsAnyHeldRowWithoutMovingItsCursor) {
    TempDir dir;
    const std::string file = dir.file("rows.db");
    makeDatabase(file, "create table t (id integer primary key, name text)");
    WTransaction connection;
    connection.SetDatabaseFile(file);
    ASSERT_TRUE(connection.Connect());
    WQuery query(&connection);
    ASSERT_TRUE(query.SetParameter(1, WDataValue(10000)));
    query.SetSQL(kRows);
    ASSERT_TRUE(query.Open());
    ASSERT_TRUE(query.MoveTo(5));
    EXPECT_EQ(query.GetValueAt(9999, 2).GetString(), "row 9999");
    EXPECT_EQ(query.GetValueAt(2, 5).GetString().size(), 100000u);
    EXPECT_EQ(query.GetRowNumber(), 5);
    for (auto [row, column] : {std::pair{0, 1}, {10001, 1}, {1, 0}, {1, 6}})
        EXPECT_TRUE(query.GetValueAt(row, column).IsNull()) << row << " " << column;
    query.Close();
    EXPECT_TRUE(query.GetValueAt(1, 1).IsNull());
}

}  // namespace

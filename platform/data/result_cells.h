// The held result of a query in block storage: rows packed one after the other into blocks of
// bytes (a small header per value, a text's bytes as they are, integers as variable-length
// numbers), each block with a slot per row telling where the row starts. Blocks are taken from
// a pool of the connection and given back when the result is dropped, so a connection's
// queries reuse the same memory, and a result costs little more than its texts' bytes: no
// object, pointer or fixed-size cell per value.
#pragma once

#include "platform/data/wdatavalue.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3_stmt;

namespace data {

// The spare blocks of one connection; keeps at most kKeptBlocks of them. Shared by the
// connection and the results made on it, so a result may outlive its connection.
class BlockPool {
public:
    static constexpr std::size_t kBlockBytes = 64 * 1024;
    static constexpr std::size_t kKeptBlocks = 1024;  // 64 MiB

    std::unique_ptr<char[]> take();
    void give(std::unique_ptr<char[]> block);
    std::size_t spare() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<char[]>> spare_;
};

class ResultCells {
public:
    ResultCells() = default;
    ~ResultCells() { clear(); }
    ResultCells(const ResultCells&) = delete;
    ResultCells& operator=(const ResultCells&) = delete;

    // The pool the next blocks come from and the dropped ones go to (none: the heap).
    void usePool(std::shared_ptr<BlockPool> pool);
    // Drops every row; the blocks go back to the pool.
    void clear();
    std::size_t rows() const { return rows_; }

    // Appends the statement's current row, its first `width` columns.
    void appendRow(sqlite3_stmt* stmt, int width);
    // Column `column` (from 0) of row `row` (from 0); NULL past the row's end. Reading a row's
    // columns in their order goes on from where the last read of the same row stopped.
    WDataValue value(std::size_t row, int column) const;
    // The same value as text (as WDataValue::GetString reads it) into `out`, reusing its memory.
    void text(std::size_t row, int column, std::string& out) const;
    // Replaces a held value; the row is stored again beside the blocks.
    void set(std::size_t row, int column, const WDataValue& value);
    // Moves the rows of the other result behind these rows, block by block without copying:
    // all of them, or with keepLast those of every block but its last, which stays there (so
    // that a result handed over in parts fills every block but its very last one).
    void append(ResultCells& other, bool keepLast = false);
    std::size_t blockCount() const { return blocks_.size(); }

    // The bytes the held rows take: every block (whole) and the bookkeeping of the blocks.
    std::size_t storedBytes() const;

private:
    // Rows are laid out from the start of a block, their 16-bit start offsets from its end
    // backwards. A row longer than a standard block gets a block of its own (one row, start 0).
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t firstRow = 0;
        std::uint32_t rows = 0;
        std::uint32_t used = 0;  // bytes of rows from the start
        std::uint32_t size = 0;  // the block's size; a standard block is kBlockBytes
        bool pooled = true;
    };

    const Block& blockOf(std::size_t row) const;
    std::string_view rowBytes(std::size_t row) const;
    // Stores the encoded row held in scratch_.
    void storeRow();
    std::unique_ptr<char[]> newBlock();
    void drop(Block& block);
    // The start of value `column` of row `row` (null past the row's end); moves the read
    // position there.
    const char* seek(std::size_t row, int column) const;
    void forgetReadPosition() const { readRow_ = SIZE_MAX; }

    std::shared_ptr<BlockPool> pool_;
    std::vector<Block> blocks_;
    std::size_t rows_ = 0;
    std::string scratch_;                                     // the row being encoded
    std::unordered_map<std::size_t, std::string> replaced_;  // rows changed after they were read
    // Where the last read stopped: its row, the column behind the value read, and that column's
    // start and the row's end in the row's bytes.
    mutable std::size_t readRow_ = SIZE_MAX;
    mutable int readColumn_ = 0;
    mutable const char* readAt_ = nullptr;
    mutable const char* readEnd_ = nullptr;
};

}  // namespace data

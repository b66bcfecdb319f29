// The held result of a query in block storage: values in fixed-size blocks of cells, texts in
// blocks of bytes, both taken from a pool of the connection and given back when the result is
// dropped, so a connection's queries reuse the same memory instead of growing fresh vectors
// (copying, faulting in new pages) for every result.
#pragma once

#include "platform/data/wdatavalue.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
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
    // Drops every value; the blocks go back to the pool.
    void clear();
    std::size_t size() const { return count_; }

    // Appends the value of the statement's column k of its current row.
    void appendColumn(sqlite3_stmt* stmt, int k);
    WDataValue value(std::size_t index) const;
    // Replaces a held value; a new text is added to the storage, the old bytes stay unused.
    void set(std::size_t index, const WDataValue& value);

private:
    struct Cell {
        std::int64_t data = 0;   // the integer, the real's bits, or the text's block and offset
        std::uint32_t size = 0;  // the text's length in bytes
        WDataValue::Type type = WDataValue::Type::Null;
    };
    static constexpr std::size_t kCellsPerBlock = BlockPool::kBlockBytes / sizeof(Cell);

    struct TextBlock {
        std::unique_ptr<char[]> bytes;
        bool pooled = true;  // a standard block; an oversized text has a block of its own
    };

    Cell& cell(std::size_t index) const;
    Cell& newCell();
    // Copies the bytes into the text storage; the cell's data and size say where.
    void storeText(std::string_view bytes, Cell& cell);
    std::unique_ptr<char[]> block();
    void drop(std::unique_ptr<char[]> block);

    std::shared_ptr<BlockPool> pool_;
    std::vector<std::unique_ptr<char[]>> cellBlocks_;
    std::vector<TextBlock> textBlocks_;
    std::size_t count_ = 0;
    std::size_t currentText_ = SIZE_MAX;  // the standard text block being filled
    std::size_t textUsed_ = 0;            // bytes used in it
};

}  // namespace data

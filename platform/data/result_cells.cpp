// Block storage of held query results and the connection's pool of spare blocks.
#include "platform/data/result_cells.h"

#include <sqlite3.h>

#include <cstring>
#include <new>

namespace data {

std::unique_ptr<char[]> BlockPool::take()
{
    {
        std::lock_guard lock(mutex_);
        if (!spare_.empty()) {
            std::unique_ptr<char[]> block = std::move(spare_.back());
            spare_.pop_back();
            return block;
        }
    }
    return std::unique_ptr<char[]>(new char[kBlockBytes]);
}

void BlockPool::give(std::unique_ptr<char[]> block)
{
    std::lock_guard lock(mutex_);
    if (spare_.size() < kKeptBlocks)
        spare_.push_back(std::move(block));
}

std::size_t BlockPool::spare() const
{
    std::lock_guard lock(mutex_);
    return spare_.size();
}

void ResultCells::usePool(std::shared_ptr<BlockPool> pool)
{
    pool_ = std::move(pool);
}

std::unique_ptr<char[]> ResultCells::block()
{
    return pool_ ? pool_->take() : std::unique_ptr<char[]>(new char[BlockPool::kBlockBytes]);
}

void ResultCells::drop(std::unique_ptr<char[]> block)
{
    if (pool_)
        pool_->give(std::move(block));
}

void ResultCells::clear()
{
    for (auto& b : cellBlocks_)
        drop(std::move(b));
    for (auto& t : textBlocks_)
        if (t.pooled)
            drop(std::move(t.bytes));
    cellBlocks_.clear();
    textBlocks_.clear();
    count_ = 0;
    currentText_ = SIZE_MAX;
    textUsed_ = 0;
}

ResultCells::Cell& ResultCells::cell(std::size_t index) const
{
    char* bytes = cellBlocks_[index / kCellsPerBlock].get();
    return reinterpret_cast<Cell*>(bytes)[index % kCellsPerBlock];
}

ResultCells::Cell& ResultCells::newCell()
{
    if (count_ == cellBlocks_.size() * kCellsPerBlock)
        cellBlocks_.push_back(block());
    Cell& c = *new (&cell(count_)) Cell();
    ++count_;
    return c;
}

void ResultCells::storeText(std::string_view bytes, Cell& target)
{
    std::size_t blockIndex;
    std::size_t offset = 0;
    if (bytes.size() > BlockPool::kBlockBytes / 4) {
        // A long text gets a block of its own; the standard block goes on being filled.
        textBlocks_.push_back({std::unique_ptr<char[]>(new char[bytes.size()]), false});
        blockIndex = textBlocks_.size() - 1;
    } else {
        if (currentText_ == SIZE_MAX || textUsed_ + bytes.size() > BlockPool::kBlockBytes) {
            textBlocks_.push_back({block(), true});
            currentText_ = textBlocks_.size() - 1;
            textUsed_ = 0;
        }
        blockIndex = currentText_;
        offset = textUsed_;
        textUsed_ += bytes.size();
    }
    if (!bytes.empty())
        std::memcpy(textBlocks_[blockIndex].bytes.get() + offset, bytes.data(), bytes.size());
    target.type = WDataValue::Type::Text;
    target.data = static_cast<std::int64_t>((static_cast<std::uint64_t>(blockIndex) << 32) | offset);
    target.size = static_cast<std::uint32_t>(bytes.size());
}

void ResultCells::appendColumn(sqlite3_stmt* stmt, int k)
{
    Cell& c = newCell();
    switch (sqlite3_column_type(stmt, k)) {
    case SQLITE_INTEGER:
        c.type = WDataValue::Type::Integer;
        c.data = sqlite3_column_int64(stmt, k);
        break;
    case SQLITE_FLOAT: {
        c.type = WDataValue::Type::Real;
        const double real = sqlite3_column_double(stmt, k);
        std::memcpy(&c.data, &real, sizeof real);
        break;
    }
    case SQLITE_NULL:
        break;
    default: {  // text, and blobs read as their bytes
        const char* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, k));
        const int n = sqlite3_column_bytes(stmt, k);
        storeText(std::string_view(bytes ? bytes : "", static_cast<std::size_t>(n)), c);
        break;
    }
    }
}

WDataValue ResultCells::value(std::size_t index) const
{
    const Cell& c = cell(index);
    switch (c.type) {
    case WDataValue::Type::Null:
        break;
    case WDataValue::Type::Integer:
        return WDataValue(static_cast<long long>(c.data));
    case WDataValue::Type::Real: {
        double real = 0;
        std::memcpy(&real, &c.data, sizeof real);
        return WDataValue(real);
    }
    case WDataValue::Type::Text: {
        const auto where = static_cast<std::uint64_t>(c.data);
        const char* block = textBlocks_[where >> 32].bytes.get();
        return WDataValue(std::string_view(block + (where & 0xFFFFFFFFu), c.size));
    }
    }
    return WDataValue();
}

void ResultCells::set(std::size_t index, const WDataValue& value)
{
    Cell replaced;
    switch (value.GetType()) {
    case WDataValue::Type::Null:
        break;
    case WDataValue::Type::Integer:
        replaced.type = WDataValue::Type::Integer;
        replaced.data = value.GetLong();
        break;
    case WDataValue::Type::Real: {
        replaced.type = WDataValue::Type::Real;
        const double real = value.GetDouble();
        std::memcpy(&replaced.data, &real, sizeof real);
        break;
    }
    case WDataValue::Type::Text:
        storeText(value.GetString(), replaced);
        break;
    }
    cell(index) = replaced;
}

}  // namespace data

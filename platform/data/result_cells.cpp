// Block storage of held query results and the connection's pool of spare blocks.
//
// A value is stored as a variable-length number (7 bits a byte, low bits first) whose two
// lowest bits say its kind: 0 NULL (the number is 0), 1 an integer (a second number follows,
// zig-zag coded), 2 a real (its 8 bytes follow), 3 a text or blob (the number's other bits
// give the length; the bytes follow). A short text thus costs one byte beyond its bytes.
#include "platform/data/result_cells.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace data {

namespace {

// Rows of a query result are packed as encoded bytes into fixed-size blocks, and single cells are
// decoded again on demand. appendRow encodes a statement's current row into scratch_, and storeRow
// places it in the last block, a new one, or a block of its own when it is long. Reads go through
// seek, which finds the row by block and remembers where it stopped, so reading columns from left
// to right does not start over. Changed rows live beside the blocks in replaced_ and win over
// them. Blocks return to a shared pool on clear.
constexpr unsigned kNull = 0, kInteger = 1, kReal = 2, kText = 3;

// The high bit of a byte says that more follow: 300 is written as 0xAC 0x02, its low seven bits
// (0x2C) with the flag, then 300 >> 7 = 2. Numbers below 128 take one byte.
void putNumber(std::string& out, std::uint64_t number)
{
    while (number >= 0x80) {
        out.push_back(static_cast<char>((number & 0x7F) | 0x80));
        number >>= 7;
    }
    out.push_back(static_cast<char>(number));
}

// There is no end check, so p must stand at the start of a number that putNumber wrote.
std::uint64_t getNumber(const char*& p)
{
    std::uint64_t number = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*p++);
        number |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return number;
    }
}

void putInteger(std::string& out, std::int64_t value)
{
    out.push_back(static_cast<char>(kInteger));
    // Zig-zag puts the sign in the lowest bit so that small negative values stay short: -3 becomes
    // 5 and 3 becomes 6. The shift is done unsigned because the top bit may fall out.
    putNumber(out, (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63));
}

void putReal(std::string& out, double value)
{
    out.push_back(static_cast<char>(kReal));
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    out.append(bytes, sizeof value);
}

void putText(std::string& out, std::string_view text)
{
    // The length shares its number with the two kind bits, so up to 31 bytes of text need a
    // one-byte head (31 * 4 + 3 = 127); 32 bytes need two.
    putNumber(out, (static_cast<std::uint64_t>(text.size()) << 2) | kText);
    out.append(text);
}

void putValue(std::string& out, const WDataValue& value)
{
    switch (value.GetType()) {
    case WDataValue::Type::Null: out.push_back(static_cast<char>(kNull)); break;
    case WDataValue::Type::Integer: putInteger(out, value.GetLong()); break;
    case WDataValue::Type::Real: putReal(out, value.GetDouble()); break;
    case WDataValue::Type::Text: putText(out, value.GetString()); break;
    }
}

// Reads the value at p and moves p behind it; with `keep` false only skips it.
WDataValue getValue(const char*& p, bool keep)
{
    const std::uint64_t head = getNumber(p);
    switch (head & 3) {
    case kInteger: {
        const std::uint64_t zigzag = getNumber(p);
        if (!keep)
            return {};
        // Undoes the zig-zag: an odd number gives a mask of all ones, an even one a mask of 0. For
        // 5, 2 ^ ~0 is -3.
        return WDataValue(static_cast<long long>((zigzag >> 1) ^ (~(zigzag & 1) + 1)));
    }
    case kReal: {
        double real = 0;
        // Copied rather than read through a cast pointer, since a value can start at any byte of
        // the row.
        std::memcpy(&real, p, sizeof real);
        p += sizeof real;
        return keep ? WDataValue(real) : WDataValue();
    }
    case kText: {
        const auto length = static_cast<std::size_t>(head >> 2);
        const char* text = p;
        p += length;
        return keep ? WDataValue(std::string_view(text, length)) : WDataValue();
    }
    default:
        return {};
    }
}

// Row starts are kept as 16-bit offsets growing down from the block's end: row 0 in the last two
// bytes, row 1 in the two before. Offsets within a standard block must therefore fit in 16 bits.
std::uint16_t slotAt(const char* blockEnd, std::uint32_t index)
{
    std::uint16_t start = 0;
    std::memcpy(&start, blockEnd - 2 * (index + 1), sizeof start);
    return start;
}

}  // namespace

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
    // Allocated after the lock is released. Neither a new nor a reused block is cleared, so its
    // contents mean nothing until written.
    return std::unique_ptr<char[]>(new char[kBlockBytes]);
}

void BlockPool::give(std::unique_ptr<char[]> block)
{
    std::lock_guard lock(mutex_);
    // Above kKeptBlocks the block is not stored and is freed when the parameter goes out of scope.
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

std::unique_ptr<char[]> ResultCells::newBlock()
{
    return pool_ ? pool_->take() : std::unique_ptr<char[]>(new char[BlockPool::kBlockBytes]);
}

// pooled marks a block of the standard size, which is what take() hands out again; a long row's
// block must not get there. Whatever is not given away here is freed with its Block.
void ResultCells::drop(Block& block)
{
    if (pool_ && block.pooled)
        pool_->give(std::move(block.bytes));
}

void ResultCells::clear()
{
    for (Block& block : blocks_)
        drop(block);
    blocks_.clear();
    replaced_.clear();
    rows_ = 0;
    forgetReadPosition();
}

void ResultCells::appendRow(sqlite3_stmt* stmt, int width)
{
    scratch_.clear();
    for (int k = 0; k < width; ++k) {
        // The column's value once, then its type and bytes without the statement's checks per
        // call; the statement's connection is used by this thread alone.
        sqlite3_value* value = sqlite3_column_value(stmt, k);
        switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER: putInteger(scratch_, sqlite3_value_int64(value)); break;
        case SQLITE_FLOAT: putReal(scratch_, sqlite3_value_double(value)); break;
        case SQLITE_NULL: scratch_.push_back(static_cast<char>(kNull)); break;
        default: {  // text, and blobs read as their bytes
            const char* bytes = static_cast<const char*>(sqlite3_value_blob(value));
            const int n = sqlite3_value_bytes(value);
            // SQLite returns a null pointer for an empty blob, hence the fallback. Blobs are
            // stored with the text kind, so they read back as text.
            putText(scratch_, std::string_view(bytes ? bytes : "", static_cast<std::size_t>(n)));
            break;
        }
        }
    }
    storeRow();
}

void ResultCells::storeRow()
{
    const auto length = static_cast<std::uint32_t>(scratch_.size());
    constexpr std::uint32_t kStandard = BlockPool::kBlockBytes;
    // The 2 is the row's slot. Giving rows above a quarter block their own storage limits the
    // space left empty at the end of a standard block.
    if (length + 2 > kStandard / 4) {
        // A long row gets a block of its own; the standard block before it is closed.
        Block own;
        own.bytes.reset(new char[std::max<std::uint32_t>(length, 1)]);
        own.size = own.used = length;
        own.pooled = false;
        own.rows = 1;
        own.firstRow = rows_;
        std::memcpy(own.bytes.get(), scratch_.data(), length);
        blocks_.push_back(std::move(own));
        ++rows_;
        return;
    }
    Block* last = blocks_.empty() ? nullptr : &blocks_.back();
    // Row bytes grow up from the start and slots grow down from the end; the row fits only if
    // both, including its new slot, do not meet. A long row's block has no slots and is never
    // continued.
    if (!last || !last->pooled || last->used + length + 2 * (last->rows + 1) > last->size) {
        Block fresh;
        fresh.bytes = newBlock();
        fresh.size = kStandard;
        fresh.firstRow = rows_;
        blocks_.push_back(std::move(fresh));
        last = &blocks_.back();
    }
    char* start = last->bytes.get();
    std::memcpy(start + last->used, scratch_.data(), length);
    const auto slot = static_cast<std::uint16_t>(last->used);
    std::memcpy(start + last->size - 2 * (last->rows + 1), &slot, sizeof slot);
    last->used += length;
    ++last->rows;
    ++rows_;
}

// Finds the first block that starts after the row and steps back one: with first rows 0, 40 and
// 90, row 57 lands in the block starting at 40. Needs row < rows_ and blocks in ascending firstRow
// order.
const ResultCells::Block& ResultCells::blockOf(std::size_t row) const
{
    auto after = std::upper_bound(blocks_.begin(), blocks_.end(), row,
                                  [](std::size_t r, const Block& block) { return r < block.firstRow; });
    return *(after - 1);
}

std::string_view ResultCells::rowBytes(std::size_t row) const
{
    if (!replaced_.empty())
        if (auto found = replaced_.find(row); found != replaced_.end())
            return found->second;
    const Block& block = blockOf(row);
    const char* bytes = block.bytes.get();
    if (!block.pooled)
        return {bytes, block.used};
    const auto index = static_cast<std::uint32_t>(row - block.firstRow);
    const char* end = bytes + block.size;
    const std::uint32_t from = slotAt(end, index);
    // A row ends where the next one starts; the block's last row ends at used.
    const std::uint32_t to = index + 1 < block.rows ? slotAt(end, index + 1) : block.used;
    return {bytes + from, to - from};
}

// Returns the start of the cell, or null when the row or column does not exist. The remembered
// position changes even in const calls, so reads of one object must not overlap between threads.
const char* ResultCells::seek(std::size_t row, int column) const
{
    if (row >= rows_ || column < 0)
        return nullptr;
    // Values can only be skipped forwards, so another row or an earlier column starts again at the
    // row's first byte.
    if (row != readRow_ || column < readColumn_) {
        const std::string_view bytes = rowBytes(row);
        readRow_ = row;
        readColumn_ = 0;
        readAt_ = bytes.data();
        readEnd_ = bytes.data() + bytes.size();
    }
    for (; readColumn_ < column && readAt_ < readEnd_; ++readColumn_)
        getValue(readAt_, false);
    return readColumn_ == column && readAt_ < readEnd_ ? readAt_ : nullptr;
}

WDataValue ResultCells::value(std::size_t row, int column) const
{
    const char* p = seek(row, column);
    if (!p)
        return {};
    WDataValue value = getValue(p, true);
    // Leaves the position at the next column, so reading that one next skips nothing.
    readAt_ = p;
    ++readColumn_;
    return value;
}

void ResultCells::text(std::size_t row, int column, std::string& out) const
{
    const char* p = seek(row, column);
    if (!p) {
        out.clear();
        return;
    }
    const std::uint64_t head = getNumber(p);
    if ((head & 3) != kText) {
        // seek left readAt_ at the head of this cell, and only the local p has moved, so value()
        // can decode the cell from its start.
        out = value(row, column).GetString();
        return;
    }
    const auto length = static_cast<std::size_t>(head >> 2);
    out.assign(p, length);
    readAt_ = p + length;
    ++readColumn_;
}

// The whole row is decoded and encoded again, because a new value may differ in length. The block
// keeps the old bytes; rowBytes finds the replacement first.
void ResultCells::set(std::size_t row, int column, const WDataValue& value)
{
    if (row >= rows_ || column < 0)
        return;
    const std::string_view bytes = rowBytes(row);
    std::vector<WDataValue> values;
    for (const char* p = bytes.data(); p < bytes.data() + bytes.size();)
        values.push_back(getValue(p, true));
    // A column past the end widens the row, with NULL in between: setting column 5 of a
    // three-column row fills 3 and 4.
    if (static_cast<std::size_t>(column) >= values.size())
        values.resize(static_cast<std::size_t>(column) + 1);
    values[static_cast<std::size_t>(column)] = value;
    // The remembered pointers may lead into the old bytes of this row, which the assignment below
    // can free.
    forgetReadPosition();
    std::string encoded;
    for (const WDataValue& v : values)
        putValue(encoded, v);
    replaced_[row] = std::move(encoded);
}

// Moves whole blocks without copying row bytes. With keepLast the other's last block stays behind.
// For 100 rows here and other blocks starting at 0 and 40 of 60 rows, the first moves to row 100,
// the kept one restarts at 0, and the counts become 140 and 20.
void ResultCells::append(ResultCells& other, bool keepLast)
{
    forgetReadPosition();
    other.forgetReadPosition();
    const std::size_t moved = keepLast && !other.blocks_.empty() ? other.blocks_.size() - 1 : other.blocks_.size();
    const std::size_t movedRows = moved < other.blocks_.size() ? other.blocks_[moved].firstRow : other.rows_;
    for (std::size_t k = 0; k < moved; ++k) {
        other.blocks_[k].firstRow += rows_;
        blocks_.push_back(std::move(other.blocks_[k]));
    }
    other.blocks_.erase(other.blocks_.begin(), other.blocks_.begin() + static_cast<std::ptrdiff_t>(moved));
    for (Block& kept : other.blocks_)
        kept.firstRow -= movedRows;
    std::unordered_map<std::size_t, std::string> keptReplaced;
    // Replacements follow their rows: those of moved rows are renumbered after the rows here, the
    // others count from the kept block's start.
    for (auto& [row, bytes] : other.replaced_) {
        if (row < movedRows)
            replaced_[row + rows_] = std::move(bytes);
        else
            keptReplaced[row - movedRows] = std::move(bytes);
    }
    other.replaced_ = std::move(keptReplaced);
    // Changed last, as the renumbering above needs the old row count.
    rows_ += movedRows;
    other.rows_ -= movedRows;
}

// An estimate of memory held, not of data: blocks count in full even when partly filled, and the
// two pointers stand for a map entry's overhead.
std::size_t ResultCells::storedBytes() const
{
    std::size_t bytes = blocks_.capacity() * sizeof(Block);
    for (const Block& block : blocks_)
        bytes += block.size;
    for (const auto& [row, encoded] : replaced_)
        bytes += sizeof(std::size_t) + sizeof(std::string) + encoded.capacity() + 2 * sizeof(void*);
    return bytes;
}

}  // namespace data

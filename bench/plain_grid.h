// The floor of the search page's grid: the page's statement on a raw SQLite connection of its
// own, every column of every row kept as a QString in a minimal table model, shown in a plain
// QTableView; nothing of the program's own layers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct sqlite3;
class QTableView;

namespace pagebench {

class PlainGrid {
public:
    // Opens the file read-only and shows an empty view of the given size offscreen; with
    // cacheKiB, its page cache holds that many KiB (SQLite's default of 2,000 KiB otherwise).
    PlainGrid(const std::string& file, int width, int height, int cacheKiB = 0);
    ~PlainGrid();
    PlainGrid(const PlainGrid&) = delete;
    PlainGrid& operator=(const PlainGrid&) = delete;

    // Runs a statement in SQLite's dialect and keeps its rows (at most maxRows of them; 0: all),
    // then lets the view paint them. Returns the rows kept; ends the program when the statement
    // does not prepare.
    std::int64_t Fill(const std::string& sql, std::int64_t maxRows = 0);
    // Drops the rows.
    void Clear();

private:
    class Model;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Model> model_;
    std::unique_ptr<QTableView> view_;
};

// The bytes of the process's resident memory now (from /proc/self/statm).
std::size_t ResidentBytes();

}  // namespace pagebench

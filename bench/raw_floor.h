// The floor of the page benchmarks: a page's statements, written by hand in SQLite's own dialect,
// run on raw SQLite connections without any layer of the program — prepared, bound, every row
// stepped with every column read as text, finalized — the least any page showing those rows
// could do. Each statement has a connection of its own, so the pages one statement reads stay
// in its cache and are not pushed out by another's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

struct sqlite3;

namespace pagebench {

// What a run gives back for the statements that follow it.
struct RawResult {
    int rows = 0;
    std::int64_t firstId = 0;   // first column of the first row
    std::string firstText;      // the same as text
    std::size_t textBytes = 0;  // of every column of every row, read as text
};

class RawConnection {
public:
    // Opens the file read-only, with a page cache as large as the program's connections have;
    // ends the program when that fails.
    explicit RawConnection(const std::string& file);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // Runs a statement in SQLite's dialect with its integer parameters; ends the program when
    // it does not prepare.
    RawResult Run(const std::string& sql, std::initializer_list<std::int64_t> parameters);

private:
    sqlite3* db_ = nullptr;
};

// One statement on a connection of its own.
class RawStatement {
public:
    RawStatement(const std::string& file, std::string sql) : connection_(file), sql_(std::move(sql)) {}

    RawResult Run(std::initializer_list<std::int64_t> parameters = {}) { return connection_.Run(sql_, parameters); }

private:
    RawConnection connection_;
    std::string sql_;
};

}  // namespace pagebench

// The floor of the page benchmarks: a page's own statements run on a raw SQLite connection
// without the data layer — prepared, bound, every row stepped with every column read as text,
// finalized — the least any page showing those rows could do.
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
    // Opens the file read-only; ends the program when that fails. With the dialect, the
    // engine's functions the statements call (today(), month(), ...) are registered as the data
    // layer registers them, for statements that cannot run without them.
    explicit RawConnection(const std::string& file, bool withDialect = false);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // Runs a statement already in SQLite's dialect with its integer parameters; ends the
    // program when it does not prepare.
    RawResult Run(const std::string& sql, std::initializer_list<std::int64_t> parameters);

private:
    sqlite3* db_ = nullptr;
};

// A page's statement in SQLite's dialect, as the data layer prepares it; the statement of the
// named query as the page last set it. Ends the program when no such query exists.
std::string SqliteStatementOf(const std::string& queryName);

}  // namespace pagebench

// The page benchmarks' floor: statements through raw sqlite3 prepare and step.
#include "bench/raw_floor.h"

#include "bench/page_host.h"

#include <sqlite3.h>

namespace pagebench {

RawConnection::RawConnection(const std::string& file)
{
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        Fail("raw open " + file);
    // A page cache as large as the program's connections have.
    sqlite3_exec(db_, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
}

RawConnection::~RawConnection()
{
    sqlite3_close(db_);
}

RawResult RawConnection::Run(const std::string& sql, std::initializer_list<std::int64_t> parameters)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
        Fail(std::string("raw prepare: ") + sqlite3_errmsg(db_) + "\n" + sql);
    // SQLite numbers bound parameters from 1, while result columns count from 0.
    int index = 1;
    for (const std::int64_t value : parameters)
        sqlite3_bind_int64(stmt, index++, value);
    RawResult result;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // The test sees the count before this row is added, so it holds for the first row alone;
        // an empty result keeps firstId 0 and firstText empty.
        if (result.rows++ == 0) {
            result.firstId = sqlite3_column_int64(stmt, 0);
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            // An SQL NULL comes back as a null pointer, which std::string must not be built from.
            result.firstText = text ? reinterpret_cast<const char*>(text) : "";
        }
        for (int c = 0; c < columns; ++c) {
            // Reading as text first makes the byte count that of the UTF-8 form: the integer 12345
            // adds 5, a NULL adds 0.
            sqlite3_column_text(stmt, c);
            result.textBytes += static_cast<std::size_t>(sqlite3_column_bytes(stmt, c));
        }
    }
    // sqlite3_close refuses to close a connection that still has unfinalized statements.
    sqlite3_finalize(stmt);
    return result;
}

}  // namespace pagebench

// Test support: runs SQL statements on a raw SQLite connection to a file (created when missing),
// for fixtures that prepare databases outside the data layer under test. A program of the test
// may hold the file's lock for a moment (a read of its window's timer, a rollback after a kill):
// the script waits for it, up to the bound for a hang.
#pragma once

#include "tests/support/hang_bound.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace testsupport {

inline void runSqlScript(const std::string& file, const std::string& statements)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, kHangBoundMs);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &message);
    const std::string text = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << text;
}

}  // namespace testsupport

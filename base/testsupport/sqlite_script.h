// Test support: runs SQL statements on a raw SQLite connection to a file (created when missing),
// for fixtures that prepare databases outside the data layer under test.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace testsupport {

inline void runSqlScript(const std::string& file, const std::string& statements)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &message);
    const std::string text = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << text;
}

}  // namespace testsupport

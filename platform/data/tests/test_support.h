// Fixtures shared by the data layer's tests: a temporary folder removed afterwards, a database
// file made in it with a given schema through the raw SQLite API, and a connection to it.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/data/wtransaction.h"
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <string>

using TempDir = testsupport::TempDir;

// Creates (or extends) a database file by running the statements on a raw connection.
inline void makeDatabase(const std::string& file, const char* statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    int rc = sqlite3_exec(db, statements, nullptr, nullptr, &message);
    std::string text = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << text;
}

// The first column of the first row of a statement run on a raw connection, "<null>" for NULL.
inline std::string rawScalar(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string result = "<error>";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
            int rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW) {
                const unsigned char* text = sqlite3_column_text(stmt, 0);
                result = text ? reinterpret_cast<const char*>(text) : "<null>";
            } else if (rc == SQLITE_DONE) {
                result = "<no row>";
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

// A test on a database file of its folder made from a schema, with a connection to it.
class ConnectedDatabaseTest : public ::testing::Test {
protected:
    void connectTo(const std::string& name, const char* schema) {
        file_ = dir_.file(name);
        makeDatabase(file_, schema);
        connection_.SetDatabaseFile(file_);
        ASSERT_TRUE(connection_.Connect());
    }

    TempDir dir_;
    std::string file_;
    WTransaction connection_;
};

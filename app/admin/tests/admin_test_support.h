// Fixture of the administration tests: a temporary folder with its own registry and runtime
// folders, a real address database made from the schema sources, and a write path that runs
// each statement on that database and remembers it.
#pragma once

#include "base/rights/next_id.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/win/registry.h"
#include "tests/support/temp_dir.h"


#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace admintest {

class AdminDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = temp_.path();
        for (const char* sub : {"registry", "runtime"})
            std::filesystem::create_directories(folder_ + sub);
        ::setenv("RUR_PROGRAM_DIR", folder_.c_str(), 1);
        ::setenv("RUR_REGISTRY_DIR", (folder_ + "registry/").c_str(), 1);
        ::setenv("RUR_RUNTIME_DIR", (folder_ + "runtime/").c_str(), 1);
        win::regCloseStores();
        db.SetDatabaseFile(folder_ + "address.db");
        db.SetCreateIfMissing(true);
        ASSERT_TRUE(db.Connect());
        for (const char* source : {"data/schema/address.sql", "data/schema/seed.sql"})
            ASSERT_EQ(run(readSource(source)), "") << source;
    }

    void TearDown() override
    {
        db.Disconnect();
        win::regCloseStores();
    }

    static std::string readSource(const std::string& relative)
    {
        std::ifstream in(std::string(RUR_SOURCE_DIR) + relative, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Runs a script; SQLite's message when it fails.
    std::string run(const std::string& sql)
    {
        if (db.ExecuteDirect(sql))
            return {};
        return db.GetErrors().empty() ? "failed" : db.GetErrors().front().Message;
    }

    // Every row of a query, columns joined by '|', NULL as "<null>".
    std::vector<std::string> rows(const std::string& sql)
    {
        WQuery query(&db);
        std::vector<std::string> out;
        if (!query.Open(sql))
            throw std::runtime_error("query failed: " + sql);
        for (bool on = query.MoveFirst(); on; on = query.MoveNext()) {
            std::string row;
            for (int c = 1; c <= query.GetColumnCount(); ++c)
                row += (c > 1 ? "|" : "") + (query.IsNull(c) ? std::string("<null>") : query.GetString(c));
            out.push_back(row);
        }
        return out;
    }

    std::string value(const std::string& sql)
    {
        const auto all = rows(sql);
        return all.empty() ? "<no row>" : all.front();
    }

    // The write path: executes on the database and records; refuse makes a statement fail
    // when it contains the text.
    bool updateDB(const std::string& statement)
    {
        written.push_back(statement);
        if (!refuse.empty() && statement.find(refuse) != std::string::npos)
            return false;
        WQuery query(&db);
        return query.Execute(statement);
    }

    // The write path's batch: the statements in one transaction, kept only when all succeeded.
    bool updateDBBatch(const std::vector<std::string>& statements)
    {
        db.SetAutoCommit(false);
        for (const std::string& statement : statements) {
            if (!updateDB(statement)) {
                db.Rollback();
                db.SetAutoCommit(true);
                return false;
            }
        }
        const bool committed = db.Commit();
        db.SetAutoCommit(true);
        return committed;
    }

    std::uint32_t nextId(const std::string& table, const std::string& column)
    {
        return apprights::GetNextId(db, table, column, 0, {});
    }

    WTransaction db;
    std::vector<std::string> written;
    std::string refuse;

private:
    testsupport::TempDir temp_;
    std::string folder_;
};

}  // namespace admintest

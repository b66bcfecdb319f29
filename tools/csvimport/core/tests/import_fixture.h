// The fixture of the import and export tests: a copy of the built address database with the
// services stand-in over it, administrator 1 logged in, and reads of rows and files.
#pragma once

#include "tools/csvimport/core/tests/import_services.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/win/registry.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace importtest {

// Every test gets a fixture object of its own, and with it a private folder, database copy,
// registry and journal, so tests may change the data freely.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Commits are flushed to disk; a folder in memory keeps the tests quick where there is one.
        const char* previous = std::getenv("TMPDIR");
        // Copied into a string because a later setenv may invalidate the pointer that getenv
        // returned.
        const std::string saved = previous ? previous : "";
        if (::access("/dev/shm", W_OK) == 0)
            ::setenv("TMPDIR", "/dev/shm", 1);
        // The folder is created while TMPDIR is redirected, and the variable is put back right
        // after, so code under test sees the caller's value. An unset variable is unset again
        // rather than left empty.
        temp_ = std::make_unique<testsupport::TempDir>();
        if (previous)
            ::setenv("TMPDIR", saved.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        dir_ = std::filesystem::path(temp_->path());
        ::setenv("RUR_REGISTRY_DIR", temp_->sub("registry").c_str(), 1);
        ::setenv("RUR_PROGRAM_DIR", temp_->sub("program").c_str(), 1);  // the machine hive: the id marks
        // Stores still open from an earlier test would belong to the old folders; closing them
        // lets the next access follow the two variables just set.
        win::regCloseStores();
        // The folder must exist even if a test writes no journal, since directory_iterator throws
        // on a missing one.
        std::filesystem::create_directories(dir_ / "journal");
        database_ = (dir_ / "address.DB").string();
        std::filesystem::copy_file(RUR_PROGRAM_DIR_BUILT "Database/qortarvo_database.DB", database_);
        connection_.SetName("Contact::transaction_1");
        connection_.SetDatabaseFile(database_);
        // If this fails, SetUp ends here and the test body is skipped, but TearDown still runs;
        // services_ is then null, which its reset accepts.
        ASSERT_TRUE(connection_.Connect());
        services_ = std::make_unique<RealServices>(connection_, (dir_ / "journal").string());
        LogIn(services_->login, 1, 1, true);
    }

    void TearDown() override
    {
        // The services hold a reference to connection_, so they go first, then the connection, and
        // the registry stores last, all before the members and the temporary folder are destroyed.
        services_.reset();
        connection_.Disconnect();
        win::regCloseStores();
    }

    // Gives the first column of the first row. The -1 tells a result without rows from a count of
    // zero.
    std::int64_t Count(const std::string& sql)
    {
        WQuery query(&connection_);
        EXPECT_TRUE(query.Open(sql)) << sql;
        return query.MoveFirst() ? query.GetLong(1) : -1;
    }

    std::string Text(const std::string& sql)
    {
        WQuery query(&connection_);
        EXPECT_TRUE(query.Open(sql)) << sql;
        return query.MoveFirst() ? query.GetString(1) : "<no row>";
    }

    // The assertion leaves only this helper: a failed statement marks the test as failed, but the
    // caller goes on.
    void Execute(const std::string& sql)
    {
        WQuery query(&connection_);
        ASSERT_TRUE(query.Execute(sql)) << sql;
    }

    std::size_t JournalFiles() const
    {
        std::size_t files = 0;
        // rfind with position 0 is a prefix test; its bool adds 0 or 1 per entry.
        for (const auto& entry : std::filesystem::directory_iterator(dir_ / "journal"))
            files += entry.path().filename().string().rfind("SQL", 0) == 0;
        return files;
    }

    // The statements of the journal files, in the order of their numbers.
    std::vector<std::string> JournalStatements() const
    {
        // A folder is listed in no particular order, and sorting by name would put SQL10 before
        // SQL9. The numeric key of the map restores the order of writing, and stoull stops at the
        // first character after the digits, so an extension does no harm.
        std::map<std::uint64_t, std::string> byNumber;
        for (const auto& entry : std::filesystem::directory_iterator(dir_ / "journal")) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("SQL", 0) == 0)
                byNumber[std::stoull(name.substr(3))] = ReadFile(entry.path().string());
        }
        std::vector<std::string> statements;
        for (const auto& [number, text] : byNumber)
            statements.push_back(text);
        return statements;
    }

    // Runs the statements on another database file, then gives the first value of `sql` there.
    static std::string TextAfterReplay(const std::string& databaseFile, const std::vector<std::string>& statements,
                                       const std::string& sql)
    {
        // Works on the given file itself, so the caller should pass a copy if the original is
        // still needed.
        WTransaction replayed;
        replayed.SetDatabaseFile(databaseFile);
        EXPECT_TRUE(replayed.Connect()) << databaseFile;
        for (const std::string& statement : statements) {
            WQuery query(&replayed);
            EXPECT_TRUE(query.Execute(statement)) << statement;
        }
        std::string text = "<no row>";
        {
            // The inner block ends the query before its connection is closed.
            WQuery query(&replayed);
            EXPECT_TRUE(query.Open(sql)) << sql;
            if (query.MoveFirst())
                text = query.GetString(1);
        }
        replayed.Disconnect();
        return text;
    }

    std::string WriteFile(const std::string& name, const std::string& content) const
    {
        const std::string path = (dir_ / name).string();
        // Binary mode keeps CRLF and LF as given. The temporary stream is closed at the end of
        // this statement, so the file is complete when the path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // A file that cannot be opened gives an empty string, not an error.
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Declared first and so destroyed last: the folder outlives the connection and the services
    // that use files in it.
    std::unique_ptr<testsupport::TempDir> temp_;
    std::filesystem::path dir_;
    std::string database_;
    WTransaction connection_;
    std::unique_ptr<RealServices> services_;
};

}  // namespace importtest

// What the journal, the upload and the search guard need of a connection beyond queries:
// statements run as written, the immediate transaction, the authorizer, the commit hook, the
// online copy of a file, SQLite's keywords and the classification of database failures.
#include "platform/data/database_backup.h"
#include "platform/data/keywords.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"

#include "test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

// The table starts with one row, so the counts the tests expect include it: two added rows give 3,
// three give 4.
constexpr const char* kSchema = "create table t (id integer primary key, name text);"
                                "insert into t values (1, 'one');";

// Works on a file rather than in memory, so that a second connection, and rawScalar reading by
// path, see what has been committed.
class DirectAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = dir_.file("test.db");
        makeDatabase(file_, kSchema);
    }
    // ASSERT_TRUE leaves only this helper; the test body goes on after a failed connect. A
    // busyTimeout of 0 makes a lock conflict fail at once instead of after a wait.
    void connect(WTransaction& connection, int busyTimeout = 5000) {
        connection.SetDatabaseFile(file_);
        connection.SetBusyTimeout(busyTimeout);
        ASSERT_TRUE(connection.Connect());
    }

    TempDir dir_;
    std::string file_;
};

TEST_F(DirectAccessTest, ExecuteDirectRunsScriptsAndTransactionControlAsWritten) {
    WTransaction connection;
    connect(connection);
    // Both statements of the one string have to run. No transaction is open, so each insert
    // commits by itself and the count read through the file is 1 + 2 = 3.
    EXPECT_TRUE(connection.ExecuteDirect("insert into t values (2, 'two'); insert into t values (3, 'three')"));
    EXPECT_EQ(rawScalar(file_, "select count(*) from t"), "3");

    // Unlike Commit, a COMMIT without a transaction is refused.
    EXPECT_TRUE(connection.Commit());
    // Only this failure is in the error list, and the list is empty again after the successful
    // calls further down: errors do not pile up from call to call.
    EXPECT_FALSE(connection.ExecuteDirect("COMMIT"));
    ASSERT_EQ(connection.GetErrors().size(), 1u);
    EXPECT_EQ(connection.GetErrors()[0].FunctionCode, static_cast<int>(WDataFunction::ExecDirect));
    EXPECT_NE(connection.GetErrors()[0].Message.find("no transaction"), std::string::npos);

    // Savepoints inside an immediate transaction.
    ASSERT_TRUE(connection.BeginImmediate());
    // ROLLBACK TO undoes the delete but keeps the savepoint, and RELEASE then drops it. Because
    // the transaction was begun before the savepoint, RELEASE does not commit, which is why
    // InTransaction still holds until the COMMIT.
    EXPECT_TRUE(connection.ExecuteDirect("SAVEPOINT s"));
    EXPECT_TRUE(connection.ExecuteDirect("delete from t"));
    EXPECT_TRUE(connection.ExecuteDirect("ROLLBACK TO s"));
    EXPECT_TRUE(connection.ExecuteDirect("RELEASE s"));
    EXPECT_TRUE(connection.InTransaction());
    EXPECT_TRUE(connection.ExecuteDirect("COMMIT"));
    EXPECT_TRUE(connection.GetErrors().empty());
    EXPECT_EQ(rawScalar(file_, "select count(*) from t"), "3");

    // A connection that was never opened reports 08003, the standard SQLSTATE for a connection
    // that does not exist, instead of reaching SQLite.
    WTransaction closed;
    EXPECT_FALSE(closed.ExecuteDirect("select 1"));
    EXPECT_EQ(closed.GetErrors().at(0).SqlState, "08003");
}

TEST_F(DirectAccessTest, ImmediateTransactionHoldsTheWriteLockFromItsStart) {
    WTransaction first;
    WTransaction second;
    connect(first);
    // With a wait of 0 the refused BeginImmediate returns straight away, so the test does not sit
    // out the default 5 seconds.
    connect(second, 0);
    ASSERT_TRUE(first.BeginImmediate());
    // Nothing written yet, and still no other writer gets in.
    EXPECT_FALSE(second.BeginImmediate());
    // HYT00 is the ODBC state for an expired timeout. It counts as a database failure because the
    // lock, not the statement, is the cause.
    EXPECT_EQ(second.GetErrors().at(0).SqlState, "HYT00");
    EXPECT_TRUE(second.GetErrors().at(0).IsDatabaseFailure());
    ASSERT_TRUE(first.Commit());
    // The refused attempt left no transaction open on the second connection, so the same call
    // succeeds as soon as the first one commits.
    EXPECT_TRUE(second.BeginImmediate());
    EXPECT_TRUE(second.Rollback());
}

TEST_F(DirectAccessTest, AuthorizerDecidesOnEveryAccessAlsoOfStatementsPreparedBefore) {
    WTransaction connection;
    connect(connection);
    WQuery insert(&connection);
    ASSERT_TRUE(insert.Execute("insert into t values (2, 'two')"));  // prepared and cached

    // The callback writes to both vectors by reference, so they have to live for as long as this
    // authorizer is set.
    std::vector<WDataAccess::Kind> kinds;
    std::vector<std::string> read;
    // A query needs two permissions, Select for the statement and Read for the columns it uses.
    // Everything else is refused, but its kind is recorded first, so refused accesses show up in
    // kinds as well.
    ASSERT_TRUE(connection.SetAuthorizer([&](const WDataAccess& access) {
        kinds.push_back(access.kind);
        if (access.kind == WDataAccess::Kind::Read)
            read.push_back(std::string(access.first) + "." + std::string(access.second));
        return access.kind == WDataAccess::Kind::Select || access.kind == WDataAccess::Kind::Read;
    }));
    EXPECT_FALSE(insert.Execute("insert into t values (2, 'two')"));  // the cached one, prepared anew
    // Row 2 exists already, so the repeated insert would fail on the primary key even without an
    // authorizer. Only the message shows which of the two stopped it.
    EXPECT_NE(insert.GetErrors().at(0).Message.find("not authorized"), std::string::npos);
    WQuery select(&connection);
    ASSERT_TRUE(select.Open("select name from t where id = 1"));
    EXPECT_EQ(select.GetString(1), "one");
    EXPECT_NE(std::find(read.begin(), read.end(), "t.name"), read.end());
    EXPECT_FALSE(connection.ExecuteDirect("PRAGMA user_version = 7"));
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), WDataAccess::Kind::Pragma), kinds.end());

    ASSERT_TRUE(connection.SetAuthorizer(nullptr));
    EXPECT_TRUE(insert.Execute("insert into t values (3, 'three')"));
    // A new connection starts without one; a closed one takes none.
    ASSERT_TRUE(connection.SetAuthorizer([](const WDataAccess&) { return false; }));
    connection.Disconnect();
    EXPECT_FALSE(connection.SetAuthorizer([](const WDataAccess&) { return false; }));
    ASSERT_TRUE(connection.Connect());
    EXPECT_TRUE(insert.Execute("insert into t values (4, 'four')"));
}

TEST_F(DirectAccessTest, CommitHookRunsAtEachCommitUntilRemoved) {
    WTransaction connection;
    connect(connection);
    int commits = 0;
    connection.SetCommitHook([&commits] { ++commits; });
    // Outside a transaction the insert is its own commit and counts 1. The insert inside the
    // transaction adds nothing until Commit, which makes it 2.
    ASSERT_TRUE(connection.ExecuteDirect("insert into t values (2, 'two')"));
    ASSERT_TRUE(connection.BeginImmediate());
    ASSERT_TRUE(connection.ExecuteDirect("insert into t values (3, 'three')"));
    EXPECT_EQ(commits, 1);
    ASSERT_TRUE(connection.Commit());
    EXPECT_EQ(commits, 2);
    connection.SetCommitHook(nullptr);
    // This insert still commits, as the final count of 4 rows shows, but with the hook removed the
    // counter stays at 2.
    ASSERT_TRUE(connection.ExecuteDirect("insert into t values (4, 'four')"));
    EXPECT_EQ(commits, 2);
    EXPECT_EQ(rawScalar(file_, "select count(*) from t"), "4");
}

TEST_F(DirectAccessTest, BackupCopiesTheDatabaseIntoAnEmptyFile) {
    // The target is created beforehand with zero bytes and access for its owner alone. SQLite
    // takes such a file for an empty database.
    const std::string copy = dir_.file("copy.db");
    ::close(::open(copy.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    WTransaction reader;  // a reader of the source does not stop the copy
    connect(reader);
    // A plain BEGIN takes no lock. The select below takes the read lock, and the open transaction
    // keeps it while the copy is made.
    ASSERT_TRUE(reader.ExecuteDirect("BEGIN"));
    WQuery query(&reader);
    ASSERT_TRUE(query.Open("select count(*) from t"));

    const data::BackupResult done = data::backupDatabase(file_, copy, 1000);
    EXPECT_EQ(done.outcome, data::BackupResult::Outcome::Done) << done.message;
    EXPECT_TRUE(done.message.empty());
    EXPECT_EQ(rawScalar(copy, "select name from t where id = 1"), "one");

    // A source that does not exist has to end as Failed with the file's name in the message.
    const data::BackupResult missing = data::backupDatabase(dir_.file("none.db"), copy, 1000);
    EXPECT_EQ(missing.outcome, data::BackupResult::Outcome::Failed);
    EXPECT_NE(missing.message.find("none.db"), std::string::npos);
    // No interrupted transaction has left a journal here: having nothing to roll back counts as
    // Done, even with the reader still open.
    EXPECT_EQ(data::rollBackHotJournal(file_, 1000).outcome, data::BackupResult::Outcome::Done);
}

TEST(DataKeywordsTest, KnowsSqliteKeywordsInAnyCase) {
    const struct { const char* word; bool keyword; } cases[] = {
        {"select", true}, {"SeLeCt", true}, {"ORDER", true}, {"kontakt", false}, {"", false}, {"name", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(data::isSqlKeyword(c.word), c.keyword) << c.word;
}

TEST(DataErrorTest, TellsDatabaseFailuresFromFaultsOfTheStatement) {
    // The codes marked true come from the state of the database or its file, the others from the
    // statement. Extended codes must be classed like their primary code, which is the low byte:
    // SQLITE_IOERR_WRITE is 778, and 778 & 255 = 10, SQLITE_IOERR.
    const struct { int code; bool failure; } cases[] = {
        {SQLITE_BUSY, true}, {SQLITE_LOCKED, true}, {SQLITE_IOERR_WRITE, true}, {SQLITE_NOTADB, true},
        {SQLITE_READONLY, true}, {SQLITE_INTERRUPT, true}, {SQLITE_FULL, true},
        {SQLITE_CONSTRAINT_UNIQUE, false}, {SQLITE_ERROR, false}, {SQLITE_MISMATCH, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeDataError(c.code, WDataFunction::Execute, "").IsDatabaseFailure(), c.failure) << c.code;
    // A call made in the wrong state gets HY010, ODBC's function sequence error, with
    // SQLITE_MISUSE as its native code.
    const WDataError misuse = MakeMisuseError(WDataFunction::ExecDirect, "not connected");
    EXPECT_EQ(misuse.SqlState, "HY010");
    EXPECT_EQ(misuse.NativeCode, SQLITE_MISUSE);
}

}  // namespace

// WTransaction: data sources resolved through the registry, connect failures, read-only access,
// transactions with automatic commit off, waiting for another writer, interrupting a running
// statement from another thread, and the table of registered names.
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/win/clock.h"
#include "platform/win/paths.h"
#include "platform/win/registry.h"

#include "test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

constexpr const char* kSchema = "create table t (id integer primary key, name text);"
                                "insert into t values (1, 'one');";

class WTransactionTest : public ::testing::Test {
protected:
    // One registry, program and runtime folder for the whole test program: the registry layer
    // may keep its store open, so the folder must not change between tests.
    static void SetUpTestSuite() {
        root_ = new TempDir();
        for (const char* sub : {"registry", "program", "program/Database", "runtime"})
            std::filesystem::create_directories(root_->file(sub));
        setenv("RUR_REGISTRY_DIR", root_->file("registry").c_str(), 1);
        setenv("RUR_PROGRAM_DIR", root_->file("program").c_str(), 1);
        setenv("RUR_RUNTIME_DIR", root_->file("runtime").c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete root_;
        root_ = nullptr;
    }

    void SetUp() override {
        file_ = dir_.file("test.db");
        makeDatabase(file_, kSchema);
    }

    static void setDataSource(const std::string& dsn, const std::string& databaseFile) {
        ASSERT_EQ(win::regSetValue(win::Hive::LocalMachine, "Software\\ODBC\\ODBC.INI\\" + dsn, "DatabaseFile",
                                   win::RegValue::ofText(databaseFile)),
                  win::RegStatus::Ok);
    }

    static TempDir* root_;
    TempDir dir_;
    std::string file_;
};

TempDir* WTransactionTest::root_ = nullptr;

TEST_F(WTransactionTest, ConnectsThroughDataSourceWithRelativeFileBelowProgramDirectory) {
    const std::string relative = "Database\\Relative.DB";
    makeDatabase(win::programDirectory() + "Database/Relative.DB", kSchema);
    setDataSource("DsnRelative", relative);

    WTransaction t;
    t.SetDataSource("dsnrelative");  // the name compares without case
    ASSERT_EQ(t.ResolveDatabaseFile(), win::programDirectory() + "Database/Relative.DB");
    ASSERT_TRUE(t.Connect()) << t.GetErrors().at(0).Message;
    EXPECT_TRUE(t.IsConnected());
    WQuery q(&t);
    ASSERT_TRUE(q.Open("select name from DBA.t"));
    EXPECT_EQ(q.GetString(1), "one");
    EXPECT_TRUE(t.Disconnect());
    EXPECT_FALSE(t.IsConnected());
}

TEST_F(WTransactionTest, ConnectsThroughDataSourceWithAbsoluteFile) {
    setDataSource("DsnAbsolute", file_);
    WTransaction t;
    t.SetDataSource("DsnAbsolute");
    ASSERT_TRUE(t.Connect());
    EXPECT_EQ(WTransaction::DatabaseFileOfDataSource("DSNABSOLUTE"), file_);
}

TEST_F(WTransactionTest, ConnectFailuresReportConnectionState) {
    setDataSource("DsnMissingFile", dir_.file("missing.db"));
    std::ofstream(dir_.file("garbage.db")) << "this is not a database file, only some text that fills a page";

    struct Case {
        const char* what;
        std::string dataSource;
        std::string file;
    };
    const Case cases[] = {
        {"unknown data source", "NoSuchDsn", ""},
        {"data source naming a missing file", "DsnMissingFile", ""},
        {"missing file", "", dir_.file("missing.db")},
        {"not a database", "", dir_.file("garbage.db")},
        {"nothing set", "", ""},
    };
    for (const auto& c : cases) {
        WTransaction t;
        t.SetDataSource(c.dataSource);
        t.SetDatabaseFile(c.file);
        EXPECT_FALSE(t.Connect()) << c.what;
        EXPECT_FALSE(t.IsConnected()) << c.what;
        ASSERT_EQ(t.GetErrors().size(), 1u) << c.what;
        const WDataError& e = t.GetErrors()[0];
        EXPECT_EQ(e.SqlState, "08001") << c.what;
        EXPECT_EQ(e.FunctionCode, static_cast<int>(WDataFunction::Connect)) << c.what;
        EXPECT_NE(e.NativeCode, 0) << c.what;
        EXPECT_FALSE(e.Message.empty()) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_.file("missing.db")));
}

TEST_F(WTransactionTest, CreatesMissingFileOnlyWhenAsked) {
    WTransaction t;
    t.SetDatabaseFile(dir_.file("new.db"));
    t.SetCreateIfMissing(true);
    ASSERT_TRUE(t.Connect());
    WQuery q(&t);
    EXPECT_TRUE(q.Execute("create table x (a integer)"));
    EXPECT_TRUE(std::filesystem::exists(dir_.file("new.db")));
}

TEST_F(WTransactionTest, ReadOnlyConnectionRefusesWrites) {
    WTransaction t;
    t.SetDatabaseFile(file_);
    t.SetAccessMode(WTransaction::AccessMode::ReadOnly);
    t.SetCreateIfMissing(true);  // has no effect on a read-only connection
    ASSERT_TRUE(t.Connect());
    WQuery q(&t);
    EXPECT_TRUE(q.Open("select count(*) from t"));
    EXPECT_FALSE(q.Execute("insert into t values (2, 'two')"));
    ASSERT_FALSE(q.GetErrors().empty());
    EXPECT_EQ(q.GetErrors()[0].SqlState, "25006");
    EXPECT_EQ(rawScalar(file_, "select count(*) from t"), "1");

    WTransaction missing;
    missing.SetDatabaseFile(dir_.file("none.db"));
    missing.SetAccessMode(WTransaction::AccessMode::ReadOnly);
    missing.SetCreateIfMissing(true);
    EXPECT_FALSE(missing.Connect());
    EXPECT_FALSE(std::filesystem::exists(dir_.file("none.db")));
}

TEST_F(WTransactionTest, AutoCommitOffKeepsChangesUntilCommitAndRollbackDiscardsThem) {
    WTransaction t;
    t.SetDatabaseFile(file_);
    ASSERT_TRUE(t.SetAutoCommit(false));
    ASSERT_TRUE(t.Connect());
    WQuery q(&t);

    ASSERT_TRUE(q.Execute("insert into t values (2, 'two')"));
    EXPECT_TRUE(t.InTransaction());
    EXPECT_TRUE(t.Rollback());
    EXPECT_FALSE(t.InTransaction());
    EXPECT_EQ(rawScalar(file_, "select count(*) from t"), "1");

    ASSERT_TRUE(q.Execute("insert into t values (3, 'three')"));
    ASSERT_TRUE(t.Commit());
    EXPECT_EQ(rawScalar(file_, "select name from t where id = 3"), "three");

    // Switching automatic commit back on commits what is pending.
    ASSERT_TRUE(q.Execute("insert into t values (4, 'four')"));
    ASSERT_TRUE(t.SetAutoCommit(true));
    EXPECT_FALSE(t.InTransaction());
    EXPECT_EQ(rawScalar(file_, "select name from t where id = 4"), "four");

    // Disconnecting with a pending transaction discards it.
    ASSERT_TRUE(t.SetAutoCommit(false));
    ASSERT_TRUE(q.Execute("insert into t values (5, 'five')"));
    ASSERT_TRUE(t.Disconnect());
    EXPECT_EQ(rawScalar(file_, "select count(*) from t where id = 5"), "0");
}

TEST_F(WTransactionTest, ReadOnlyConnectionWithAutoCommitOffHoldsNoLock) {
    WTransaction reader;
    reader.SetDatabaseFile(file_);
    reader.SetAccessMode(WTransaction::AccessMode::ReadOnly);
    reader.SetAutoCommit(false);
    ASSERT_TRUE(reader.Connect());
    WQuery read(&reader);
    ASSERT_TRUE(read.Open("select count(*) from t"));
    EXPECT_FALSE(reader.InTransaction());

    WTransaction writer;
    writer.SetDatabaseFile(file_);
    writer.SetBusyTimeout(0);
    ASSERT_TRUE(writer.Connect());
    WQuery write(&writer);
    EXPECT_TRUE(write.Execute("insert into t values (2, 'two')"));
}

TEST_F(WTransactionTest, WorkersOnTheirOwnConnectionsWriteTheSameFile) {
    constexpr int kThreads = 4;
    constexpr int kRows = 100;
    std::vector<std::thread> workers;
    std::atomic<int> failures{0};
    for (int w = 0; w < kThreads; ++w) {
        workers.emplace_back([&, w] {
            WTransaction t;
            t.SetDatabaseFile(file_);
            if (!t.Connect()) {
                ++failures;
                return;
            }
            WQuery q(&t);
            q.SetSQL("insert into t (id, name) values (?, ?)");
            for (int r = 0; r < kRows; ++r) {
                q.SetParameter(1, 1000 + w * kRows + r);
                q.SetParameter(2, "worker " + std::to_string(w));
                if (!q.Execute())
                    ++failures;
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(rawScalar(file_, "select count(*) from t"), std::to_string(1 + kThreads * kRows));
}

// A writer that holds the file in one long transaction, touching one more page at each step,
// so its journal grows: a sign of progress that any waiting connection can see on disk.
class LongWriter {
public:
    explicit LongWriter(const std::string& file) {
        makeDatabase(file, "create table big (id integer primary key, b blob);"
                           "with recursive n(i) as (select 1 union all select i + 1 from n where i < 40)"
                           " insert into big select i, zeroblob(3000) from n;");  // a page per row
        sqlite3_open(file.c_str(), &db_);
        sqlite3_busy_timeout(db_, 60000);
        exec("BEGIN IMMEDIATE");
    }
    ~LongWriter() { sqlite3_close(db_); }
    void touch(int row) { exec("update big set b = randomblob(3000) where id = " + std::to_string(row)); }
    void exec(const std::string& sql) { ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

private:
    sqlite3* db_ = nullptr;
};

// The clock of a waiting connection, one second later at each reading. In lockstep, each
// reading waits until the test has let the holder take its next step, so the waiter sees the
// holder's progress between any two readings whatever the machine's load.
class SteppingClock final : public win::Clock {
public:
    explicit SteppingClock(bool lockstep) : lockstep_(lockstep) {}
    TimePoint Now() const override { return read(); }
    WallTime WallNow() const override { return WallTime{}; }
    bool WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                   const std::function<bool()>& done) override {
        (void)deadline;  // the busy wait only reads the time
        wake.wait(lock, done);
        return true;
    }

    TimePoint read() const {
        std::unique_lock lock(mutex_);
        if (!released_)
            ++readings_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !lockstep_ || released_ || allowed_ >= readings_; });
        return TimePoint{} + std::chrono::seconds(readings_);  // stands still once released
    }
    // Waits until the waiter has read the clock that often (or has finished).
    bool awaitReading(int reading) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return readings_ >= reading || finished_; });
        return !finished_;
    }
    void allow(int reading) { update([&] { allowed_ = reading; }); }
    void release() { update([&] { released_ = true; }); }
    void finish() { update([&] { finished_ = true; }); }
    int readings() {
        std::lock_guard lock(mutex_);
        return readings_;
    }

private:
    template <class F>
    void update(F change) {
        std::lock_guard lock(mutex_);
        change();
        changed_.notify_all();
    }
    const bool lockstep_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable int readings_ = 0;
    int allowed_ = 0;
    bool released_ = false;
    bool finished_ = false;
};

TEST_F(WTransactionTest, SecondWriterWaitsForTheFirstInsteadOfFailing) {
    WTransaction first;
    first.SetDatabaseFile(file_);
    first.SetAutoCommit(false);
    ASSERT_TRUE(first.Connect());
    WQuery hold(&first);
    ASSERT_TRUE(hold.Execute("insert into t values (2, 'two')"));

    // Without waiting time the second writer fails at once with a timeout state.
    WTransaction impatient;
    impatient.SetDatabaseFile(file_);
    impatient.SetBusyTimeout(0);
    ASSERT_TRUE(impatient.Connect());
    WQuery refused(&impatient);
    EXPECT_FALSE(refused.Execute("insert into t values (3, 'three')"));
    ASSERT_FALSE(refused.GetErrors().empty());
    EXPECT_EQ(refused.GetErrors()[0].SqlState, "HYT00");

    WTransaction second;
    second.SetDatabaseFile(file_);
    EXPECT_EQ(second.GetBusyTimeout(), 5000);
    ASSERT_TRUE(second.Connect());
    // Its wait is counted on a clock that stands still until the first has committed, so the
    // commit always comes while it waits, however the threads are scheduled.
    SteppingClock clock(true);
    second.SetBusyClock(clock);
    bool ok = false;
    std::thread worker([&] {
        WQuery q(&second);
        ok = q.Execute("insert into t values (3, 'three')");
        clock.finish();
    });
    const bool waiting = clock.awaitReading(1);
    EXPECT_TRUE(first.Commit());
    clock.release();
    worker.join();
    EXPECT_TRUE(waiting) << "the second writer never waited";
    EXPECT_TRUE(ok);
    EXPECT_EQ(rawScalar(file_, "select count(*) from t"), "3");
}

TEST_F(WTransactionTest, WriterWaitsAsLongAsTheHolderMakesProgress) {
    LongWriter holder(file_);
    SteppingClock clock(true);
    WTransaction waiter;
    waiter.SetDatabaseFile(file_);
    waiter.SetBusyTimeout(5000);
    waiter.SetBusyClock(clock);
    ASSERT_TRUE(waiter.Connect());
    bool ok = false;
    std::thread worker([&] {
        WQuery q(&waiter);
        ok = q.Execute("insert into t values (2, 'two')");
        clock.finish();
    });
    // Twenty seconds on the waiter's clock, four times its timeout, with a step at each second.
    constexpr int kSteps = 20;
    for (int step = 1; step <= kSteps && clock.awaitReading(step); ++step) {
        holder.touch(step);
        clock.allow(step);
    }
    clock.release();
    holder.exec("COMMIT");
    worker.join();
    EXPECT_TRUE(ok);
    EXPECT_GE(clock.readings(), kSteps);
    EXPECT_EQ(rawScalar(file_, "select count(*) from t"), "2");
}

TEST_F(WTransactionTest, WriterGivesUpWhenTheHolderMakesNoProgressForTheTimeout) {
    LongWriter holder(file_);
    holder.touch(1);
    SteppingClock clock(false);
    WTransaction waiter;
    waiter.SetDatabaseFile(file_);
    waiter.SetBusyTimeout(5000);
    waiter.SetBusyClock(clock);
    ASSERT_TRUE(waiter.Connect());
    WQuery q(&waiter);
    EXPECT_FALSE(q.Execute("insert into t values (2, 'two')"));
    ASSERT_FALSE(q.GetErrors().empty());
    EXPECT_EQ(q.GetErrors()[0].SqlState, "HYT00");
    EXPECT_EQ(clock.readings(), 6);  // the first reading, then five seconds without a change
    holder.exec("ROLLBACK");
}

// A statement waiting for another connection's lock ends at the interrupt, as a running one
// does, instead of waiting out its busy time-out (here far beyond the test's life).
TEST_F(WTransactionTest, InterruptEndsTheWaitForAnotherConnectionsLock) {
    LongWriter holder(file_);
    SteppingClock clock(false);
    WTransaction waiter;
    waiter.SetDatabaseFile(file_);
    waiter.SetBusyTimeout(1000000000);
    waiter.SetBusyClock(clock);
    ASSERT_TRUE(waiter.Connect());
    WQuery q(&waiter);
    bool ok = true;
    std::thread worker([&] {
        ok = q.Execute("insert into t values (2, 'two')");
        clock.finish();
    });
    ASSERT_TRUE(clock.awaitReading(2));  // the waiter is in its busy wait
    waiter.Interrupt();
    worker.join();
    EXPECT_FALSE(ok);
    ASSERT_FALSE(q.GetErrors().empty());
    EXPECT_EQ(q.GetErrors()[0].SqlState, "HY008");
    EXPECT_EQ(q.GetErrors()[0].NativeCode, SQLITE_INTERRUPT);

    // The interrupt is spent: once the lock is free the next statement runs.
    holder.exec("ROLLBACK");
    EXPECT_TRUE(q.Execute("insert into t values (2, 'two')"));
}

TEST_F(WTransactionTest, KeepsRollbackJournalEvenForFileLeftInWriteAheadMode) {
    makeDatabase(file_, "PRAGMA journal_mode = WAL;");
    ASSERT_EQ(rawScalar(file_, "PRAGMA journal_mode"), "wal");
    {
        WTransaction t;
        t.SetDatabaseFile(file_);
        ASSERT_TRUE(t.Connect());
        WQuery q(&t);
        ASSERT_TRUE(q.Open("PRAGMA journal_mode"));
        EXPECT_EQ(q.GetString(1), "delete");
    }
    EXPECT_FALSE(std::filesystem::exists(file_ + "-wal"));
}

TEST_F(WTransactionTest, EnforcesForeignKeysOfTheSchema) {
    makeDatabase(file_, "create table parent (id integer primary key);"
                        "create table child (id integer primary key, parent integer references parent(id));");
    WTransaction t;
    t.SetDatabaseFile(file_);
    ASSERT_TRUE(t.Connect());
    WQuery q(&t);
    EXPECT_FALSE(q.Execute("insert into child values (1, 99)"));
    ASSERT_FALSE(q.GetErrors().empty());
    EXPECT_TRUE(q.GetErrors()[0].IsForeignKeyViolation());
    EXPECT_EQ(q.GetErrors()[0].SqlState, "23000");
}

constexpr const char* kEndlessQuery =
    "with recursive n(i) as (select 1 union all select i + 1 from n) select count(*) from n";

TEST_F(WTransactionTest, InterruptFromAnotherThreadStopsTheRunningStatement) {
    WTransaction t;
    t.SetDatabaseFile(file_);
    ASSERT_TRUE(t.Connect());
    WQuery q(&t);
    // The statement tells from inside that it runs; the interrupt comes only then. (The
    // statement never ends by itself: that it ends at all is the interrupt's work.)
    std::mutex mutex;
    std::condition_variable changed;
    bool running = false;
    t.SetProgressCallback([&] {
        {
            std::lock_guard lock(mutex);
            running = true;
        }
        changed.notify_all();
        return false;
    });
    bool ok = true;
    std::thread worker([&] { ok = q.Open(kEndlessQuery); });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return running; });
    }
    t.Interrupt();
    worker.join();
    EXPECT_FALSE(ok);
    ASSERT_FALSE(q.GetErrors().empty());
    EXPECT_EQ(q.GetErrors()[0].SqlState, "HY008");
    EXPECT_EQ(q.GetErrors()[0].NativeCode, SQLITE_INTERRUPT);

    // The interrupt is spent: the next statement runs normally.
    ASSERT_TRUE(q.Open("select count(*) from t"));
    EXPECT_EQ(q.GetLong(1), 1);
}

TEST_F(WTransactionTest, InterruptBetweenStatementsStopsTheNextOne) {
    WTransaction t;
    t.SetDatabaseFile(file_);
    ASSERT_TRUE(t.Connect());
    t.Interrupt();
    WQuery q(&t);
    EXPECT_FALSE(q.Open(kEndlessQuery));
    ASSERT_FALSE(q.GetErrors().empty());
    EXPECT_EQ(q.GetErrors()[0].SqlState, "HY008");
    EXPECT_TRUE(q.Open("select 1"));

    WTransaction closed;
    closed.Interrupt();  // nothing to stop: harmless
    EXPECT_FALSE(closed.IsConnected());

    // An interrupt forgotten before any statement took it stops nothing.
    t.Interrupt();
    t.ClearInterrupt();
    EXPECT_TRUE(q.Open("select 1"));
}

TEST_F(WTransactionTest, QueriesFindTheirConnectionOnlyWhileItExists) {
    WQuery q;
    q.SetTransactionName("Contact::transaction_1");
    EXPECT_FALSE(q.Open("select 1"));  // the connection does not exist yet
    ASSERT_FALSE(q.GetErrors().empty());
    EXPECT_EQ(q.GetErrors()[0].SqlState, "08003");
    {
        WTransaction t;
        t.SetDatabaseFile(file_);
        t.SetName("Contact::transaction_1");
        EXPECT_EQ(WTransaction::Find("CONTACT::TRANSACTION_1"), &t);
        EXPECT_FALSE(q.Open("select 1")) << "not connected yet";
        ASSERT_TRUE(t.Connect());
        ASSERT_TRUE(q.Open("select name from t"));
        EXPECT_EQ(q.GetString(1), "one");
        EXPECT_EQ(q.GetTransaction(), &t);

        t.SetName("Contact::transaction_2");
        EXPECT_EQ(WTransaction::Find("Contact::transaction_1"), nullptr);
        EXPECT_EQ(WTransaction::Find("Contact::transaction_2"), &t);
    }
    EXPECT_EQ(WTransaction::Find("Contact::transaction_2"), nullptr);

    // A query bound by pointer notices that its connection is gone.
    WQuery orphan;
    {
        WTransaction t;
        t.SetDatabaseFile(file_);
        ASSERT_TRUE(t.Connect());
        orphan.SetTransaction(&t);
        EXPECT_TRUE(orphan.Open("select 1"));
    }
    EXPECT_EQ(orphan.GetTransaction(), nullptr);
    EXPECT_FALSE(orphan.Open("select 1"));
    EXPECT_EQ(orphan.GetErrors().at(0).SqlState, "08003");

    WQuery named;
    named.SetName("AddressForm::query_address_display");
    EXPECT_EQ(WQuery::Find("addressform::QUERY_ADDRESS_DISPLAY"), &named);
}

}  // namespace

// The reading connection of a query's background reads: kept from one read to the next while
// the query's connection names the same file, seeing every write committed in between, opened
// anew when the database changes (another file at the path, or another path), and read-only.
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

class BackgroundReaderTest : public ConnectedDatabaseTest {
protected:
    void SetUp() override { connectTo("kept.db", "create table t (a integer, b text); insert into t values (1, 'one')"); }

    // Reads every b of t in the background and gives them in order, with the read's errors.
    std::vector<std::string> readInBackground(const std::string& sql = "select b from t order by a") {
        query_.SetSQL(sql);
        if (!query_.OpenInBackground(1, 1, {}, [this](WTransaction&) { ++opened_; })) {
            ADD_FAILURE() << "the read did not start";
            return {};
        }
        finished_ = query_.FinishLoading();
        std::vector<std::string> values;
        for (std::int64_t row = 1; row <= query_.GetRowCount(); ++row)
            values.push_back(query_.GetValueAt(row, 1).GetString());
        return values;
    }

    WQuery query_{&connection_};
    int opened_ = 0;  // reading connections opened
    bool finished_ = false;
};

TEST_F(BackgroundReaderTest, TheReadingConnectionIsKeptAndSeesEveryWriteCommittedBetweenTheReads) {
    EXPECT_EQ(readInBackground(), (std::vector<std::string>{"one"}));
    WQuery write(&connection_);
    ASSERT_TRUE(write.Execute("insert into t values (2, 'two')"));
    EXPECT_EQ(readInBackground(), (std::vector<std::string>{"one", "two"}));
    // A read stopped halfway holds no lock afterwards and leaves the connection ready for the
    // next read.
    query_.SetSQL("with recursive n(i) as (select 1 union all select i + 1 from t, n) select i from n");
    ASSERT_TRUE(query_.OpenInBackground(1, 1, {}));
    query_.Close();
    ASSERT_TRUE(write.Execute("update t set b = 'uno' where a = 1"));
    EXPECT_EQ(readInBackground(), (std::vector<std::string>{"uno", "two"}));
    EXPECT_TRUE(finished_);
    EXPECT_EQ(opened_, 1);
}

TEST_F(BackgroundReaderTest, AChangedDatabaseIsReadOnANewConnection) {
    struct Case {
        const char* what;
        bool renamedOverThePath;  // else the query's connection is pointed at the other file
    };
    for (const Case& change : {Case{"a copy renamed over the file", true}, Case{"another database file", false}}) {
        SCOPED_TRACE(change.what);
        ASSERT_TRUE(connection_.Disconnect());
        ASSERT_NO_FATAL_FAILURE(connectTo("kept.db", "delete from t; insert into t values (1, 'one')"));
        ASSERT_EQ(readInBackground(), (std::vector<std::string>{"one"}));
        const int before = opened_;
        const std::string other = dir_.file("other.db");
        std::remove(other.c_str());
        makeDatabase(other, "create table t (a integer, b text); insert into t values (5, 'five')");
        ASSERT_TRUE(connection_.Disconnect());
        if (change.renamedOverThePath) {
            const std::string copy = dir_.file("copy.db");
            std::remove(copy.c_str());
            makeDatabase(copy, "create table t (a integer, b text); insert into t values (7, 'seven')");
            ASSERT_EQ(std::rename(copy.c_str(), file_.c_str()), 0);
        } else {
            connection_.SetDatabaseFile(other);
        }
        ASSERT_TRUE(connection_.Connect());
        EXPECT_EQ(readInBackground(), (std::vector<std::string>{change.renamedOverThePath ? "seven" : "five"}));
        EXPECT_EQ(opened_, before + 1);
        connection_.SetDatabaseFile(file_);
    }
}

TEST_F(BackgroundReaderTest, TheKeptConnectionWritesNothing) {
    ASSERT_EQ(readInBackground(), (std::vector<std::string>{"one"}));
    for (const char* write : {"insert into t values (3, 'three') returning b", "delete from t returning b",
                              "update t set b = 'x' returning b"}) {
        SCOPED_TRACE(write);
        EXPECT_TRUE(readInBackground(write).empty());
        EXPECT_FALSE(finished_);
        EXPECT_FALSE(query_.GetErrors().empty());
    }
    EXPECT_EQ(readInBackground(), (std::vector<std::string>{"one"}));
    EXPECT_EQ(rawScalar(file_, "select count(*) from t"), "1");
    EXPECT_EQ(opened_, 1);
}

}  // namespace

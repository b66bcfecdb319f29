// WForwardQuery: rows read one at a time with the values WQuery reads, NULLs and types, bound
// parameters, a statement that fails after some rows, and closing before the end.
#include "platform/data/wforward_query.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

constexpr const char* kSchema =
    "create table person (personid integer primary key, surname text, weight real, note blob);"
    "insert into person values (1, 'Meier', 61.5, x'414200');"
    "insert into person values (2, NULL, NULL, NULL);"
    "insert into person values (3, 'Müller', 80, 'x');";

class WForwardQueryTest : public ConnectedDatabaseTest {
protected:
    void SetUp() override { connectTo("address.db", kSchema); }
};

TEST_F(WForwardQueryTest, ReadsEveryRowWithTheValuesAHeldResultHas) {
    const std::string sql = "select personid, surname, weight, note, personid * 2 from person order by personid";
    WQuery held(&connection_);
    ASSERT_TRUE(held.Open(sql));
    WForwardQuery forward(&connection_);
    ASSERT_TRUE(forward.Open(sql));
    EXPECT_TRUE(forward.IsOpen());
    EXPECT_TRUE(forward.IsNull(1));  // no row before the first step

    std::int64_t rows = 0;
    for (bool row = held.MoveFirst(); row; row = held.MoveNext()) {
        ASSERT_TRUE(forward.Next()) << "row " << rows + 1;
        ++rows;
        ASSERT_EQ(forward.GetColumnCount(), 5);
        for (int column = 0; column <= 6; ++column) {  // 0 and 6 are outside the row
            const WDataValue expected = held.GetValue(column);
            const WDataValue read = forward.GetValue(column);
            EXPECT_EQ(read.GetType(), expected.GetType()) << "row " << rows << " column " << column;
            EXPECT_EQ(read.GetString(), expected.GetString()) << "row " << rows << " column " << column;
            EXPECT_EQ(forward.IsNull(column), expected.IsNull());
            EXPECT_EQ(forward.GetLong(column), expected.GetLong());
        }
    }
    EXPECT_EQ(rows, 3);
    EXPECT_FALSE(forward.Next());
    EXPECT_TRUE(forward.GetErrors().empty());
    EXPECT_FALSE(forward.IsOpen());
    EXPECT_TRUE(forward.IsNull(1));
    EXPECT_FALSE(forward.Next());

    // The kinds of value it reads, spelled out once: the blob keeps its NUL.
    ASSERT_TRUE(forward.Open("select weight, note, surname from person where personid = 1"));
    ASSERT_TRUE(forward.Next());
    EXPECT_EQ(forward.GetValue(1).GetType(), WDataValue::Type::Real);
    EXPECT_EQ(forward.GetString(2), std::string("AB\0", 3));
    EXPECT_EQ(forward.GetString(3), "Meier");
}

TEST_F(WForwardQueryTest, BindsParametersAndRunsAgainAfterClosingEarly) {
    WForwardQuery forward(&connection_);
    ASSERT_TRUE(forward.SetParameter(1, WDataValue(1)));
    ASSERT_TRUE(forward.Open("select surname from person where personid > ? order by personid"));
    ASSERT_TRUE(forward.Next());
    EXPECT_TRUE(forward.IsNull(1));  // person 2
    forward.Close();  // before the end: the statement is reset and given back
    EXPECT_FALSE(forward.IsOpen());
    EXPECT_FALSE(forward.Next());

    // The same statement runs from its first row again, on this query and on a held one.
    ASSERT_TRUE(forward.SetParameter(1, WDataValue(2)));
    ASSERT_TRUE(forward.Open("select surname from person where personid > ? order by personid"));
    ASSERT_TRUE(forward.Next());
    EXPECT_EQ(forward.GetString(1), "Müller");
    forward.Close();
    WQuery held(&connection_);
    held.SetParameter(1, WDataValue(0));
    ASSERT_TRUE(held.Open("select surname from person where personid > ? order by personid"));
    EXPECT_EQ(held.GetRowCount(), 3);

    EXPECT_FALSE(forward.SetParameter(0, WDataValue(1)));
    EXPECT_FALSE(forward.GetErrors().empty());
}

TEST_F(WForwardQueryTest, AFailureAfterSomeRowsEndsTheReadWithItsReason) {
    makeDatabase(file_, "create table amount (id integer primary key, v integer);"
                        "insert into amount values (1, -5), (2, 7), (3, -9223372036854775808), (4, 1);");
    WForwardQuery forward(&connection_);
    // abs() of the smallest integer overflows: the third row fails.
    ASSERT_TRUE(forward.Open("select abs(v) from amount order by id"));
    std::vector<std::int64_t> read;
    while (forward.Next())
        read.push_back(forward.GetLong(1));
    EXPECT_EQ(read, (std::vector<std::int64_t>{5, 7}));
    ASSERT_FALSE(forward.GetErrors().empty());
    EXPECT_EQ(forward.GetErrors().front().FunctionCode, static_cast<int>(WDataFunction::Fetch));
    EXPECT_NE(forward.GetErrors().front().Message.find("overflow"), std::string::npos)
        << forward.GetErrors().front().Message;
    EXPECT_FALSE(forward.IsOpen());

    // A statement that cannot be prepared fails at Open; the connection goes on working.
    EXPECT_FALSE(forward.Open("select nothing from nowhere"));
    EXPECT_FALSE(forward.GetErrors().empty());
    EXPECT_FALSE(forward.IsOpen());
    ASSERT_TRUE(forward.Open("select count(*) from amount"));
    ASSERT_TRUE(forward.Next());
    EXPECT_EQ(forward.GetLong(1), 4);
}

}  // namespace

// The shape of a journal statement: the table an insert or update writes, the whole numbers it
// gives to columns, and an update's condition when it names one record by a column.
#include "upload/statement_shape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Kind = upload::StatementShape::Kind;

std::string numbersOf(const upload::StatementShape& shape)
{
    std::string text;
    for (const auto& [column, value] : shape.numbers)
        text += (text.empty() ? "" : " ") + column + "=" + std::to_string(value);
    return text;
}

std::string keyOf(const upload::StatementShape& shape)
{
    return shape.key ? shape.key->first + "=" + std::to_string(shape.key->second) : "-";
}

TEST(StatementShape, ReadsTheTableTheNumbersAndTheKeyOfAnEdit)
{
    const struct {
        const char* sql;
        Kind kind;
        const char* table;
        const char* numbers;
        const char* key;
    } cases[] = {
        {"update address set companyname = 'x' where addressid = 5", Kind::Update, "address", "", "addressid=5"},
        {"UPDATE Address SET userid = 5, groupid = -1 WHERE AddressID = 7;", Kind::Update, "Address",
         "userid=5 groupid=-1", "AddressID=7"},
        {"update DBA.report set reporttext = 'a', userid = 5 where report.reportid = 2000003 ;  ", Kind::Update,
         "report", "userid=5", "reportid=2000003"},
        {"update or ignore person set addressid = 9 where personid == 10", Kind::Update, "person", "addressid=9",
         "personid=10"},
        // A join decides which rows change; the key is read all the same (the row is looked for).
        {"update address set companyname = t.n from (select 'x' as n where 0) as t where addressid = 5",
         Kind::Update, "address", "", "addressid=5"},
        {"update address set c = (select 1 where a = 2) where addressid = 5", Kind::Update, "address", "",
         "addressid=5"},
        // No key: a further condition, another table's column, words only in a literal or comment.
        {"update address set c = 1 where addressid = 5 and 0", Kind::Update, "address", "c=1", "-"},
        {"update address set c = 1 from person where person.addressid = 5", Kind::Update, "address", "c=1", "-"},
        {"update address set c = 'where addressid = 5' where 0", Kind::Update, "address", "", "-"},
        {"update address set c = 2 where 0 /* where addressid = 5 */", Kind::Update, "address", "c=2", "-"},
        {"update address set c = 2 where 0 -- where addressid = 5", Kind::Update, "address", "c=2", "-"},
        {"update address set c = 2 + 1 where addressid = 5.5", Kind::Update, "address", "", "-"},
        {"update address set c = 2 where addressid = 5 returning c", Kind::Update, "address", "c=2", "-"},
        // Inserts: the numbers of the one row of values.
        {"insert into person (personid, addressid, defaultperson) values (33554433, 33554433, 1 )", Kind::Insert,
         "person", "personid=33554433 addressid=33554433 defaultperson=1", "-"},
        {"insert into address (addressid, userid, datecreated, ccodeid) values (2, 5, now(), NULL)", Kind::Insert,
         "address", "addressid=2 userid=5", "-"},
        {"INSERT OR REPLACE INTO main.report (reportid, reporttext) VALUES (-3, 'a, (b)')", Kind::Insert, "report",
         "reportid=-3", "-"},
        {"insert into t (a, b) values (1, 2), (3, 4)", Kind::Insert, "t", "", "-"},
        {"insert into t (a, b) values (1)", Kind::Insert, "t", "", "-"},
        {"insert into t (a) select 1", Kind::Insert, "t", "", "-"},
        {"delete from address where addressid = 5", Kind::Other, "", "", "-"},
        {"update \"address\" set c = 1 where addressid = 5", Kind::Update, "address", "c=1", "addressid=5"},
    };
    for (const auto& c : cases) {
        const upload::StatementShape shape = upload::readStatementShape(c.sql);
        EXPECT_EQ(shape.kind, c.kind) << c.sql;
        EXPECT_EQ(shape.table, c.table) << c.sql;
        EXPECT_EQ(numbersOf(shape), c.numbers) << c.sql;
        EXPECT_EQ(keyOf(shape), c.key) << c.sql;
    }
    EXPECT_EQ(upload::readStatementShape("update a set UserID = 4 where k = 1").numberOf("USERID"), 4);
    EXPECT_FALSE(upload::readStatementShape("update a set x = 4 where k = 1").numberOf("k"));
}

}  // namespace

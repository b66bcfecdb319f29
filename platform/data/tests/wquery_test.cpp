// WQuery: cursor movement over held results, parameters, NULL reads, columns by name, the
// update of the current row, error lists and statement reuse, on a small database file.
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"

#include "test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The tests count on these exact rows. Person 2 lacks a first name and a weight, person 3 lacks a
// birthdate, and the doubled quote in the third surname stores a single apostrophe. The weight 80
// is written as an integer, but the real column stores it as 80.0.
constexpr const char* kSchema =
    "create table person (personid integer primary key, surname text collate nocase, "
    "  firstname text, birthdate text, birthdate_day integer, weight real);"
    "insert into person values (1, 'Meier', 'Anna', '1970-03-05', NULL, 61.5);"
    "insert into person values (2, 'Müller', NULL, '1980-12-24', NULL, NULL);"
    "insert into person values (3, 'O''Brien', 'Sean', NULL, 7, 80);";

class WQueryTest : public ConnectedDatabaseTest {
protected:
    // Runs before each test on a new fixture with its own folder, so tests may insert, alter and
    // delete without affecting one another. If connecting fails, the fatal assertion inside
    // connectTo makes GoogleTest skip the test body.
    void SetUp() override { connectTo("address.db", kSchema); }
};

TEST_F(WQueryTest, EmptyResultStandsBeforeFirstAndAfterLastAtOnce) {
    WQuery q(&connection_);
    ASSERT_TRUE(q.Open("select personid from person where personid < 0"));
    EXPECT_TRUE(q.IsOpen());
    EXPECT_EQ(q.GetRowCount(), 0);
    // With no row to stand on, both flags are true from the start, and the failed moves below must
    // leave them so. A loop that tests only IsEOF therefore ends at once.
    EXPECT_TRUE(q.IsBOF());
    EXPECT_TRUE(q.IsEOF());
    EXPECT_EQ(q.GetColumnCount(), 1);
    EXPECT_FALSE(q.MoveFirst());
    EXPECT_FALSE(q.MoveNext());
    EXPECT_FALSE(q.MovePrevious());
    EXPECT_FALSE(q.MoveLast());
    EXPECT_TRUE(q.IsBOF() && q.IsEOF());
    EXPECT_TRUE(q.IsNull(1));
}

TEST_F(WQueryTest, CursorMovesOverTheRowsAndStopsAtBothEnds) {
    WQuery q(&connection_);
    ASSERT_TRUE(q.Open("select personid from person order by personid"));
    EXPECT_EQ(q.GetRowCount(), 3);  // known before any move
    // Open already places the cursor on the first row, so values can be read without calling
    // MoveFirst.
    EXPECT_EQ(q.GetRowNumber(), 1);

    // Each step: the move, its result, then the row it stands on (0: none) and BOF/EOF.
    struct Step {
        const char* move;
        bool result;
        std::int64_t id;
        bool bof;
        bool eof;
    };
    // The steps depend on their order, since each starts where the last one ended; the first
    // starts on row 1. Moving past an end leaves the cursor just outside the rows, and repeating
    // the move keeps it there, so "previous" from after the end returns to row 3. An absolute move
    // out of range is different: "to 4" fails and the cursor stays on row 2.
    const Step steps[] = {
        {"previous", false, 0, true, false}, {"previous", false, 0, true, false},
        {"next", true, 1, false, false},     {"next", true, 2, false, false},
        {"last", true, 3, false, false},     {"next", false, 0, false, true},
        {"next", false, 0, false, true},     {"previous", true, 3, false, false},
        {"first", true, 1, false, false},    {"to 2", true, 2, false, false},
        {"to 4", false, 2, false, false},
    };
    for (const auto& s : steps) {
        std::string move = s.move;
        // The absolute move takes its row from the text after "to ", so "to 2" calls MoveTo(2).
        bool result = move == "next"       ? q.MoveNext()
                      : move == "previous" ? q.MovePrevious()
                      : move == "first"    ? q.MoveFirst()
                      : move == "last"     ? q.MoveLast()
                                           : q.MoveTo(std::stoll(move.substr(3)));
        EXPECT_EQ(result, s.result) << move;
        // Outside the rows a read gives 0 instead of failing, which is why 0 can stand for "no
        // row" in the table.
        EXPECT_EQ(q.GetLong(1), s.id) << move;
        EXPECT_EQ(q.IsBOF(), s.bof) << move;
        EXPECT_EQ(q.IsEOF(), s.eof) << move;
    }
}

TEST_F(WQueryTest, BindsPositionalParametersOfEveryType) {
    WQuery q(&connection_);
    q.SetSQL("select count(*) from person where personid >= ? and surname like ? and weight < ? "
             "and (firstname = ? or ? is null)");
    ASSERT_TRUE(q.SetParameter(1, 1));
    ASSERT_TRUE(q.SetParameter(2, "m%"));
    ASSERT_TRUE(q.SetParameter(3, 70.0));
    // Two markers serve one optional filter. With both NULL, "firstname = ?" is unknown but "? is
    // null" is true, so the first name does not restrict the result.
    ASSERT_TRUE(q.SetParameter(4, WDataValue::Null()));
    ASSERT_TRUE(q.SetParameter(5, WDataValue::Null()));
    ASSERT_TRUE(q.Open());
    // LIKE ignores ASCII case, so "m%" finds Meier and Müller. Comparing a NULL weight with 70 is
    // not true, which drops the second and leaves a count of 1.
    EXPECT_EQ(q.GetLong(1), 1);  // Meier: Müller's weight is NULL

    ASSERT_TRUE(q.SetParameter(4, "Anna"));
    ASSERT_TRUE(q.SetParameter(5, "Anna"));
    // Requery runs the same statement with the values now set; parameters 1 to 3 were not touched
    // and still apply.
    ASSERT_TRUE(q.Requery());
    EXPECT_EQ(q.GetLong(1), 1);
    ASSERT_TRUE(q.SetParameter(4, "Sean"));
    ASSERT_TRUE(q.Requery());
    // Parameter 5 is still "Anna", so the NULL branch is off and the first name must be "Sean".
    // The only row that passes the other conditions is Anna's, hence 0.
    EXPECT_EQ(q.GetLong(1), 0);

    // Parameters stay across a new statement text; one too many is refused.
    q.SetSQL("select surname from person where personid = ?");
    EXPECT_FALSE(q.Open());
    ASSERT_FALSE(q.GetErrors().empty());
    // Five values are still set while the new text has one marker. The surplus is an error, not
    // ignored, so ClearParameters has to come before reusing a query for a statement with fewer
    // markers.
    EXPECT_EQ(q.GetErrors()[0].SqlState, "07009");
    q.ClearParameters();
    ASSERT_TRUE(q.SetParameter(1, 3LL));
    ASSERT_TRUE(q.Open());
    EXPECT_EQ(q.GetString(1), "O'Brien");
    // Parameter numbers start at 1, as column numbers do.
    EXPECT_FALSE(q.SetParameter(0, 1));
}

TEST_F(WQueryTest, NullReadsAsEmptyTextAndZero) {
    WQuery q(&connection_);
    ASSERT_TRUE(q.Open("select firstname, birthdate_day, weight, surname from person where personid = 2"));
    for (int column : {1, 2, 3}) {
        EXPECT_TRUE(q.IsNull(column));
        EXPECT_EQ(q.GetString(column), "");
        EXPECT_EQ(q.GetLong(column), 0);
    }
    EXPECT_FALSE(q.IsNull(4));
    EXPECT_EQ(q.GetString(4), "Müller");
    EXPECT_TRUE(q.IsNull(0)) << "column numbers start at 1";
    // A column beyond the result also reads as NULL without an assertion or exception, so IsNull
    // cannot tell a wrong column number from a stored NULL.
    EXPECT_TRUE(q.IsNull(5));
}

TEST_F(WQueryTest, FindsColumnsByNameWithoutCase) {
    WQuery q(&connection_);
    ASSERT_TRUE(q.Open("SELECT PERSON.SURNAME, firstname, weight * 2 double_weight FROM DBA.PERSON PERSON "
                       "WHERE PERSON.PERSONID = 1"));
    EXPECT_EQ(q.GetColumnCount(), 3);
    EXPECT_EQ(q.GetColumnName(1), "surname");  // as the table declares it
    EXPECT_EQ(q.GetColumnName(3), "double_weight");
    // A number outside the result gives an empty name, while a name that is not found gives index
    // 0, which is never a valid column number.
    EXPECT_EQ(q.GetColumnName(4), "");
    EXPECT_EQ(q.GetColumnIndex("surname"), 1);
    // A name qualified by its table finds the column too, although the column's reported name has
    // no qualifier.
    EXPECT_EQ(q.GetColumnIndex("person.surname"), 1);
    EXPECT_EQ(q.GetColumnIndex("FIRSTNAME"), 2);
    EXPECT_EQ(q.GetColumnIndex("nosuch"), 0);
    EXPECT_EQ(q.GetString("Surname"), "Meier");
    // The weight 61.5 doubled gives 123, and the value must be a real, because equality compares
    // the type as well.
    EXPECT_EQ(q.GetValue("DOUBLE_WEIGHT"), WDataValue(123.0));
    EXPECT_TRUE(q.IsNull("nosuch"));
}

TEST_F(WQueryTest, ExecuteReportsChangedRowsAndKeepsTheWrittenText) {
    WQuery q(&connection_);
    // In a raw string the compiler leaves \x27 as four characters, so the data layer receives the
    // escape itself. It has to become an apostrophe within the value without ending the SQL
    // literal: the row stores D'Arcy, while GetSQL still returns the text as written.
    const std::string written = R"(update DBA.person set firstname = 'D\x27Arcy' where surname like 'm%')";
    ASSERT_TRUE(q.Execute(written));
    EXPECT_EQ(q.GetSQL(), written);
    EXPECT_EQ(q.GetChangedRows(), 2);
    EXPECT_FALSE(q.IsOpen());
    // The read goes through a second connection, so it also shows that the change was committed by
    // the time Execute returned.
    EXPECT_EQ(rawScalar(file_, "select firstname from person where personid = 2"), "D'Arcy");

    ASSERT_TRUE(q.Execute("insert into person (surname) values ('New')"));
    EXPECT_EQ(q.GetChangedRows(), 1);
    // No key is given, so SQLite assigns the highest existing one plus 1: 3 + 1 = 4.
    EXPECT_EQ(q.GetLastInsertId(), 4);
    ASSERT_TRUE(q.Open("select count(*) from person"));
    // Opening a result resets the count left by the insert, so it must be read before the query is
    // used again.
    EXPECT_EQ(q.GetChangedRows(), 0);
}

TEST_F(WQueryTest, UpdatesTheCurrentRowByItsKey) {
    WQuery q(&connection_);
    ASSERT_TRUE(q.Open("select personid, birthdate, birthdate_day from person order by personid"));
    ASSERT_TRUE(q.MoveNext());
    // The row is found by the key value held in the current row, here personid 2, so the key
    // column has to be part of the result. The columns to write need not be: firstname was not
    // selected and is still updated. Table, key and column names are accepted in any case, and a
    // column may carry its table's name.
    ASSERT_TRUE(q.UpdateCurrentRow("PERSON", "PERSONID", {{"PERSON.BIRTHDATE_DAY", 358}, {"firstname", "Eva"}}));
    EXPECT_EQ(q.GetChangedRows(), 1);
    EXPECT_EQ(q.GetLong("birthdate_day"), 358);  // the held row shows the new value
    EXPECT_EQ(q.GetRowNumber(), 2);
    // Joining both columns, 358 and Eva, checks the two writes with one read.
    EXPECT_EQ(rawScalar(file_, "select birthdate_day || firstname from person where personid = 2"), "358Eva");
    EXPECT_EQ(rawScalar(file_, "select count(*) from person where birthdate_day = 358"), "1");
    ASSERT_TRUE(q.MoveFirst());
    // Only the held copy of row 2 changed; row 1 still has its NULL.
    EXPECT_TRUE(q.IsNull("birthdate_day"));
}

TEST_F(WQueryTest, HoldsValuesOfEveryTypeAsTheyWereRead) {
    WQuery q(&connection_);
    ASSERT_TRUE(q.Open("select personid, surname, firstname, weight, x'00410042', '' "
                       "from person order by personid"));
    ASSERT_EQ(q.GetRowCount(), 3);
    EXPECT_EQ(q.GetValue(1).GetType(), WDataValue::Type::Integer);
    EXPECT_EQ(q.GetValue(2), WDataValue("Meier"));
    EXPECT_EQ(q.GetValue(4).GetType(), WDataValue::Type::Real);
    EXPECT_DOUBLE_EQ(q.GetValue(4).GetDouble(), 61.5);
    // The length 4 is needed because the bytes begin with a NUL; built without it, the expected
    // string would be empty and would not show a truncated read.
    EXPECT_EQ(q.GetString(5), std::string("\0A\0B", 4));  // blobs read as their bytes
    EXPECT_EQ(q.GetValue(6), WDataValue(""));
    ASSERT_TRUE(q.MoveNext());
    EXPECT_EQ(q.GetString(2), "Müller");
    EXPECT_TRUE(q.IsNull(3));
    EXPECT_TRUE(q.IsNull(4));
    // Replaces a held NULL with a text and another with a real, so both the size and the type of
    // the stored values change. The reads that follow check that the rest of this row and the rows
    // around it survive that.
    ASSERT_TRUE(q.UpdateCurrentRow("person", "personid", {{"firstname", "Eva Maria"}, {"weight", 58.25}}));
    EXPECT_EQ(q.GetString(3), "Eva Maria");
    EXPECT_DOUBLE_EQ(q.GetValue(4).GetDouble(), 58.25);
    EXPECT_EQ(q.GetString(2), "Müller");  // the other values of the row stay
    ASSERT_TRUE(q.MoveLast());
    EXPECT_EQ(q.GetString(2), "O'Brien");
    EXPECT_EQ(q.GetValue(4), WDataValue(80.0));  // a real column keeps 80 as a real
    ASSERT_TRUE(q.MoveFirst());
    EXPECT_EQ(q.GetString(3), "Anna");
}

TEST_F(WQueryTest, RefusesUpdatesOfTheCurrentRowThatCannotBeMade) {
    WQuery q(&connection_);
    ASSERT_TRUE(q.Open("select personid, surname from person order by personid"));
    struct Case {
        const char* what;
        std::string table;
        std::string key;
        std::string column;
    };
    // SQLite cannot bind names as parameters, so anything that is not a plain name must be refused
    // rather than run as part of the statement. In the fourth case birthdate is a real column of
    // the table, but the result does not contain it, so there is no key value to find the row
    // with.
    const Case cases[] = {
        {"table with statement text", "person; delete from person", "personid", "surname"},
        {"key column with statement text", "person", "personid or 1=1", "surname"},
        {"column with statement text", "person", "personid", "surname = 'x', firstname"},
        {"key not in the result", "person", "birthdate", "surname"},
        {"no such table", "nosuch", "personid", "surname"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(q.UpdateCurrentRow(c.table, c.key, {{c.column, "X"}})) << c.what;
        EXPECT_FALSE(q.GetErrors().empty()) << c.what;
    }
    EXPECT_FALSE(q.UpdateCurrentRow("person", "personid", {})) << "nothing to update";
    EXPECT_EQ(rawScalar(file_, "select count(*) from person where surname = 'X'"), "0");
    // Three rows remain, so the delete hidden in the table name did not run either.
    EXPECT_EQ(rawScalar(file_, "select count(*) from person"), "3");

    // A row deleted since the result was read is reported, not silently passed over.
    ASSERT_TRUE(WQuery(&connection_).Execute("delete from person where personid = 1"));
    // The held result still stands on person 1 after another query deleted that row. The update
    // then matches nothing, and that counts as failure.
    EXPECT_FALSE(q.UpdateCurrentRow("person", "personid", {{"surname", "X"}}));
    // Moves past the end on purpose: without a current row there is no key to update by, which
    // gives state 24000.
    ASSERT_TRUE(q.MoveLast() && q.MoveNext() == false);
    EXPECT_FALSE(q.UpdateCurrentRow("person", "personid", {{"surname", "X"}})) << "after the last row";
    EXPECT_EQ(q.GetErrors().at(0).SqlState, "24000");
}

TEST_F(WQueryTest, FailedStatementsLeaveAnErrorList) {
    WQuery q(&connection_);
    struct Case {
        const char* sql;
        const char* state;
        int native;
        WDataFunction function;
    };
    // The duplicate key is valid SQL and fails only when it runs, so it reports Execute and the
    // extended native code. The others are stopped while being prepared. Text with a second
    // statement is refused as a whole, even though its first part is valid.
    const Case cases[] = {
        {"insert into person (personid, surname) values (1, 'Twin')", "23000", SQLITE_CONSTRAINT_PRIMARYKEY,
         WDataFunction::Execute},
        {"selec surname from person", "42000", SQLITE_ERROR, WDataFunction::Prepare},
        {"select nosuch from person", "42000", SQLITE_ERROR, WDataFunction::Prepare},
        {"select 1; delete from person", "42000", SQLITE_ERROR, WDataFunction::Prepare},
        {"   ", "42000", SQLITE_ERROR, WDataFunction::Prepare},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(q.Execute(c.sql)) << c.sql;
        // The same query object is used for each case, so a size of one also shows that a new
        // failure replaces the previous list instead of adding to it.
        ASSERT_EQ(q.GetErrors().size(), 1u) << c.sql;
        const WDataError& e = q.GetErrors()[0];
        EXPECT_EQ(e.SqlState, c.state) << c.sql;
        EXPECT_EQ(e.NativeCode, c.native) << c.sql;
        EXPECT_EQ(e.FunctionCode, static_cast<int>(c.function)) << c.sql;
        EXPECT_EQ(e.ErrorCode, -1) << c.sql;
        EXPECT_FALSE(e.Message.empty()) << c.sql;
    }
    EXPECT_EQ(rawScalar(file_, "select count(*) from person"), "3") << "the second statement never ran";

    ASSERT_TRUE(q.Open("select 1"));
    EXPECT_TRUE(q.GetErrors().empty()) << "success clears the list";

    // Without a connection the query reports an error through its list like any other failure, so
    // callers need no separate check.
    WQuery unbound;
    EXPECT_FALSE(unbound.Open("select 1"));
    ASSERT_EQ(unbound.GetErrors().size(), 1u);
    EXPECT_EQ(unbound.GetErrors()[0].SqlState, "08003");
}

TEST_F(WQueryTest, ReusedStatementsFollowSchemaChanges) {
    WQuery q(&connection_);
    ASSERT_TRUE(q.Open("select * from person where personid = 1"));
    EXPECT_EQ(q.GetColumnCount(), 6);
    ASSERT_TRUE(WQuery(&connection_).Execute("alter table person add column info text default 'x'"));
    // The statement text is unchanged, but "select *" now covers one more column. Column count and
    // names must therefore come from the new run, not from what was known when the text was first
    // prepared; here 6 becomes 7.
    ASSERT_TRUE(q.Requery());
    EXPECT_EQ(q.GetColumnCount(), 7);
    EXPECT_EQ(q.GetColumnName(7), "info");
    // The row existed before the column was added, so it reads the column's default.
    EXPECT_EQ(q.GetString("info"), "x");
}

TEST_F(WQueryTest, SingleUseStatementsNeitherTakeNorLeaveACachedOne) {
    // An authorizer that decides by a flag only sees statements while they are prepared: a
    // statement served from the cache passes unseen, one prepared anew is refused.
    bool refuse = false;
    // The authorizer is installed once, before the statements under test are prepared; afterwards
    // only the captured flag changes.
    ASSERT_TRUE(connection_.SetAuthorizer([&refuse](const WDataAccess&) { return !refuse; }));
    const std::string text = "select surname from person where personid = 1";
    WQuery cached(&connection_);
    ASSERT_TRUE(cached.Open(text));
    cached.Close();

    refuse = true;
    EXPECT_TRUE(cached.Open(text)) << "served from the cache";
    cached.Close();
    WQuery single(&connection_);
    single.SetSingleUse(true);
    // The previous Open has just shown that this text is in the cache, so the refusal means the
    // single-use query passed over it and prepared its own.
    EXPECT_FALSE(single.Open(text)) << "prepared for its run, under the authorizer";

    // Run once with the flag off, the single-use text is not cached afterwards.
    refuse = false;
    const std::string other = "select firstname from person where personid = 1";
    ASSERT_TRUE(single.Open(other));
    single.Close();
    refuse = true;
    // A cached copy would have opened here despite the flag, as the first text did.
    EXPECT_FALSE(WQuery(&connection_).Open(other));
    // The authorizer refers to a local variable, while the connection belongs to the fixture and
    // outlives this function, so it is removed before the variable goes.
    connection_.SetAuthorizer(nullptr);
}

TEST_F(WQueryTest, ManyDifferentStatementsOnOneConnectionGiveTheirOwnResults) {
    // More texts than the connection keeps prepared, run twice in turn on two queries.
    WQuery a(&connection_);
    WQuery b(&connection_);
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < 80; ++k) {
            WQuery& q = k % 2 ? a : b;
            // The number is part of the text, which makes 80 different statements; even ones run
            // on b and odd ones on a. The second round asks for each text again after all the
            // others have run.
            ASSERT_TRUE(q.Open("select " + std::to_string(k) + " + personid from person where personid = 3"));
            // Each text has its own answer, for example 5 + 3 = 8 for k = 5, so a statement
            // mistaken for another would show up as a wrong number.
            EXPECT_EQ(q.GetLong(1), k + 3);
        }
    }
    ASSERT_TRUE(a.Open("select surname from person order by personid"));
    // Both queries now hold a result of the same text at once. Moving b to its last row must leave
    // a on its first, so neither cursor nor rows may be shared through the reused statement.
    ASSERT_TRUE(b.Open("select surname from person order by personid"));
    ASSERT_TRUE(b.MoveLast());
    EXPECT_EQ(a.GetString(1), "Meier");
    EXPECT_EQ(b.GetString(1), "O'Brien");
}

}  // namespace

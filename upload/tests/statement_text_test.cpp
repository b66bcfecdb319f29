// The statement of a journal file: the text before the first zero byte, and the count of the
// statements in it as SQLite will see them after the dialect adapter.
#include "upload/statement_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The two inputs with an embedded zero carry the s suffix, which makes a std::string of the
// literal's full length. As plain literals they would be cut at the zero during conversion, and
// the test would pass whatever statementTextOf does.
TEST(StatementText, EndsAtTheFirstZeroByte)
{
    using namespace std::string_literals;
    EXPECT_EQ(upload::statementTextOf("delete from t"), "delete from t");
    EXPECT_EQ(upload::statementTextOf("delete from t\0; drop table t"s), "delete from t");
    // A zero in first place leaves an empty statement. An octal escape takes up to three digits,
    // so text that begins with a digit right after \0 would change the byte itself.
    EXPECT_EQ(upload::statementTextOf("\0delete from t"s), "");
}

TEST(StatementText, CountsStatementsOutsideLiteralsAndComments)
{
    // Only pieces with code in them count, so ";;" gives 0 and a trailing semicolon adds nothing.
    // An unclosed literal runs to the end of the text and takes its semicolon with it, hence 1 in
    // the last row.
    const struct {
        const char* sql;
        int statements;
    } cases[] = {
        {"", 0},
        {"  \n\t ", 0},
        {";;", 0},
        {"-- only a comment", 0},
        {"/* only a comment */ ;", 0},
        {"update t set a = 1", 1},
        {"update t set a = 1;", 1},
        {"update t set a = 1 ;  -- done\n", 1},
        {"insert into t values ('a;b')", 1},
        {"insert into t values ('it''s; fine')", 1},
        {"insert into \"odd;name\" values (1)", 1},
        {"insert into [odd;name] values (1)", 1},
        {"insert into `odd;name` values (1)", 1},
        {"update t set a = 1 /* ; */ where b = 2", 1},
        {"update t set a = 1 -- ; drop table t", 1},
        {"update t set a = 1; drop table t", 2},
        {"update t set a = 1;\ndelete from t", 2},
        {"insert into t values ('x'); delete from t; ", 2},
        {"select 1; select 2; select 3", 3},
        {"insert into t values ('unclosed; delete from t", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(upload::countStatements(c.sql), c.statements) << c.sql;
}

TEST(StatementText, JournalStatementsAreCountedAfterTheirEscapesAreTranslated)
{
    // The journal escapes an apostrophe as \x27: a literal that reads as closed in the
    // original dialect must not hide a second statement, nor seem to end early.
    const struct {
        const char* sql;
        int statements;
    } cases[] = {
        {R"(update address set companyname = 'O\x27Neil; Ltd' where addressid = 1)", 1},
        {R"(update address set info = 'C:\x5Cdir\x5C' where addressid = 1)", 1},
        {R"(update address set info = 'a\\'; delete from address)", 2},
        {R"(update DBA.address set info = 'x' where addressid = 1)", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(upload::countJournalStatements(c.sql), c.statements) << c.sql;
}

TEST(StatementText, CodeOfAStatementLeavesOutCommentsAndLiteralContents)
{
    const struct {
        const char* statement;
        const char* code;
    } cases[] = {
        {"update t set a = 1 where id = 5", "update t set a = 1 where id = 5"},
        {"update t set a = 'x' where 0 /* where id = 5", "update t set a = '' where 0  "},
        {"update t set a = 'x' where 0 -- where id = 5", "update t set a = '' where 0  "},
        {"update t set a = 'it''s /* no comment */' where id = 5", "update t set a = '''' where id = 5"},
        {"update t set a = 1 /* a */ where /* b */ id = 5", "update t set a = 1   where   id = 5"},
        {"update [t] set \"a\" = 2 where id = 5", "update [] set \"\" = 2 where id = 5"},
        {R"(update t set a = 'O\x27Neil -- x' where id = 5)", "update t set a = '''' where id = 5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(upload::journalStatementCode(c.statement), c.code) << c.statement;
}

}  // namespace

// Masking of secret values in the logged text of statements.
#include "base/journal/log_mask.h"

#include <gtest/gtest.h>

#include <algorithm>

using journal::maskSecretValues;

namespace {

// Pairs a statement with the text that may be logged for it, and the tests run such pairs through
// the masking function. Masking yields two things: the statement with its secret values replaced,
// and the list of values it hid. That list is then handed to the scrubbing function, which removes
// the same values from other texts such as a database error. Which values count as secret depends
// on the column name, and the last test checks that decision by itself.
struct Case {
    const char* statement;
    const char* logged;
};

// A value is found by its column: by the name before the operator in an assignment or comparison,
// and by position in an insert, where PASSWORD as third column hides the third value of the row.
TEST(LogMaskTest, HidesSecretColumnValuesInTheShapesTheProgramWrites)
{
    // The mask is the same quoted '***' whatever it replaces, so an unquoted card number shows
    // neither its length nor its type, while NULL stays readable. A masked value runs to the comma
    // or WHERE that ends it outside quotes and parentheses: 'a' || 'b' becomes one mask, and the
    // WHERE inside a subquery does not end it. A literal that is never closed is hidden to the end
    // of the statement.
    const Case cases[] = {
        // changes of a user and of the own password
        {"update kontaktuser set password = 'pbkdf2$abc' where userid = 7",
         "update kontaktuser set password = '***' where userid = 7"},
        {"update kontaktuser set username = 'Eva', password = 'h1', rightownread = 1 where userid = 3",
         "update kontaktuser set username = 'Eva', password = '***', rightownread = 1 where userid = 3"},
        {"insert into kontaktuser (USERID, USERNAME, PASSWORD, RIGHTOWNREAD) values (5, 'Eva', 'h\\x27x', 1 ) ",
         "insert into kontaktuser (USERID, USERNAME, PASSWORD, RIGHTOWNREAD) values (5, 'Eva', '***', 1 ) "},
        // the address page's field saves, quoted and unquoted, with table and owner prefixes
        {"update address set CCARDNUMBER = '4111 1111 1111 1111', datechanged = now() where addressid = 9",
         "update address set CCARDNUMBER = '***', datechanged = now() where addressid = 9"},
        {"update address set ccardnumber = 4111111111111111, datechanged = now() where addressid = 9",
         "update address set ccardnumber = '***', datechanged = now() where addressid = 9"},
        {"UPDATE DBA.ADDRESS SET ADDRESS.\"CCARDVALID\" = '1226' WHERE ADDRESSID = 1",
         "UPDATE DBA.ADDRESS SET ADDRESS.\"CCARDVALID\" = '***' WHERE ADDRESSID = 1"},
        {"update address set [bank_account] = 'DE44 5001' where addressid = 2",
         "update address set [bank_account] = '***' where addressid = 2"},
        {"update address set ccardnumber = NULL, datechanged = now() where addressid = 9",
         "update address set ccardnumber = NULL, datechanged = now() where addressid = 9"},
        // an apostrophe written doubled, a comma and a keyword inside the secret
        {"update kontaktuser set password = 'it''s, where' where userid = 1",
         "update kontaktuser set password = '***' where userid = 1"},
        // an expression, and a subquery whose WHERE belongs to the value
        {"update kontaktuser set password = 'a' || 'b', username = 'x' where userid = 1",
         "update kontaktuser set password = '***', username = 'x' where userid = 1"},
        {"update kontaktuser set password = (select password from kontaktuser where userid = 1) where userid = 2",
         "update kontaktuser set password = '***' where userid = 2"},
        // several rows at once, and comparisons elsewhere in a statement
        {"insert into t (id, pwd) values (1, 'p1'), (2, 'p2')", "insert into t (id, pwd) values (1, '***'), (2, '***')"},
        {"delete from kontaktuser where password = 'old' and userid = 4",
         "delete from kontaktuser where password = '***' and userid = 4"},
        {"update kontaktuser set username = 'x' where password like 'p%'",
         "update kontaktuser set username = 'x' where password like '***'"},
        // values that cannot be matched to named columns are all hidden
        {"insert into kontaktuser values (1, 'Eva', 'hash')", "insert into kontaktuser values ('***', '***', '***')"},
        {"insert into kontaktuser (userid, password) select 2, 'hash'",
         "insert into kontaktuser (userid, password) select '***', '***'"},
        // nothing secret: unchanged, also text that only looks like a column in a literal or comment
        {"update address set companyname = 'password = 1' where addressid = 1",
         "update address set companyname = 'password = 1' where addressid = 1"},
        {"update person set surname = 'Ccardnumber' /* password = 'x' */ where personid = 1",
         "update person set surname = 'Ccardnumber' /* password = 'x' */ where personid = 1"},
        {"insert into person (personid, addressid, defaultperson) values (1, 2, 1 )",
         "insert into person (personid, addressid, defaultperson) values (1, 2, 1 )"},
        {"update kontaktuser set password = 'unterminated", "update kontaktuser set password = '***'"},
    };
    // The whole text is compared, so everything outside the masked values, including letter case
    // and trailing spaces, must come through unchanged.
    for (const Case& c : cases)
        EXPECT_EQ(maskSecretValues(c.statement).text, c.logged) << c.statement;
}

TEST(LogMaskTest, ReportsHiddenValuesSoErrorTextsCanBeScrubbed)
{
    // The doubled apostrophe is SQL's way of writing a single one.
    const auto masked = maskSecretValues("update kontaktuser set password = 'it''s secret' where userid = 1");
    // The list must hold the value as the database sees it, with one apostrophe, because an error
    // text can quote it in that form. Only its presence is checked, so the list may hold further
    // entries.
    EXPECT_NE(std::find(masked.hidden.begin(), masked.hidden.end(), "it's secret"), masked.hidden.end());
    // Only the value is replaced here; the double quotes around it belong to the message and stay.
    EXPECT_EQ(journal::scrubHiddenValues("near \"it's secret\": syntax error", masked.hidden),
              "near \"***\": syntax error");
    // The value ab does not occur in this text, which must come back as it was.
    EXPECT_EQ(journal::scrubHiddenValues("no value is hidden here", {"ab", ""}), "no value is hidden here");
}

TEST(LogMaskTest, KnowsWhichColumnsAreSecret)
{
    // Letter case, a table prefix, brackets and quotes make no difference, and a longer name such
    // as EmailArchive_POP3Password counts as well.
    for (const char* name : {"PASSWORD", "password", "KONTAKTUSER.PASSWORD", "[PASSWORD]", "\"CCARDNUMBER\"",
                             "CCARDVALID", "BANK_ACCOUNT", "EmailArchive_POP3Password", "DBPWD"})
        EXPECT_TRUE(journal::isSecretColumn(name)) << name;
    // Sharing a beginning with a secret column is not enough: BANK_NAME and CCARD_INSTITUT_ID stay
    // readable in the log, and so does PASS.
    for (const char* name : {"USERNAME", "CCARD_INSTITUT_ID", "BANK_NAME", "BANK_CODE", "COMPANYNAME", "PASS"})
        EXPECT_FALSE(journal::isSecretColumn(name)) << name;
}

}  // namespace

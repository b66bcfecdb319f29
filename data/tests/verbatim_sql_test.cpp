// The SQL texts the programs run, as they write them, where no statement function of a library
// builds them (statements built by a function are run by that library's own tests), run through
// the data layer on a database made from the shipped schema and seed plus a few sample rows:
// each must prepare and run, and
// where the sample rows make the answer plain, give it. Inserts (%1!d!, %s, ?) are filled with
// sample values. A few statements use constructs SQLite has no form for ('+' joining texts,
// CONVERT(CHAR(n), x)); for those the table holds the SQLite text the programs must use, marked
// "SQLite form" in its comment.
#include "data/tools/db_build.h"
#include "data/tests/test_support.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/secret/password_hash.h"
#include "platform/win/format_message.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

using testing_support::TempDir;

// FormatMessage and printf inserts, as the programs fill them.
std::string fm(std::string_view pattern, const win::MessageArgs& args) { return win::formatMessage(pattern, args); }
// Printf placeholders take the arguments one after the other, so each value is given once and in
// the order of the text. The numbered inserts of fm can repeat or change places: in "select max
// (%1!s!) from %2!s! where %1!s! >= %3!d!" the first argument appears twice in this part alone. A
// statement must therefore go through the function that matches its style of placeholder.
std::string pf(std::string_view pattern, const win::MessageArgs& args) { return win::formatPrintf(pattern, args); }

// One statement with what is needed to run and judge it. The tables below fill it by position, so
// the order of the fields matters: name, SQL, parameters, expected rows. The last two have
// defaults and may be left out.
struct Statement {
    // Appears in the message of a failed check and has no influence on how the statement runs.
    const char* who;                   // the code that runs it
    std::string sql;                   // filled with sample values
    // The first value belongs to the first '?', and so on. Statements whose values were already
    // written into the text by fm or pf leave this list empty.
    std::vector<WDataValue> params{};  // for the '?' placeholders
    // A query such as "select count(*) ..." or "select max(...)" without GROUP BY returns one row
    // whatever it finds, so a 1 here confirms that it ran but says nothing about the number in it.
    // A 0 is a real expectation, for instance that a consistency check finds nothing to repair.
    int rows = -1;                     // rows a SELECT returns / a change touches; -1 unchecked
};

// Tells run() whether a statement yields rows. It takes the first word, in lower case and without
// leading white space: "SELECT\nactionid, ..." gives "select", "update person ..." gives "update".
// A text that starts with something other than a letter, such as a bracket or an SQL comment,
// leaves the word empty and counts as no query.
bool isSelect(const std::string& sql) {
    // The index is shared by both loops, so the second one goes on where the white space ended.
    // The cast to unsigned char is needed because the character functions are undefined for
    // negative values.
    std::size_t i = 0;
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    // Reading stops at the first character that is not a letter, so a line break or tab after the
    // keyword serves as well as a blank.
    std::string word;
    while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i]))) word += char(std::tolower(sql[i++]));
    return word == "select";
}

// Sample rows beside the seed: two users in two groups, a branch office (10) of a head office
// (11) with persons, history entries, follow-ups and an archived mail.
const char* const kSampleRows = R"SQL(
INSERT INTO KONTAKTGROUP VALUES (2, 'Vertrieb');
INSERT INTO KONTAKTUSER (USERID, USERNAME, PASSWORD, RIGHTOWNREAD, RIGHTOWNEDIT) VALUES (2, 'Meier', 'x', 1, 1);
INSERT INTO GROUP_USER_REL (GROUPID, USERID, PRIMGROUP) VALUES (2, 2, 0);
INSERT INTO ANREDE VALUES (1, 'Herr');
INSERT INTO TITLE VALUES (1, 'Dr.', 'Dr.');
INSERT INTO RANG VALUES (1, 10, 'Leitung');
INSERT INTO FUNCTIONEXTERNAL VALUES (1, 'Einkauf');
INSERT INTO AREA VALUES (1, 'Nord');
INSERT INTO ADDRESSTYPE VALUES (1, 'Kunde');
INSERT INTO REPORTTYPE VALUES (1, 'Telefonat');
INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, DATECREATED, DATECHANGED, COMPANYNAME, STREET, ZIP_STREET, CITY,
                     CCODEID, TYPEID, HEADQUARTERID, STATUSNEW, INFO, WWW)
  VALUES (10, 2, 2, '2024-01-02 08:00:00.000', '2024-01-02 08:00:00.000', 'ACME GmbH', 'Hauptstr. 1', '10115',
          'Berlin', 1, 1, 11, 1, 'Stammkunde', 'www.acme.de');
INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, DATECREATED, DATECHANGED, COMPANYNAME, CITY, ISHEADQUARTER)
  VALUES (11, 1, 1, '2024-01-03 09:00:00.000', '2024-01-03 09:00:00.000', 'Zentrale AG', 'Wien', 1);
INSERT INTO ADDR_HEADQUARTER_REL VALUES (11);
INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, TITLEID, REFID, RANGID, FUNCID, FIRSTNAME, SURNAME, SALUTTEXT,
                    PHONE1, EMAIL, FREEFIELD1, BIRTHDATE, BIRTHDATE_REMIND, INFO)
  VALUES (100, 10, 1, 1, 1, 1, 1, 'Max', 'Muster', 'Sehr geehrter Herr Dr. Muster', '030 123', 'max@acme.de',
          'm.muster@web.de', '1970-03-05', 1, 'Ansprechpartner');
INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, FIRSTNAME, SURNAME) VALUES (101, 10, 0, 'Erika', 'Beispiel');
INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, FIRSTNAME, SURNAME) VALUES (110, 11, 1, 'Anna', 'Haupt');
INSERT INTO REPORT (REPORTID, ADDRESSID, PERSONID, TYPEID, USERID, DATECREATED, DATECHANGED, REPORTTEXT, FILENAME,
                    ATTACHMENT)
  VALUES (200, 10, 100, NULL, 2, '2024-02-01 10:00:00.000', '2024-02-01 10:00:00.000', 'Erstkontakt', 'notiz.txt',
          '78DAF348CCC9C957084FCD29E10200175F03B7');
INSERT INTO REPORT (REPORTID, ADDRESSID, PERSONID, TYPEID, USERID, DATECREATED, DATECHANGED, REPORTTEXT)
  VALUES (201, 10, 101, 1, 1, '2024-02-02 11:00:00.000', '2024-02-02 11:00:00.000', 'Angebot');
INSERT INTO NEXTACTIONS (ACTIONID, ADDRESSID, RYTHM, IMPORTANCE, KONTAKTUSER, KONTAKTGROUP, DATEACTION, DATECREATED,
                         ACTIONTEXT)
  VALUES (300, 10, 1, 1, 2, NULL, '2024-03-01 09:00:00.000', '2024-02-01 10:00:00.000', 'Nachfassen');
INSERT INTO NEXTACTIONS (ACTIONID, ADDRESSID, RYTHM, IMPORTANCE, KONTAKTUSER, KONTAKTGROUP, DATEACTION, DATECREATED,
                         DATEDONE, DONEBYUSER, ACTIONTEXT)
  VALUES (301, 10, 3, 2, NULL, 2, '2024-01-15 09:00:00.000', '2024-01-01 10:00:00.000', '2024-01-15 12:00:00.000', 2,
          'Erledigt');
INSERT INTO EmailHeaderField VALUES (600, 'FROM'), (601, 'TO'), (602, 'CC');
INSERT INTO EmailAdr VALUES (500, 'max@acme.de'), (501, 'info@zentrale.at');
INSERT INTO email VALUES (400, '2024-04-01 12:00:00.000', 'Hallo', '<p>Hallo</p>', '<abc@acme.de>', 'Anfrage');
INSERT INTO EmailAdrRel VALUES (400, 500, 600), (400, 501, 601);
)SQL";

// A database from the shipped sources with the sample rows, opened through the data layer.
// Each statement runs in its own transaction, rolled back afterwards, so every statement sees
// the same rows.
class VerbatimSql : public ::testing::Test {
protected:
    // Goes in three steps: build the database file with the same function the tool sources
    // provide, change its rows through a plain SQLite handle, then open it through the data layer.
    // googletest calls this before each test, so changes made by one test cannot reach another. A
    // failed ASSERT here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        const std::string path = dir_.file("qortarvo_database.DB");
        // Both files come from the source folder, whose macro has to end with a slash. A file that
        // cannot be read gives an empty text, and the build below then has no KONTAKTUSER table or
        // no user 1 to give the hash to.
        const auto schema = testing_support::readFile(std::string(RUR_SOURCE_DIR) + "data/schema/address.sql");
        // The tests lean on the seed as well as on the sample rows. It brings the administrator as
        // user 1 and, in the lookup tables, a row with id 0 whose name is a single blank. Several
        // counts below include that row: two titles are the blank one and "Dr.".
        const auto seed = testing_support::readFile(std::string(RUR_SOURCE_DIR) + "data/schema/seed.sql");
        std::string error;
        // The build needs a non-empty hash and a user 1 in the seed; without either it refuses and
        // leaves no file. The password itself plays no part in the statements below.
        ASSERT_TRUE(dbsource::buildAddressDatabase(path, schema, seed, secret::HashPassword("admin", 1000), error))
            << error;
        {
            // The handle lives in its own block, so it is closed before the data layer opens the
            // same file. Left open, it would be a second connection to the database while the
            // tests write to it.
            testing_support::Db raw(path);
            // The sample rows bring their own lists in place of the shipped starter set.
            ASSERT_EQ(raw.exec("DELETE FROM ANREDE WHERE REFID > 1000; DELETE FROM TITLE WHERE TITLEID > 1000;"
                               "DELETE FROM REPORTTYPE WHERE TYPEID > 1000; DELETE FROM ADDRESSTYPE WHERE TYPEID > 1000;"
                               "DELETE FROM COUNTRYCODE WHERE CCODEID > 1000;"),
                      "");
            // Runs the whole script in one call. SQLite stops at the first failing statement, and
            // its message then shows up as the difference from the empty text.
            ASSERT_EQ(raw.exec(kSampleRows), "");
        }
        // Read and write access is needed because most of the tests change rows, even though the
        // changes are rolled back.
        connect(path, WTransaction::AccessMode::ReadWrite);
    }

    // Opens a file through the data layer and makes it the connection that run() uses. Assigning a
    // new object destroys the previous one, so a test can move to another database in the middle,
    // as the one for the message and post-code files does.
    void connect(const std::string& path, WTransaction::AccessMode mode) {
        transaction_ = std::make_unique<WTransaction>();
        // File and access mode are set before Connect, which takes no arguments of its own.
        transaction_->SetDatabaseFile(path);
        transaction_->SetAccessMode(mode);
        ASSERT_TRUE(transaction_->Connect()) << path;
        // Turned off so that a change stays inside an open transaction. The Rollback after each
        // statement depends on it: with automatic commits a deleted user or report would be gone
        // for the statements that follow.
        ASSERT_TRUE(transaction_->SetAutoCommit(false));
    }

    // Runs the statements one by one, each with a fresh query object, and checks success and,
    // where given, the number of rows. The checks are EXPECT and not ASSERT, so one failing
    // statement is reported with its name and text and the rest of the table still runs. Because
    // of the rollback at the end of the loop, the order within a table has no influence on the
    // results.
    void run(const std::vector<Statement>& statements) {
        for (const auto& s : statements) {
            WQuery query(transaction_.get());
            query.SetSQL(s.sql);
            // Parameters are numbered from 1, as in SQLite, while the vector starts at 0.
            for (std::size_t i = 0; i < s.params.size(); ++i) query.SetParameter(int(i + 1), s.params[i]);
            const bool select = isSelect(s.sql);
            // Statements that yield rows go through Open, the others through Execute. The same
            // choice decides below which count is compared.
            const bool ok = select ? query.Open() : query.Execute();
            // The message is fetched before Close and Rollback, while the query still stands as
            // the statement left it. Only the first error is shown, and an empty list gives an
            // empty text.
            const std::string why = query.GetErrors().empty() ? "" : query.GetErrors().front().Message;
            EXPECT_TRUE(ok) << s.who << ": " << why << "\n" << s.sql;
            // A failed statement was already reported above, so its row count is not checked as
            // well. A negative expectation means that the number is left open.
            if (ok && s.rows >= 0) {
                // For a change this is the number of rows the WHERE clause reached, whether or not
                // their values differ afterwards. Clearing the default mark at address 10 counts
                // 2, although one of the two persons did not have it.
                EXPECT_EQ(select ? query.GetRowCount() : query.GetChangedRows(), s.rows) << s.who << "\n" << s.sql;
            }
            // The result is closed first, so no query is still reading when its transaction is
            // rolled back.
            query.Close();
            // Gives the next statement the original rows again. "KontaktUser delete user" removes
            // user 2, and statements after it, such as the password change, still expect to find
            // that user.
            transaction_->Rollback();
        }
    }

    // Declared before the connection, so it is destroyed after it: the database is closed by the
    // time the folder is removed.
    TempDir dir_;
    // Held by pointer because connect() replaces the whole object when a test changes to another
    // file. Queries are given the raw pointer and must not outlive the connection.
    std::unique_ptr<WTransaction> transaction_;
};

// Many of these texts use things SQLite does not have itself: the owner prefix "DBA." without a
// database of that name, and functions such as MONTH(), DAY() and Today(*). They are run through
// WQuery and not through the plain handle because the data layer has to make them work.
TEST_F(VerbatimSql, StartupLoginAndUserStatementsRun) {
    // The counts follow from seed and sample rows. There are two users, the administrator and
    // Meier. Of three groups, user 2 belongs to group 2 and group 0 is excluded, which leaves one
    // to join. Three persons exist, of whom one has a birth date. The id range for client 120 runs
    // from 120 × 16777216 + 1 = 2013265921 up to, but not including, 121 × 16777216 = 2030043136.
    // No sample mail address lies in it, yet max() still returns its one row, holding NULL.
    run({
        {"Contact::Contact_Create (database version)", "select NumVal from configinfo where tagname = 'DBVERSION'", {}, 1},
        {"AboutBox::query_about_dbversion", "SELECT  CONFIGINFO.NUMVAL\nFROM DBA.CONFIGINFO CONFIGINFO\nWHERE tagname   = 'DBVERSION'\n", {}, 1},
        {"Login::query_login",
         "SELECT  KONTAKTUSER.USERNAME, KONTAKTUSER.PASSWORD, KONTAKTUSER.RIGHTOWNREAD, KONTAKTUSER.RIGHTOWNEDIT, "
         "KONTAKTUSER.RIGHTOWNCREATE, KONTAKTUSER.RIGHTOWNDELETE, KONTAKTUSER.RIGHTOWNEXTRACT, KONTAKTUSER.RIGHTGROUPREAD, "
         "KONTAKTUSER.RIGHTGROUPEDIT, KONTAKTUSER.RIGHTGROUPCREATE, KONTAKTUSER.RIGHTGROUPDELETE, KONTAKTUSER.RIGHTGROUPEXTRACT, "
         "KONTAKTUSER.RIGHTALLREAD, KONTAKTUSER.RIGHTALLEDIT, KONTAKTUSER.RIGHTALLCREATE, KONTAKTUSER.RIGHTALLDELETE, "
         "KONTAKTUSER.RIGHTALLEXTRACT, KONTAKTUSER.USERID\nFROM DBA.KONTAKTUSER KONTAKTUSER\n", {}, 2},
        {"Login::query_groups", "SELECT  GROUPUSERREL.GROUPID\nFROM DBA.GROUP_USER_REL GROUPUSERREL\nWHERE userid  = ?\n ORDER BY primgroup", {1}, 1},
        {"KontaktUser::query_user",
         "SELECT  KONTAKTUSER.USERID, KONTAKTUSER.USERNAME, KONTAKTUSER.PASSWORD, KONTAKTUSER.SURNAME, KONTAKTUSER.FIRSTNAME, "
         "KONTAKTUSER.PHONE, KONTAKTUSER.FAX, KONTAKTUSER.EMAIL, KONTAKTUSER.RIGHTOWNREAD, KONTAKTUSER.RIGHTOWNEDIT, "
         "KONTAKTUSER.RIGHTOWNCREATE, KONTAKTUSER.RIGHTOWNDELETE, KONTAKTUSER.RIGHTOWNEXTRACT, KONTAKTUSER.RIGHTGROUPREAD, "
         "KONTAKTUSER.RIGHTGROUPEDIT, KONTAKTUSER.RIGHTGROUPCREATE, KONTAKTUSER.RIGHTGROUPDELETE, KONTAKTUSER.RIGHTGROUPEXTRACT, "
         "KONTAKTUSER.RIGHTALLREAD, KONTAKTUSER.RIGHTALLEDIT, KONTAKTUSER.RIGHTALLCREATE, KONTAKTUSER.RIGHTALLDELETE, "
         "KONTAKTUSER.RIGHTALLEXTRACT\nFROM DBA.KONTAKTUSER KONTAKTUSER ORDER BY USERNAME\n", {}, 2},
        {"KontaktUser::query_checkusername", "SELECT  KONTAKTUSER.USERNAME, KONTAKTUSER.USERID\nFROM DBA.KONTAKTUSER KONTAKTUSER\nWHERE KONTAKTUSER.USERNAME  like ?\n", {"administrator"}, 1},
        {"KontaktUser::query_user_group",
         "SELECT  KONTAKTGROUP.GROUPID, KONTAKTGROUP.GROUPNAME\nFROM DBA.KONTAKTGROUP KONTAKTGROUP\nWHERE groupid    not in (select groupid from group_user_rel where userid = ?) AND not (groupid = 0) \nORDER BY KONTAKTGROUP.GROUPNAME\n", {2}, 1},
        {"KontaktUser::query_user_group_rel",
         "SELECT  KONTAKTGROUP.GROUPID, KONTAKTGROUP.GROUPNAME\nFROM DBA.KONTAKTGROUP KONTAKTGROUP, DBA.GROUP_USER_REL \nWHERE ( kontaktgroup.groupid   = group_user_rel.groupid )  AND group_user_rel.userid   = ?\n ORDER BY primgroup ASC", {2}, 1},
        {"KontaktUser::query_user_checknreports", "select count (*) from report where userid = ?", {2}, 1},
        {"KontaktUser::query_user_checknaddress", "select count(*) from address where userid = ?", {2}, 1},
        {"KontaktUser add user",
         fm("insert into kontaktuser (USERID, USERNAME, PASSWORD, RIGHTOWNREAD, RIGHTOWNEDIT, RIGHTOWNCREATE, RIGHTOWNDELETE, "
            "RIGHTGROUPREAD, RIGHTGROUPEDIT, RIGHTGROUPDELETE, RIGHTALLREAD, RIGHTALLEDIT, RIGHTALLDELETE) values (%1!d!, '%2!s!', "
            "'%3!s!', %4!d!, %5!d!, %6!d!, %7!d!, %8!d!, %9!d!, %10!d!, %11!d!, %12!d!, %13!d! ) ",
            {3, "Schulz", "pbkdf2-sha256$1000$AAAAAAAAAAAAAAAAAAAAAA==$x", 1, 1, 1, 0, 1, 0, 0, 0, 0, 0}), {}, 1},
        {"KontaktUser change user",
         fm("update kontaktuser set username = '%1!s!', password = '%2!s!', rightownread = %3!d!, rightownedit = %4!d!, "
            "rightowncreate = %5!d!, rightowndelete = %6!d!, rightgroupread = %7!d!, rightgroupedit = %8!d!, rightgroupdelete = "
            "%9!d!, rightallread = %10!d!, rightalledit = %11!d!, rightalldelete = %12!d! where userid = %13!d! ",
            {"Meier", "h", 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 2}), {}, 1},
        {"KontaktUser hand over reports", fm("update report set userid = %1!d! where userid = %2!d!", {1, 2}), {}, 1},
        {"KontaktUser hand over addresses", fm("update address set userid = %1!d!, groupid = %3!d! where userid = %2!d!", {1, 2, 1}), {}, 1},
        {"KontaktUser delete memberships", fm("delete from group_user_rel where userid = %1!d!", {2}), {}, 1},
        {"KontaktUser delete user", fm("delete from kontaktuser where UserId = %1!d!", {2}), {}, 1},
        {"KontaktUser join group", fm("insert into group_user_rel (groupid, userid) values (%1!d!, %2!d!)", {1, 2}), {}, 1},
        {"KontaktUser leave group", fm("delete from group_user_rel where groupid = %1!d! and userid = %2!d!", {2, 2}), {}, 1},
        {"ChangePassword::query_chgpwd_user", "SELECT  KONTAKTUSER.USERID,\nKONTAKTUSER.PASSWORD\nFROM DBA.KONTAKTUSER KONTAKTUSER\nWHERE userid  like ?\n", {2}, 1},
        {"ChangePassword OK", fm("update kontaktuser set password = '%1!s!' where userid = %2!d!", {"h", 2}), {}, 1},
        {"Contact::GetNextId", fm("select max (%1!s!) from %2!s! where %1!s! >= %3!d! and %1!s! < %4!d!", {"addressid", "address", 1, 16777216}), {}, 1},
        {"Contact::GetNextId (client 120)", fm("select max (%1!s!) from %2!s! where %1!s! >= %3!d! and %1!s! < %4!d!", {"EmailAdrID", "EmailAdr", 2013265921, 2030043136}), {}, 1},
        {"AddressForm::query_address_newaddressid", "SELECT  max(addressid)+1\nFROM DBA.ADDRESS ADDRESS", {}, 1},
        {"Contact::query_checknextaction",
         "select count (actionid) from nextactions\nwhere\ndatedone is null\n AND ( (nextactions.kontaktuser = ?) OR "
         "(nextactions.kontaktgroup = ? and not nextactions.kontaktgroup is NULL) OR (nextactions.kontaktgroup is NULL AND "
         "nextactions.kontaktuser is NULL) ) AND Date(dateaction) <= Today(*) \n\n", {2, 2}, 1},
        {"Contact::CheckBirthdays (reset)", "update person set birthdate_day = NULL", {}, 3},
        {"Contact::CheckBirthdays", "select birthdate, birthdate_day, birthdate_remind from person where not (birthdate is NULL) order by MONTH(birthdate), DAY(birthdate)", {}, 1},
        {"Contact::query_types", "SELECT ADDRESSTYPE.TYPEID, ADDRESSTYPE.TYPENAME FROM DBA.ADDRESSTYPE ADDRESSTYPE ORDER BY ADDRESSTYPE.TYPENAME", {}, 2},
        {"Contact::query_countrycode", "SELECT  COUNTRYCODE.CCODEID, COUNTRYCODE.CODE\nFROM DBA.COUNTRYCODE COUNTRYCODE\nORDER BY CODE", {}, 4},
        {"Contact::GetSalutation (letter title)", fm("select titletextaddr from title where titleid = %1!u!", {1u}), {}, 1},
    });
}

// The checking queries and the repairs stand in one table although the sample data is consistent:
// a query that finds nothing has still been prepared and run, and each repair names a row that
// exists, so its count shows that its WHERE clause works.
TEST_F(VerbatimSql, ConsistencyCheckStatementsRun) {
    // An expected 0 means that there is nothing to repair: both addresses have persons and a
    // default person, and reports 200 and 201 belong to persons of their own address. The added
    // person gets its id inside the insert, as the highest id plus one, here 110 + 1 = 111. The
    // texts with umlauts show that characters beyond ASCII pass through the formatting into the
    // statement.
    run({
        {"Dbcheck persons missing", "select addressid from address where not addressid in (select addressid from person)", {}, 0},
        {"Dbcheck add person", fm("insert into person (personid, addressid, defaultperson) values ((select max(personid)+1 from person), %1!d!, %2!d! )", {10, 1}), {}, 1},
        {"Dbcheck default missing", "select addressid from address where not addressid in (select addressid from person where defaultperson = 1)", {}, 0},
        {"Dbcheck report address", "select reportid, addressid from report where not addressid = (select addressid from person where person.personid = report.personid)", {}, 0},
        {"Dbcheck delete report", fm("delete from report where reportid = %1!d!", {200}), {}, 1},
        {"Dbcheck salutations", "select personid, titleid, anrede.reftext, surname, saluttext from person, anrede where (person.refid = anrede.refid or (person.refid is null and anrede.refid = null)) ", {}, 1},
        {"Dbcheck write salutation", fm("update person set saluttext = '%1!s!' where personid = %2!d!", {"Sehr geehrter Herr Muster", 100}), {}, 1},
        {"Dbcheck rank values", "update rang set rangvalue = 0 where rangvalue is NULL", {}, 0},
        {"Dbcheck address texts", "select addressid, companyname, street, city, addressline2 from address", {}, 2},
        {"Dbcheck companyname", fm("update address set companyname = '%1!s!' where addressid = %2!d!", {"ACME", 10}), {}, 1},
        {"Dbcheck street", fm("update address set street = '%1!s!' where addressid = %2!d!", {"Weg 2", 10}), {}, 1},
        {"Dbcheck city", fm("update address set city = '%1!s!' where addressid = %2!d!", {"Köln", 10}), {}, 1},
        {"Dbcheck addressline2", fm("update address set addressline2 = '%1!s!' where addressid = %2!d!", {"z. Hd.", 10}), {}, 1},
        {"Dbcheck person texts", "select personid, surname, firstname, saluttext from person", {}, 3},
        {"Dbcheck surname", fm("update person set surname = '%1!s!' where personid = %2!d!", {"Müller", 100}), {}, 1},
        {"Dbcheck firstname", fm("update person set firstname = '%1!s!' where personid = %2!d!", {"Jörg", 100}), {}, 1},
        {"Dbcheck empty company names", "update address set companyname = NULL where not companyname is NULL and length (companyname) = 0", {}, 0},
    });
}

// Covers what the address page reads to show an address, the lists for its selection fields, and
// the statements that store a single field. Column names are filled in like values, so one pattern
// serves many fields: "%3!s! = %1!s!" becomes "typeid = NULL". Such a reference value stands
// without quotes, which is why the word NULL can take the place of a number.
TEST_F(VerbatimSql, AddressPageStatementsRun) {
    // Lists without sample rows, such as categories or company sizes, return the single blank row
    // with id 0, and those with one sample row return two. The clipboard query joins that row 0
    // wherever a reference is NULL, so an address without country or title is not lost. New ids
    // such as 12 and 120 are unused. Address 12 has been rolled back when person 120 is inserted
    // for it, so the insert has to work without the address being there. Of the two follow-ups at
    // address 10, one is still open.
    run({
        {"AddressForm::query_address_display",
         "SELECT  USERNAME, DATECREATED, DATECHANGED, AREAID, CUSTOMERNO, COMPANYNAME, TITLEID, REFID, PERSON.SURNAME, "
         "PERSON.FIRSTNAME, SALUTTEXT, STREET, POSTBOX, ZIP_POSTBOX, CCODEID, ZIP_STREET, CITY, COUNTY, VATNO, PHONE1, PHONE2, "
         "PERSON.FAX, PERSON.MOBILE, PERSON.EMAIL, WWW, TYPEID, CATEGORYID, SIZEID, HEADQUARTERID, ISHEADQUARTER, BRANCHID, "
         "INTERESTGROUPID1, INTERESTGROUPID2, ABC_ID, STATUSNEW, STATUSMAILING, STATUSACTIVE, STATUSMAILINGONCE, ADDRESS.INFO, "
         "PRIVATE, ADDRESS.ADDRESSLINE2,\nADDRESS.BANK_ACCOUNT, ADDRESS.BANK_CODE, ADDRESS.BANK_NAME, ADDRESS.CCARD_INSTITUT_ID, "
         "ADDRESS.CCARDNUMBER, ADDRESS.CCARDVALID,  ADDRESS.ADDR_FREESELECTION1_ID, ADDRESS.ADDR_FREESELECTION2_ID, "
         "ADDRESS.ADDR_FREESELECTION3_ID, ADDRESS.FREEFIELD1, ADDRESS.FREEFIELD2, ADDRESS.FREEFIELD3,\nPERSON.PERSONID, "
         "(select groupname from kontaktgroup where kontaktgroup.groupid = address.groupid) GROUPNAME    \nFROM ADDRESS "
         "LEFT OUTER JOIN KONTAKTUSER ON ADDRESS.USERID  = KONTAKTUSER.USERID, PERSON\nWHERE \tADDRESS.ADDRESSID  = ?   \nAND "
         "\tADDRESS.ADDRESSID  = PERSON.ADDRESSID AND \nPERSON.DEFAULTPERSON  = 1\n", {10}, 1},
        {"AddressForm::query_address_title", "SELECT  TITLE.TITLEID,  TITLE.TITLETEXT\nFROM DBA.TITLE TITLE\nORDER BY TITLE.TITLETEXT\n", {}, 2},
        {"AddressForm::query_address_salutation", "SELECT  ANREDE.REFID, ANREDE.REFTEXT\nFROM DBA.ANREDE ANREDE\nORDER BY REFTEXT\n", {}, 2},
        {"AddressForm::query_address_defaultpersonid", "SELECT  PERSONID\nFROM PERSON PERSON\nWHERE ADDRESSID  = ? AND DEFAULTPERSON  = 1\n", {10}, 1},
        {"AddressForm::query_address_category", "SELECT  ADDRESSCATEGORY.CATEGORYID, ADDRESSCATEGORY.CATEGORYNAME\nFROM DBA.ADDRESSCATEGORY ADDRESSCATEGORY\nORDER BY ADDRESSCATEGORY.CATEGORYNAME\n", {}, 1},
        {"AddressForm::query_address_headquarter", "SELECT  ADDRHEADQUARTERREL.ADDRESSID, ADDRESS.COMPANYNAME\nFROM DBA.ADDR_HEADQUARTER_REL ADDRHEADQUARTERREL, DBA.ADDRESS ADDRESS\nWHERE ADDRHEADQUARTERREL.ADDRESSID  = ADDRESS.ADDRESSID\nORDER BY ADDRESS.COMPANYNAME\n", {}, 1},
        {"AddressForm::query_address_companysize", "SELECT  COMPANYSIZE.SIZEID, COMPANYSIZE.SIZEVALUE\nFROM DBA.COMPANYSIZE COMPANYSIZE\nORDER BY COMPANYSIZE.SIZEVALUE\n", {}, 1},
        {"AddressForm::query_address_branch", "SELECT  BRANCHE.BRANCHID, BRANCHE.BRANCHNAME\nFROM DBA.BRANCHE BRANCHE\nORDER BY BRANCHE.BRANCHID\n", {}, 1},
        {"AddressForm::query_address_interest", "SELECT  INTERESTGROUP.INTERESTGROUPID, INTERESTGROUP.INTERESTNAME\nFROM DBA.INTERESTGROUP INTERESTGROUP\nORDER BY INTERESTGROUP.INTERESTNAME\n", {}, 1},
        {"AddressForm::query_address_abc", "SELECT  ABCGROUP.ABC_ID, ABCGROUP.ABC_NAME\nFROM DBA.ABC_GROUP ABCGROUP\nORDER BY ABCGROUP.ABC_NAME\n", {}, 1},
        {"AddressForm::query_address_area", "SELECT  AREA.AREAID, AREA.AREANAME\nFROM DBA.AREA AREA\nORDER BY AREA.AREANAME\n", {}, 2},
        {"AddressForm::query_address_nextaction",
         "SELECT  date(nextactions.dateaction), nextactions.actionid, \n\t(select username from kontaktuser where userid = "
         "nextactions.kontaktuser) username  , \n\t(select groupname from kontaktgroup where groupid = nextactions.kontaktgroup) "
         "groupname\nFROM nextactions nextactions\nWHERE ( addressid  = ? )  and nextactions.datedone  is NULL\nORDER BY "
         "nextactions.dateaction\n", {10}, 1},
        {"AddressForm::query_address_clipboard",
         "SELECT  \n\tADDRESS.COMPANYNAME, \n\tADDRESS.ADDRESSLINE2, \n\tANREDE.REFTEXT, \n\tTITLE.TITLETEXT, \n\tPERSON.FIRSTNAME, "
         "\n\tPERSON.SURNAME, \n\tPERSON.ADDRESSLINE2, \n\tADDRESS.STREET, \n\tADDRESS.ZIP_STREET, \n\tADDRESS.CITY, "
         "\n\tCOUNTRYCODE.COUNTRY,\n\tADDRESS.POSTBOX,\n\tADDRESS.ZIP_POSTBOX,\n\tPERSON.FAX\nFROM \n\tDBA.ADDRESS ADDRESS, "
         "\n\tDBA.PERSON PERSON, \n\tDBA.TITLE TITLE, \n\tDBA.ANREDE ANREDE, \n\tDBA.COUNTRYCODE COUNTRYCODE\nWHERE "
         "\n\taddress.addressid = person.addressid \n    AND (PERSON.REFID   = ANREDE.REFID OR (person.refid is NULL AND "
         "anrede.refid = 0))\n    AND (PERSON.TITLEID = TITLE.TITLEID OR (person.titleid is NULL and title.titleid = 0))  \n"
         "    AND (ADDRESS.CCODEID = COUNTRYCODE.CCODEID OR (address.ccodeid is null and countrycode.ccodeid =0))  \n    AND "
         "not PERSON.DEFAULTPERSON = 0\nAND ADDRESS.ADDRESSID = ?\n", {10}, 1},
        {"AddressForm::query_address_ccard_institut", "SELECT  CCARDINSTITUT.CCARD_INSTITUT_ID, CCARDINSTITUT.CCARD_INSTITUT_NAME\nFROM DBA.CCARD_INSTITUT CCARDINSTITUT\nORDER BY CCARDINSTITUT.CCARD_INSTITUT_NAME\n", {}, 1},
        {"AddressForm::query_address_selfield1", "SELECT  ADDRFREESELECTION1.ADDR_FREESELECTION1_ID, ADDRFREESELECTION1.ADDR_FREESELECTION1_NAME\nFROM DBA.ADDR_FREESELECTION1 ADDRFREESELECTION1\nORDER BY ADDRFREESELECTION1.ADDR_FREESELECTION1_NAME\n", {}, 1},
        {"AddressForm::query_address_selfield2", "SELECT  ADDRFREESELECTION2.ADDR_FREESELECTION2_ID, ADDRFREESELECTION2.ADDR_FREESELECTION2_NAME\nFROM DBA.ADDR_FREESELECTION2 ADDRFREESELECTION2\nORDER BY ADDRFREESELECTION2.ADDR_FREESELECTION2_NAME\n", {}, 1},
        {"AddressForm::query_address_selfield3", "SELECT  ADDRFREESELECTION3.ADDR_FREESELECTION3_ID, ADDRFREESELECTION3.ADDR_FREESELECTION3_NAME\nFROM DBA.ADDR_FREESELECTION3 ADDRFREESELECTION3\nORDER BY ADDRFREESELECTION3.ADDR_FREESELECTION3_NAME\n", {}, 1},
        {"AddressForm new address", fm("insert into address (addressid, userid, groupid, datecreated, datechanged, statusnew, ccodeid) values (%1!d!, %2!d!, %3!d!, now(), now(), 1, %4!s! )", {12, 2, 2, "NULL"}), {}, 1},
        {"AddressForm new default person", fm("insert into person (personid, addressid, defaultperson) values (%1!d!, %2!d!, %3!d! )", {120, 12, 1}), {}, 1},
        {"AddressForm field save (text)", pf("update address set %s = '%s', datechanged = now() where addressid = %d", {"companyname", "ACME \xE2\x82\xAC AG", 10}), {}, 1},
        {"AddressForm field save (person text)", pf("update person set %s = '%s' where personid = %d", {"firstname", "Maxi", 100}), {}, 1},
        {"AddressForm field save (date changed)", pf("update address set datechanged = now() where addressid = %d", {10}), {}, 1},
        {"AddressForm field save (reference)", fm("update address set %3!s! = %1!s!, datechanged = now() where addressid = %2!d!", {"NULL", 10, "typeid"}), {}, 1},
        {"AddressForm field save (person reference)", fm("update person set %3!s! = %1!s! where personid = %2!d!", {"1", 100, "titleid"}), {}, 1},
        {"AddressForm field save (date changed)", fm("update address set datechanged = now() where addressid = %1!d!", {10}), {}, 1},
        {"AddressForm salutation", pf("update person set saluttext = '%s' where personid = %d", {"Sehr geehrter Herr Dr. Muster", 100}), {}, 1},
        {"GrantAllSingleAdressDialog::query_address", "SELECT  ADDRESS.COMPANYNAME, PERSON.SURNAME, PERSON.FIRSTNAME\nFROM DBA.ADDRESS ADDRESS, DBA.PERSON PERSON\nWHERE address.addressid  = person.addressid AND person.defaultperson  > 0 AND address.addressid  = ?\n", {10}, 1},
        {"GrantAddressDialog::query_users", "SELECT  KONTAKTUSER.USERID, KONTAKTUSER.USERNAME\nFROM DBA.KONTAKTUSER KONTAKTUSER\nORDER BY KONTAKTUSER.USERNAME\n", {}, 2},
        {"AddressStatus all", "select count (addressid) from address", {}, 1},
        {"SearchForm::GrantAddress all, no group", fm("update address set userid = %1!u!, groupid = NULL where addressid = %2!u!", {1u, 10u}), {}, 1},
        {"SearchForm::GetAddressIDList (with a search's FROM part)",
         "select distinct address.addressid  from address, person where address.addressid = person.addressid and person.defaultperson = 1", {}, 2},
        {"ImportCSV new address", fm("insert into address (addressid, userid, groupid, datecreated, datechanged, statusnew) values (%1!d!, %2!d!, %3!d!, now(), now(), 1 )", {13, 2, 2}), {}, 1},
    });
}

// The same eight patterns serve all four status columns, since the column name is an insert. A
// flag that was never set may be NULL, so "not set" is asked as "= 0 or is null" and "set" as "!=
// 0 and not is null"; together the two conditions cover each address exactly once.
TEST_F(VerbatimSql, AddressStatusStatementsRunForEveryFlag) {
    for (const char* flag : {"statusnew", "statusmailing", "statusactive", "statusmailingonce"}) {
        // Adds the name of the column to the message of a failed check, because the statement
        // names are the same in all four rounds.
        SCOPED_TRACE(flag);
        // The counting queries return one row each, whatever the count. The updates are left
        // unchecked: the sample rows set STATUSNEW for address 10 and no other flag, so the number
        // of rows reached differs from flag to flag. The two "selected" counts get their id list
        // joined on after formatting, and the "10, 11)" added there closes the bracket that the
        // pattern leaves open.
        run({
            {"AddressStatus all set", fm("select count (addressid) from address where %1!s! != 0 and not %1!s! is null", {flag}), {}, 1},
            {"AddressStatus all reset", fm("select count (addressid) from address where %1!s! = 0 or %1!s! is null", {flag}), {}, 1},
            {"AddressStatus selected set", fm("select count (addressid) from address where (%1!s! != 0 and not %1!s! is null) and addressid in (", {flag}) + "10, 11)", {}, 1},
            {"AddressStatus selected reset", fm("select count (addressid) from address where (%1!s! = 0 or %1!s! is null) and addressid in (", {flag}) + "10, 11)", {}, 1},
            {"AddressStatus set for all", fm("update address set %1!s! = 1, datechanged = now() where %1!s! = 0 or %1!s! is null", {flag}), {}, -1},
            {"AddressStatus reset for all", fm("update address set %1!s! = 0, datechanged = now() where %1!s! != 0 and not %1!s! is null", {flag}), {}, -1},
            {"AddressStatus set for the result", fm("update address set %1!s! = 1, datechanged = now() where (%1!s! = 0 or %1!s! is null) and addressid in (%2!s!) ", {flag, "10, 11"}), {}, -1},
            {"AddressStatus reset for the result", fm("update address set %1!s! = 0, datechanged = now() where (%1!s! != 0 and not %1!s! is null) and addressid in (%2!s!) ", {flag, "10, 11"}), {}, -1},
        });
    }
}

// Besides the person page this covers the dialogs reached from it: deleting a person who has
// reports, letter titles, ranks and countries. Changes that belong together, such as clearing the
// old default person and setting the new one, are checked as separate statements. The second one
// therefore finds the data as if the first had not run.
TEST_F(VerbatimSql, PersonPageStatementsRun) {
    // Address 10 has the persons 100, the default one, and 101, who wrote report 201. Handing over
    // looks up the default person at the address of 101 and finds 100, so one report changes its
    // person. Person 101 has neither salutation nor title and still appears in the clipboard
    // query, through the rows with id 0. The list of ABC_GROUP is expected empty because its one
    // row has a blank name, which the condition "!= ' '" hides. The rank and country lists hide
    // their row 0 in a similar way.
    run({
        {"PersonForm::query_person_display", "SELECT  PERSONID, RANGID, FUNCID, TITLEID, REFID, SURNAME, FIRSTNAME, DEFAULTPERSON, PHONE1, PHONE2, FAX, MOBILE, EMAIL, SALUTTEXT, INFO, DATE(BIRTHDATE), BIRTHDATE_REMIND, PERS_FREESELECTION1_ID, FREEFIELD1, ADDRESSLINE2\nFROM DBA.PERSON \nWHERE PERSONID    = ?\n", {100}, 1},
        {"PersonForm::query_person_grid (design form)", "SELECT  PERSON.PERSONID, PERSON.FIRSTNAME, PERSON.SURNAME, PERSON.PHONE1, PERSON.EMAIL, PERSON.MOBILE\nFROM DBA.PERSON PERSON\nWHERE PERSON.ADDRESSID   = ?\n", {10}, 2},
        {"PersonForm::query_person_rang", "SELECT  RANG.RANGID, RANG.RANGTEXT\nFROM DBA.RANG RANG\nORDER BY RANG.RANGVALUE\n", {}, 2},
        {"PersonForm::query_person_func", "SELECT  FUNCTIONEXTERNAL.FUNCID, FUNCTIONEXTERNAL.FUNCNAME\nFROM DBA.FUNCTIONEXTERNAL FUNCTIONEXTERNAL\nORDER BY FUNCTIONEXTERNAL.FUNCNAME\n", {}, 2},
        {"PersonForm::query_person_freeselection", "SELECT  PERSFREESELECTION1.PERS_FREESELECTION1_ID, PERSFREESELECTION1.PERS_FREESELECTION1_NAME\nFROM DBA.PERS_FREESELECTION1 PERSFREESELECTION1\nORDER BY PERSFREESELECTION1.PERS_FREESELECTION1_NAME\n", {}, 1},
        {"PersonForm::query_person_mainpersonid", "SELECT  PERSON.PERSONID\nFROM DBA.PERSON PERSON\nWHERE defaultperson  = 1 AND PERSON.ADDRESSID  = ?\n", {10}, 1},
        // SQLite form: '+' joining texts becomes '||'.
        {"PersonForm::query_person_company", "SELECT  '  '||ADDRESS.COMPANYNAME CNAME\nFROM DBA.ADDRESS ADDRESS\nWHERE addressid    = ?\n", {10}, 1},
        // SQLite form: '+' joining texts becomes '||'.
        {"PersonForm::query_person_mainperson", "SELECT  '  ' || PERSON.SURNAME || ', ' || PERSON.FIRSTNAME\nFROM DBA.PERSON PERSON\nWHERE defaultperson  = 1 AND addressid  = ?", {10}, 1},
        {"PersonForm::query_person_clipboard",
         "SELECT  \n\tADDRESS.COMPANYNAME, \n\tADDRESS.ADDRESSLINE2, \n\tANREDE.REFTEXT, \n\tTITLE.TITLETEXT, \n\tPERSON.FIRSTNAME, "
         "\n\tPERSON.SURNAME, \n\tPERSON.ADDRESSLINE2, \n\tADDRESS.STREET, \n\tADDRESS.ZIP_STREET, \n\tADDRESS.CITY, "
         "\n\tCOUNTRYCODE.COUNTRY,\n\tADDRESS.POSTBOX,\n\tADDRESS.ZIP_POSTBOX,\n\tPERSON.FAX\nFROM \n\tDBA.ADDRESS ADDRESS, "
         "\n\tDBA.PERSON PERSON, \n\tDBA.TITLE TITLE, \n\tDBA.ANREDE ANREDE, \n\tDBA.COUNTRYCODE COUNTRYCODE\nWHERE "
         "\n\taddress.addressid = person.addressid \n    AND (PERSON.REFID   = ANREDE.REFID OR (person.refid is NULL AND "
         "anrede.refid = 0))\n    AND (PERSON.TITLEID = TITLE.TITLEID OR (person.titleid is NULL and title.titleid = 0))  \n"
         "    AND (ADDRESS.CCODEID = COUNTRYCODE.CCODEID OR (address.ccodeid is null and countrycode.ccodeid =0))  \n    AND "
         "PERSON.PERSONID   = ?\n", {101}, 1},
        {"PersonForm new person", fm("insert into person (personid, addressid, defaultperson) values (%1!d!, %2!d!, %3!d! )", {102, 10, 0}), {}, 1},
        {"PersonForm default person 1", fm("update person set defaultperson = 0 where addressid = %1!d!", {10}), {}, 2},
        {"PersonForm default person 2", fm("update person set defaultperson = 1 where personid = %1!d!", {101}), {}, 1},
        {"PersonReportDelete delete", fm("delete from report where personid = %1!d!", {101}), {}, 1},
        {"PersonReportDelete hand over", fm("update report set personid = (select personid from person where not (defaultperson = 0) and addressid = (select addressid from person where personid = %1!d!)) where personid = %1!d!", {101}), {}, 1},
        {"PersonForm delete", fm("delete from person where personid = %1!d!", {101}), {}, 1},
        {"PersonForm::query_person_update", fm("select firstname, surname, defaultperson from person where person.personid = %1!d!", {101}), {}, 1},
        {"PersonForm::query_person_update (reports)", fm("select count (reportid) from report where personid = %1!d!", {101}), {}, 1},
        {"PersonForm move", fm("update person set addressid = %1!d! where personid = %2!d!", {11, 101}), {}, 1},
        {"PersonForm move: reports stay", fm("update report set personid = (select personid from person where addressid = %1!d! and defaultperson = 1) where addressid = %2!d! and personid = %3!d!", {10, 10, 101}), {}, 1},
        {"PersonForm move: reports follow", fm("update report set addressid = %1!d! where personid = %2!d!", {11, 101}), {}, 1},
        {"PersonForm birthdate cleared", fm("update person set birthdate = NULL where personid = %1!d!", {100}), {}, 1},
        {"PersonForm birthdate", fm("update person set birthdate = '%1!s!' where personid = %2!d!", {"1980-12-24", 100}), {}, 1},
        {"PersonReportDelete::query_perrepdel", "SELECT  PERSON.SURNAME, PERSON.FIRSTNAME, PERSON.DEFAULTPERSON,  (select count(report.reportid) from dba.report report where report.personid = person.personid) countrep\nFROM DBA.PERSON PERSON\nWHERE PERSON.PERSONID      = ?\n", {100}, 1},
        {"DetailDialogTitle::query_salutletter", "SELECT  TITLE.TITLETEXTADDR\nFROM DBA.TITLE TITLE\nWHERE TITLE.TITLEID  = ?\n", {1}, 1},
        {"DetailDialogTitle::SaveLetterTitle", fm("update %1!s! set titletextaddr = '%2!s!' where %3!s! = %4!u!", {"TITLE", "Dr.", "TITLEID", 1u}), {}, 1},
        {"DetailDialogTitle::SaveLetterTitle (empty)", fm("update %1!s! set titletextaddr = %2!s! where %3!s! = %4!u!", {"TITLE", "NULL", "TITLEID", 1u}), {}, 1},
        {"DetailDialog1 list (design form)", "SELECT  ABC_ID, ABC_NAME FROM ABC_GROUP WHERE ABC_NAME  != ' ' ORDER BY ABC_NAME\n", {}, 0},
        // SQLite form: CONVERT(CHAR(5), x) becomes CAST(x AS TEXT) and '+' becomes '||'.
        {"PersonRang list", "SELECT  rangid, CAST(RANGVALUE AS TEXT)||REPEAT(' ',7-LENGTH(CAST(RANGVALUE AS TEXT)))||RANGTEXT DISPSTRING\nFROM DBA.RANG RANG\nWHERE rangid   != 0\nORDER BY RANGVALUE\n", {}, 1},
        {"PersonRang add", fm("insert into RANG (RANGID, RANGVALUE, RANGTEXT) values ( %3!d!, %1!d!, '%2!s!')", {20, "Assistenz", 2}), {}, 1},
        {"PersonRang modify", fm("update RANG set RANGVALUE = %1!d!, RANGTEXT = '%2!s!' where rangid = %3!d!", {15, "Leitung", 1}), {}, 1},
        {"PersonRang delete", fm("delete from rang where RANGID = %1!d!", {1}), {}, 1},
        // SQLite form: '+' joining texts becomes '||'.
        {"AddressCountryCode list", "SELECT  CCODEID, CODE, COUNTRY,\nCODE || REPEAT (' ', 5 - LENGTH (CODE)) || COUNTRY ListBoxString\nFROM DBA.COUNTRYCODE COUNTRYCODE\nWHERE CODE != ' '\nORDER BY CODE, COUNTRY\n", {}, 3},
        {"AddressCountryCode add", fm("insert into COUNTRYCODE (CCODEID, CODE, COUNTRY) values ( %1!d!, '%2!s!', '%3!s!')", {4, "I", "Italien"}), {}, 1},
        {"AddressCountryCode modify", fm("update COUNTRYCODE set CODE = '%1!s!', country = '%2!s!' where CCODEID = %3!d!", {"DE", "Deutschland", 1}), {}, 1},
        {"AddressCountryCode delete", fm("delete from COUNTRYCODE WHERE CCODEID =%1!d!", {3}), {}, 1},
        {"AddressCountryCode::CheckDefaultCountryCode", "SELECT CCODEID FROM DBA.COUNTRYCODE COUNTRYCODE WHERE CCODEID = 1", {}, 1},
    });
}

// SQLite's '+' adds numbers, so a text joined with '+' would come back as 0 without an error:
// the SQLite forms above must give the texts the pages show.
TEST_F(VerbatimSql, SqliteFormsGiveTheJoinedTexts) {
    // One query with its parameters and the text expected in one column of its first row.
    struct Case {
        std::string sql;
        std::vector<WDataValue> params;
        // Counted from 1, as GetString takes it: in the rank list column 1 is the id and column 2
        // the joined text.
        int column;
        std::string text;
    };
    // The padding lines up the second part in a list box. Rank value 10 has two characters, so 7 -
    // 2 = 5 blanks follow before "Leitung"; the country code "A" has one, so 5 - 1 = 4 blanks
    // follow before the country. CAST comes first because the rank value is a number and its
    // length is meant as text. The country list has several rows, and the ORDER BY makes "A" the
    // first.
    const std::vector<Case> cases = {
        {"SELECT  '  '||ADDRESS.COMPANYNAME CNAME\nFROM DBA.ADDRESS ADDRESS\nWHERE addressid    = ?\n", {10}, 1, "  ACME GmbH"},
        {"SELECT  '  ' || PERSON.SURNAME || ', ' || PERSON.FIRSTNAME\nFROM DBA.PERSON PERSON\nWHERE defaultperson  = 1 AND addressid  = ?", {10}, 1, "  Muster, Max"},
        {"SELECT  PERSON.PERSONID, PERSON.SURNAME||', '||PERSON.FIRSTNAME NAME\nFROM DBA.PERSON PERSON\nWHERE ADDRESSID   = ?\n", {11}, 2, "Haupt, Anna"},
        {"SELECT  rangid, CAST(RANGVALUE AS TEXT)||REPEAT(' ',7-LENGTH(CAST(RANGVALUE AS TEXT)))||RANGTEXT DISPSTRING\nFROM DBA.RANG RANG\nWHERE rangid   != 0\nORDER BY RANGVALUE\n", {}, 2, "10     Leitung"},
        {"SELECT  CCODEID, CODE, COUNTRY,\nCODE || REPEAT (' ', 5 - LENGTH (CODE)) || COUNTRY ListBoxString\nFROM DBA.COUNTRYCODE COUNTRYCODE\nWHERE CODE != ' '\nORDER BY CODE, COUNTRY\n", {}, 4, "A    Österreich"},
    };
    for (const auto& c : cases) {
        // These queries bypass run() because it checks counts and not values. They change nothing,
        // so there is nothing to roll back.
        WQuery query(transaction_.get());
        query.SetSQL(c.sql);
        for (std::size_t i = 0; i < c.params.size(); ++i) query.SetParameter(int(i + 1), c.params[i]);
        // A failed Open ends the test, since there would be no row for GetString to read.
        ASSERT_TRUE(query.Open()) << c.sql;
        // The value is read directly after Open, without a step to a first row, so the query has
        // to stand on it already.
        EXPECT_EQ(query.GetString(c.column), c.text) << c.sql;
    }
}

// Every list of the lookup-list editors, as table, id column and name column.
struct LookupList {
    // Table and column names cannot be bound as parameters, so they are written into the statement
    // text. They have to be plain identifiers, and here they come from the constant table below.
    const char* table;
    const char* idColumn;
    // The column shown in the list. The seed's row with id 0 holds a single blank in it, which the
    // list query filters out and the import query looks for.
    const char* nameColumn;
};

// These tables have in common that a row can be added from an id and one name alone. Ranks and
// countries are left out because their editors also write a value or a code; those statements are
// run with the person page. TITLE is included with its list text, while its letter form is saved
// by a statement of its own there.
const std::vector<LookupList> kLookupLists = {
    {"KONTAKTGROUP", "GROUPID", "GROUPNAME"},
    {"ADDRESSTYPE", "TYPEID", "TYPENAME"},
    {"ADDRESSCATEGORY", "CATEGORYID", "CATEGORYNAME"},
    {"COMPANYSIZE", "SIZEID", "SIZEVALUE"},
    {"ABC_GROUP", "ABC_ID", "ABC_NAME"},
    {"BRANCHE", "BRANCHID", "BRANCHNAME"},
    {"INTERESTGROUP", "INTERESTGROUPID", "INTERESTNAME"},
    {"CCARD_INSTITUT", "CCARD_INSTITUT_ID", "CCARD_INSTITUT_NAME"},
    {"ADDR_FREESELECTION1", "ADDR_FREESELECTION1_ID", "ADDR_FREESELECTION1_NAME"},
    {"ADDR_FREESELECTION2", "ADDR_FREESELECTION2_ID", "ADDR_FREESELECTION2_NAME"},
    {"ADDR_FREESELECTION3", "ADDR_FREESELECTION3_ID", "ADDR_FREESELECTION3_NAME"},
    {"AREA", "AREAID", "AREANAME"},
    {"TITLE", "TITLEID", "TITLETEXT"},
    {"ANREDE", "REFID", "REFTEXT"},
    {"FUNCTIONEXTERNAL", "FUNCID", "FUNCNAME"},
    {"PERS_FREESELECTION1", "PERS_FREESELECTION1_ID", "PERS_FREESELECTION1_NAME"},
    {"REPORTTYPE", "TYPEID", "TYPENAME"},
};

// Runs the editor's list, add, modify and delete patterns, and the lookup used by the import, on
// each table above. This shows that the names in the table fit the schema and that an insert with
// id and name alone is accepted everywhere.
TEST_F(VerbatimSql, LookupListEditorStatementsRunOnEveryList) {
    for (const auto& list : kLookupLists) {
        // The statement names repeat for each list, so the table name is added to the message of a
        // failed check.
        SCOPED_TRACE(list.table);
        // Modify and delete work on row 0, because the seed gives every one of these tables that
        // row, and the import query then finds it by its blank name. That only works because the
        // delete has been rolled back in between. The new row uses the unused id 77, and its name
        // has the apostrophe written as \x27, so that no bare quote ends the SQL text early. The
        // list count stays open since the tables hold different numbers of rows.
        run({
            {"DetailDialog1 list shape", std::string("SELECT ") + list.idColumn + ", " + list.nameColumn + " FROM " + list.table + " WHERE " + list.nameColumn + " != ' ' ORDER BY " + list.nameColumn, {}, -1},
            {"DetailDialog1 add", fm("insert into %1!s! (%2!s!, %3!s!) values (%4!d!, '%5!s!')", {list.table, list.idColumn, list.nameColumn, 77, "O\\x27Neill & Co"}), {}, 1},
            {"DetailDialog1 modify", fm("update %1!s! set %2!s! = '%3!s!' where %4!s! = %5!d!", {list.table, list.nameColumn, "neu", list.idColumn, 0}), {}, 1},
            {"DetailDialog1 delete", fm("delete from %1!s! where %2!s! = %3!d!", {list.table, list.idColumn, 0}), {}, 1},
            {"ImportCSV::GetRURDetailID", fm("select %1!s! from %2!s! where %3!s! like '%4!s!'", {list.idColumn, list.table, list.nameColumn, " "}), {}, 1},
        });
    }
}

// The queries join the row with id 0 where a reference is NULL, so a lookup table that has lost
// this row would make addresses or persons vanish from their results. This test runs both parts of
// the repair: looking for the row and putting it back.
TEST_F(VerbatimSql, NoneRowRepairRunsOnEveryLookupTable) {
    // Upper and lower case are mixed in these names, which makes no difference to SQLite. Unlike
    // the editor lists above, this one includes ranks, countries and the report selection table,
    // since they have a row 0 too.
    const std::vector<std::pair<const char*, const char*>> tables = {
        {"abc_group", "abc_id"}, {"ADDRESSCATEGORY", "CATEGORYID"}, {"addresstype", "typeid"}, {"anrede", "refid"},
        {"area", "areaid"}, {"branche", "branchid"}, {"companysize", "sizeid"}, {"COUNTRYCODE", "ccodeid"},
        {"FUNCTIONEXTERNAL", "funcid"}, {"INTERESTGROUP", "INTERESTGROUPID"}, {"KONTAKTGROUP", "GROUPID"},
        {"RANG", "RANGID"}, {"REPORTTYPE", "TYPEID"}, {"TITLE", "TITLEID"}, {"ccard_institut", "ccard_institut_id"},
        {"addr_freeselection1", "addr_freeselection1_id"}, {"addr_freeselection2", "addr_freeselection2_id"},
        {"addr_freeselection3", "addr_freeselection3_id"}, {"pers_freeselection1", "pers_freeselection1_id"},
        {"rep_freeselection1", "rep_freeselection1_id"},
    };
    for (const auto& [table, id] : tables) {
        SCOPED_TRACE(table);
        // Run on its own, this confirms that the seed brought exactly one row with id 0. run()
        // also rolls back, so the steps below start from the unchanged table.
        run({{"Contact::menu_eng_DbCheck_Click (look)", fm("select * from %1!s! where %2!s! = 0", {table, id}), {}, 1}});
        // The repair inserts only into a table without the row: take it away first.
        WQuery remove(transaction_.get());
        // Has to succeed, or the insert below would meet the existing row. It is not followed by a
        // rollback, because the insert must see the table without the row: both statements share
        // one transaction.
        ASSERT_TRUE(remove.Execute(fm("delete from %1!s! where %2!s! = 0", {table, id})));
        WQuery repair(transaction_.get());
        // Gives the id and nothing else, so the schema must let all other columns of these tables
        // be omitted. A NOT NULL column without a default would make the repair fail.
        EXPECT_TRUE(repair.Execute(fm("insert into %1!s! (%2!s!) values (0)", {table, id})));
        EXPECT_EQ(repair.GetChangedRows(), 1);
        // These two queries do not go through run(), so the rollback is done here. It brings back
        // the seed's row with its blank name in place of the bare one.
        transaction_->Rollback();
    }
}

// Follows the history page, the follow-up page and their lists. The follow-up grid is put together
// from a fixed query, a filter for user and group, and a date condition with the order; the joined
// text is run as a whole, so a missing blank between the parts would show up as a syntax error.
TEST_F(VerbatimSql, HistoryFollowUpAndBirthdayStatementsRun) {
    // Report 200 has no type and is kept in the grid through type row 0, so both reports of
    // address 10 appear. Follow-up 300 is open, belongs to user 2 and was due in March 2024, so
    // the condition "up to today" holds. Follow-up 301 is done, which leaves it out of the grid
    // and makes it the one row that "delete completed" removes. Two date patterns are in use:
    // "repeat" writes the numbers as they are, while "postpone" pads them, so 2024, 6, 3 becomes
    // 2024-06-03. Apostrophe and backslash in the saved text are written as \x27 and \x5C.
    run({
        {"ReportForm::query_report_display", "SELECT  REPORT.REPORTID, REPORT.ADDRESSID, REPORT.PERSONID, REPORT.TYPEID, REPORT.DATECREATED, REPORT.DATECHANGED, REPORT.REPORTTEXT, KONTAKTUSER.USERNAME,\nREPORT.FILENAME\nFROM DBA.REPORT REPORT LEFT OUTER JOIN DBA.KONTAKTUSER KONTAKTUSER ON REPORT.USERID  =  KONTAKTUSER.USERID\nWHERE reportid   = ?\n", {200}, 1},
        {"ReportForm::query_report_type", "SELECT  REPORTTYPE.TYPEID, REPORTTYPE.TYPENAME\nFROM DBA.REPORTTYPE REPORTTYPE ORDER BY REPORTTYPE.TYPENAME ASC\n", {}, 2},
        // SQLite form: '+' joining texts becomes '||'.
        {"ReportForm::query_report_person", "SELECT  PERSON.PERSONID, PERSON.SURNAME||', '||PERSON.FIRSTNAME NAME\nFROM DBA.PERSON PERSON\nWHERE ADDRESSID   = ?\n", {10}, 2},
        {"ReportForm::query_report_defaultperson", "SELECT  PERSON.PERSONID\nFROM DBA.PERSON PERSON\nWHERE defaultperson  = 1 AND addressid  = ?\n", {10}, 1},
        {"ReportForm::query_report_attachment", "SELECT  REPORT.ATTACHMENT\nFROM DBA.REPORT REPORT\nWHERE reportid  = ?\n", {200}, 1},
        // SQLite form of the grid's design statement: '+' joining texts becomes '||'.
        {"ReportForm::query_report_grid (design form)",
         "SELECT  REPORT.REPORTID, 1, 1, 1, reporttype.typename Type,\nreport.datecreated created,\nreport.datechanged changed,\n"
         "person.surname || ', ' || person.firstname Contact,\n(select username from kontaktuser where userid = report.userid) "
         "Owner,\nreport.nextactiontext Action,\n"
         "report.nextactiondate ActionDate\nFROM DBA.REPORT REPORT, DBA.REPORTTYPE REPORTTYPE, DBA.PERSON PERSON"
         "\nWHERE \nREPORT.PERSONID  = PERSON.PERSONID \nAND (REPORT.TYPEID  = "
         "REPORTTYPE.TYPEID or (report.typeid is NULL and reporttype.typeid = 0))\nand report.addressid = ?", {10}, 2},
        {"ReportForm field save", pf("update report set %s = '%s', UserID = %d, datechanged = now() where reportid = %d", {"reporttext", "Text mit \\x27Apostroph\\x27 und \\x5C", 2, 200}), {}, 1},
        {"ReportForm field save (value)", fm("update report set %3!s! = %1!s!, userid = %4!d!, datechanged = now() where reportid = %2!d!", {"'2024-02-03 09:30:00.000'", 200, "datecreated", 2}), {}, 1},
        {"ReportForm new entry", fm("insert into report (reportid, addressid, userid, personid, datecreated, datechanged) values (%1!d!, %2!d!, %3!d!, %4!d!, now(), now())", {202, 10, 2, 100}), {}, 1},
        {"ReportForm delete", fm("delete from report where reportid = %1!d!", {201}), {}, 1},
        {"ReportForm attach", pf("update report set attachment = '%s', UserID = %d, datechanged = now() where reportid = %d", {"78DAF348CCC9C957084FCD29E10200175F03B7", 2, 201}), {}, 1},
        {"ReportForm damaged attachment", fm("update report set filename = NULL, attachment = NULL where reportid = %1!d!", {200}), {}, 1},
        {"ReportForm remove attachment", pf("update report set attachment = NULL, filename = NULL, UserID = %d, datechanged = now() where reportid = %d", {2, 200}), {}, 1},
        {"SearchForm serial-letter history entry", fm("insert into report (reportid, addressid, userid, personid, datecreated, datechanged, REPORTTEXT, TYPEID) values (%1!d!, %2!d!, %3!d!, %4!d!, now(), now(), '%5!s!', %6!s!)", {203, 10, 2, 100, "Serienbrief", "NULL"}), {}, 1},
        {"NextAction::query_nextaction_grid (design form, filters, order)",
         "SELECT\nactionid, address.addressid, person.personid, 1,\nnextactionrythm.text_e Actiontype,\nnextactionimport.text_e "
         "Importance,\naddress.companyname Company,\nperson.surname Name,\ndate (nextactions.dateaction) Action_Date,\n(select "
         "username from kontaktuser where userid = nextactions.kontaktuser) User_Name,\n(select groupname from kontaktgroup where "
         "groupid = nextactions.kontaktgroup) User_Group,\ndate (nextactions.datecreated) created,\ndate (nextactions.datedone) "
         "done\n\n FROM \nnextactions,\nnextactionrythm,\nnextactionimport,\naddress,\nperson\nWHERE\naddress.addressid = "
         "nextactions.addressid AND\nperson.personid = (select personid from person persons where persons.addressid = "
         "nextactions.addressid and persons.defaultperson <> 0) AND\nnextactionrythm.rythmid = rythm AND\n"
         "nextactionimport.importance = nextactions.importance"
         " AND datedone is NULL" +
             fm(" AND ( (nextactions.kontaktuser = %1!d!)   OR (nextactions.kontaktgroup = %2!d! and not nextactions.kontaktgroup "
                "is NULL)   OR (nextactions.kontaktgroup is NULL AND nextactions.kontaktuser is NULL) )", {2, 2}) +
             " AND Date(dateaction) <= Today(*)  order by date(nextactions.dateaction) asc, nextactions.importance asc",
         {}, 1},
        {"NextAction::query_nextaction_display",
         "SELECT\n  NEXTACTIONS.actionid, \n  NEXTACTIONS.rythm, \n  NEXTACTIONS.kontaktuser, \n  NEXTACTIONS.kontaktgroup, \n  "
         "Date (NEXTACTIONS.dateaction) DateDateAction, \n  Date (NEXTACTIONS.datecreated) DateDateCreated, \n  Date "
         "(NEXTACTIONS.datedone) DateDateDone, \n  (select username from kontaktuser where userid = NEXTACTIONS.donebyuser) "
         "donebyusername, \n  NEXTACTIONS.importance, \n  NEXTACTIONS.actiontext, \n  (select COMPANYNAME from address where "
         "address.addressid = nextactions.addressid) companyname, \n  (select FIRSTNAME from person person1 where person1.addressid "
         "= nextactions.addressid and person1.defaultperson <> 0) firstname,\n  (select SURNAME from person person2 where "
         "person2.addressid = nextactions.addressid and person2.defaultperson <> 0) surname,\n  addressid,\n  (select groupid from "
         "address where address.addressid = nextactions.addressid) groupid,\n  (select userid from address where address.addressid "
         "= nextactions.addressid) userid\nFROM \n  dba.NEXTACTIONS\nWHERE \n  NEXTACTIONS.actionid  = ?", {301}, 1},
        {"NextAction::query_nextaction_rythm", "SELECT  NEXTACTIONRYTHM.rythmid, NEXTACTIONRYTHM.text_d, NEXTACTIONRYTHM.text_e\nFROM DBA.NEXTACTIONRYTHM NEXTACTIONRYTHM\n", {}, 5},
        {"NextAction::query_nextaction_importance", "SELECT  NEXTACTIONIMPORT.importance, NEXTACTIONIMPORT.text_d, NEXTACTIONIMPORT.text_e\nFROM DBA.NEXTACTIONIMPORT NEXTACTIONIMPORT\n", {}, 3},
        {"NextAction::query_nextaction_kontaktuser", "SELECT  KONTAKTUSER.USERID, KONTAKTUSER.USERNAME\nFROM DBA.KONTAKTUSER KONTAKTUSER\n", {}, 2},
        {"NextAction::query_nextaction_kontaktgroup", "SELECT  KONTAKTGROUP.GROUPID, KONTAKTGROUP.GROUPNAME\nFROM DBA.KONTAKTGROUP KONTAKTGROUP\n", {}, 3},
        {"NextAction text save", fm("update nextactions set %3!s! = '%1!s!', datecreated = now() where actionid = %2!d!", {"neu", 300, "actiontext"}), {}, 1},
        {"NextAction date cleared", fm("update nextactions set dateaction = NULL where actionid = %1!d!", {300}), {}, 1},
        {"NextAction date", fm("update nextactions set dateaction = '%1!s!' where actionid = %2!d!", {"2024-05-01 00:00:00.000", 300}), {}, 1},
        {"NextAction list value", fm("update nextactions set %3!s! = %1!s! where actionid = %2!d!", {"2", 300, "importance"}), {}, 1},
        {"NextAction no group", fm("update nextactions set kontaktgroup = NULL where actionid = %1!d!", {301}), {}, 1},
        {"NextAction no user", fm("update nextactions set kontaktuser = NULL where actionid = %1!d!", {300}), {}, 1},
        {"NextAction reopen", fm("update nextactions set datedone = NULL, donebyuser = NULL where actionid = %1!d!", {301}), {}, 1},
        {"NextAction repeat", fm("update nextactions set dateaction = '%2!d!-%3!d!-%4!d!' where actionid = %1!d!", {300, 2024, 12, 24}), {}, 1},
        {"NextAction done", fm("update nextactions set datedone = now(), donebyuser = %2!d! where actionid = %1!d!", {300, 2}), {}, 1},
        {"NextAction postpone", fm("update nextactions set dateaction = '%1!04d!-%2!02d!-%3!02d!' where actionid = %4!d!", {2024, 6, 3, 300}), {}, 1},
        {"NextAction new", fm("insert into nextactions (actionid, addressid, rythm, datecreated, dateaction, kontaktuser) values ( %1!d!, %2!s!, %3!d!, now(), now(), %4!d!) ", {302, "NULL", 1, 2}), {}, 1},
        {"NextAction new text", fm("update nextactions set actiontext = '%1!s!' where actionid = %2!d!", {"Anrufen", 300}), {}, 1},
        {"NextAction delete", fm("delete from nextactions where actionid = %1!d!", {300}), {}, 1},
        {"NextAction delete completed", "delete from nextactions where not (datedone is NULL)", {}, 1},
        {"AddressForm::GetNextActionThread", "SELECT  date(nextactions.dateaction), nextactions.actionid, \n\t(select username from kontaktuser where userid = nextactions.kontaktuser) username  , \n\t(select groupname from kontaktgroup where groupid = nextactions.kontaktgroup) groupname\nFROM nextactions nextactions\nWHERE ( addressid  = ? )  and nextactions.datedone  is NULL\nORDER BY nextactions.dateaction", {10}, 1},
    });
}

// A mail is stored in four tables: the mail, the addresses, the header fields, and one relation
// row for each address in a field. The list query goes the other way and collects the addresses of
// each field with list(), a function SQLite does not have and the data layer has to provide.
// Patterns with %1!u! are given unsigned values such as 400u.
TEST_F(VerbatimSql, MailArchiveStatementsRun) {
    // The date of the saved mail is padded part by part: 2024, 5, 6, 7, 8, 9 becomes '2024-05-06
    // 07:08:09.000'. Mail 400 has two relation rows, one for the sender field 600 and one for the
    // recipient field 601, so deleting its relations counts 2. In the list query the id 500 is
    // given twice and the mail still comes once, because IN asks for membership. Where two fm()
    // results are joined, each part numbers its inserts from %1 again. The search for '%muster%'
    // finds its person through FREEFIELD1, not EMAIL.
    run({
        {"Email::CheckMessageID", "select emailid from email where MessageID = '<abc@acme.de>'", {}, 1},
        {"Email::Save",
         "insert into email (emailid, createdate, text_ascii, text_html, messageid, subject) values (" +
             fm("%1!u!", {401u}) + ", " +
             fm("'%1!04d!-%2!02d!-%3!02d! %4!02d!:%5!02d!:%6!02d!.000'", {2024, 5, 6, 7, 8, 9}) +
             ", 'Text', '<p>Text</p>', '<def@host>', 'Betreff')", {}, 1},
        {"Email::Save relation", fm("insert into EmailAdrRel (EmailID, EmailAdrID, EmailHeaderFieldID) values (%1!u!, %2!u!, %3!u!)", {400u, 500u, 602u}), {}, 1},
        {"Email::GetHeaderFieldID", fm("select EmailHeaderFieldID from EmailHeaderField where HeaderField like '%1!s!'", {"from"}), {}, 1},
        {"Email::GetHeaderFieldID new", fm("insert into EmailHeaderField (EmailHeaderFieldID, HeaderField) values (%1!u!, '%2!s!')", {603u, "BCC"}), {}, 1},
        {"Email::GetEmailAddrID new", fm("insert into emailadr (emailadrid, adresse) values (%1!u!, '%2!s!')", {502u, "neu@host.de"}), {}, 1},
        {"EmailForm::query_email_company", "SELECT  '  '||ADDRESS.COMPANYNAME CNAME\nFROM DBA.ADDRESS ADDRESS\nWHERE addressid    = ?\n", {10}, 1},
        {"EmailForm::query_email_emailaddrlist", "SELECT  PERSONID, EMAIL, FREEFIELD1, SURNAME, FIRSTNAME\nFROM DBA.PERSON PERSON\nWHERE ADDRESSID   = ?\n", {10}, 2},
        {"EmailForm::query_email_emailadrid", "SELECT  EmailAdr.EmailAdrID\nFROM DBA.EmailAdr EmailAdr\nWHERE EmailAdr.Adresse   like ?\n", {"MAX@acme.de"}, 1},
        {"EmailForm::query_email_headerfield", "SELECT  EmailHeaderField.EmailHeaderFieldID\nFROM DBA.EmailHeaderField EmailHeaderField\nWHERE EmailHeaderField.HeaderField  like ?\n", {"TO"}, 1},
        {"EmailForm::query_email_contactnames", "SELECT  ADDRESS.COMPANYNAME, PERSON.SURNAME, PERSON.FIRSTNAME, PERSON.PERSONID\nFROM DBA.ADDRESS ADDRESS, DBA.PERSON PERSON\nWHERE ( PERSON.EMAIL like ?  OR PERSON.FREEFIELD1  like ?)  AND ADDRESS.ADDRESSID   = PERSON.ADDRESSID\n", {"%muster%", "%muster%"}, 1},
        {"EmailForm::query_email_completeaddr", "SELECT \nCompanyname,\n(select RefText from Anrede where Anrede.RefID = Person.RefID) AnredeText,\n(select TitleTextAddr from Title where Title.TitleID = Person.TitleID) TitleText,\nFirstname,\nSurname,\nAddress.AddressID\nfrom Address, Person\nwhere Address.AddressID = Person.AddressID\nand PersonID = ?", {100}, 1},
        {"EmailForm::query_email_text", "select text_ascii, text_html from email where emailid = ?", {400}, 1},
        {"EmailForm delete relations", fm("delete from emailadrrel where emailid = %1!u!", {400u}), {}, 2},
        {"EmailForm delete mail", fm("delete from email where emailid = %1!u!", {400u}), {}, 1},
        {"EmailForm list",
         fm("SELECT EmailID, CreateDate, Subject, (select list (adresse) from emailadr where emailadr.emailadrid in (select "
            "emailadrid from emailadrrel where emailadrrel.emailid = email.emailid and emailadrrel.emailheaderfieldid = %1!u!)) "
            "FROM_Field, (select list (adresse) from emailadr where emailadr.emailadrid in (select emailadrid from emailadrrel "
            "where emailadrrel.emailid = email.emailid and emailadrrel.emailheaderfieldid = %2!u!)) TO_Field, (select list "
            "(adresse) from emailadr where emailadr.emailadrid in (select emailadrid from emailadrrel where emailadrrel.emailid = "
            "email.emailid and emailadrrel.emailheaderfieldid = %3!u!)) CC_Field FROM Email WHERE emailid in (select "
            "emailadrrel.emailid from emailadrrel where emailadrid in ( ", {600u, 601u, 602u}) + "500, 501, 500))", {}, 1},
        {"EmailArchiveReferences person", fm("select email, freefield1 from person where personid = %1!u!", {101u}), {}, 1},
        {"EmailArchiveReferences email", fm("update person set email='%1!s!' ", {"erika@acme.de"}) + fm("where personid = %1!u!", {101u}), {}, 1},
        {"EmailArchiveReferences second address", fm("update person set freefield1='%1!s!' ", {"erika@web.de"}) + fm("where personid = %1!u!", {101u}), {}, 1},
        {"EmailArchiveReferences list", fm("update person set email='%1!s!,%2!s!' ", {"max@acme.de", "max@home.de"}) + fm("where personid = %1!u!", {100u}), {}, 1},
        {"EmailArchiveReferences header field", fm("select emailheaderfieldid from emailheaderfield where headerfield like '%1!s!'", {"CC"}), {}, 1},
        {"EmailArchiveReferences unlink", fm("delete from emailadrrel where emailid = %1!u! and emailheaderfieldid = %2!u! and emailadrid in (select emailadrid from emailadr where adresse like '%3!s!')", {400u, 600u, "max@acme.de"}), {}, 1},
        {"EmailArchiveReferences new person", fm("insert into person (personid, addressid, defaultperson, email) values (%1!d!, %2!d!, %3!d!, '%4!s!' )", {103, 10, 0, "neu@acme.de"}), {}, 1},
        {"EmailArchiveReferencesPage contactnames", "SELECT  ADDRESS.COMPANYNAME, PERSON.SURNAME, PERSON.FIRSTNAME, PERSON.PERSONID\nFROM DBA.ADDRESS ADDRESS, DBA.PERSON PERSON\nWHERE ( PERSON.EMAIL like ?  OR PERSON.FREEFIELD1  like ?)  AND ADDRESS.ADDRESSID   = PERSON.ADDRESSID\n", {"max@acme.de", "max@acme.de"}, 1},
        {"EmailArchiveReferencesPage address", "SELECT  ADDRESS.COMPANYNAME, PERSON.SURNAME, PERSON.FIRSTNAME, PERSON.DEFAULTPERSON\nFROM DBA.ADDRESS ADDRESS, DBA.PERSON PERSON\nWHERE ADDRESS.ADDRESSID   = PERSON.ADDRESSID AND ADDRESS.ADDRESSID   = ?\n", {10}, 2},
    });
}

// Several of these texts consist of a fixed column list and a FROM part that a search supplies,
// and are run here with a sample search filled in. The handheld statements read the view
// PALMEXPORT, which has one row per person, while the CSV import looks up existing rows with LIKE,
// so 'acme gmbh' finds the company stored as 'ACME GmbH'.
TEST_F(VerbatimSql, SearchExportImportAndSyncStatementsRun) {
    // User 2 and group 2 both lead to address 10, so the handheld selection and the address book
    // query return its two persons, and OR does not count them twice. The address export returns
    // all three persons: address 11 has no country and is matched with country row 0. The handheld
    // count is a single row, whatever number it holds. The five repeat types and three importance
    // levels come from the seed, as the sample rows add none.
    run({
        {"SearchExtended2 groups", "SELECT  KONTAKTGROUP.GROUPID, KONTAKTGROUP.GROUPNAME\nFROM DBA.KONTAKTGROUP KONTAKTGROUP\nORDER BY KONTAKTGROUP.GROUPNAME\n", {}, 3},
        {"SearchExtended2 users", "SELECT  KONTAKTUSER.USERID, KONTAKTUSER.USERNAME\nFROM DBA.KONTAKTUSER KONTAKTUSER\nORDER BY KONTAKTUSER.USERNAME\n", {}, 2},
        {"SearchExtended2Person::query_searchext2pers_title", "SELECT  TITLE.TITLEID, TITLE.TITLETEXT\nFROM DBA.TITLE TITLE\nORDER BY TITLE.TITLETEXT\n", {}, 2},
        {"SearchExtended2Report type", "SELECT  REPORTTYPE.TYPEID, REPORTTYPE.TYPENAME\nFROM DBA.REPORTTYPE REPORTTYPE\nORDER BY REPORTTYPE.TYPENAME\n", {}, 2},
        {"SearchExtended2NextAction type", "SELECT  NEXTACTIONRYTHM.rythmid, NEXTACTIONRYTHM.text_d\nFROM DBA.NEXTACTIONRYTHM NEXTACTIONRYTHM\nORDER BY NEXTACTIONRYTHM.rythmid\n", {}, 5},
        {"SearchExtended2NextAction importance", "SELECT  NEXTACTIONIMPORT.importance, NEXTACTIONIMPORT.text_d\nFROM DBA.NEXTACTIONIMPORT NEXTACTIONIMPORT\nORDER BY NEXTACTIONIMPORT.importance\n", {}, 3},
        {"ExportReport::query_exportreport_type", "SELECT  REPORTTYPE.TYPEID, REPORTTYPE.TYPENAME\nFROM DBA.REPORTTYPE REPORTTYPE ORDER BY REPORTTYPE.TYPENAME ASC\n", {}, 2},
        {"SearchForm address export (with a search's FROM part)",
         "select person.firstname, person.surname, person.email, address.street, address.city, address.zip_street, "
         "countrycode.country, person.phone1, person.phone2, person.fax, person.mobile, address.www, address.companyname, "
         "address.info, person.info, person.personid  from address, person, countrycode where address.addressid = "
         "person.addressid and (address.ccodeid = countrycode.ccodeid or (address.ccodeid is null and countrycode.ccodeid = 0))"
         " order by address.addressid ", {}, 3},
        {"ImportCSV company check", "select addressid from address where companyname like 'acme gmbh' and street like 'Hauptstr. 1' and city like 'Berlin'", {}, 1},
        {"ImportCSV person check", fm("select personid from person where surname like '%1!s!' and addressid = %2!d!", {"Muster", 10}) + " and firstname like 'Max'", {}, 1},
        {"ImportCSV person anywhere",
         "select personid, addressid from person where surname like 'Muster' and addressid in (select addressid from address where "
         "street like 'Hauptstr. 1') and addressid in (select addressid from address where city like 'Berlin') and firstname like "
         "'Max'", {}, 1},
        {"ImportCSV detail field", fm("update %1!s! set %2!s! = %3!d! where %4!s! = %5!d!", {"address", "areaid", 1, "addressid", 10}), {}, 1},
        {"SyncPalmP3::query_syncpalm_p3_count", "SELECT  count(addressid)\nFROM DBA.PALMEXPORT PALMEXPORT\nWHERE (USERID = 2 OR GROUPID = 2)", {}, 1},
        {"SyncPalmP3::query_syncpalm_p3_user", "SELECT  KONTAKTUSER.RIGHTOWNEXTRACT, KONTAKTUSER.RIGHTGROUPEXTRACT, KONTAKTUSER.RIGHTALLEXTRACT\nFROM DBA.KONTAKTUSER KONTAKTUSER\nWHERE USERID   = ?\n", {1}, 1},
        {"SyncPalmP3::query_syncpalm_p3_group", "SELECT  GROUPUSERREL.GROUPID\nFROM DBA.GROUP_USER_REL GROUPUSERREL\nWHERE USERID  = ?\n", {2}, 1},
        {"Handheld export selection",
         "SELECT ADDRESSID, COMPANYNAME, STREET, ZIP_STREET, CITY, WWW, addressinfo, CODE, PERSONID, SURNAME, FIRSTNAME, PHONE1, "
         "PHONE2, FAX, MOBILE, EMAIL, PERSONINFO, BIRTHDATE, RANGTEXT, TITLETEXT, TYPEID FROM PALMEXPORT WHERE  (USERID = 2 OR "
         "GROUPID = 2)  ORDER BY personid", {}, 2},
        {"Handheld export user", "SELECT USERID, USERNAME, PASSWORD FROM KONTAKTUSER WHERE UserID = 2", {}, 1},
        {"SyncWAB::LoadQortarvoData",
         "SELECT Person.PersonId, Address.Addressid, address.customerno, address.companyname, address.info, address.zip_street, "
         "address.zip_postbox, address.www, address.addressline2, address.city, (select country from countrycode where "
         "countrycode.ccodeid = address.ccodeid) addr_country, person.firstname, person.surname, person.email, person.phone1, "
         "person.phone2, person.mobile, person.fax, person.birthdate, address.vatno, address.county, address.street, "
         "address.statusnew, address.statusmailing, address.statusmailingonce, address.statusactive from address, person "
         "where (address.addressid = person.addressid) and (userid = 2 or groupid = 2) ", {}, 2},
    });
}

// The 36 fields the CSV import writes, as table and column.
TEST_F(VerbatimSql, ImportWritesEveryTargetField) {
    // The table is given with each column because the import writes some fields to the address and
    // others to the person, and names such as "info" exist in both.
    const std::vector<std::pair<const char*, const char*>> targets = {
        {"address", "customerno"}, {"address", "companyname"}, {"address", "areaid"}, {"address", "street"},
        {"address", "zip_street"}, {"address", "postbox"}, {"address", "zip_postbox"}, {"address", "city"},
        {"address", "ccodeid"}, {"address", "vatno"}, {"address", "www"}, {"address", "typeid"},
        {"address", "categoryid"}, {"address", "sizeid"}, {"address", "branchid"}, {"address", "abc_id"},
        {"address", "interestgroupid1"}, {"address", "interestgroupid2"}, {"address", "info"},
        {"address", "addressline2"}, {"address", "county"}, {"person", "rangid"}, {"person", "funcid"},
        {"person", "titleid"}, {"person", "refid"}, {"person", "surname"}, {"person", "firstname"},
        {"person", "phone1"}, {"person", "phone2"}, {"person", "fax"}, {"person", "mobile"}, {"person", "email"},
        {"person", "info"}, {"person", "saluttext"}, {"person", "freefield1"}, {"person", "PERS_FREESELECTION1_ID"},
    };
    // Guards the list itself: 21 address fields and 15 person fields make 36. A line lost while
    // editing would otherwise just mean one statement less and no failure.
    ASSERT_EQ(targets.size(), 36u);
    for (const auto& [table, column] : targets) {
        // The table decides the key column, and the key column decides the sample row below:
        // address 10 or person 100.
        const std::string key = std::string(table) == "address" ? "addressid" : "personid";
        const unsigned id = key == "addressid" ? 10u : 100u;
        // The value '1' suits text columns as well as columns that hold an id. For the first entry
        // the statement reads: update address set customerno = '1' where addressid = 10. Each
        // field is written and rolled back on its own, so one that fails does not hide the others.
        run({{"ImportCSV plain field", "update " + std::string(table) + " set " + column + " = '" + "1" + "' where " + key + " = " + std::to_string(id), {}, 1}});
    }
}

// The statements of the message and post-code databases run on the files the build made.
TEST_F(VerbatimSql, MessageAndPostCodeStatementsRunOnTheBuiltFiles) {
    // These files are produced by the program's build and not by this test, so they must exist
    // before it runs. The macro has to end with a slash, since "Database/" is joined to it
    // directly.
    const std::string dir = std::string(RUR_PROGRAM_DIR_BUILT) + "Database/";
    // Takes the place of the address database opened by SetUp. Read-only access keeps the test
    // from altering build results that it does not own.
    connect(dir + dbsource::kMessageDatabaseName, WTransaction::AccessMode::ReadOnly);
    // The number of rows is left open because it is the number of texts in the sources, which
    // changes whenever one is added. What is checked is that both language columns exist and that
    // the ordered queries run.
    run({
        {"DBMessage::UpdateMessages (German)", "select tagname, deutsch from QK_message order by tagname", {}, -1},
        {"DBMessage::UpdateMessages (English)", "select tagname, englisch from QK_message order by tagname", {}, -1},
    });
    // The transaction holds one file at a time, so the message database is let go here and the
    // later statements see the post codes.
    connect(dir + dbsource::kZipcityDatabaseName, WTransaction::AccessMode::ReadOnly);
    // The first query expects no town, which shows that an unknown post code gives an empty result
    // and not an error. The other two name codes that must lead to exactly one town in their
    // country. The codes are given as texts, which also keeps the leading zeros of "00000".
    run({
        {"AddressForm::GetCityThread", "select ort from orte where plz = ? and staat like ?", {"00000", "D"}, 0},
        {"AddressForm::GetCityThread", "select ort from orte where plz = ? and staat like ?", {"6900", "CH"}, 1},
        {"AddressForm::query_address_zipcity", "SELECT  ort\nFROM orte orte\nWHERE plz   = ? and staat   like ?\n", {"80331", "D"}, 1},
    });
}

}  // namespace

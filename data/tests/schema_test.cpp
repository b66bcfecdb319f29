// Tests of the address schema applied to a fresh file: every table and view with the columns
// the programs use, text comparisons without case, and the handheld view's joins.
#include "data/tests/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testing_support::Db;
using testing_support::TempDir;

// Works byte by byte. The cast to unsigned char matters because std::toupper is undefined for
// negative values, which a plain char may hold.
std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

std::set<std::string> columnsOf(const Db& db, const std::string& table) {
    std::set<std::string> names;
    for (const auto& row : db.rows("SELECT name FROM pragma_table_info(?)", {table})) {
        if (row[0]) names.insert(upper(*row[0]));
    }
    return names;
}

// googletest creates a new fixture object for each test, so every test here starts with its own
// folder and an empty file that SetUp fills with the schema. Rows inserted by one test are not
// seen by another.
class AddressSchema : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        ASSERT_TRUE(db_.ok());
        // The folder is joined to the rest without a separator, so RUR_SOURCE_DIR has to end with
        // a slash.
        const auto schema = testing_support::readFile(std::string(RUR_SOURCE_DIR) + "data/schema/address.sql");
        // readFile gives an empty text for a file it cannot open, and an empty script would run
        // without an error. This check keeps a missing schema from passing as an applied one.
        ASSERT_FALSE(schema.empty());
        ASSERT_EQ(db_.exec(schema), "");
    }

    // The folder is declared before the handle because members are built in this order and
    // destroyed in reverse: the path exists when the database is opened, and the database is
    // closed before the folder is removed.
    TempDir dir_;
    Db db_{dir_.file("address.db")};
};

TEST_F(AddressSchema, FreshFileGetsEveryTableWithTheColumnsTheProgramsUse) {
    // Table (or view) and the columns that statements of the programs name.
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"ADDRESS", "ADDRESSID USERID GROUPID DATECREATED DATECHANGED CUSTOMERNO COMPANYNAME ADDRESSLINE2 STREET "
                    "ZIP_STREET CITY POSTBOX ZIP_POSTBOX COUNTY CCODEID VATNO WWW INFO PRIVATE TYPEID CATEGORYID "
                    "ISHEADQUARTER HEADQUARTERID SIZEID BRANCHID INTERESTGROUPID1 INTERESTGROUPID2 ABC_ID AREAID "
                    "STATUSNEW STATUSMAILING STATUSACTIVE STATUSMAILINGONCE BANK_ACCOUNT BANK_CODE BANK_NAME "
                    "CCARD_INSTITUT_ID CCARDNUMBER CCARDVALID ADDR_FREESELECTION1_ID ADDR_FREESELECTION2_ID "
                    "ADDR_FREESELECTION3_ID FREEFIELD1 FREEFIELD2 FREEFIELD3"},
        {"ADDR_HEADQUARTER_REL", "ADDRESSID"},
        {"ADDR_FREESELECTION1", "ADDR_FREESELECTION1_ID ADDR_FREESELECTION1_NAME"},
        {"ADDR_FREESELECTION2", "ADDR_FREESELECTION2_ID ADDR_FREESELECTION2_NAME"},
        {"ADDR_FREESELECTION3", "ADDR_FREESELECTION3_ID ADDR_FREESELECTION3_NAME"},
        {"PERSON", "PERSONID ADDRESSID DEFAULTPERSON TITLEID REFID RANGID FUNCID PERS_FREESELECTION1_ID FIRSTNAME "
                   "SURNAME SALUTTEXT PHONE1 PHONE2 FAX MOBILE EMAIL ADDRESSLINE2 FREEFIELD1 INFO BIRTHDATE "
                   "BIRTHDATE_DAY BIRTHDATE_REMIND"},
        {"PERS_FREESELECTION1", "PERS_FREESELECTION1_ID PERS_FREESELECTION1_NAME"},
        {"ANREDE", "REFID REFTEXT"},
        {"TITLE", "TITLEID TITLETEXT TITLETEXTADDR"},
        {"RANG", "RANGID RANGVALUE RANGTEXT"},
        {"FUNCTIONEXTERNAL", "FUNCID FUNCNAME"},
        {"COUNTRYCODE", "CCODEID CODE COUNTRY"},
        {"COMPANYSIZE", "SIZEID SIZEVALUE"},
        {"BRANCHE", "BRANCHID BRANCHNAME"},
        {"AREA", "AREAID AREANAME"},
        {"ADDRESSCATEGORY", "CATEGORYID CATEGORYNAME"},
        {"ABC_GROUP", "ABC_ID ABC_NAME"},
        {"INTERESTGROUP", "INTERESTGROUPID INTERESTNAME"},
        {"CCARD_INSTITUT", "CCARD_INSTITUT_ID CCARD_INSTITUT_NAME"},
        {"ADDRESSTYPE", "TYPEID TYPENAME"},
        {"REPORTTYPE", "TYPEID TYPENAME"},
        {"REP_FREESELECTION1", "REP_FREESELECTION1_ID REP_FREESELECTION1_NAME"},
        {"REPORT", "REPORTID ADDRESSID PERSONID TYPEID USERID DATECREATED DATECHANGED REPORTTEXT FILENAME "
                   "ATTACHMENT NEXTACTIONTEXT NEXTACTIONDATE"},
        {"NEXTACTIONS", "ACTIONID ADDRESSID RYTHM IMPORTANCE KONTAKTUSER KONTAKTGROUP DATEACTION DATECREATED "
                        "DATEDONE DONEBYUSER ACTIONTEXT"},
        {"NEXTACTIONRYTHM", "RYTHMID TEXT_D TEXT_E"},
        {"NEXTACTIONIMPORT", "IMPORTANCE TEXT_D TEXT_E"},
        {"EMAIL", "EMAILID CREATEDATE TEXT_ASCII TEXT_HTML MESSAGEID SUBJECT"},
        {"EMAILADR", "EMAILADRID ADRESSE"},
        {"EMAILHEADERFIELD", "EMAILHEADERFIELDID HEADERFIELD"},
        {"EMAILADRREL", "EMAILID EMAILADRID EMAILHEADERFIELDID"},
        {"KONTAKTUSER", "USERID USERNAME PASSWORD SURNAME FIRSTNAME PHONE FAX EMAIL RIGHTOWNREAD RIGHTOWNEDIT "
                        "RIGHTOWNCREATE RIGHTOWNDELETE RIGHTOWNEXTRACT RIGHTGROUPREAD RIGHTGROUPEDIT RIGHTGROUPCREATE "
                        "RIGHTGROUPDELETE RIGHTGROUPEXTRACT RIGHTALLREAD RIGHTALLEDIT RIGHTALLCREATE RIGHTALLDELETE "
                        "RIGHTALLEXTRACT"},
        {"KONTAKTGROUP", "GROUPID GROUPNAME"},
        {"GROUP_USER_REL", "GROUPID USERID PRIMGROUP"},
        {"CONFIGINFO", "TAGNAME NUMVAL"},
        {"PALMEXPORT", "ADDRESSID COMPANYNAME STREET ZIP_STREET CITY WWW ADDRESSINFO CODE PERSONID SURNAME "
                       "FIRSTNAME PHONE1 PHONE2 FAX MOBILE EMAIL PERSONINFO BIRTHDATE RANGTEXT TITLETEXT TYPEID "
                       "USERID GROUPID"},
    };
    // The check goes one way: a column in the list must exist in the table, while further columns
    // in the schema are accepted. The lists are split at blanks, so each piece of a literal that
    // goes on in the next line has to end with one.
    for (const auto& [table, list] : expected) {
        const auto have = columnsOf(db_, table);
        // Stops at a missing table, which would otherwise be reported once for each of its
        // columns.
        ASSERT_FALSE(have.empty()) << "missing table " << table;
        std::istringstream words(list);
        std::string column;
        while (words >> column) EXPECT_TRUE(have.count(column)) << table << "." << column;
    }
}

TEST_F(AddressSchema, TextComparisonsAndOrderIgnoreLetterCase) {
    ASSERT_EQ(db_.exec("INSERT INTO ADDRESS (ADDRESSID, COMPANYNAME) VALUES (1, 'beta GmbH'), (2, 'ACME AG'), "
                       "(3, 'Alpha KG')"),
              "");
    // The statement uses a plain "=" without LIKE or a case function, so the match of 'acme ag'
    // with 'ACME AG' has to come from the collation of the column.
    EXPECT_EQ(db_.value("SELECT ADDRESSID FROM ADDRESS WHERE COMPANYNAME = 'acme ag'"), "2");
    EXPECT_EQ(db_.value("SELECT group_concat(ADDRESSID) FROM (SELECT ADDRESSID FROM ADDRESS ORDER BY COMPANYNAME)"),
              "2,3,1");
}

TEST_F(AddressSchema, HandheldViewGivesOnePerPersonAlsoWithoutCountryRankOrTitle) {
    // Address 10 has two persons, one with rank and title and one without; address 11 has one
    // person and no country. The three persons therefore cover the full row, missing rank and
    // title, and missing country.
    ASSERT_EQ(db_.exec("INSERT INTO COUNTRYCODE VALUES (1, 'D', 'Deutschland');"
                       "INSERT INTO RANG VALUES (1, 10, 'Chef');"
                       "INSERT INTO TITLE VALUES (1, 'Dr.', 'Dr.');"
                       "INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME, CCODEID, INFO) "
                       "  VALUES (10, 7, 3, 'ACME', 1, 'a-info'), (11, 8, 4, 'Nobody Ltd', NULL, NULL);"
                       "INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, SURNAME, RANGID, TITLEID, INFO) "
                       "  VALUES (100, 10, 1, 'Muster', 1, 1, 'p-info'), (101, 10, 0, 'Beispiel', NULL, NULL, NULL),"
                       "         (102, 11, 1, 'Solo', NULL, NULL, NULL);"),
              "");
    const auto rows = db_.rows(
        "SELECT PERSONID, ADDRESSID, CODE, RANGTEXT, TITLETEXT, addressinfo, PERSONINFO, USERID, GROUPID "
        "FROM PALMEXPORT ORDER BY personid");
    // The view gives one row per person, not per address. An inner join to country, rank or title
    // would drop persons 101 and 102, whose references are NULL.
    ASSERT_EQ(rows.size(), 3u);
    using Row = std::vector<std::optional<std::string>>;
    EXPECT_EQ(rows[0], (Row{"100", "10", "D", "Chef", "Dr.", "a-info", "p-info", "7", "3"}));
    // The address fields repeat for the second person of address 10, while the missing rank, title
    // and person text come as NULL and not as empty texts.
    EXPECT_EQ(rows[1], (Row{"101", "10", "D", std::nullopt, std::nullopt, "a-info", std::nullopt, "7", "3"}));
    EXPECT_EQ(rows[2], (Row{"102", "11", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "8", "4"}));
    // The export's owner filter works on the view.
    EXPECT_EQ(db_.value("SELECT count(addressid) FROM PALMEXPORT WHERE (USERID = 7 OR GROUPID = 4)"), "3");
    // User 8 owns address 11, which has the single person 102. In the check above, user 7 brings
    // persons 100 and 101 and group 4 brings 102, which makes 3.
    EXPECT_EQ(db_.value("SELECT count(addressid) FROM PALMEXPORT WHERE (USERID = 8)"), "1");
}

TEST_F(AddressSchema, KeysRefuseDuplicatesWhereTheRulesAllowOneRow) {
    // One head-office row per address, one membership per user and group, one row per id.
    const std::vector<std::string> twice = {
        "INSERT INTO ADDR_HEADQUARTER_REL (ADDRESSID) VALUES (5)",
        "INSERT INTO GROUP_USER_REL (GROUPID, USERID) VALUES (2, 9)",
        "INSERT INTO ADDRESS (ADDRESSID) VALUES (16777217)",
        "INSERT INTO CONFIGINFO (TAGNAME, NUMVAL) VALUES ('DBVERSION', 7)",
    };
    // The first run has to succeed and the second, with the same key, has to fail. Without the
    // first check a statement that cannot run at all would look like a refused duplicate.
    for (const auto& sql : twice) {
        EXPECT_EQ(db_.exec(sql), "") << sql;
        EXPECT_NE(db_.exec(sql), "") << sql;
    }
    // A mail address standing twice in one header list gives two equal relation rows.
    const std::string relation = "INSERT INTO EmailAdrRel (EmailID, EmailAdrID, EmailHeaderFieldID) VALUES (1, 2, 3)";
    // This table must not have a unique key over its three columns, so the same insert succeeds
    // twice and both rows are counted.
    EXPECT_EQ(db_.exec(relation), "");
    EXPECT_EQ(db_.exec(relation), "");
    EXPECT_EQ(db_.value("SELECT count(*) FROM EmailAdrRel"), "2");
}

}  // namespace

// Tests of the databases the build lays into the program directory: they open with plain
// SQLite, hold the texts of start-up and login in both languages, a usable first administrator,
// the "none" rows of the lookup lists, the schema version and the post codes.
#include "data/tools/db_build.h"
#include "data/tools/message_source.h"
#include "data/tests/test_support.h"
#include "platform/secret/password_hash.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using testing_support::Db;

// Checks the finished database files in the program directory by running queries on them and
// comparing the results with fixed values or, for the message texts, with a fresh reading of the
// source files. The databases must be built before these tests run, as nothing here creates them.
// Each test opens its own connection and shares only this path prefix with the others, so their
// order does not matter. Query results arrive as optional strings, which is why numbers are
// compared as text such as "1".
const std::string kDatabaseDir = std::string(RUR_PROGRAM_DIR_BUILT) + "Database/";

std::string databasePath(const char* name) { return kDatabaseDir + name; }

TEST(BuiltDatabases, AllThreeOpenWithTheRollbackJournalAndNoLeftovers) {
    const std::vector<std::pair<const char*, const char*>> files = {
        {dbsource::kAddressDatabaseName, "KONTAKTUSER"},
        {dbsource::kMessageDatabaseName, "QK_message"},
        {dbsource::kZipcityDatabaseName, "ORTE"},
    };
    for (const auto& [name, table] : files) {
        const std::string path = databasePath(name);
        Db db(path, true);
        ASSERT_TRUE(db.ok()) << path;
        // SQLite records write-ahead logging in the database file itself, so a file left in that
        // mode would answer "wal" here, even on a new connection.
        EXPECT_EQ(db.value("PRAGMA journal_mode"), "delete") << name;
        EXPECT_EQ(db.value("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?", {table}), "1")
            << name;
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp")) << name;
        // Looked for while the connection is still open, when a database in write-ahead mode could
        // have this side file next to it.
        EXPECT_FALSE(std::filesystem::exists(path + "-wal")) << name;
    }
}

TEST(BuiltDatabases, StartupAndLoginTextsExistInBothLanguages) {
    const std::vector<const char*> tags = {
        "contact_caption",  "messages_renamefields_invalid",
        "login_caption",    "login_text",        "login_username",  "login_password",
        "login_ok",         "login_cancel",      "login_firsttime", "login_seluser",
        "login_wrongpwd",   "login_ok_splash",   "login_cancel_msg", "login_cancel_splash",
        "login_cancel_keep_msg",
    };
    Db db(databasePath(dbsource::kMessageDatabaseName), true);
    ASSERT_TRUE(db.ok());
    for (const char* tag : tags) {
        const auto rows = db.rows("SELECT deutsch, englisch FROM QK_message WHERE tagname = ?", {tag});
        // Exactly one row: a missing tag fails as well as a duplicate one. Stopping here also
        // protects the access to rows[0] below.
        ASSERT_EQ(rows.size(), 1u) << tag;
        // A column may be NULL, so its presence is tested before its content; NULL and an empty
        // string both fail.
        EXPECT_TRUE(rows[0][0] && !rows[0][0]->empty()) << tag;
        EXPECT_TRUE(rows[0][1] && !rows[0][1]->empty()) << tag;
    }
}

// The database must match the sources: a tag lost or a text changed on the way shows here.
TEST(BuiltDatabases, MessageDatabaseHoldsExactlyTheSourceTexts) {
    std::vector<std::string> sources;
    // The directory is listed in no particular order, which does no harm because the texts are
    // looked up by tag below. Files with another extension are skipped.
    for (const auto& entry : std::filesystem::directory_iterator(std::string(RUR_SOURCE_DIR) + "data/messages")) {
        if (entry.path().extension() == ".txt") sources.push_back(entry.path().string());
    }
    dbsource::SourceErrors errors;
    const auto texts = dbsource::readMessageSources(sources, errors);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(errors.empty()) << errors.front().toString();
    Db db(databasePath(dbsource::kMessageDatabaseName), true);
    ASSERT_TRUE(db.ok());
    // The loop below goes from the sources to the database and would not notice an extra row; the
    // count does.
    EXPECT_EQ(db.value("SELECT count(*) FROM QK_message"), std::to_string(texts.size()));
    for (const auto& text : texts) {
        const auto rows = db.rows("SELECT deutsch, englisch FROM QK_message WHERE tagname = ?", {text.tag});
        ASSERT_EQ(rows.size(), 1u) << text.tag;
        EXPECT_EQ(rows[0][0], text.german) << text.tag;
        EXPECT_EQ(rows[0][1], text.english) << text.tag;
    }
}

TEST(BuiltDatabases, AdministratorLogsInWithTheInstallationPassword) {
    Db db(databasePath(dbsource::kAddressDatabaseName), true);
    ASSERT_TRUE(db.ok());
    const auto stored = db.value("SELECT PASSWORD FROM KONTAKTUSER WHERE USERID = 1 AND USERNAME = 'Administrator'");
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(secret::IsPasswordHash(*stored));
    // The stored value must not be the password itself. The two checks below then show that the
    // hash accepts the right password and refuses the same one with a single character added, so a
    // check that accepts everything, or compares only the beginning, would fail.
    EXPECT_NE(*stored, RUR_ADMIN_PASSWORD_SETTING);
    EXPECT_TRUE(secret::CheckPassword(RUR_ADMIN_PASSWORD_SETTING, *stored));
    EXPECT_FALSE(secret::CheckPassword(std::string(RUR_ADMIN_PASSWORD_SETTING) + "x", *stored));
}

TEST(BuiltDatabases, AdministratorHoldsEveryRightAndBelongsToGroupOne) {
    Db db(databasePath(dbsource::kAddressDatabaseName), true);
    ASSERT_TRUE(db.ok());
    const auto rights = db.rows(
        "SELECT RIGHTOWNREAD, RIGHTOWNEDIT, RIGHTOWNCREATE, RIGHTOWNDELETE, RIGHTOWNEXTRACT, RIGHTGROUPREAD, "
        "RIGHTGROUPEDIT, RIGHTGROUPCREATE, RIGHTGROUPDELETE, RIGHTGROUPEXTRACT, RIGHTALLREAD, RIGHTALLEDIT, "
        "RIGHTALLCREATE, RIGHTALLDELETE, RIGHTALLEXTRACT FROM KONTAKTUSER WHERE USERID = 1");
    ASSERT_EQ(rights.size(), 1u);
    // Five actions (read, edit, create, delete, extract) for each of three scopes (own, group,
    // all) give 15 flags.
    ASSERT_EQ(rights[0].size(), 15u);
    for (const auto& flag : rights[0]) EXPECT_EQ(flag, "1");
    // The login's group query, as the program runs it on a database of version 4 or more.
    const auto groups = db.rows("SELECT GROUPID FROM GROUP_USER_REL WHERE USERID = 1 ORDER BY PRIMGROUP");
    // Exactly one membership is expected, so the sort by PRIMGROUP cannot affect which group comes
    // first.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0][0], "1");
    // The administrator is the only user in a newly built database.
    EXPECT_EQ(db.value("SELECT count(*) FROM KONTAKTUSER"), "1");
}

TEST(BuiltDatabases, EveryLookupListHasItsNoneRow) {
    // Pairs of table and id column. A new lookup table needs its own entry here, or its row 0 goes
    // unchecked.
    const std::vector<std::pair<const char*, const char*>> lookups = {
        {"ABC_GROUP", "ABC_ID"},           {"ADDRESSCATEGORY", "CATEGORYID"},
        {"ADDRESSTYPE", "TYPEID"},         {"ANREDE", "REFID"},
        {"AREA", "AREAID"},                {"BRANCHE", "BRANCHID"},
        {"COMPANYSIZE", "SIZEID"},         {"COUNTRYCODE", "CCODEID"},
        {"FUNCTIONEXTERNAL", "FUNCID"},    {"INTERESTGROUP", "INTERESTGROUPID"},
        {"KONTAKTGROUP", "GROUPID"},       {"RANG", "RANGID"},
        {"REPORTTYPE", "TYPEID"},          {"TITLE", "TITLEID"},
        {"CCARD_INSTITUT", "CCARD_INSTITUT_ID"},
        {"ADDR_FREESELECTION1", "ADDR_FREESELECTION1_ID"},
        {"ADDR_FREESELECTION2", "ADDR_FREESELECTION2_ID"},
        {"ADDR_FREESELECTION3", "ADDR_FREESELECTION3_ID"},
        {"PERS_FREESELECTION1", "PERS_FREESELECTION1_ID"},
        {"REP_FREESELECTION1", "REP_FREESELECTION1_ID"},
    };
    Db db(databasePath(dbsource::kAddressDatabaseName), true);
    ASSERT_TRUE(db.ok());
    for (const auto& [table, id] : lookups) {
        // Table and column names cannot be bound as SQL parameters, so they are joined into the
        // text; they come from the fixed list above. The row with id 0 must exist exactly once.
        EXPECT_EQ(db.value(std::string("SELECT count(*) FROM ") + table + " WHERE " + id + " = 0"), "1") << table;
    }
    // Lists hide the none rows by their blank names.
    EXPECT_EQ(db.value("SELECT count(*) FROM COUNTRYCODE WHERE CODE != ' '"), "15");
    // Applies to the whole table, so the none row with id 0 needs a value here too.
    EXPECT_EQ(db.value("SELECT count(*) FROM RANG WHERE RANGVALUE IS NULL"), "0");
    // The starter set of a new office: salutations of both languages, titles, history types and
    // address types; country 1 is the default country.
    const std::pair<const char*, const char*> starters[] = {
        {"SELECT group_concat(REFTEXT, '/') FROM (SELECT REFTEXT FROM ANREDE WHERE REFID > 0 ORDER BY REFID)",
         "Herr/Frau/Firma/Mr/Ms/Company"},
        {"SELECT count(*) FROM TITLE WHERE TITLEID > 0", "6"},
        {"SELECT count(*) FROM REPORTTYPE WHERE TYPEID > 0", "5"},
        {"SELECT count(*) FROM ADDRESSTYPE WHERE TYPEID > 0", "5"},
        {"SELECT CODE FROM COUNTRYCODE WHERE CCODEID = 1", "D"},
    };
    // Each entry is a complete query with its one expected value. The conditions "> 0" leave out
    // the none rows, so the six titles are counted without row 0.
    for (const auto& [sql, expected] : starters)
        EXPECT_EQ(db.value(sql), expected) << sql;
}

TEST(BuiltDatabases, VersionAndFollowUpListsAreThere) {
    Db db(databasePath(dbsource::kAddressDatabaseName), true);
    ASSERT_TRUE(db.ok());
    const auto version = db.value("select NumVal from configinfo where tagname = 'DBVERSION'");
    // Stops the test when the row is missing, since the next check dereferences the value.
    ASSERT_TRUE(version.has_value());
    // A lower bound, so a later schema version passes without a change here.
    EXPECT_GE(std::stoi(*version), 7);
    // The completion of a follow-up action relies on repetitions 1 to 5.
    EXPECT_EQ(db.value("SELECT group_concat(RYTHMID) FROM (SELECT RYTHMID FROM NEXTACTIONRYTHM ORDER BY RYTHMID)"),
              "1,2,3,4,5");
    // Counts the rows that lack a text in either language, so zero is the good result.
    EXPECT_EQ(db.value("SELECT count(*) FROM NEXTACTIONIMPORT WHERE TEXT_D IS NULL OR TEXT_E IS NULL"), "0");
    // The address table starts out empty: the build puts in lookup rows but no contacts.
    EXPECT_EQ(db.value("SELECT count(*) FROM ADDRESS"), "0");
}

TEST(BuiltDatabases, PostCodeLookupFindsTheTownOfCodeAndCountry) {
    struct Case {
        const char* plz;
        const char* staat;
        // std::nullopt means that no row may match, which differs from a row with an empty town.
        std::optional<std::string> ort;
    };
    // 6900 exists in both Austria and Switzerland, so the country has to decide between Bregenz
    // and Lugano. The lower-case "ch" must find the same town as "CH". 04109 is found but 4109 is
    // not, which shows that codes are compared as text: stored as numbers, both would be 4109 and
    // the leading zero would be lost.
    const std::vector<Case> cases = {
        {"6900", "A", "Bregenz"},   {"6900", "CH", "Lugano"}, {"6900", "ch", "Lugano"},
        {"80331", "D", "München"},  {"04109", "D", "Leipzig"}, {"4109", "D", std::nullopt},
        {"80331", "A", std::nullopt}, {"99999", "D", std::nullopt},
    };
    Db db(databasePath(dbsource::kZipcityDatabaseName), true);
    ASSERT_TRUE(db.ok());
    for (const auto& c : cases) {
        // SQLite's LIKE ignores the case of ASCII letters by default, which lets "ch" match "CH";
        // the post code is compared with = and must match exactly.
        EXPECT_EQ(db.value("select ort from orte where plz = ? and staat like ?", {c.plz, c.staat}), c.ort)
            << c.plz << " " << c.staat;
    }
}

}  // namespace

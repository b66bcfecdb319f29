// Tests of the database writers: a finished file appears under its name in one step, a failed
// build leaves the earlier file untouched, and the address database gets its administrator.
#include "data/tools/db_build.h"
#include "data/tests/test_support.h"
#include "platform/secret/password_hash.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <string>

namespace {

using testing_support::Db;
using testing_support::TempDir;

// The three columns are the ones these tests touch, in the order their seeds fill them by
// position: (1, 'Administrator', NULL). The password is left NULL there, so a hash found later can
// only come from the build.
const std::string kMinimalSchema =
    "CREATE TABLE KONTAKTUSER (USERID INTEGER PRIMARY KEY, USERNAME TEXT, PASSWORD TEXT);";

// The script fails in its second statement, after CREATE TABLE has already written something, so
// the check covers a half-finished build and not merely one that never started.
TEST(DatabaseWriter, FailedBuildLeavesTheEarlierFileAndNoTemporaries) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string target = dir.write("Message.DB", "earlier content");
    std::string error;
    const bool ok = dbsource::writeDatabase(target, [](sqlite3* db, std::string& why) {
        return dbsource::executeScript(db, "CREATE TABLE t (a); INSERT INTO missing VALUES (1);", why);
    }, error);
    EXPECT_FALSE(ok);
    // The error must name the target file as well as SQLite's own reason, which the callback
    // passed on through `why` and which mentions the table "missing".
    EXPECT_NE(error.find(target), std::string::npos) << error;
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    EXPECT_EQ(testing_support::readFile(target), "earlier content");
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
    // SQLite names its rollback journal after the database file, so a build working in
    // "Message.DB.tmp" could leave "Message.DB.tmp-journal" behind.
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp-journal"));
}

TEST(DatabaseWriter, ReplacesTheFileAndDropsAStaleJournal) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string target = dir.write("Zipcity.DB", "old");
    // SQLite takes a file of this name beside a database for its rollback journal, so one
    // belonging to the old file must not stay beside the new one.
    dir.write("Zipcity.DB-journal", "a journal of the old file");
    dir.write("Zipcity.DB.tmp", "left from an interrupted build");
    std::string error;
    ASSERT_TRUE(dbsource::buildZipcityDatabase(target, {{"Bregenz", "6900", "A"}, {"Lugano", "6900", "CH"}}, error))
        << error;
    EXPECT_FALSE(std::filesystem::exists(target + "-journal"));
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
    Db db(target, true);
    ASSERT_TRUE(db.ok());
    // Both towns share the post code 6900, so the country decides. LIKE ignores the case of ASCII
    // letters, hence "ch" finds the row stored with "CH".
    EXPECT_EQ(db.value("select ort from orte where plz = ? and staat like ?", {"6900", "ch"}), "Lugano");
}

TEST(DatabaseWriter, MessageTextsKeepEveryByte) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string target = dir.file("Message.DB");
    // The texts are given with b_tag first, so the ordered query returns them swapped: rows[0] is
    // texts[1] and rows[1] is texts[0].
    const std::vector<dbsource::MessageText> texts = {
        {"b_tag", "Zeile 1\r\nZeile 2 mit 'Apostroph' und €", "line\t1", "app.txt", 1},
        {"a_tag", "", " ", "app.txt", 5},
    };
    std::string error;
    ASSERT_TRUE(dbsource::buildMessageDatabase(target, texts, error)) << error;
    Db db(target, true);
    ASSERT_TRUE(db.ok());
    // The program loads the texts ordered by tag.
    const auto rows = db.rows("select tagname, deutsch, englisch from QK_message order by tagname");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "a_tag");
    // An empty text must come back as empty and not as NULL, which Db::rows would deliver as
    // nullopt and which would not equal "".
    EXPECT_EQ(rows[0][1], "");
    EXPECT_EQ(rows[0][2], " ");
    EXPECT_EQ(rows[1][1], texts[0].german);
    EXPECT_EQ(rows[1][2], texts[0].english);
    // Lookups are case-sensitive, so tags differing only in case may both exist.
    EXPECT_EQ(db.value("select count(*) from QK_message where tagname = 'A_TAG'"), "0");
}

TEST(DatabaseWriter, AddressDatabaseGetsTheAdministratorHash) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string target = dir.file("qortarvo_database.DB");
    const std::string hash = secret::HashPassword("geheim", 1000);
    std::string error;
    // The mask belongs to the whole process, so it is put back right after the build, before an
    // ASSERT can leave the test. With 022 a file created with mode 0666 ends as 0644.
    const mode_t oldUmask = ::umask(022);
    const bool built = dbsource::buildAddressDatabase(
        target, kMinimalSchema, "INSERT INTO KONTAKTUSER VALUES (1, 'Administrator', NULL);", hash, error);
    ::umask(oldUmask);
    ASSERT_TRUE(built) << error;
    Db db(target, true);
    ASSERT_TRUE(db.ok());
    const auto stored = db.value("SELECT PASSWORD FROM KONTAKTUSER WHERE USERID = 1");
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(secret::CheckPassword("geheim", *stored));
    // The hash is nobody else's business, also under the usual umask.
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask 0007 picks the bits for other users: 0644 would leave 4 and fail, while 0640 or
    // 0600 gives 0.
    EXPECT_EQ(st.st_mode & 0007, 0u);
}

TEST(DatabaseWriter, AddressDatabaseRefusesFaultySources) {
    struct Case {
        const char* name;
        std::string schema;
        std::string seed;
        std::string hash;
        const char* words;
    };
    const std::string hash = secret::HashPassword("x", 1000);
    // The last field is a part of the expected error. The broken schema comes with an empty seed
    // as well, so the schema's error has to be the one reported, not the absent user row.
    const std::vector<Case> cases = {
        {"no administrator row", kMinimalSchema, "", hash, "no user 1"},
        {"no hash", kMinimalSchema, "INSERT INTO KONTAKTUSER VALUES (1, 'Administrator', NULL);", "", "no password hash"},
        {"broken schema", "CREATE TABLE (", "", hash, "schema"},
        {"broken seed", kMinimalSchema, "INSERT INTO NOWHERE VALUES (1);", hash, "seed"},
    };
    for (const auto& c : cases) {
        // A new folder per case keeps a file left by one case from deciding the existence check of
        // the next.
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        const std::string target = dir.file("qortarvo_database.DB");
        std::string error;
        EXPECT_FALSE(dbsource::buildAddressDatabase(target, c.schema, c.seed, c.hash, error)) << c.name;
        EXPECT_NE(error.find(c.words), std::string::npos) << c.name << ": " << error;
        EXPECT_FALSE(std::filesystem::exists(target)) << c.name;
    }
}

}  // namespace

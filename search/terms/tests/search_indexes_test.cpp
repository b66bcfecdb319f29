// The search indexes in an address database made before they existed: made once, with the
// first statistics, on a connection opened for writing; never on a read-only one.
#include "search/terms/search_indexes.h"
#include "search/terms/tests/search_test_support.h"

namespace {

using searchtest::TempDir;

// The built address database as an older one was: without the newer indexes and statistics.
std::string olderDatabase(const TempDir& dir)
{
    const std::string file = searchtest::copyBuiltDatabase(dir, "qortarvo_database.DB");
    WTransaction old;
    old.SetDatabaseFile(file);
    EXPECT_TRUE(old.Connect());
    EXPECT_TRUE(old.ExecuteDirect("DROP INDEX ADDRESS_CITY; DROP INDEX ADDRESS_ADDRESSLINE2; DROP TABLE sqlite_stat1"));
    // A few records, so that statistics have rows to describe.
    for (int id = 1; id <= 3; ++id)
        EXPECT_TRUE(old.ExecuteDirect("INSERT INTO ADDRESS (ADDRESSID, COMPANYNAME, CITY, USERID, GROUPID) VALUES (" +
                                      std::to_string(id) + ", 'Firma', 'Wien', 1, 1);"
                                      "INSERT INTO PERSON (PERSONID, ADDRESSID, SURNAME) VALUES (" +
                                      std::to_string(id) + ", " + std::to_string(id) + ", 'Huber')"));
    EXPECT_TRUE(old.Disconnect());
    return file;
}

int schemaCount(WTransaction& connection, const std::string& condition)
{
    WQuery count(&connection);
    EXPECT_TRUE(count.Open("SELECT count(*) FROM sqlite_master WHERE " + condition));
    return static_cast<int>(count.GetLong(1));
}

TEST(SearchIndexes, AnOlderDatabaseGetsTheIndexesAndStatisticsOnce)
{
    TempDir dir;
    const std::string file = olderDatabase(dir);
    WTransaction connection;
    connection.SetDatabaseFile(file);
    ASSERT_TRUE(connection.Connect());
    ASSERT_EQ(schemaCount(connection, "name IN ('ADDRESS_CITY', 'ADDRESS_ADDRESSLINE2', 'sqlite_stat1')"), 0);

    std::string why;
    EXPECT_EQ(search::EnsureSearchIndexes(connection, &why), search::IndexUpgrade::Upgraded) << why;
    EXPECT_EQ(schemaCount(connection, "name IN ('ADDRESS_CITY', 'ADDRESS_ADDRESSLINE2', 'sqlite_stat1')"), 3);
    WQuery statistics(&connection);
    ASSERT_TRUE(statistics.Open("SELECT count(*) FROM sqlite_stat1 WHERE tbl IN ('ADDRESS', 'PERSON')"));
    EXPECT_GT(statistics.GetLong(1), 0);
    EXPECT_FALSE(connection.InTransaction());

    // The next look finds everything and changes nothing.
    auto schemaVersion = [&connection] {
        WQuery version(&connection);
        EXPECT_TRUE(version.Open("PRAGMA schema_version"));
        return version.GetLong(1);
    };
    const std::int64_t before = schemaVersion();
    EXPECT_EQ(search::EnsureSearchIndexes(connection), search::IndexUpgrade::Current);
    EXPECT_EQ(schemaVersion(), before);
}

TEST(SearchIndexes, AReadOnlyOrClosedConnectionIsLeftAsItIs)
{
    TempDir dir;
    const std::string file = olderDatabase(dir);
    WTransaction connection;
    connection.SetDatabaseFile(file);
    EXPECT_EQ(search::EnsureSearchIndexes(connection), search::IndexUpgrade::Skipped);
    connection.SetAccessMode(WTransaction::AccessMode::ReadOnly);
    ASSERT_TRUE(connection.Connect());
    EXPECT_EQ(search::EnsureSearchIndexes(connection), search::IndexUpgrade::Skipped);
    EXPECT_EQ(schemaCount(connection, "name IN ('ADDRESS_CITY', 'ADDRESS_ADDRESSLINE2', 'sqlite_stat1')"), 0);
}

TEST(SearchIndexes, ABusyDatabaseStaysAsItWasAndSaysWhy)
{
    TempDir dir;
    const std::string file = olderDatabase(dir);
    WTransaction writer;
    writer.SetDatabaseFile(file);
    ASSERT_TRUE(writer.Connect());
    ASSERT_TRUE(writer.ExecuteDirect("BEGIN IMMEDIATE"));
    WTransaction connection;
    connection.SetDatabaseFile(file);
    connection.SetBusyTimeout(0);
    ASSERT_TRUE(connection.Connect());
    std::string why;
    EXPECT_EQ(search::EnsureSearchIndexes(connection, &why), search::IndexUpgrade::Failed);
    EXPECT_FALSE(why.empty());
    ASSERT_TRUE(writer.ExecuteDirect("ROLLBACK"));
    EXPECT_EQ(schemaCount(connection, "name IN ('ADDRESS_CITY', 'ADDRESS_ADDRESSLINE2', 'sqlite_stat1')"), 0);
    EXPECT_EQ(search::EnsureSearchIndexes(connection), search::IndexUpgrade::Upgraded);
}

}  // namespace

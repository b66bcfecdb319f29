// The search indexes in an address database made before they existed: made once, with the
// first statistics, on a connection opened for writing; never on a read-only one.
#include "search/terms/search_indexes.h"
#include "search/terms/tests/search_test_support.h"

#include <memory>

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

// How many of the newer indexes and the statistics table the database has.
int newerEntries(WTransaction& connection)
{
    WQuery count(&connection);
    EXPECT_TRUE(count.Open("SELECT count(*) FROM sqlite_master WHERE name IN "
                           "('ADDRESS_CITY', 'ADDRESS_ADDRESSLINE2', 'sqlite_stat1')"));
    return static_cast<int>(count.GetLong(1));
}

// A connection to the file, opened in the given mode.
std::unique_ptr<WTransaction> connect(const std::string& file, WTransaction::AccessMode mode)
{
    auto connection = std::make_unique<WTransaction>();
    connection->SetDatabaseFile(file);
    connection->SetAccessMode(mode);
    connection->SetBusyTimeout(0);
    EXPECT_TRUE(connection->Connect());
    return connection;
}

TEST(SearchIndexes, AnOlderDatabaseGetsTheIndexesAndStatisticsOnce)
{
    TempDir dir;
    auto opened = connect(olderDatabase(dir), WTransaction::AccessMode::ReadWrite);
    WTransaction& connection = *opened;
    ASSERT_EQ(newerEntries(connection), 0);

    std::string why;
    EXPECT_EQ(search::EnsureSearchIndexes(connection, &why), search::IndexUpgrade::Upgraded) << why;
    EXPECT_EQ(newerEntries(connection), 3);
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

TEST(SearchIndexes, AClosedReadOnlyOrBusyConnectionIsLeftAsItIs)
{
    TempDir dir;
    const std::string file = olderDatabase(dir);
    WTransaction closed;
    closed.SetDatabaseFile(file);
    EXPECT_EQ(search::EnsureSearchIndexes(closed), search::IndexUpgrade::Skipped);
    auto readOnly = connect(file, WTransaction::AccessMode::ReadOnly);
    EXPECT_EQ(search::EnsureSearchIndexes(*readOnly), search::IndexUpgrade::Skipped);
    EXPECT_EQ(newerEntries(*readOnly), 0);
    auto busy = connect(file, WTransaction::AccessMode::ReadWrite);
    ASSERT_TRUE(busy->ExecuteDirect("BEGIN"));
    EXPECT_EQ(search::EnsureSearchIndexes(*busy), search::IndexUpgrade::Skipped);
    ASSERT_TRUE(busy->ExecuteDirect("ROLLBACK"));
    ASSERT_TRUE(busy->SetAutoCommit(false));
    EXPECT_EQ(search::EnsureSearchIndexes(*busy), search::IndexUpgrade::Skipped);
    EXPECT_EQ(newerEntries(*readOnly), 0);
}

TEST(SearchIndexes, ABusyDatabaseStaysAsItWasAndSaysWhy)
{
    TempDir dir;
    const std::string file = olderDatabase(dir);
    auto writer = connect(file, WTransaction::AccessMode::ReadWrite);
    ASSERT_TRUE(writer->ExecuteDirect("BEGIN IMMEDIATE"));
    auto opened = connect(file, WTransaction::AccessMode::ReadWrite);
    WTransaction& connection = *opened;
    std::string why;
    EXPECT_EQ(search::EnsureSearchIndexes(connection, &why), search::IndexUpgrade::Failed);
    EXPECT_FALSE(why.empty());
    ASSERT_TRUE(writer->ExecuteDirect("ROLLBACK"));
    EXPECT_EQ(newerEntries(connection), 0);
    EXPECT_EQ(search::EnsureSearchIndexes(connection), search::IndexUpgrade::Upgraded);
}

}  // namespace

// A database file the data layer creates gives others no access, and so does SQLite's own
// rollback journal beside it, which takes the database file's mode.
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "test_support.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

unsigned modeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 07777;
}

// Sets the umask for the test's lifetime.
class Umask {
public:
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }

private:
    mode_t old_;
};

TEST(DatabaseFileMode, ACreatedDatabaseAndItsJournalArePrivate)
{
    const Umask usual(022);  // under which SQLite made its files readable by all
    TempDir dir;
    const std::string file = dir.file("server.DB");
    WTransaction connection;
    connection.SetDatabaseFile(file);
    connection.SetCreateIfMissing(true);
    ASSERT_TRUE(connection.Connect());
    EXPECT_EQ(modeOf(file), 0600u);

    WQuery query(&connection);
    ASSERT_TRUE(query.Execute("CREATE TABLE T (A INTEGER)"));
    ASSERT_TRUE(connection.SetAutoCommit(false));
    ASSERT_TRUE(query.Execute("INSERT INTO T VALUES (1)"));
    // The open transaction keeps its rollback journal on disk.
    EXPECT_EQ(modeOf(file + "-journal"), 0600u);
    ASSERT_TRUE(connection.Commit());
}

}  // namespace

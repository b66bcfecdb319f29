// The change of one's own password on a real database: afterwards only the new password
// checks, a wrong old password or a differing confirmation changes nothing, blanks at the ends
// do not count, and nobody logged in finds no user.
#include "app/admin/change_password.h"

#include "admin_test_support.h"
#include "platform/secret/password_hash.h"

using namespace appadmin;

namespace {

// Runs StoredPasswordHash and ChangeOwnPassword against user 5, whom SetUp inserts with a freshly
// made hash. The helper change reads the hash back before each call, so a second call in one test
// starts from what the table holds by then. Statements go through the fixture's updateDB, which
// records them in written, so a test can check both the statement sent and the stored result. The
// low iteration count keeps hashing quick here.
constexpr int kFastHash = 1000;

class ChangeOwnPasswordTest : public admintest::AdminDatabase {
protected:
    void SetUp() override
    {
        AdminDatabase::SetUp();
        const std::string hash = secret::HashPassword("old pw", kFastHash);
        ASSERT_EQ(run("INSERT INTO KONTAKTUSER (USERID, USERNAME, PASSWORD) VALUES (5, 'Bob', '" + hash + "')"), "");
    }

    PasswordChange change(const std::string& oldPassword, const std::string& newPassword, const std::string& confirmation)
    {
        const auto stored = StoredPasswordHash(db, 5);
        // ASSERT_TRUE needs a void function, so a missing row only records a failure and value_or
        // below keeps the empty optional from being read.
        EXPECT_TRUE(stored);
        return ChangeOwnPassword({5, stored.value_or(""), oldPassword, newPassword, confirmation},
                                 [this](const std::string& sql) { return updateDB(sql); }, kFastHash);
    }

    std::string storedHash() { return StoredPasswordHash(db, 5).value_or("<none>"); }
};

TEST_F(ChangeOwnPasswordTest, AfterwardsOnlyTheNewPasswordChecks)
{
    // Trimmed, both new texts are "new pw", so they count as equal although the blanks sit at
    // different ends.
    EXPECT_EQ(change(" old pw ", "  new pw", "new pw  "), PasswordChange::Stored);
    ASSERT_EQ(written.size(), 1u);
    // rfind with position 0 is a prefix test; the salt makes the rest of the hash unpredictable.
    EXPECT_EQ(written[0].rfind("update kontaktuser set password = 'pbkdf2-sha256$", 0), 0u);
    EXPECT_NE(written[0].find("' where userid = 5"), std::string::npos);
    EXPECT_TRUE(secret::CheckPassword("new pw", storedHash()));
    EXPECT_FALSE(secret::CheckPassword("old pw", storedHash()));
    EXPECT_FALSE(secret::CheckPassword("  new pw", storedHash()));
}

TEST_F(ChangeOwnPasswordTest, MistakesLeaveTheStoredHashAlone)
{
    const std::string before = storedHash();
    // The two texts differ only in case, which is enough for NotEqual.
    EXPECT_EQ(change("old pw", "new", "New"), PasswordChange::NotEqual);
    EXPECT_EQ(change("wrong", "new", "new"), PasswordChange::WrongOld);
    EXPECT_EQ(change("", "new", "new"), PasswordChange::WrongOld);
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(storedHash(), before);
}

TEST_F(ChangeOwnPasswordTest, AnEmptyNewPasswordIsStoredAsTheHashOfTheEmptyText)
{
    // The confirmation of two blanks trims to the empty text and so matches the empty new
    // password.
    EXPECT_EQ(change("old pw", "", "  "), PasswordChange::Stored);
    EXPECT_TRUE(secret::CheckPassword("", storedHash()));
    EXPECT_FALSE(secret::CheckPassword("old pw", storedHash()));
}

TEST_F(ChangeOwnPasswordTest, NobodyLoggedInOrADeletedUserHasNoStoredHash)
{
    EXPECT_FALSE(StoredPasswordHash(db, 0));
    EXPECT_FALSE(StoredPasswordHash(db, 99));
    // A plain value from an older database never verifies.
    ASSERT_EQ(run("UPDATE KONTAKTUSER SET PASSWORD = 'old pw' WHERE USERID = 5"), "");
    EXPECT_EQ(change("old pw", "x", "x"), PasswordChange::WrongOld);
}

}  // namespace

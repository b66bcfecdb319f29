// Passwords kept in the machine hive: every account of the installation reads what one stored,
// and a value an account protected with its own key is taken over once, by that account, for
// the installation. Each account has its own registry folder; the program folder is the same.
#include "platform/secret/protected_value.h"
#include "platform/secret/stored_password.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kName = "EmailArchive_POP3Password";

class StoredPasswordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("RUR_PROGRAM_DIR", dir_.sub("program").c_str(), 1);
        becomeAccount("account-a");
        ASSERT_EQ(key_.create(), win::RegStatus::Ok);
    }
    void TearDown() override
    {
        win::regCloseStores();
        ::unsetenv("RUR_REGISTRY_DIR");
        ::unsetenv("RUR_PROGRAM_DIR");
    }
    void becomeAccount(const std::string& name)
    {
        ::setenv("RUR_REGISTRY_DIR", dir_.sub(name).c_str(), 1);
        win::regCloseStores();
    }
    secret::StoredPassword read(std::string& plain)
    {
        std::string error;
        return secret::ReadStoredPassword(key_, kName, plain, error);
    }

    testsupport::TempDir dir_;
    const win::RegistryKey key_{win::Hive::LocalMachine, "Software\\RUR\\rur.rorov"};
};

TEST_F(StoredPasswordTest, EveryAccountReadsWhatAnotherStored)
{
    std::string error, plain;
    ASSERT_TRUE(secret::WriteStoredPassword(key_, kName, "geheim", error)) << error;
    for (const char* account : {"account-b", "account-a"}) {
        becomeAccount(account);
        EXPECT_EQ(read(plain), secret::StoredPassword::Protected) << account;
        EXPECT_EQ(plain, "geheim") << account;
    }
    // Values of the user hive stay the account's own.
    const win::RegistryKey mine(win::Hive::CurrentUser, "Software\\RUR\\rur.rorov");
    ASSERT_TRUE(secret::WriteStoredPassword(mine, kName, "privat", error)) << error;
    becomeAccount("account-b");
    ASSERT_TRUE(secret::WriteStoredPassword(mine, kName, "privat", error)) << error;
    const std::vector<unsigned char> bytesOfB = mine.value(kName)->bytes;
    becomeAccount("account-a");
    EXPECT_FALSE(secret::UnprotectValue(win::Hive::CurrentUser, kName, bytesOfB, plain, error));
}

TEST_F(StoredPasswordTest, AValueUnderAnAccountsKeyIsTakenOverByThatAccountOnce)
{
    std::vector<unsigned char> old;
    std::string error, plain;
    ASSERT_TRUE(secret::ProtectValue(win::Hive::CurrentUser, kName, "alt", old, error)) << error;
    ASSERT_EQ(key_.setBytes(kName, old), win::RegStatus::Ok);

    // Another account cannot open it and leaves it as it is.
    becomeAccount("account-b");
    EXPECT_EQ(read(plain), secret::StoredPassword::Unreadable);
    EXPECT_EQ(plain, "");
    EXPECT_EQ(key_.value(kName)->bytes, old);

    // The account that wrote it reads it and stores it under the installation's key.
    becomeAccount("account-a");
    EXPECT_EQ(read(plain), secret::StoredPassword::Protected);
    EXPECT_EQ(plain, "alt");
    const std::vector<unsigned char> taken = key_.value(kName)->bytes;
    EXPECT_NE(taken, old);
    EXPECT_TRUE(secret::UnprotectValue(win::Hive::LocalMachine, kName, taken, plain, error)) << error;
    EXPECT_EQ(read(plain), secret::StoredPassword::Protected);
    EXPECT_EQ(key_.value(kName)->bytes, taken) << "taken over once";

    becomeAccount("account-b");
    EXPECT_EQ(read(plain), secret::StoredPassword::Protected);
    EXPECT_EQ(plain, "alt");
}

}  // namespace

// Protected stored passwords: binary, without the password's bytes, read back equal under the
// same hive and name only; the key file of each hive in the folder of its store with the mode of
// its files (0660 only for the installation's key in a group-shared program folder), and a key
// file open to others refused.
#include "platform/secret/protected_value.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace {

class ProtectedValue : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("RUR_REGISTRY_DIR", dir_.path().c_str(), 1);
        ::setenv("RUR_PROGRAM_DIR", dir_.sub("program").c_str(), 1);  // the machine hive
    }
    void TearDown() override
    {
        ::unsetenv("RUR_REGISTRY_DIR");
        ::unsetenv("RUR_PROGRAM_DIR");
    }
    static unsigned modeOf(const std::string& path)
    {
        struct stat info{};
        return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 01000;
    }
    testsupport::TempDir dir_;
};

TEST_F(ProtectedValue, RoundTripsWithoutHoldingThePassword)
{
    const std::string password = "Kennw\xC3\xB6rt-geheim";
    std::vector<unsigned char> value;
    std::string error;
    const win::Hive user = win::Hive::CurrentUser;
    ASSERT_TRUE(secret::ProtectValue(user, "EmailArchive_POP3Password", password, value, error)) << error;
    EXPECT_EQ(value[0], 1);
    EXPECT_EQ(std::search(value.begin(), value.end(), password.begin(), password.end()), value.end());
    EXPECT_EQ(secret::ProtectionKeyPath(user), dir_.path() + "secret.key");
    EXPECT_EQ(modeOf(secret::ProtectionKeyPath(user)), 0600u);

    std::string plain;
    EXPECT_TRUE(secret::UnprotectValue(user, "EmailArchive_POP3Password", value, plain, error));
    EXPECT_EQ(plain, password);
    EXPECT_FALSE(secret::UnprotectValue(user, "EmailArchive_RASPassword", value, plain, error));
    std::vector<unsigned char> damaged = value;
    damaged[5] ^= 1;
    EXPECT_FALSE(secret::UnprotectValue(user, "EmailArchive_POP3Password", damaged, plain, error));
    EXPECT_FALSE(secret::UnprotectValue(user, "EmailArchive_POP3Password", {1, 2}, plain, error));
    EXPECT_TRUE(plain.empty());

    ::chmod(secret::ProtectionKeyPath(user).c_str(), 0644);
    EXPECT_FALSE(secret::UnprotectValue(user, "EmailArchive_POP3Password", value, plain, error));
    EXPECT_EQ(error, "key file is open to other users");
}

// The installation's key lies beside HKLM.db with the mode the hive's files have there; a value
// of one hive never opens with the other hive's key.
TEST_F(ProtectedValue, TheMachineHiveHasTheInstallationsKeyBesideItsStore)
{
    struct Case {
        const char* name;
        unsigned programMode;  // of the program folder, before the registry folder is made
        unsigned keyMode;
        unsigned widened;      // the key's mode made wider afterwards
        bool readsWidened;
    } cases[] = {
        {"private program folder", 0700, 0600, 0660, false},
        {"group-shared program folder", 02770, 0660, 0664, false},
        {"group-shared program folder, key made 0600", 02770, 0660, 0600, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string program = dir_.sub(std::string("program-") + std::to_string(&c - cases));
        ::chmod(program.c_str(), c.programMode);
        ::setenv("RUR_PROGRAM_DIR", program.c_str(), 1);
        const std::string keyFile = secret::ProtectionKeyPath(win::Hive::LocalMachine);
        EXPECT_EQ(keyFile, program + "Registry/secret.key");

        std::vector<unsigned char> value;
        std::string error, plain;
        ASSERT_TRUE(secret::ProtectValue(win::Hive::LocalMachine, "EmailArchive_POP3Password", "geheim", value, error))
            << error;
        EXPECT_EQ(modeOf(keyFile), c.keyMode);
        EXPECT_TRUE(secret::UnprotectValue(win::Hive::LocalMachine, "EmailArchive_POP3Password", value, plain, error));
        EXPECT_EQ(plain, "geheim");
        EXPECT_FALSE(secret::UnprotectValue(win::Hive::CurrentUser, "EmailArchive_POP3Password", value, plain, error));

        ::chmod(keyFile.c_str(), c.widened);
        EXPECT_EQ(secret::UnprotectValue(win::Hive::LocalMachine, "EmailArchive_POP3Password", value, plain, error),
                  c.readsWidened);
        if (!c.readsWidened) {
            EXPECT_EQ(error, "key file is open to other users");
        }
    }
}

}  // namespace

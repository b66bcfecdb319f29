// Protected stored passwords: binary, without the password's bytes, read back equal under the
// same name only, a key file of mode 0600, and a key file open to others refused.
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
    testsupport::TempDir dir_;
};

TEST_F(ProtectedValue, RoundTripsWithoutHoldingThePassword)
{
    const std::string password = "Kennw\xC3\xB6rt-geheim";
    std::vector<unsigned char> value;
    std::string error;
    ASSERT_TRUE(secret::ProtectValue("EmailArchive_POP3Password", password, value, error)) << error;
    EXPECT_EQ(value[0], 1);
    EXPECT_EQ(std::search(value.begin(), value.end(), password.begin(), password.end()), value.end());
    struct stat info{};
    ASSERT_EQ(::stat(secret::ProtectionKeyPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    std::string plain;
    EXPECT_TRUE(secret::UnprotectValue("EmailArchive_POP3Password", value, plain, error));
    EXPECT_EQ(plain, password);
    EXPECT_FALSE(secret::UnprotectValue("EmailArchive_RASPassword", value, plain, error));
    std::vector<unsigned char> damaged = value;
    damaged[5] ^= 1;
    EXPECT_FALSE(secret::UnprotectValue("EmailArchive_POP3Password", damaged, plain, error));
    EXPECT_FALSE(secret::UnprotectValue("EmailArchive_POP3Password", {1, 2}, plain, error));
    EXPECT_TRUE(plain.empty());

    ::chmod(secret::ProtectionKeyPath().c_str(), 0644);
    EXPECT_FALSE(secret::UnprotectValue("EmailArchive_POP3Password", value, plain, error));
    EXPECT_EQ(error, "key file is open to other users");
}

}  // namespace

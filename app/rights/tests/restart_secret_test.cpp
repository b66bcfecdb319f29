// The one-time restart secret: private file, one use, binding to the user id, and refusal of
// files that someone else could have written or that are damaged or stale.
#include "app/rights/restart_secret.h"

#include "app/text/tests/test_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

using apprights::ConsumeRestartSecret;
using apprights::RestartSecretPath;
using apprights::WriteRestartSecret;

// Puts restart secrets on disk, reads them back and checks what is accepted, what is refused and
// what is left behind. SetUp hands the fixture's temporary folder to useSystemFolders before a
// test body runs, because the bodies ask RestartSecretPath for their file. The second test takes
// one genuine file as its template and spoils a single property per case, so a refusal can be
// traced to that property.
class RestartSecretTest : public ::testing::Test {
protected:
    void SetUp() override { testfolders::useSystemFolders(folder_); }

    testfolders::TempFolder folder_;
};

TEST_F(RestartSecretTest, IsPrivateBoundToTheUserAndReadOnce)
{
    ASSERT_TRUE(WriteRestartSecret(42));
    struct stat info {};
    ASSERT_EQ(::stat(RestartSecretPath().c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const std::string first = testfolders::readFile(RestartSecretPath());
    ASSERT_TRUE(WriteRestartSecret(42));
    EXPECT_NE(testfolders::readFile(RestartSecretPath()), first);  // a fresh token each time

    EXPECT_EQ(ConsumeRestartSecret(), 42);
    std::string reason;
    EXPECT_EQ(ConsumeRestartSecret(&reason), std::nullopt);
    EXPECT_EQ(reason, "no restart secret");
    EXPECT_FALSE(WriteRestartSecret(0));
}

TEST_F(RestartSecretTest, RefusesFilesOthersCouldWriteDamagedOrStaleOnesAndDeletesThem)
{
    ASSERT_TRUE(WriteRestartSecret(7));
    const std::string good = testfolders::readFile(RestartSecretPath());
    // Replaces the text from the prefix up to, but not including, the next newline, so the other
    // lines stay as written. The prefix must occur in the template: otherwise the last substr
    // starts at npos and throws.
    const auto replaceLine = [&](const std::string& prefix, const std::string& line) {
        const auto start = good.find(prefix);
        return good.substr(0, start) + line + good.substr(good.find('\n', start));
    };

    struct Bad {
        const char* what;
        std::string content;
        mode_t mode;
    };
    const Bad cases[] = {
        {"readable by the group", good, 0640},
        {"writable by others", good, 0602},
        {"short token", replaceLine("token ", "token ABCD"), 0600},
        {"token not hex", replaceLine("token ", "token " + std::string(64, 'Z')), 0600},
        {"user 0", replaceLine("user ", "user 0"), 0600},
        {"user not a number", replaceLine("user ", "user 7x"), 0600},
        {"older than a day", replaceLine("created ", "created 1000"), 0600},
        {"from the future", replaceLine("created ", "created 99999999999"), 0600},
        {"another header", "something else\n" + good.substr(good.find('\n') + 1), 0600},
        {"empty", "", 0600},
    };
    for (const Bad& c : cases) {
        // Written anew per case, since consuming deletes the file. The chmod afterwards sets the
        // exact mode, which the umask does not alter.
        testfolders::writeFile(RestartSecretPath(), c.content);
        ASSERT_EQ(::chmod(RestartSecretPath().c_str(), c.mode), 0);
        std::string reason;
        EXPECT_EQ(ConsumeRestartSecret(&reason), std::nullopt) << c.what;
        EXPECT_FALSE(reason.empty()) << c.what;
        EXPECT_FALSE(std::filesystem::exists(RestartSecretPath())) << c.what;
    }

    // A link in its place is never followed.
    testfolders::writeFile(folder_.file("elsewhere"), good);
    ::chmod(folder_.file("elsewhere").c_str(), 0600);
    std::filesystem::create_symlink(folder_.file("elsewhere"), RestartSecretPath());
    EXPECT_EQ(ConsumeRestartSecret(), std::nullopt);
    // is_symlink looks at the link itself; exists would follow it to its target.
    EXPECT_FALSE(std::filesystem::is_symlink(RestartSecretPath()));

    // Shows that the template itself passes, so the refusals above come from the changes made to
    // it.
    testfolders::writeFile(RestartSecretPath(), good);
    ::chmod(RestartSecretPath().c_str(), 0600);
    EXPECT_EQ(ConsumeRestartSecret(), 7);  // the untouched content is accepted
}

}  // namespace

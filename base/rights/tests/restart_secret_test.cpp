// The one-time restart secret: private file, one use, binding to the user id, the check value
// kept by the exiting program, and refusal of files that someone else could have written, that
// were written by hand or put back after use, or that are damaged or stale.
#include "base/rights/restart_secret.h"

#include "base/text/hex_codec.h"
#include "base/text/tests/test_folders.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>

namespace {

using apprights::ConsumeRestartSecret;
using apprights::RestartSecretPath;
using apprights::WriteRestartSecret;

// Each test starts in its own system folders, with neither a secret file nor a check value. The
// helpers are static so that the lambdas in the test tables, which are stored as plain function
// pointers and cannot capture this, can call them.
class RestartSecretTest : public ::testing::Test {
protected:
    void SetUp() override { testfolders::useSystemFolders(folder_); }

    static win::RegistryKey product() { return apprights::RestartProductKey(); }
    // True while either half remains, so a false result shows that both the file and the check
    // value are gone.
    static bool secretLeft()
    {
        return std::filesystem::exists(RestartSecretPath()) || product().value(apprights::kRestartCheckValue);
    }
    // The check value a secret file with this content would need.
    static std::string checkOf(const std::string& content)
    {
        // The buffer has room for the longest digest OpenSSL knows. SHA-256 fills 32 bytes of it,
        // and length cuts the rest off, which gives 64 hex digits.
        std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
        unsigned int length = 0;
        EXPECT_EQ(EVP_Digest(content.data(), content.size(), digest.data(), &length, EVP_sha256(), nullptr), 1);
        return apptext::BytesToHex(std::span<const unsigned char>(digest.data(), length));
    }
    // The secret with one digit of its token changed.
    static std::string withWrongToken(std::string secret)
    {
        // The 6 is the length of "token " with its space, so this is the position of the first
        // digit.
        const auto digit = secret.find("token ") + 6;
        // A 0 becomes 1 and anything else becomes 0: the digit always changes and stays a hex
        // digit, so the file remains well formed and only its hash differs.
        secret[digit] = secret[digit] == '0' ? '1' : '0';
        return secret;
    }
    // Replaces only the file and leaves the check value as it is; whether the two still match is
    // up to the caller.
    static void putFile(const std::string& content, mode_t mode = 0600)
    {
        testfolders::writeFile(RestartSecretPath(), content);
        // Sets the mode explicitly, so it depends neither on the umask nor on the mode of a file
        // that was already there.
        ASSERT_EQ(::chmod(RestartSecretPath().c_str(), mode), 0);
    }

    testfolders::TempFolder folder_;
};

TEST_F(RestartSecretTest, IsPrivateBoundToTheUserAndReadOnce)
{
    ASSERT_TRUE(WriteRestartSecret(42));
    struct stat info {};
    ASSERT_EQ(::stat(RestartSecretPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const std::string first = testfolders::readFile(RestartSecretPath());
    // Replaces both halves without the first having been consumed; the read below succeeds with
    // the second pair.
    ASSERT_TRUE(WriteRestartSecret(42));
    EXPECT_NE(testfolders::readFile(RestartSecretPath()), first);  // a fresh token each time

    EXPECT_EQ(ConsumeRestartSecret(), 42);
    std::string reason;
    EXPECT_EQ(ConsumeRestartSecret(&reason), std::nullopt);
    EXPECT_EQ(reason, "no restart secret");
    // User ids start at 1, so no secret is written for 0.
    EXPECT_FALSE(WriteRestartSecret(0));
}

TEST_F(RestartSecretTest, RefusesFilesOthersCouldWriteDamagedOrStaleOnesAndDeletesThem)
{
    struct Bad {
        const char* what;
        std::string (*change)(const std::string& good);
        mode_t mode;
    };
    // Swaps the text from the prefix up to the line's end and keeps the line break, for example
    // "user 7" for "user 0". The prefix must occur in the file. Being static, it can be used in
    // the lambdas below without a capture, which they need to convert to function pointers.
    static const auto replaceLine = [](const std::string& good, const std::string& prefix, const std::string& line) {
        const auto start = good.find(prefix);
        return good.substr(0, start) + line + good.substr(good.find('\n', start));
    };
    // Each case breaks one rule. The first two keep the content and change only the mode; 64 times
    // Z has the right length but no hex digits, while ABCD is hex but too short; 7x begins with a
    // valid number, so the whole text has to be checked. The created values are seconds since
    // 1970, one long past and one far ahead.
    const Bad cases[] = {
        {"readable by the group", [](const std::string& g) { return g; }, 0640},
        {"writable by others", [](const std::string& g) { return g; }, 0602},
        {"short token", [](const std::string& g) { return replaceLine(g, "token ", "token ABCD"); }, 0600},
        {"token not hex", [](const std::string& g) { return replaceLine(g, "token ", "token " + std::string(64, 'Z')); }, 0600},
        {"user 0", [](const std::string& g) { return replaceLine(g, "user ", "user 0"); }, 0600},
        {"user not a number", [](const std::string& g) { return replaceLine(g, "user ", "user 7x"); }, 0600},
        {"older than a day", [](const std::string& g) { return replaceLine(g, "created ", "created 1000"); }, 0600},
        {"from the future", [](const std::string& g) { return replaceLine(g, "created ", "created 99999999999"); }, 0600},
        {"another header", [](const std::string& g) { return "something else\n" + g.substr(g.find('\n') + 1); }, 0600},
        {"empty", [](const std::string&) { return std::string(); }, 0600},
    };
    for (const Bad& c : cases) {
        // A check value that matches the changed file, so that each rule is tested on its own.
        ASSERT_TRUE(WriteRestartSecret(7));
        const std::string content = c.change(testfolders::readFile(RestartSecretPath()));
        // Must follow WriteRestartSecret, which stores the check value of the unchanged file.
        ASSERT_EQ(product().setText(apprights::kRestartCheckValue, checkOf(content)), win::RegStatus::Ok);
        putFile(content, c.mode);
        std::string reason;
        EXPECT_EQ(ConsumeRestartSecret(&reason), std::nullopt) << c.what;
        EXPECT_FALSE(reason.empty()) << c.what;
        // A refusal clears both halves just as a success does, so a bad file cannot be tried
        // twice.
        EXPECT_FALSE(secretLeft()) << c.what;
    }

    // A link in its place is never followed.
    ASSERT_TRUE(WriteRestartSecret(7));
    const std::string good = testfolders::readFile(RestartSecretPath());
    ::unlink(RestartSecretPath().c_str());
    // The target has the right content and mode, and the check value still matches it, so the link
    // itself is the only thing wrong.
    testfolders::writeFile(folder_.file("elsewhere"), good);
    ::chmod(folder_.file("elsewhere").c_str(), 0600);
    std::filesystem::create_symlink(folder_.file("elsewhere"), RestartSecretPath());
    EXPECT_EQ(ConsumeRestartSecret(), std::nullopt);
    // Asks about the link itself, whereas exists() would follow it and say no for a link whose
    // target is gone.
    EXPECT_FALSE(std::filesystem::is_symlink(RestartSecretPath()));
    EXPECT_FALSE(secretLeft());
}

TEST_F(RestartSecretTest, OnlyTheSecretOfTheExitingProgramLogsInAndOnlyAtTheFirstAttempt)
{
    // Well formed, private, fresh and naming the administrator, but written by hand.
    const std::string handWritten = "rur.rorov restart secret\nuser 1\ntoken " + std::string(64, 'A') +
                                    "\ncreated " + std::to_string(static_cast<long long>(std::time(nullptr))) + "\n";

    struct Attempt {
        const char* what;
        void (*prepare)(const std::string& handWritten);
    };
    // Each entry ends with a private, well-formed file in place whose hash does not match what the
    // product key holds, either because the check value belongs to another content or because it
    // was already used up.
    const Attempt attempts[] = {
        {"written by hand, nothing left by a program", [](const std::string& h) { putFile(h); }},
        {"written by hand over a real secret",
         [](const std::string& h) {
             // The check value now belongs to the secret of user 2, while the file put over it
             // names user 1.
             ASSERT_TRUE(WriteRestartSecret(2));
             putFile(h);
         }},
        {"put back after use",
         [](const std::string&) {
             ASSERT_TRUE(WriteRestartSecret(1));
             const std::string used = testfolders::readFile(RestartSecretPath());
             ASSERT_EQ(ConsumeRestartSecret(), 1);
             putFile(used);
         }},
        {"a wrong token",
         [](const std::string&) {
             ASSERT_TRUE(WriteRestartSecret(1));
             putFile(withWrongToken(testfolders::readFile(RestartSecretPath())));
         }},
        {"the right secret after a wrong one",
         [](const std::string&) {
             ASSERT_TRUE(WriteRestartSecret(1));
             const std::string right = testfolders::readFile(RestartSecretPath());
             putFile(withWrongToken(right));
             // The failed attempt removes the check value as well, so the right file put back
             // afterwards has nothing left to match.
             ASSERT_EQ(ConsumeRestartSecret(), std::nullopt);
             putFile(right);
         }},
    };
    for (const Attempt& a : attempts) {
        a.prepare(handWritten);
        // An assertion that fails inside prepare leaves only that lambda, not the test. This check
        // also makes sure that the refusal below is not simply that of a missing file.
        ASSERT_TRUE(std::filesystem::exists(RestartSecretPath())) << a.what;
        std::string reason;
        EXPECT_EQ(ConsumeRestartSecret(&reason), std::nullopt) << a.what;
        EXPECT_NE(reason.find("not left by the exiting program"), std::string::npos) << a.what << ": " << reason;
        EXPECT_FALSE(secretLeft()) << a.what;
    }

    // The check value alone is used up as well.
    ASSERT_TRUE(WriteRestartSecret(1));
    ::unlink(RestartSecretPath().c_str());
    // With the file gone there is nothing to compare, yet the check value must not stay behind for
    // a file put there later.
    EXPECT_EQ(ConsumeRestartSecret(), std::nullopt);
    EXPECT_FALSE(secretLeft());
}

}  // namespace

// Tests of the password hash: round trip, refusals, salting, tampering and a known answer that
// pins the stored form to standard PBKDF2-HMAC-SHA256.
#include "platform/secret/password_hash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Few iterations keep the tests fast; the scheme is the same at any count.
constexpr int kTestIterations = 1000;

TEST(PasswordHash, RoundTripAcceptsTheSamePassword) {
    for (const std::string& password : std::vector<std::string>{"admin", "", "  blanks at both ends  ", "Grüße €uro", std::string(300, 'x')}) {
        const std::string stored = secret::HashPassword(password, kTestIterations);
        ASSERT_FALSE(stored.empty()) << password;
        EXPECT_TRUE(secret::IsPasswordHash(stored)) << stored;
        EXPECT_TRUE(secret::CheckPassword(password, stored)) << password;
    }
}

TEST(PasswordHash, StoredFormNamesSchemeAndIterations) {
    const std::string stored = secret::HashPassword("admin", kTestIterations);
    EXPECT_EQ(stored.rfind("pbkdf2-sha256$1000$", 0), 0u) << stored;
    EXPECT_EQ(secret::HashPassword("admin").rfind("pbkdf2-sha256$600000$", 0), 0u);
}

TEST(PasswordHash, WrongPasswordsAreRefused) {
    const std::string stored = secret::HashPassword("Secret1", kTestIterations);
    for (const char* wrong : {"secret1", "SECRET1", "Secret1 ", " Secret1", "Secret", "Secret12", ""}) {
        EXPECT_FALSE(secret::CheckPassword(wrong, stored)) << wrong;
    }
}

TEST(PasswordHash, EveryHashHasItsOwnSalt) {
    const std::string a = secret::HashPassword("same", kTestIterations);
    const std::string b = secret::HashPassword("same", kTestIterations);
    EXPECT_NE(a, b);
    EXPECT_TRUE(secret::CheckPassword("same", a));
    EXPECT_TRUE(secret::CheckPassword("same", b));
}

TEST(PasswordHash, IterationCountOutsideBoundsMakesNoHash) {
    EXPECT_EQ(secret::HashPassword("x", 0), "");
    EXPECT_EQ(secret::HashPassword("x", -5), "");
    EXPECT_EQ(secret::HashPassword("x", secret::kMaxIterations + 1), "");
}

// PBKDF2-HMAC-SHA256 of "passwordPASSWORDpassword" with salt "saltSALTsaltSALTsaltSALTsaltSALTsalt"
// and 4096 iterations (the published test vector), written in our stored form.
TEST(PasswordHash, KnownAnswerMatchesStandardPbkdf2) {
    const std::string stored =
        "pbkdf2-sha256$4096$c2FsdFNBTFRzYWx0U0FMVHNhbHRTQUxUc2FsdFNBTFRzYWx0$"
        "NIyJ28vTKy8y2BS4EW6EzysXNH68GAAYHE4qH7jdU+E=";
    ASSERT_TRUE(secret::IsPasswordHash(stored));
    EXPECT_TRUE(secret::CheckPassword("passwordPASSWORDpassword", stored));
    EXPECT_FALSE(secret::CheckPassword("passwordPASSWORDpasswor", stored));
}

TEST(PasswordHash, MalformedStoredTextsNeverMatch) {
    const std::string good = secret::HashPassword("pw", kTestIterations);
    const auto cut = good.rfind('$');
    const std::string head = good.substr(0, cut + 1);  // scheme, count and salt
    const std::string salt = "AAAAAAAAAAAAAAAAAAAAAA==";
    const std::string hash = good.substr(cut + 1);
    const std::vector<std::string> cases = {
        "",
        "pw",                                            // a plain value of an older database
        "pbkdf2-sha256",
        "pbkdf2-sha256$1000",
        "pbkdf2-sha256$1000$" + salt,
        "pbkdf2-sha256$1000$" + salt + "$",
        "pbkdf2-sha1$1000$" + salt + "$" + hash,          // another scheme
        "PBKDF2-SHA256$1000$" + salt + "$" + hash,
        "pbkdf2-sha256$$" + salt + "$" + hash,
        "pbkdf2-sha256$0$" + salt + "$" + hash,
        "pbkdf2-sha256$-1000$" + salt + "$" + hash,
        "pbkdf2-sha256$01000$" + salt + "$" + hash,
        "pbkdf2-sha256$1e3$" + salt + "$" + hash,
        "pbkdf2-sha256$99999999999$" + salt + "$" + hash,  // would run for hours
        "pbkdf2-sha256$1000$AAAA$" + hash,                  // salt too short
        "pbkdf2-sha256$1000$" + salt + "$" + hash + "AAAA", // hash too long
        "pbkdf2-sha256$1000$" + salt + "$" + hash.substr(4),
        "pbkdf2-sha256$1000$" + salt + "$" + hash.substr(0, 43),  // missing padding
        "pbkdf2-sha256$1000$AAAAAAAAAAAA*AAAAAAAAA==$" + hash,     // not base64
        "pbkdf2-sha256$1000$AAAAAAAAAAAAAAAAAAAAAA=A$" + hash,     // padding in the middle
        "pbkdf2-sha256$1000$AAAAAAAAAAAAAAAAAAAAAB==$" + hash,     // bits after the last byte
        good + "$",
        head + hash + "$extra",
        std::string("pbkdf2-sha256$1000$\0AAAAAAAAAAAAAAAAAAAAA==$", 45) + hash,
    };
    for (const auto& stored : cases) {
        EXPECT_FALSE(secret::IsPasswordHash(stored)) << stored;
        EXPECT_FALSE(secret::CheckPassword("pw", stored)) << stored;
        EXPECT_FALSE(secret::CheckPassword("", stored)) << stored;
    }
}

TEST(PasswordHash, TamperedFieldsAreRefused) {
    const std::string good = secret::HashPassword("pw", kTestIterations);
    ASSERT_TRUE(secret::CheckPassword("pw", good));
    const auto firstDollar = good.find('$');
    const auto secondDollar = good.find('$', firstDollar + 1);
    const auto thirdDollar = good.find('$', secondDollar + 1);
    // One character of the salt, one of the hash, and the iteration count changed.
    std::string saltChanged = good;
    saltChanged[secondDollar + 1] = saltChanged[secondDollar + 1] == 'A' ? 'B' : 'A';
    std::string hashChanged = good;
    hashChanged[thirdDollar + 1] = hashChanged[thirdDollar + 1] == 'A' ? 'B' : 'A';
    std::string countChanged = good;
    countChanged.replace(firstDollar + 1, secondDollar - firstDollar - 1, "1001");
    for (const auto& stored : {saltChanged, hashChanged, countChanged}) {
        EXPECT_TRUE(secret::IsPasswordHash(stored)) << stored;
        EXPECT_FALSE(secret::CheckPassword("pw", stored)) << stored;
    }
}

}  // namespace

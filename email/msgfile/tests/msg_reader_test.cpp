// The reader of Outlook message files over fixtures written here in 8-bit and Unicode form:
// every property, the code page of 8-bit text, the creation time, HTML as binary,
// attachments named long, short and not at all, an embedded message skipped, files that are
// not messages, a read-only file; and each fixture also read by msgconvert.
#include "email/msgfile/msg_reader.h"
#include "email/msgfile/tests/msg_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

using emailmsg::MsgReadResult;

constexpr std::uint64_t kMarch5th2024 = 133541226150000000ull;  // 2024-03-05 14:30:15 UTC

class MsgReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    std::string write(const std::string& name, const msgtest::MsgFixture& fixture)
    {
        const std::string path = dir_.path() + name;
        EXPECT_TRUE(msgtest::WriteMsgFixture(path, fixture));
        return path;
    }
    MsgReadResult read(const std::string& path, emailmsg::MsgMessage& message)
    {
        return emailmsg::ReadMsgFile(path, message, [this](std::string_view text, int level) {
            lines_.push_back(std::to_string(level) + " " + std::string(text));
        });
    }
    testsupport::TempDir dir_;
    std::vector<std::string> lines_;
};

msgtest::MsgFixture fullMessage(bool unicode)
{
    msgtest::MsgFixture fixture;
    fixture.unicode = unicode;
    const std::string subject = unicode ? "Gr\xC3\xBC\xC3\x9F" "e \xD0\x9F" : "Gr\xFC\xDF" "e";
    fixture.strings = {{0x0037, subject},
                       {0x0C1F, "kunde@firma.de"},
                       {0x0E04, "Archiv <archiv@x.de>"},
                       {0x0E03, "Chef"},
                       {0x1000, "Zeile 1\r\nZeile 2\r\n"},
                       {0x1035, "<id-1@firma.de>"}};
    fixture.html = std::string("<p>Gr\xFC\xDF" "e</p>");
    fixture.creationFileTime = kMarch5th2024;
    fixture.codePage = 1252;
    fixture.attachments = {{"Bericht Januar.pdf", "BERICH~1.PDF", "%PDF-1.4 long", false},
                           {"", "KURZ.TXT", std::string("a\0b", 3), false},
                           {"", "", "nameless", false}};
    return fixture;
}

TEST_F(MsgReaderTest, ReadsEveryPropertyInBothForms)
{
    for (const bool unicode : {true, false}) {
        SCOPED_TRACE(unicode ? "unicode" : "8-bit");
        emailmsg::MsgMessage message;
        ASSERT_EQ(read(write(unicode ? "u.msg" : "a.msg", fullMessage(unicode)), message), MsgReadResult::Ok);
        EXPECT_EQ(message.subject, unicode ? "Gr\xC3\xBC\xC3\x9F" "e \xD0\x9F" : "Gr\xC3\xBC\xC3\x9F" "e");
        EXPECT_EQ(message.senderAddress, "kunde@firma.de");
        EXPECT_EQ(message.displayTo, "Archiv <archiv@x.de>");
        EXPECT_EQ(message.displayCc, "Chef");
        EXPECT_EQ(message.body, "Zeile 1\r\nZeile 2\r\n");
        EXPECT_EQ(message.messageId, "<id-1@firma.de>");
        EXPECT_EQ(message.bodyHtml, "<p>Gr\xC3\xBC\xC3\x9F" "e</p>");
        ASSERT_TRUE(message.creationTime);
        EXPECT_EQ(*message.creationTime, (emailstore::MailDateTime{2024, 3, 5, 14, 30, 15}));
        ASSERT_EQ(message.attachments.size(), 3u);
        EXPECT_EQ(message.attachments[0].longName, "Bericht Januar.pdf");
        EXPECT_EQ(std::string(message.attachments[0].data.begin(), message.attachments[0].data.end()), "%PDF-1.4 long");
        EXPECT_EQ(message.attachments[1].longName, "");
        EXPECT_EQ(message.attachments[1].shortName, "KURZ.TXT");
        EXPECT_EQ(message.attachments[1].data.size(), 3u);
        EXPECT_EQ(message.attachments[2].number, 2u);
        EXPECT_EQ(message.attachments[2].shortName, "");
    }
}

TEST_F(MsgReaderTest, EightBitTextFollowsTheCodePageElse1252)
{
    struct Case {
        std::optional<std::uint32_t> codePage;
        std::string bytes, utf8;
    } cases[] = {
        {std::nullopt, "Gr\xFC\xDF" "e \x80", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"},
        {1251, "\xCF\xF0\xE8", "\xD0\x9F\xD1\x80\xD0\xB8"},
        {28592, "\xB1", "\xC4\x85"},
        {65001, "\xC3\xA9", "\xC3\xA9"},
        {99999, "\xE9", "\xC3\xA9"},  // no such code page: 1252
    };
    for (const Case& c : cases) {
        msgtest::MsgFixture fixture;
        fixture.unicode = false;
        fixture.codePage = c.codePage;
        fixture.strings = {{0x0037, c.bytes}};
        emailmsg::MsgMessage message;
        ASSERT_EQ(read(write("cp.msg", fixture), message), MsgReadResult::Ok);
        EXPECT_EQ(message.subject, c.utf8) << c.codePage.value_or(0);
    }
}

TEST_F(MsgReaderTest, MissingPartsStayEmptyAndUnreadableAttachmentsAreSkipped)
{
    msgtest::MsgFixture fixture;
    fixture.strings = {{0x0037, "kurz"}};
    fixture.attachments = {{"inner.msg", "", "", true}, {"ok.txt", "", "ok", false}};
    emailmsg::MsgMessage message;
    ASSERT_EQ(read(write("bare.msg", fixture), message), MsgReadResult::Ok);
    EXPECT_FALSE(message.creationTime);
    EXPECT_EQ(message.bodyHtml, "");
    EXPECT_EQ(message.body, "");
    ASSERT_EQ(message.attachments.size(), 1u);
    EXPECT_EQ(message.attachments[0].longName, "ok.txt");
    EXPECT_EQ(lines_, (std::vector<std::string>{"2 EmailDownload::ReadIMessageAttachment - embedded message skipped"}));
}

TEST_F(MsgReaderTest, FilesThatHoldNoMessageAreTold)
{
    emailmsg::MsgMessage message;
    EXPECT_EQ(read(dir_.path() + "missing.msg", message), MsgReadResult::CannotOpen);
    std::ofstream(dir_.path() + "text.msg") << "From: a@b.de\r\n\r\nnot a compound file\r\n";
    EXPECT_EQ(read(dir_.path() + "text.msg", message), MsgReadResult::CannotOpen);
    EXPECT_EQ(read(write("empty.msg", msgtest::MsgFixture{}), message), MsgReadResult::NotAMessage);
}

TEST_F(MsgReaderTest, AReadOnlyFileIsRead)
{
    const std::string path = write("ro.msg", fullMessage(true));
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    emailmsg::MsgMessage message;
    EXPECT_EQ(read(path, message), MsgReadResult::Ok);
    EXPECT_EQ(message.messageId, "<id-1@firma.de>");
}

// msgconvert turns the file into an Internet mail; its output is returned, or nullopt.
std::optional<std::string> msgconvert(const std::string& msg, const std::string& eml)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/usr/bin/msgconvert", "msgconvert", "--outfile", eml.c_str(), msg.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    std::ifstream in(eml, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(MsgReaderTest, MsgconvertReadsEachFixtureToo)
{
    if (::access("/usr/bin/msgconvert", X_OK) != 0)
        GTEST_SKIP() << "msgconvert is not installed";
    for (const bool unicode : {true, false}) {
        const std::string path = write(unicode ? "u.msg" : "a.msg", fullMessage(unicode));
        const auto eml = msgconvert(path, dir_.path() + "out.eml");
        ASSERT_TRUE(eml) << path;
        EXPECT_NE(eml->find("<id-1@firma.de>"), std::string::npos) << *eml;
        EXPECT_NE(eml->find("kunde@firma.de"), std::string::npos) << *eml;
        EXPECT_NE(eml->find("Bericht Januar.pdf"), std::string::npos) << *eml;
    }
}

}  // namespace

// An installation two accounts of one group share (program folder and attachment folder 2770 of
// the group, each account with its registry folder), downloading from the tests' POP3 server
// through the download program started as either account: the attachment of each account's
// mail is stored, whichever account made the download folder; and with the download folder
// closed to the account, its mail stays in the mailbox, is not archived, and the run's summary
// and status lines say so. Runs as root only (the accounts are made with setpriv); skipped
// without dovecot.
#include "email/archive/tests/download_runner_process.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Two accounts of the installation's group; no names are needed.
constexpr gid_t kGroup = 4700;
constexpr uid_t kAccountA = 4711;
constexpr uid_t kAccountB = 4712;

std::string mailWithAttachment(const std::string& id, const std::string& file)
{
    return "From: kunde@x.de\r\nTo: archiv@firma.de\r\nSubject: Anhang " + id + "\r\nMessage-ID: <" + id +
           "@x.de>\r\nDate: Mon, 14 Mar 2005 12:15:00 +0100\r\nMIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"grenze\"\r\n\r\n--grenze\r\nContent-Type: text/plain\r\n\r\n"
           "Siehe Anhang.\r\n--grenze\r\nContent-Type: text/plain\r\nContent-Disposition: attachment; filename=\"" +
           file + "\"\r\nContent-Transfer-Encoding: base64\r\n\r\nSW5oYWx0\r\n--grenze--\r\n";
}

class SharedInstallationDownload : public emailtest::DownloadProgramTest {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "two accounts of one group need a test running as root";
        DownloadProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The folders above the installation let the accounts through.
        ASSERT_EQ(::chmod(dir_.path().c_str(), 0711), 0);
        testsupport::shareWithGroup(programFolder(), kGroup);
        testsupport::shareWithGroup(attachmentFolder_, kGroup);
    }

    // One download by the account, with its own registry and runtime folders; its output lines.
    std::vector<std::string> downloadAs(uid_t account)
    {
        const emailtest::RunnerAccount runAs{account, kGroup, testsupport::accountFolders(dir_.path(), account, kGroup)};
        emailtest::DownloadRunner runner(programFolder(), logFile(), runAs);
        EXPECT_TRUE(runner.Started());
        EXPECT_EQ(runner.Wait(), 0) << emailtest::readFile(logFile());
        return runner.Lines();
    }
};

TEST_F(SharedInstallationDownload, EachAccountStoresItsMailsAttachmentAndAMailWhoseAttachmentCannotBeStoredStays)
{
    // Account A downloads first and so makes the download folder; then account B.
    const struct {
        uid_t account;
        const char* id;
        const char* file;
    } runs[] = {{kAccountA, "konto-a", "von-a.txt"}, {kAccountB, "konto-b", "von-b.txt"}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.id);
        server_->Deliver(mailWithAttachment(run.id, run.file));
        const std::vector<std::string> lines = downloadAs(run.account);
        EXPECT_EQ(server_->MailCount(), 0);
        EXPECT_EQ(storedAttachments("<" + std::string(run.id) + "@x.de>"),
                  (std::map<std::string, std::string>{{run.file, "Inhalt"}}))
            << emailtest::readFile(logFile());
        EXPECT_TRUE(std::count(lines.begin(), lines.end(), "summary emaildownload_archived_one")) << testing::PrintToString(lines);
    }

    // The download folder closed to the group: account B's mail stays in the mailbox unarchived,
    // and the run says so.
    const std::string downloadFolder = programFolder() + "download";
    ASSERT_EQ(::chmod(downloadFolder.c_str(), 02750), 0);
    server_->Deliver(mailWithAttachment("gesperrt", "gesperrt.txt"));
    const std::vector<std::string> lines = downloadAs(kAccountB);
    EXPECT_EQ(server_->MailCount(), 1);
    EXPECT_EQ(rows("select count(*) from email where messageid = '<gesperrt@x.de>'"), std::vector<std::string>{"0"});
    EXPECT_TRUE(std::count(lines.begin(), lines.end(), "summary emaildownload_attachmentlost_one"))
        << testing::PrintToString(lines);
    EXPECT_NE(emailtest::readFile(logFile()).find("emaildownload_msg_attachmentlost emaildownload_mailnumber: gesperrt.txt"),
              std::string::npos)
        << emailtest::readFile(logFile());

    // Opened again, the next run archives it with its attachment.
    ASSERT_EQ(::chmod(downloadFolder.c_str(), 02770), 0);
    downloadAs(kAccountB);
    EXPECT_EQ(server_->MailCount(), 0);
    EXPECT_EQ(storedAttachments("<gesperrt@x.de>"),
              (std::map<std::string, std::string>{{"gesperrt.txt", "Inhalt"}}));
}

}  // namespace

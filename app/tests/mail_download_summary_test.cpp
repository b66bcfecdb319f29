// The summary after a mail download in the main window, from a real POP3 server (dovecot
// started by the test; skipped without it): a download the user starts says how many mails were
// archived; the automatic download of the start stays quiet unless a mail's sender is stored at
// no person, and then names that sender; mails found in the archive already are removed and
// counted in that one box.
#include "app/contact.h"
#include "app/tests/archive_server.h"
#include "app/tests/contact_fixture.h"
#include "app/tests/process_until.h"
#include "base/ui/ui_text.h"
#include "email/archive/email_download.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/win/format_message.h"

#include <gtest/gtest.h>

using testsupport::ContactTest;
using testsupport::processUntil;

namespace {

struct DownloadCase {
    const char* name;
    bool automatic;    // the download of the start, or one the user starts
    bool senderHeld;   // the sender's address is stored at a person
    bool summary;      // a box is due
};

// The main window over the tests' POP3 server with the archive settings of the installation.
class MailDownloadTest : public ContactTest {
protected:
    // Sets up the server and the settings; false (the test skipped) without dovecot.
    void prepare(bool automatic)
    {
        if (!pop3test::DovecotServer::Installed())
            GTEST_SKIP() << "dovecot is not installed (Debian package dovecot-pop3d)";
        ContactTest::SetUp();
        server_ = testsupport::StartArchiveServer(dir_.path() + "dovecot/", automatic);
        ASSERT_TRUE(server_->Running());
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        contact_.reset();
        server_.reset();
        ContactTest::TearDown();
    }
    static std::string mail(const std::string& id, const std::string& subject)
    {
        return "From: kunde@x.de\r\nTo: archiv@firma.de\r\nSubject: " + subject + "\r\nMessage-ID: <" + id +
               "@x.de>\r\nDate: Mon, 14 Mar 2005 12:15:00 +0100\r\n\r\nBitte liefern.\r\n";
    }
    // Logs in; a download the user starts is started. Returns once the run has ended with the
    // mailbox emptied and its end handled by the window.
    void download(bool automatic)
    {
        createLoggedIn();
        emailarchive::EmailDownload* download = contact_->GetEmailDownload();
        ASSERT_NE(download, nullptr);
        if (!automatic) {
            ASSERT_TRUE(download->Start(false));
        }
        // The run's end is posted to the window before the run counts as ended.
        ASSERT_TRUE(processUntil([&] { return !download->IsRunning() && server_->MailCount() == 0; }));
        ProcessPendingEvents();
        ASSERT_EQ(download->GetStatus(), emailarchive::kStatusOk);
    }
    // The boxes of the mail archive shown so far.
    static std::vector<TestDriver::MessageBoxRecord> archiveBoxes()
    {
        std::vector<TestDriver::MessageBoxRecord> boxes;
        for (const TestDriver::MessageBoxRecord& box : TestDriver::GetMessageBoxes())
            if (box.caption == GetUiText("emaildownload_caption"))
                boxes.push_back(box);
        return boxes;
    }

    std::unique_ptr<pop3test::DovecotServer> server_;
};

class MailDownloadSummaryTest : public MailDownloadTest, public ::testing::WithParamInterface<DownloadCase> {
protected:
    void SetUp() override { prepare(GetParam().automatic); }
};

TEST_P(MailDownloadSummaryTest, SaysWhatWasArchivedAsTheUserExpects)
{
    const DownloadCase& c = GetParam();
    server_->Deliver(mail("b1", "Bestellung"));
    execute("insert into address (addressid, userid, groupid, companyname) values (1, 1, 1, 'Kunde AG');"
            "insert into person (personid, addressid, defaultperson, surname, email) values (11, 1, 1, 'Kunde', '" +
            std::string(c.senderHeld ? "kunde@x.de" : "") + "')");
    download(c.automatic);
    EXPECT_EQ(value("select count(*) from email"), "1");

    const std::vector<TestDriver::MessageBoxRecord> boxes = archiveBoxes();
    ASSERT_EQ(boxes.size(), c.summary ? 1u : 0u);
    if (!c.summary)
        return;
    EXPECT_TRUE(boxes[0].text.starts_with(GetUiText("emaildownload_archived_one"))) << boxes[0].text;
    EXPECT_EQ(boxes[0].text.find("kunde@x.de") != std::string::npos, !c.senderHeld) << boxes[0].text;
}

class MailDownloadAgainTest : public MailDownloadTest {
protected:
    void SetUp() override { prepare(false); }
};

// A run cut off before the session ended (killed, or the line lost) leaves the mails it stored in
// the mailbox: the next run removes them as stored ones, without a box for each, and its one
// summary counts them beside the mails it archived.
TEST_F(MailDownloadAgainTest, MailsFoundInTheArchiveAreRemovedAndCountedInTheOneSummary)
{
    constexpr int kArchived = 4;
    execute("insert into address (addressid, userid, groupid, companyname) values (1, 1, 1, 'Kunde AG');"
            "insert into person (personid, addressid, defaultperson, surname, email) values (11, 1, 1, 'Kunde', "
            "'kunde@x.de')");
    for (int n = 1; n <= kArchived; ++n) {
        execute("insert into email (emailid, messageid, subject) values (" + std::to_string(n) + ", '<alt" +
                std::to_string(n) + "@x.de>', 'Alt " + std::to_string(n) + "')");
        server_->Deliver(mail("alt" + std::to_string(n), "Alt " + std::to_string(n)));
    }
    server_->Deliver(mail("neu1", "Neu 1"));
    server_->Deliver(mail("neu2", "Neu 2"));
    download(false);

    EXPECT_EQ(value("select count(*) from email"), std::to_string(kArchived + 2));
    EXPECT_EQ(value("select count(*) from email where subject like 'Neu %'"), "2");
    const std::vector<TestDriver::MessageBoxRecord> boxes = archiveBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, win::formatMessage(GetUiText("emaildownload_archived_many"), {2}) + "\r\n\r\n" +
                                 win::formatMessage(GetUiText("emaildownload_alreadyarchived_many"), {kArchived}));
}

INSTANTIATE_TEST_SUITE_P(
    Downloads, MailDownloadSummaryTest,
    ::testing::Values(DownloadCase{"automatic_sender_held", true, true, false},
                      DownloadCase{"automatic_sender_unknown", true, false, true},
                      DownloadCase{"started_sender_held", false, true, true}),
    [](const ::testing::TestParamInfo<DownloadCase>& info) { return std::string(info.param.name); });

}  // namespace

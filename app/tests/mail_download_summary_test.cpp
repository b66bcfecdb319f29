// The summary after a mail download in the main window, from a real POP3 server (dovecot
// started by the test; skipped without it): a download the user starts says how many mails were
// archived; the automatic download of the start stays quiet unless a mail's sender is stored at
// no person, and then names that sender.
#include "app/contact.h"
#include "app/tests/contact_fixture.h"
#include "app/tests/process_until.h"
#include "base/ui/ui_text.h"
#include "email/archive/email_download.h"
#include "email/archive/tests/dovecot_server.h"
#include "email/pop3/tests/test_certificates.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/win/registry.h"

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

class MailDownloadSummaryTest : public ContactTest, public ::testing::WithParamInterface<DownloadCase> {
protected:
    void SetUp() override
    {
        if (!pop3test::DovecotServer::Installed())
            GTEST_SKIP() << "dovecot is not installed (Debian package dovecot-pop3d)";
        ContactTest::SetUp();
        identity_ = pop3test::makeIdentity("IP:127.0.0.1");
        server_ = std::make_unique<pop3test::DovecotServer>(dir_.path() + "dovecot/", "dove-geheim",
                                                            identity_.certificate, identity_.key);
        ASSERT_TRUE(server_->Running()) << server_->Log();
        const win::RegistryKey key(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov");
        ASSERT_EQ(win::regCreateKey(win::Hive::LocalMachine, key.path()), win::RegStatus::Ok);
        for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
                 {"EmailArchive_Activated", "1"},
                 {"EmailArchive_UseExistingNetwork", "1"},
                 {"EmailArchive_POP3Username", "archiv"},
                 {"EmailArchive_POP3Server", "127.0.0.1"},
                 {"EmailArchive_POP3Port", std::to_string(server_->PlainPort())},
                 {"EmailArchive_POP3Password", "dove-geheim"},
                 {"EmailArchive_SenderCount", "1"},
                 {"EmailArchive_SenderAddress_00", "kunde@x.de"},
                 {"EmailArchive_DownloadAutomatic", GetParam().automatic ? "1" : "0"}})
            key.setText(name, value);
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        contact_.reset();
        server_.reset();
        ContactTest::TearDown();
    }

    pop3test::TlsIdentity identity_;
    std::unique_ptr<pop3test::DovecotServer> server_;
};

TEST_P(MailDownloadSummaryTest, SaysWhatWasArchivedAsTheUserExpects)
{
    const DownloadCase& c = GetParam();
    server_->Deliver("From: kunde@x.de\r\nTo: archiv@firma.de\r\nSubject: Bestellung\r\nMessage-ID: <b1@x.de>\r\n"
                     "Date: Mon, 14 Mar 2005 12:15:00 +0100\r\n\r\nBitte liefern.\r\n");
    execute("insert into address (addressid, userid, groupid, companyname) values (1, 1, 1, 'Kunde AG');"
            "insert into person (personid, addressid, defaultperson, surname, email) values (11, 1, 1, 'Kunde', '" +
            std::string(c.senderHeld ? "kunde@x.de" : "") + "')");
    createLoggedIn();
    emailarchive::EmailDownload* download = contact_->GetEmailDownload();
    ASSERT_NE(download, nullptr);
    if (!c.automatic) {
        ASSERT_TRUE(download->Start(false));
    }
    // The run's end is posted to the window before the run counts as ended.
    ASSERT_TRUE(processUntil([&] { return !download->IsRunning() && server_->MailCount() == 0; }));
    ProcessPendingEvents();
    ASSERT_EQ(download->GetStatus(), emailarchive::kStatusOk);
    EXPECT_EQ(value("select count(*) from email"), "1");

    std::vector<TestDriver::MessageBoxRecord> boxes;
    for (const TestDriver::MessageBoxRecord& box : TestDriver::GetMessageBoxes())
        if (box.caption == GetUiText("emaildownload_caption"))
            boxes.push_back(box);
    ASSERT_EQ(boxes.size(), c.summary ? 1u : 0u);
    if (!c.summary)
        return;
    EXPECT_TRUE(boxes[0].text.starts_with(GetUiText("emaildownload_archived_one"))) << boxes[0].text;
    EXPECT_EQ(boxes[0].text.find("kunde@x.de") != std::string::npos, !c.senderHeld) << boxes[0].text;
}

INSTANTIATE_TEST_SUITE_P(
    Downloads, MailDownloadSummaryTest,
    ::testing::Values(DownloadCase{"automatic_sender_held", true, true, false},
                      DownloadCase{"automatic_sender_unknown", true, false, true},
                      DownloadCase{"started_sender_held", false, true, true}),
    [](const ::testing::TestParamInfo<DownloadCase>& info) { return std::string(info.param.name); });

}  // namespace

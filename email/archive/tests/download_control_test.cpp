// The download run against a scripted POP3 server: mails stored and then deleted, the status
// lines in order, event 119 and the last-download values; a wrong password; an empty sender
// list leaving the mailbox alone; a stop that cancels a wait; protected and legacy passwords;
// the platform's missing dial-up service.
#include "email/archive/email_download.h"
#include "email/archive/tests/download_receiver.h"
#include "email/pop3/tests/fake_pop3_server.h"
#include "email/store/tests/email_store_fixture.h"

#include <future>

using emailtest::EmailStoreTest;
using namespace std::chrono_literals;

namespace {

std::string mail(const std::string& id, const std::string& from = "kunde@x.de")
{
    return "From: " + from + "\r\nTo: archiv@firma.de\r\nSubject: Betreff " + id + "\r\nMessage-ID: <" + id +
           "@x.de>\r\nDate: Mon, 14 Mar 2005 12:15:00 +0100\r\n\r\nText " + id + "\r\n.mit Punkt\r\n";
}

class FakePop3Download : public EmailStoreTest {
protected:
    void SetUp() override
    {
        EmailStoreTest::SetUp();
        ASSERT_EQ(win::regCreateKey(win::Hive::LocalMachine, key_.path()), win::RegStatus::Ok);
        server_ = std::make_unique<pop3test::FakePop3Server>(
            [this](pop3test::Session& s, int) { pop3test::ServeMailbox(s, *server_, box_, boxLock_); });
        for (const auto& [name, value] :
             std::vector<std::pair<std::string, std::string>>{{"EmailArchive_Activated", "1"},
                                                              {"EmailArchive_UseExistingNetwork", "1"},
                                                              {"EmailArchive_POP3Username", "archiv"},
                                                              {"EmailArchive_POP3Server", "127.0.0.1"},
                                                              {"EmailArchive_POP3Port", std::to_string(server_->port())},
                                                              {"EmailArchive_SenderCount", "1"},
                                                              {"EmailArchive_SenderAddress_00", "kunde@x.de"}})
            key_.setText(name, value);
        hooks_.uiText = [](const std::string& tag) {
            return tag == "emaildownload_nmails" ? std::string("%1 mails") : tag;
        };
        hooks_.postMessage = [this](const std::string&, const std::string& text) {
            std::lock_guard lock(boxLock_);
            boxes_.push_back(text);
        };
        hooks_.downloadComplete = [this] { ++completed_; };
    }
    void TearDown() override
    {
        server_.reset();
        EmailStoreTest::TearDown();
    }
    std::vector<std::string> mails()
    {
        std::lock_guard lock(boxLock_);
        return box_.mails;
    }
    void noSecretAnywhere(const std::string& secret, const std::vector<std::string>& lines)
    {
        EXPECT_FALSE(services_->logHas(secret));
        for (const std::string& line : lines)
            EXPECT_EQ(line.find(secret), std::string::npos);
        for (const std::string& box : boxes_)
            EXPECT_EQ(box.find(secret), std::string::npos);
    }

    win::RegistryKey key_{win::Hive::LocalMachine, "Software\\RUR\\rur.rorov"};
    pop3test::Mailbox box_;
    std::mutex boxLock_;
    std::unique_ptr<pop3test::FakePop3Server> server_;
    emailarchive::DownloadHooks hooks_;
    std::vector<std::string> boxes_;
    std::atomic<int> completed_{0};
};

TEST_F(FakePop3Download, StoresEveryMailThenDeletesItAndReportsInOrder)
{
    box_.mails = {mail("m1"), mail("m2"), mail("m3", "fremd@y.de")};
    emailarchive::EmailDownload download(*services_, hooks_);
    ASSERT_TRUE(download.SetProtectedPassword("EmailArchive_POP3Password", "geheim"));
    EXPECT_EQ(key_.value("EmailArchive_POP3Password")->type, win::RegType::Binary);

    const std::vector<std::string> lines = emailtest::RunToEnd(download);
    EXPECT_EQ(lines, (std::vector<std::string>{std::string(46, '-'), "emaildownload_msg_started",
                                               "emaildownload_msg_connectdb", "emaildownload_msg_pop3connect",
                                               "emaildownload_openbox 3 mails", "emaildownload_msg_downloading",
                                               "emaildownload_msg_savefail email_senderinvalid",
                                               "emaildownload_msg_complete"}));
    EXPECT_EQ(download.GetStatus(), emailarchive::kStatusOk);
    EXPECT_EQ(completed_.load(), 1);
    EXPECT_TRUE(mails().empty());
    EXPECT_EQ(rows("select subject from email order by emailid"), (std::vector<std::string>{"Betreff m1", "Betreff m2"}));
    EXPECT_EQ(key_.text("EmailArchive_NumArchived").value_or(""), "2");
    EXPECT_FALSE(key_.text("EmailArchive_LastDownload").value_or("").empty());
    EXPECT_EQ(server_->commands().back(), "QUIT");
    noSecretAnywhere("geheim", lines);

    // The same mail delivered again is refused as already archived and removed.
    box_.mails = {mail("m1")};
    const std::vector<std::string> again = emailtest::RunToEnd(download);
    EXPECT_NE(std::find(again.begin(), again.end(), "emaildownload_msg_savefail email_alreadysaved"), again.end());
    EXPECT_TRUE(mails().empty());
    EXPECT_EQ(rows("select count(*) from email"), std::vector<std::string>{"2"});
}

TEST_F(FakePop3Download, WrongLegacyPasswordFailsWithTheServerReplyAndARightOneIsProtectedAfterwards)
{
    box_.mails = {mail("m1")};
    key_.setText("EmailArchive_POP3Password", "falsch");
    emailarchive::EmailDownload download(*services_, hooks_);
    std::vector<std::string> lines = emailtest::RunToEnd(download);
    EXPECT_EQ(download.GetStatus(), emailarchive::kStatusFailed);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "emaildownload_msg_pop3con_failed -ERR [AUTH] Authentication failed."),
              lines.end());
    EXPECT_TRUE(services_->logHas("message from Server: PASS"));
    noSecretAnywhere("falsch", lines);
    EXPECT_EQ(mails().size(), 1u);

    key_.setText("EmailArchive_POP3Password", "geheim");
    lines = emailtest::RunToEnd(download);
    EXPECT_EQ(download.GetStatus(), emailarchive::kStatusOk);
    EXPECT_EQ(key_.value("EmailArchive_POP3Password")->type, win::RegType::Binary);
    std::string password;
    EXPECT_TRUE(download.GetPOP3Password(password));
    EXPECT_EQ(password, "geheim");
}

TEST_F(FakePop3Download, EmptySenderListLeavesEveryMailOnTheServer)
{
    box_.mails = {mail("m1"), mail("m2")};
    key_.setText("EmailArchive_SenderCount", "0");
    ASSERT_EQ(key_.setText("EmailArchive_POP3Password", "geheim"), win::RegStatus::Ok);
    emailarchive::EmailDownload download(*services_, hooks_);
    const std::vector<std::string> lines = emailtest::RunToEnd(download);
    EXPECT_EQ(download.GetStatus(), emailarchive::kStatusFailed);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "emaildownload_msg_nosenders"), lines.end());
    EXPECT_EQ(mails().size(), 2u);
    const std::vector<std::string> commands = server_->commands();
    EXPECT_EQ(std::count_if(commands.begin(), commands.end(), [](const std::string& c) { return c.rfind("RETR", 0) == 0; }), 0);
}

TEST_F(FakePop3Download, StopWithATimeOutEndsAWaitForASilentServerWithoutKillingTheThread)
{
    server_ = std::make_unique<pop3test::FakePop3Server>([this](pop3test::Session& s, int) {
        s.send("+OK\r\n");
        if (auto line = s.readLine())
            server_->record(*line);
        s.waitForClose();
    });
    key_.setText("EmailArchive_POP3Port", std::to_string(server_->port()));
    emailarchive::EmailDownload download(*services_, hooks_);
    ASSERT_TRUE(download.Start(false));
    while (server_->commands().empty())
        std::this_thread::yield();
    auto stopped = std::async(std::launch::async, [&] { return download.Stop(1000ms); });
    ASSERT_EQ(stopped.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(download.IsRunning());
    EXPECT_EQ(download.GetStatus(), emailarchive::kStatusFailed);
    EXPECT_TRUE(services_->logHas("thread ended and waited for"));
    const std::vector<std::string> lines = download.GetStatusLines();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("emaildownload_msg_userabort") != std::string::npos; }), lines.end());
}

TEST_F(FakePop3Download, WithoutADialUpServiceTheDialFailsWithItsText)
{
    key_.setText("EmailArchive_UseExistingNetwork", "0");
    emailarchive::EmailDownload download(*services_, hooks_);
    const std::vector<std::string> lines = emailtest::RunToEnd(download);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "emaildownload_msg_dialfailed hras_failloadrasapi"), lines.end());
    EXPECT_EQ(download.GetStatus(), emailarchive::kStatusFailed);
    EXPECT_TRUE(server_->commands().empty());
}

}  // namespace

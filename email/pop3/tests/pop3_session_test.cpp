// The POP3 session against a scripted server: the wire order of a download, the failed login,
// the STAT case rule, the inactivity limit on a manual clock, cut and endless replies, hostile
// counts and sizes, cancelling a wait, refused login data and implicit TLS with a test CA.
#include "email/pop3/pop3_mailbox.h"
#include "email/pop3/tests/fake_pop3_server.h"
#include "platform/win/tests/manual_clock.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <future>

using namespace std::chrono_literals;
using pop3test::FakePop3Server;
using pop3test::Mailbox;
using pop3test::Session;

namespace {

struct LogLines {
    std::mutex mutex;
    std::vector<std::string> lines;
    apptext::LogSink sink()
    {
        return [this](std::string_view text, int) {
            std::lock_guard lock(mutex);
            lines.emplace_back(text);
        };
    }
    bool contains(const std::string& part)
    {
        std::lock_guard lock(mutex);
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
};

std::string mail(const std::string& subject, const std::string& body)
{
    return "From: kunde@x.de\r\nTo: archiv@firma.de\r\nSubject: " + subject +
           "\r\nMessage-ID: <" + subject + "@x.de>\r\nContent-Type: text/plain\r\n\r\n" + body + "\r\n";
}

// Cancels the token when it goes out of scope: a client still waiting when a check fails ends
// at once, so the future waiting for it never blocks the test.
struct CancelOnExit {
    net::CancelToken& token;
    ~CancelOnExit() { token.Cancel(); }
};

// Waits until the server has received a command while the client's call is still running;
// false when the call ended first or after the failure bound.
bool awaitFirstCommand(FakePop3Server& server, std::future<bool>& call)
{
    const auto bound = std::chrono::steady_clock::now() + 30s;
    while (server.commands().empty())
        if (call.wait_for(10ms) == std::future_status::ready || std::chrono::steady_clock::now() > bound)
            return false;
    return true;
}

class FakePop3Session : public ::testing::Test {
protected:
    // A server that serves `box_`, and a mailbox client logged in to it.
    void startServer(const pop3test::TlsIdentity* tls = nullptr)
    {
        server_ = std::make_unique<FakePop3Server>(
            [this](Session& s, int) { pop3test::ServeMailbox(s, *server_, box_, boxLock_); }, tls);
    }
    std::unique_ptr<emailpop3::Pop3Mailbox> client(win::Clock* clock = nullptr, const net::CancelToken* cancel = nullptr,
                                                   std::string password = "geheim")
    {
        auto box = std::make_unique<emailpop3::Pop3Mailbox>(log_.sink(), clock, cancel);
        box->SetServer("127.0.0.1");
        box->SetPort(server_->port());
        box->SetUserName("archiv");
        box->SetPassword(password);
        box->SetDownloadPath(dir_.path() + "download");
        emailpop3::Pop3Limits limits;
        limits.tlsPort = tlsPort_;
        box->Connection().SetLimits(limits);
        return box;
    }
    // Greets, takes one command and then stays silent.
    void startSilentServer()
    {
        server_ = std::make_unique<FakePop3Server>([this](Session& s, int) {
            s.send("+OK ready\r\n");
            if (auto line = s.readLine())
                server_->record(*line);
            s.waitForClose();
        });
    }
    std::vector<std::string> mails()
    {
        std::lock_guard lock(boxLock_);
        return box_.mails;
    }
    // Stops the server, waiting for its sessions, when the returned guard goes: a test whose
    // server script uses the test's own locals declares the guard after them, so that no session
    // still runs when they are gone (also when an assertion ends the test early).
    auto serverStoppedFirst()
    {
        struct Stopper {
            std::unique_ptr<FakePop3Server>& server;
            ~Stopper() { server.reset(); }
        };
        return Stopper{server_};
    }

    testsupport::TempDir dir_;
    LogLines log_;
    Mailbox box_;
    std::mutex boxLock_;
    int tlsPort_ = emailpop3::kTlsPort;
    std::unique_ptr<FakePop3Server> server_;
};


TEST_F(FakePop3Session, TwoMailDownloadHasTheWireOrderAndUndoesDotStuffing)
{
    const std::string dotted = mail("a", ".ein Punkt\r\n..zwei Punkte\r\n.");
    box_.mails = {dotted, mail("b", "2")};
    startServer();
    auto box = client();
    std::string error;
    ASSERT_TRUE(box->Connect(error));
    ASSERT_EQ(box->GetMailCount(), 2);
    ASSERT_EQ(box->RetrieveMessage(1, true), emailpop3::Retrieval::Decoded);
    // Stored as sent, without the end-of-reply line break.
    EXPECT_EQ(box->RawText(), dotted.substr(0, dotted.size() - 2));
    EXPECT_EQ(box->Mail().GetSubject(), "a");
    ASSERT_EQ(box->RetrieveMessage(2, true), emailpop3::Retrieval::Decoded);
    EXPECT_TRUE(box->Disconnect());
    EXPECT_EQ(server_->commands(), (std::vector<std::string>{"USER archiv", "PASS geheim", "STAT", "STAT", "LIST",
                                                             "RETR 1", "DELE 1", "RETR 2", "DELE 2", "QUIT"}));
    EXPECT_TRUE(mails().empty());
}

TEST_F(FakePop3Session, WrongPasswordGivesTheServerReplyAndNeverLogsThePassword)
{
    startServer();
    auto box = client(nullptr, nullptr, "falsch-Kennwort");
    std::string error;
    EXPECT_FALSE(box->Connect(error));
    EXPECT_EQ(error, "-ERR [AUTH] Authentication failed.");
    EXPECT_TRUE(log_.contains("read a PASS command response from the POP3 server, message from Server: PASS"));
    EXPECT_FALSE(log_.contains("falsch-Kennwort"));
    EXPECT_FALSE(box->Connection().Connected());
}

TEST_F(FakePop3Session, LowerCaseIndicatorPassesElsewhereButFailsStat)
{
    box_.mails = {mail("a", "1")};
    box_.lowerCaseStat = true;
    startServer();
    auto box = client();
    std::string error;
    ASSERT_TRUE(box->Connect(error));
    EXPECT_EQ(box->GetMailCount(), -1);
    EXPECT_TRUE(log_.contains("CPop3Connection::ReadStatResponse - POP3 server did not respond correctly to the STAT response"));
    EXPECT_TRUE(log_.contains("HPOP3::GetMailCount - failed"));
}

TEST_F(FakePop3Session, SilenceAfterTheGreetingFailsAtTheInactivityLimit)
{
    startSilentServer();
    wintest::ManualClock clock;
    net::CancelToken cancel;
    auto box = client(&clock, &cancel);
    std::string error;
    auto login = std::async(std::launch::async, [&] { return box->Connect(error); });
    const CancelOnExit cancelOnExit{cancel};
    ASSERT_TRUE(awaitFirstCommand(*server_, login));
    // The client reads the clock when its send is done, when its wait for the reply begins (the
    // start of its inactivity clock) and at every idle tick: three readings after USER reached
    // the server mean that its inactivity clock runs.
    ASSERT_TRUE(clock.AwaitReadings(clock.Readings() + 3));
    clock.Advance(19500ms);
    // It looks at the moved time and waits on.
    ASSERT_TRUE(clock.AwaitReadings(clock.Readings() + 2));
    EXPECT_NE(login.wait_for(0ms), std::future_status::ready);
    clock.Advance(1000ms);
    ASSERT_EQ(login.wait_for(30s), std::future_status::ready);
    EXPECT_FALSE(login.get());
    EXPECT_TRUE(log_.contains("CPop3Connection::ReadResponse - timeout"));
}

TEST_F(FakePop3Session, DataTricklingInNeverTimesOut)
{
    wintest::ManualClock clock;
    const std::string text = mail("langsam", std::string(2000, 'x'));
    const auto stopper = serverStoppedFirst();
    server_ = std::make_unique<FakePop3Server>([&](Session& s, int) {
        s.send("+OK ready\r\n");
        while (auto line = s.readLine()) {
            server_->record(*line);
            if (line->rfind("RETR", 0) == 0) {
                const std::string reply = "+OK\r\n" + text + "\r\n.\r\n";
                // Between two pieces the clock moves on by less than the limit, and only once
                // the client has taken the last piece: it reads the clock when data came, after
                // at most one idle look, so no look of it spans two moves.
                int readingsAfterSend = 0;
                for (std::size_t at = 0; at < reply.size(); at += 200) {
                    if (at > 0) {
                        clock.AwaitReadings(readingsAfterSend + 2);
                        clock.Advance(15s);
                    }
                    s.send(reply.substr(at, 200));
                    readingsAfterSend = clock.Readings();
                }
            } else if (*line == "STAT") {
                s.send("+OK 1 " + std::to_string(text.size()) + "\r\n");
            } else if (*line == "LIST") {
                s.send("+OK\r\n1 " + std::to_string(text.size()) + "\r\n.\r\n");
            } else {
                s.send("+OK\r\n");
            }
        }
    });
    auto box = client(&clock);
    std::string error;
    ASSERT_TRUE(box->Connect(error));
    ASSERT_EQ(box->RetrieveMessage(1, false), emailpop3::Retrieval::Decoded);
    EXPECT_EQ(box->Mail().GetSubject(), "langsam");
    EXPECT_FALSE(log_.contains("timeout"));
}

TEST_F(FakePop3Session, ConnectionCutDuringRetrFailsThatMailWithoutDele)
{
    box_.mails = {mail("a", std::string(5000, 'y'))};
    box_.cutDuringRetr = 1;
    startServer();
    auto box = client();
    std::string error;
    ASSERT_TRUE(box->Connect(error));
    EXPECT_EQ(box->RetrieveMessage(1, false), emailpop3::Retrieval::NotRetrieved);
    EXPECT_TRUE(log_.contains("CPop3Connection::ReadReturnResponse - error retrieving the RETR response"));
    EXPECT_FALSE(box->DeleteMessage(1));
    box->Disconnect();
    server_.reset();
    EXPECT_EQ(box_.mails.size(), 1u);
}

TEST_F(FakePop3Session, HostileRepliesAreBounded)
{
    struct Case {
        const char* name;
        std::string stat, list;
        bool endless;
        bool countOk, retrieved;
    };
    const std::vector<Case> cases{
        {"huge STAT count", "+OK 99999999999999999999999 12\r\n", "", false, false, false},
        {"too many for a LIST", "+OK 1000001 12\r\n", "", false, false, false},
        {"absurd LIST size", "", "+OK\r\n1 9223372036854775807\r\n2 18446744073709551616\r\n.\r\n", false, true, true},
        {"endless reply", "", "", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box_ = Mailbox{};
        box_.mails = {mail("a", "1")};
        box_.statOverride = c.stat;
        box_.listOverride = c.list;
        if (c.endless) {
            server_ = std::make_unique<FakePop3Server>([](Session& s, int) {
                s.send("+OK\r\n");
                while (auto line = s.readLine()) {
                    if (line->rfind("RETR", 0) == 0)
                        break;
                    s.send(*line == "LIST" ? "+OK\r\n1 10\r\n.\r\n" : *line == "STAT" ? "+OK 1 10\r\n" : "+OK\r\n");
                }
                const std::string filler(64 * 1024, 'z');
                s.send("+OK\r\n");
                while (s.send(filler)) {
                }
            });
        } else {
            startServer();
        }
        auto box = client();
        emailpop3::Pop3Limits limits;
        limits.maxReply = 1 << 20;
        box->Connection().SetLimits(limits);
        std::string error;
        ASSERT_TRUE(box->Connect(error));
        EXPECT_EQ(box->GetMailCount() >= 0, c.countOk);
        EXPECT_EQ(box->RetrieveMessage(1, false) == emailpop3::Retrieval::Decoded, c.retrieved);
        box.reset();
        server_.reset();
    }
    EXPECT_TRUE(log_.contains("CPop3Connection::ReadResponse - reply longer than 1048576 bytes"));
    EXPECT_TRUE(log_.contains("mail count out of range"));
}

TEST_F(FakePop3Session, CancelEndsAWaitForASilentServerAtOnce)
{
    startSilentServer();
    // The clock stands still: nothing but the cancel can end the wait.
    wintest::ManualClock clock;
    net::CancelToken cancel;
    auto box = client(&clock, &cancel);
    std::string error;
    auto login = std::async(std::launch::async, [&] { return box->Connect(error); });
    const CancelOnExit cancelOnExit{cancel};
    ASSERT_TRUE(awaitFirstCommand(*server_, login));
    cancel.Cancel();
    ASSERT_EQ(login.wait_for(30s), std::future_status::ready);
    EXPECT_FALSE(login.get());
    EXPECT_EQ(server_->commands(), std::vector<std::string>{"USER archiv"});  // no QUIT after a cancel
}

TEST_F(FakePop3Session, LoginDataThatCannotFormACommandLineIsNeverSent)
{
    startServer();
    for (const std::string& password : {std::string("ge\r\nDELE 1"), std::string("a\0b", 3), std::string(250, 'p')}) {
        auto box = client(nullptr, nullptr, password);
        std::string error;
        EXPECT_FALSE(box->Connect(error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(server_->commands().empty());
    EXPECT_TRUE(log_.contains("user name or password cannot be sent in a command line"));
    EXPECT_FALSE(log_.contains("DELE 1"));
    EXPECT_FALSE(log_.contains(std::string(250, 'p')));
}

class FakePop3Tls : public FakePop3Session {
protected:
    void trust(const std::string& caPem)
    {
        const std::string path = dir_.path() + "ca.pem";
        std::ofstream(path) << caPem;
        ::setenv("SSL_CERT_FILE", path.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("SSL_CERT_FILE"); }
};

TEST_F(FakePop3Tls, ImplicitTlsDownloadsWithTheTrustedCaAndRefusesOthers)
{
    const pop3test::TlsIdentity good = pop3test::makeIdentity("IP:127.0.0.1,DNS:localhost");
    const pop3test::TlsIdentity otherName = pop3test::makeIdentity("DNS:other.example");
    const pop3test::TlsIdentity unknownCa = pop3test::makeIdentity("IP:127.0.0.1");
    struct Case {
        const char* name;
        const pop3test::TlsIdentity* served;
        const char* host;
        bool ok;
    };
    for (const Case& c : {Case{"trusted, by address", &good, "127.0.0.1", true},
                          Case{"trusted, by name", &good, "localhost", true},
                          Case{"certificate for another name", &otherName, "127.0.0.1", false},
                          Case{"unknown CA", &unknownCa, "127.0.0.1", false}}) {
        SCOPED_TRACE(c.name);
        trust(c.served == &unknownCa ? good.caCertificate : c.served->caCertificate);
        box_.mails = {mail("sicher", "1")};
        startServer(c.served);
        tlsPort_ = server_->port();
        auto box = client();
        box->SetServer(c.host);
        std::string error;
        EXPECT_EQ(box->Connect(error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(box->GetMailCount(), 1);
            EXPECT_EQ(box->RetrieveMessage(1, true), emailpop3::Retrieval::Decoded);
            EXPECT_TRUE(box->Disconnect());
            EXPECT_EQ(server_->commands().front(), "USER archiv");
        } else {
            EXPECT_NE(error.find("certificate"), std::string::npos) << error;
            EXPECT_TRUE(server_->commands().empty());
        }
        box.reset();
        server_.reset();
    }
}

}  // namespace

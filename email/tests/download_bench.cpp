// A download of N mails of about 20 KiB (by default 100, 1,000 and 3,000) from a dovecot on the
// loopback address, started by the benchmark, into a new address database with
// synchronisation off, beside its floor: the same mails fetched from the same server by a
// minimal POP3 client over a plain socket (USER, PASS, STAT, then RETR and DELE of each mail,
// QUIT), each parsed by GMime alone and its rows written by hand on a raw SQLite connection,
// one transaction per mail (email/tests/floor/raw_mail_store.h, gmime_floor.h): what any program
// must do for the same result. Download and floor run in turn in one process, the order turned
// each round; wall time, as the download runs on its own thread. Needs dovecot.
#include "email/archive/email_download.h"
#include "email/archive/tests/dovecot_server.h"
#include "email/archive/tests/download_receiver.h"
#include "email/pop3/tests/test_certificates.h"
#include "email/store/tests/email_store_fixture.h"
#include "email/tests/floor/gmime_floor.h"
#include "email/tests/floor/paired_rounds.h"
#include "email/tests/floor/raw_mail_store.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

namespace {

const std::string kPassword = "bench-geheim";

[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "download_bench: %s\n", why.c_str());
    std::exit(1);
}

std::string mail(int number)
{
    std::string text = "From: kunde" + std::to_string(number % 50) + "@x.de\r\nTo: archiv@firma.de\r\nSubject: Bericht " +
                       std::to_string(number) + "\r\nMessage-ID: <b" + std::to_string(number) +
                       "@x.de>\r\nDate: Tue, 5 Mar 2024 14:30:15 +0100\r\nMIME-Version: 1.0\r\n"
                       "Content-Type: text/plain; charset=utf-8\r\n\r\n";
    while (text.size() < 20 * 1024)
        text += "Zeile " + std::to_string(text.size()) + " des Berichts mit etwas Text, damit die Mail wächst.\r\n";
    return text;
}

// The store's test stand (a small real database, the mail store's process state) outside a test.
struct Stand : emailtest::EmailStoreTest {
    Stand()
    {
        SetUp();
        journal_->setEnabled(false);
        win::regCreateKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov");
        for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
                 {"EmailArchive_Activated", "1"},
                 {"EmailArchive_UseExistingNetwork", "1"},
                 {"EmailArchive_POP3Username", "archiv"},
                 {"EmailArchive_POP3Server", "127.0.0.1"},
                 {"EmailArchive_SenderCount", "50"}})
            key.setText(name, value);
        for (int i = 0; i < 50; ++i)
            key.setText("EmailArchive_SenderAddress_" + std::string(i < 10 ? "0" : "") + std::to_string(i),
                        "kunde" + std::to_string(i) + "@x.de");
    }
    ~Stand() override { TearDown(); }
    void TestBody() override {}
    std::string root() const { return dir_.path(); }
    int stored() { return std::stoi(rows("select count(*) from email").front()); }
    emailtest::Services& services() { return *services_; }

    win::RegistryKey key{win::Hive::LocalMachine, "Software\\RUR\\rur.rorov"};
};

// A mailbox of the given number of mails on a server of its own.
std::unique_ptr<pop3test::DovecotServer> serverWith(const std::string& folder, int mails)
{
    static const pop3test::TlsIdentity identity = pop3test::makeIdentity("IP:127.0.0.1");
    auto server = std::make_unique<pop3test::DovecotServer>(folder, kPassword, identity.certificate, identity.key);
    if (!server->Running())
        fail("dovecot did not start");
    for (int i = 0; i < mails; ++i)
        server->Deliver(mail(i));
    return server;
}

double download(int mails)
{
    auto stand = std::make_unique<Stand>();
    auto server = serverWith(stand->root() + "dovecot/", mails);
    stand->key.setText("EmailArchive_POP3Port", std::to_string(server->PlainPort()));
    emailarchive::DownloadHooks hooks;
    emailarchive::EmailDownload download(stand->services(), hooks);
    download.SetProtectedPassword("EmailArchive_POP3Password", kPassword);
    emailtest::DownloadReceiver receiver;
    download.SetStatusWindow(&receiver);
    benchrounds::Stopwatch watch;
    watch.start();
    download.Start(false);
    while (!receiver.waitEnded()) {
    }
    watch.stop();
    download.SetStatusWindow(nullptr);
    download.Stop();
    if (stand->stored() != mails || server->MailCount() != 0)
        fail("the mailbox was not downloaded whole");
    return watch.seconds();
}

// The floor's POP3 client: a plain socket, one command and its answer at a time.
class Pop3Client {
public:
    explicit Pop3Client(int port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            fail("the floor cannot connect");
        answer();
    }
    ~Pop3Client() { ::close(fd_); }

    // Sends a command and returns its one-line answer; ends the program on "-ERR".
    std::string command(const std::string& line)
    {
        const std::string text = line + "\r\n";
        if (::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size()))
            fail("the floor cannot send");
        return answer();
    }
    // The lines after a positive answer up to the ending ".", dots unstuffed, CRLF kept.
    std::string multiLine()
    {
        std::string text;
        for (std::string line; (line = readLine()) != ".";) {
            if (!line.empty() && line[0] == '.')
                line.erase(0, 1);
            text += line;
            text += "\r\n";
        }
        return text;
    }

private:
    std::string answer()
    {
        std::string line = readLine();
        if (line.rfind("+OK", 0) != 0)
            fail("the server answered: " + line);
        return line;
    }
    std::string readLine()
    {
        for (;;) {
            const std::size_t end = buffer_.find("\r\n", at_);
            if (end != std::string::npos) {
                std::string line = buffer_.substr(at_, end - at_);
                at_ = end + 2;
                return line;
            }
            buffer_.erase(0, at_);
            at_ = 0;
            char chunk[65536];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0)
                fail("the server closed the connection");
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    int fd_ = -1;
    std::string buffer_;
    std::size_t at_ = 0;
};

double downloadByHand(int mails)
{
    testsupport::TempDir dir;
    auto server = serverWith(dir.path() + "dovecot/", mails);
    const std::string database = dir.path() + "address.db";
    mailfloor::CreateDatabase(database, RUR_SOURCE_DIR);
    mailfloor::RawMailStore store(database, dir.path() + "Attachments");
    benchrounds::Stopwatch watch;
    watch.start();
    {
        Pop3Client client(server->PlainPort());
        client.command("USER archiv");
        client.command("PASS " + kPassword);
        const int count = std::atoi(client.command("STAT").c_str() + 4);
        for (int n = 1; n <= count; ++n) {
            client.command("RETR " + std::to_string(n));
            mailfloor::MailRow row;
            if (!mailfloor::ParseMail(client.multiLine(), row) || !store.Store(row))
                fail("the floor did not store a mail");
            client.command("DELE " + std::to_string(n));
        }
        client.command("QUIT");
    }
    watch.stop();
    if (store.MailCount() != mails || server->MailCount() != 0)
        fail("the floor did not empty the mailbox into the database");
    return watch.seconds();
}

[[noreturn]] void usage()
{
    std::fprintf(stderr, "usage: rur_download_bench [--mails=N,N,...] [--rounds=N]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes = {100, 1000, 3000};
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (benchrounds::ListOption(arg, "mails", sizes))
            continue;
        if (arg.rfind("--rounds=", 0) == 0)
            rounds = std::atoi(arg.c_str() + 9);
        else
            usage();
    }
    if (rounds <= 0)
        usage();
    if (!pop3test::DovecotServer::Installed())
        fail("dovecot is not installed (Debian package dovecot-pop3d)");
    mailfloor::StartGMime();
    std::printf("| mails | MB | download s | floor s | ratio | download mails/s | load | goal |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|---|\n");
    std::fflush(stdout);
    for (const int mails : sizes) {
        if (mails <= 0)
            usage();
        const std::string load = benchrounds::load();
        const benchrounds::Medians m =
            benchrounds::Alternate(rounds, [&] { return download(mails); }, [&] { return downloadByHand(mails); });
        std::printf("| %d | %.1f | %.3f | %.3f | %.2f | %.0f | %s | %s |\n", mails, mails * mail(0).size() / 1e6,
                    m.measured, m.floor, m.ratio(), mails / m.measured, load.c_str(), benchrounds::Verdict(m.ratio()));
        std::fflush(stdout);
    }
    return 0;
}

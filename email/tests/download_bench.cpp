// Mails per second of a download of 1,000 mails of about 20 KiB from a dovecot on the loopback
// address (started by the benchmark, synchronisation off), against its floor: importing the
// same 1,000 mails from ".eml" files through the same store. The difference per mail is the
// cost of the protocol. Wall time: the download runs on its own thread. Skipped without dovecot.
#include "email/archive/email_download.h"
#include "email/archive/tests/dovecot_server.h"
#include "email/archive/tests/download_receiver.h"
#include "email/pop3/tests/test_certificates.h"
#include "email/store/tests/email_store_fixture.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kMails = 1000;
const std::string kPassword = "bench-geheim";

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

void DownloadFromDovecot(benchmark::State& state)
{
    if (!pop3test::DovecotServer::Installed()) {
        state.SkipWithError("dovecot is not installed (Debian package dovecot-pop3d)");
        return;
    }
    const pop3test::TlsIdentity identity = pop3test::makeIdentity("IP:127.0.0.1");
    for (auto _ : state) {
        state.PauseTiming();
        auto stand = std::make_unique<Stand>();
        auto server = std::make_unique<pop3test::DovecotServer>(stand->root() + "dovecot/", kPassword,
                                                                identity.certificate, identity.key);
        for (int i = 0; i < kMails; ++i)
            server->Deliver(mail(i));
        stand->key.setText("EmailArchive_POP3Port", std::to_string(server->PlainPort()));
        emailarchive::DownloadHooks hooks;
        emailarchive::EmailDownload download(stand->services(), hooks);
        download.SetProtectedPassword("EmailArchive_POP3Password", kPassword);
        emailtest::DownloadReceiver receiver;
        download.SetStatusWindow(&receiver);
        state.ResumeTiming();
        download.Start(false);
        receiver.waitEnded();
        state.PauseTiming();
        download.SetStatusWindow(nullptr);
        download.Stop();
        if (stand->stored() != kMails || server->MailCount() != 0)
            state.SkipWithError("the mailbox was not downloaded whole");
        server.reset();
        stand.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMails);
}

// The floor: the same mails imported from files through the same store.
void ImportEmlFiles(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto stand = std::make_unique<Stand>();
        std::vector<std::string> files;
        for (int i = 0; i < kMails; ++i) {
            files.push_back(stand->root() + "mail" + std::to_string(i) + ".eml");
            emailtest::writeFile(files.back(), mail(i));
        }
        emailarchive::EmailDownload download(stand->services(), {});
        state.ResumeTiming();
        if (!download.LoadFromFile(files))
            state.SkipWithError("a mail was not imported");
        state.PauseTiming();
        if (stand->stored() != kMails)
            state.SkipWithError("not every mail was stored");
        stand.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMails);
}

}  // namespace

BENCHMARK(DownloadFromDovecot)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(ImportEmlFiles)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();

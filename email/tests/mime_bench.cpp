// Decoding throughput of the mail decoder against its floor, GMime parsing the same bytes and
// decoding every part into a null stream: one mail with a 20 MiB base64 attachment (MB/s, the
// attachment written to its file) and 10,000 small mails with quoted-printable text and encoded
// words (mails/s). And mails stored per second with synchronisation on, against the same
// statements run one by one through the write path.
#include "email/mime/hpop3.h"
#include "email/mime/mime_library.h"
#include "email/store/email.h"
#include "email/store/tests/email_store_fixture.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <gmime/gmime.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::string base64Lines(const std::string& bytes)
{
    gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    const std::string text(encoded);
    g_free(encoded);
    std::string lines;
    lines.reserve(text.size() + text.size() / 76 * 2 + 2);
    for (std::size_t at = 0; at < text.size(); at += 76)
        lines.append(text, at, 76).append("\r\n");
    return lines;
}

const std::string& largeMail()
{
    static const std::string mail = [] {
        std::mt19937 random(42);
        std::string bytes(20u << 20, '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(random());
        return "From: kunde@x.de\r\nTo: archiv@firma.de\r\nSubject: Bericht\r\nMessage-ID: <gross@x.de>\r\n"
               "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
               "Content-Type: text/plain; charset=utf-8\r\n\r\nAnbei der Bericht.\r\n--b\r\n"
               "Content-Type: application/pdf; name=bericht.pdf\r\nContent-Disposition: attachment; "
               "filename=bericht.pdf\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
               base64Lines(bytes) + "--b--\r\n";
    }();
    return mail;
}

const std::vector<std::string>& smallMails()
{
    static const std::vector<std::string> mails = [] {
        std::vector<std::string> out;
        for (int i = 0; i < 10000; ++i)
            out.push_back("From: =?iso-8859-1?Q?J=FCrgen_M=FCller?= <j" + std::to_string(i) +
                          "@x.de>\r\nTo: archiv@firma.de\r\nSubject: =?utf-8?B?R3LDvMOfZQ==?= Nr. " + std::to_string(i) +
                          "\r\nMessage-ID: <k" + std::to_string(i) +
                          "@x.de>\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"
                          "Content-Transfer-Encoding: quoted-printable\r\n\r\nSehr geehrte Damen und Herren,=\r\n"
                          " anbei Gr=FC=DFe aus K=F6ln.\r\nMit freundlichen Gr=FC=DFen\r\n");
        return out;
    }();
    return mails;
}

// GMime alone: parse the mail, decode the subject and every part's content into a null stream.
void gmimeFloor(const std::string& mail)
{
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(mail.data(), mail.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
    if (message) {
        benchmark::DoNotOptimize(g_mime_message_get_subject(message));
        GMimePartIter* iter = g_mime_part_iter_new(GMIME_OBJECT(message));
        do {
            GMimeObject* current = g_mime_part_iter_get_current(iter);
            if (current && GMIME_IS_PART(current)) {
                if (GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(current))) {
                    GMimeStream* null = g_mime_stream_null_new();
                    g_mime_data_wrapper_write_to_stream(content, null);
                    g_object_unref(null);
                }
            }
        } while (g_mime_part_iter_next(iter));
        g_mime_part_iter_free(iter);
        g_object_unref(message);
    }
    g_object_unref(parser);
    g_object_unref(stream);
}

void DecodeLargeAttachment(benchmark::State& state)
{
    emailmime::InitMimeLibrary();
    testsupport::TempDir dir;
    const std::string& mail = largeMail();
    emailmime::HPOP3 decoder;
    decoder.SetDownloadPath(dir.path() + "download");
    for (auto _ : state) {
        if (!decoder.LoadFromText(mail) || decoder.GetAttachmentCount() != 1)
            state.SkipWithError("the mail was not decoded");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * mail.size()));
}

void GMimeFloorLargeAttachment(benchmark::State& state)
{
    emailmime::InitMimeLibrary();
    const std::string& mail = largeMail();
    for (auto _ : state)
        gmimeFloor(mail);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * mail.size()));
}

void DecodeSmallMails(benchmark::State& state)
{
    emailmime::InitMimeLibrary();
    testsupport::TempDir dir;
    const std::vector<std::string>& mails = smallMails();
    emailmime::HPOP3 decoder;
    decoder.SetDownloadPath(dir.path() + "download");
    for (auto _ : state)
        for (const std::string& mail : mails)
            if (!decoder.LoadFromText(mail) || decoder.GetTextAscii(false).empty())
                state.SkipWithError("a mail was not decoded");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * mails.size()));
}

void GMimeFloorSmallMails(benchmark::State& state)
{
    emailmime::InitMimeLibrary();
    const std::vector<std::string>& mails = smallMails();
    for (auto _ : state)
        for (const std::string& mail : mails)
            gmimeFloor(mail);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * mails.size()));
}

// A program folder with an address database from the schema and the write path with its
// journal on; the batches of the store are recorded.
class StoreStand {
public:
    class RecordingServices : public emailtest::Services {
    public:
        using Services::Services;
        bool UpdateDBBatch(const std::vector<std::string>& statements) override
        {
            batches.push_back(statements);
            return Services::UpdateDBBatch(statements);
        }
        std::vector<std::vector<std::string>> batches;
    };

    StoreStand()
    {
        const std::string root = dir_.path();
        for (const char* sub : {"program/Database", "program/Sync", "registry", "runtime"})
            std::filesystem::create_directories(root + sub);
        ::setenv("RUR_PROGRAM_DIR", (root + "program/").c_str(), 1);
        ::setenv("RUR_REGISTRY_DIR", (root + "registry/").c_str(), 1);
        ::setenv("RUR_RUNTIME_DIR", (root + "runtime/").c_str(), 1);
        connection_.SetDatabaseFile(root + "program/Database/address.db");
        connection_.SetCreateIfMissing(true);
        connection_.Connect();
        for (const char* source : {"data/schema/address.sql", "data/schema/seed.sql"})
            connection_.ExecuteDirect(emailtest::readFile(std::string(RUR_SOURCE_DIR) + source));
        journal_ = std::make_unique<journal::SqlJournal>(root + "program/Sync/");
        journal_->setEnabled(true);
        services_ = std::make_unique<RecordingServices>(connection_, *journal_);
        services_->programDirectory = root + "program/";
        emailstore::Email::ResetProcessState();
        emailstore::EmailEnvironment environment;
        environment.services = services_.get();
        emailstore::Email::SetMainWindow(std::move(environment));
    }
    ~StoreStand() { emailstore::Email::ResetProcessState(); }
    RecordingServices& services() { return *services_; }

private:
    testsupport::TempDir dir_;
    WTransaction connection_;
    std::unique_ptr<journal::SqlJournal> journal_;
    std::unique_ptr<RecordingServices> services_;
};

constexpr int kStoredMails = 200;

bool storeMail(int number)
{
    emailstore::Email email;
    email.AddFrom("Kunde " + std::to_string(number % 50) + " <kunde" + std::to_string(number % 50) + "@x.de>");
    email.AddTo("archiv@firma.de, leitung@firma.de");
    email.AddCC("chef" + std::to_string(number % 7) + "@firma.de");
    email.SetSubject("Anfrage " + std::to_string(number));
    email.SetTextAscii("Sehr geehrte Damen und Herren,\r\nbitte um ein Angebot.\r\n");
    email.SetDate("Tue, 5 Mar 2024 14:30:15 +0100");
    email.SetMessageID("<s" + std::to_string(number) + "@x.de>");
    std::string error;
    return email.Save(error, false);
}

void StoreMails(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto stand = std::make_unique<StoreStand>();
        state.ResumeTiming();
        for (int i = 0; i < kStoredMails; ++i)
            if (!storeMail(i))
                state.SkipWithError("a mail was not stored");
        state.PauseTiming();
        stand.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kStoredMails);
}

// The floor: the statements the store wrote, run one by one through the write path.
void StoreStatementsOneByOne(benchmark::State& state)
{
    std::vector<std::vector<std::string>> batches;
    {
        StoreStand recorder;
        for (int i = 0; i < kStoredMails; ++i)
            storeMail(i);
        batches = recorder.services().batches;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto stand = std::make_unique<StoreStand>();
        state.ResumeTiming();
        for (const auto& batch : batches)
            for (const std::string& statement : batch)
                if (!stand->services().UpdateDB(statement))
                    state.SkipWithError("a statement failed");
        state.PauseTiming();
        stand.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kStoredMails);
}

}  // namespace

BENCHMARK(StoreMails)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(StoreStatementsOneByOne)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(DecodeLargeAttachment)->Unit(benchmark::kMillisecond);
BENCHMARK(GMimeFloorLargeAttachment)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeSmallMails)->Unit(benchmark::kMillisecond);
BENCHMARK(GMimeFloorSmallMails)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

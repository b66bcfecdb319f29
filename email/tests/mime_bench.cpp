// The mail decoder and the mail store beside their floors, at three sizes each, printed as one
// table of medians. Each case and its floor run in turn in one process, the order turned each
// round.
//
// Decoding: the decoder reads a set of mails from memory (subject, sender, text; attachments
// written to files of its download folder); its floor is GMime alone parsing the same bytes
// into the same things (text converted to UTF-8, each attachment written to a plain file).
// Sets: 10,000 short quoted-printable mails with encoded words, 200 mails with a 200 KiB PDF,
// one mail with a 20 MiB PDF.
//
// Storing: the store saves N mails (by default 10, 100 and 1,000), each with four
// addresses, a text and a 16 KiB attachment, into a new address database, with
// synchronisation off and on; its floor writes the same rows by hand on a raw SQLite
// connection, one transaction per mail, the attachment a plain file, and with synchronisation
// on a plain file per mail made durable before its commit (email/tests/floor/raw_mail_store.h).
#include "email/mime/hpop3.h"
#include "email/mime/mime_library.h"
#include "email/store/email.h"
#include "email/store/tests/email_store_fixture.h"
#include "email/tests/floor/gmime_floor.h"
#include "email/tests/floor/paired_rounds.h"
#include "email/tests/floor/raw_mail_store.h"
#include "tests/support/temp_dir.h"

#include <glib.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Times the mail decoder against GMime and the mail store against handwritten SQLite, and prints
// the medians as tables. After reading the options, main starts both MIME sides and hands pairs of
// functions to benchrounds::Alternate, one pair per mail set and one per synchronisation setting
// and mail count. Each timed function sets up a temporary folder of its own and returns just the
// seconds between start and stop, so no round builds on files of an earlier one. The generated
// input is the same in each run, and a mail that fails ends the program, so a printed row stands
// for completed work.
[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "mime_bench: %s\n", why.c_str());
    std::exit(1);
}

// The fixed seed makes equal sizes give equal bytes in each call and each run; the cast keeps the
// low eight bits of each random number.
std::string randomBytes(std::size_t size)
{
    std::mt19937 random(42);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

// Base64 turns 3 bytes into 4 characters: 204800 bytes become 273068 characters, which fill 3593
// lines of 76, or 280254 bytes with the line ends.
std::string base64Lines(const std::string& bytes)
{
    gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    const std::string text(encoded);
    // GLib hands the buffer over to the caller, and the text has been copied out by now.
    g_free(encoded);
    std::string lines;
    // Two bytes for the line end of each full line, and two more for a shorter last line, so
    // appending does not reallocate.
    lines.reserve(text.size() + text.size() / 76 * 2 + 2);
    for (std::size_t at = 0; at < text.size(); at += 76)
        lines.append(text, at, 76).append("\r\n");
    return lines;
}

// The encoded attachment must end with a line break, as base64Lines leaves it, because the closing
// boundary has to start a line of its own. The boundary cannot turn up inside the data, since
// base64 has no hyphen.
std::string mailWithAttachment(int number, const std::string& encodedAttachment)
{
    const std::string n = std::to_string(number);
    return "From: Kunde " + n + " <kunde" + n + "@x.de>\r\nTo: archiv@firma.de\r\nSubject: Bericht " + n +
           "\r\nMessage-ID: <gross" + n + "@x.de>\r\nDate: Tue, 5 Mar 2024 14:30:15 +0100\r\n"
           "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
           "Content-Type: text/plain; charset=utf-8\r\n\r\nAnbei der Bericht.\r\n--b\r\n"
           "Content-Type: application/pdf; name=bericht.pdf\r\nContent-Disposition: attachment; "
           "filename=bericht.pdf\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
           encodedAttachment + "--b--\r\n";
}

// The number keeps sender, subject and message id distinct. The body makes the decoder do two
// steps: undo the quoted-printable escapes and the soft line break (an equals sign at the line
// end), then convert ISO-8859-1 to UTF-8, where the single byte FC becomes the two bytes of ü.
std::string shortMail(int i)
{
    const std::string n = std::to_string(i);
    return "From: =?iso-8859-1?Q?J=FCrgen_M=FCller?= <j" + n +
           "@x.de>\r\nTo: archiv@firma.de\r\nSubject: =?utf-8?B?R3LDvMOfZQ==?= Nr. " + n + "\r\nMessage-ID: <k" + n +
           "@x.de>\r\nDate: Tue, 5 Mar 2024 14:30:15 +0100\r\nMIME-Version: 1.0\r\n"
           "Content-Type: text/plain; charset=iso-8859-1\r\n"
           "Content-Transfer-Encoding: quoted-printable\r\n\r\nSehr geehrte Damen und Herren,=\r\n"
           " anbei Gr=FC=DFe aus K=F6ln.\r\nMit freundlichen Gr=FC=DFen\r\n";
}

struct MailSet {
    std::string name;
    std::vector<std::string> mails;
    // Sum of the raw mail sizes, headers and base64 included, so the MB figures count encoded
    // input and not decoded attachments.
    std::size_t bytes = 0;
};

std::vector<MailSet> mailSets()
{
    std::vector<MailSet> sets(3);
    sets[0].name = "10,000 short mails";
    for (int i = 0; i < 10000; ++i)
        sets[0].mails.push_back(shortMail(i));
    sets[1].name = "200 mails with 200 KiB PDF";
    // Encoded once and put into all 200 mails, which differ only in their headers; the set still
    // holds about 56 MB, as each mail has its own copy.
    const std::string medium = base64Lines(randomBytes(200u << 10));
    for (int i = 0; i < 200; ++i)
        sets[1].mails.push_back(mailWithAttachment(i, medium));
    sets[2].name = "1 mail with 20 MiB PDF";
    sets[2].mails.push_back(mailWithAttachment(0, base64Lines(randomBytes(20u << 20))));
    // Runs after the sets are filled, because it measures the finished mails.
    for (MailSet& set : sets)
        for (const std::string& mail : set.mails)
            set.bytes += mail.size();
    return sets;
}

double decodeWithDecoder(const MailSet& set)
{
    // Made before the watch starts and removed after it stops, so handling the folder itself is
    // not timed. Being declared first, it also outlives the decoder.
    testsupport::TempDir dir;
    emailmime::HPOP3 decoder;
    decoder.SetDownloadPath(dir.path() + "download");
    benchrounds::Stopwatch watch;
    watch.start();
    for (const std::string& mail : set.mails) {
        // The getters are part of the timed work: the subject, sender and text are asked for on
        // each mail, and an empty one counts as a failure.
        if (!decoder.LoadFromText(mail) || decoder.GetSubject().empty() || decoder.GetFrom().empty() ||
            decoder.GetTextAscii(false).empty())
            fail("a mail was not decoded");
    }
    watch.stop();
    return watch.seconds();
}

double decodeWithGMime(const MailSet& set)
{
    testsupport::TempDir dir;
    benchrounds::Stopwatch watch;
    watch.start();
    for (const std::string& mail : set.mails) {
        // A fresh row for each mail, so that values of the previous one cannot satisfy the checks
        // below.
        mailfloor::MailRow row;
        if (!mailfloor::ParseMail(mail, row, dir.path()) || row.subject.empty() || row.from.empty() || row.text.empty())
            fail("GMime did not parse a mail");
    }
    watch.stop();
    return watch.seconds();
}

// A program folder with an address database from the schema and the main window's write path,
// synchronisation on or off.
class StoreStand {
public:
    explicit StoreStand(bool synchronised)
    {
        // Subfolders are appended directly, which relies on the path ending in a slash.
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
        // The journal is made in both modes; only the switch on the next line differs, so the two
        // settings run through the same set-up.
        journal_ = std::make_unique<journal::SqlJournal>(root + "program/Sync/");
        journal_->setEnabled(synchronised);
        services_ = std::make_unique<emailtest::Services>(connection_, *journal_);
        services_->programDirectory = root + "program/";
        // Email holds process-wide state, so it is reset before this stand's environment is put
        // in.
        emailstore::Email::ResetProcessState();
        emailstore::EmailEnvironment environment;
        environment.services = services_.get();
        emailstore::Email::SetMainWindow(std::move(environment));
    }
    // The destructor body runs before the members are destroyed, so the state that was given a
    // pointer to services_ is reset while the services still exist.
    ~StoreStand() { emailstore::Email::ResetProcessState(); }
    int stored() const
    {
        WQuery query(const_cast<WTransaction*>(&connection_));
        // A failed query gives -1, which can never equal the number of mails asked for, so the
        // caller's check catches it.
        return query.Open("select count(*) from email") && query.MoveFirst() ? std::stoi(query.GetString(1)) : -1;
    }

private:
    // Members are destroyed in reverse order: the services go before the journal and the
    // connection they were built on, and the folder goes last. Keep this order.
    testsupport::TempDir dir_;
    WTransaction connection_;
    std::unique_ptr<journal::SqlJournal> journal_;
    std::unique_ptr<emailtest::Services> services_;
};

// Both sides take their attachment from this one buffer of 16384 bytes, so they store identical
// content.
const std::string& attachmentBytes()
{
    static const std::string bytes = randomBytes(16u << 10);
    return bytes;
}

// Senders repeat after 50 mails and copy recipients after 7: mail 53 has sender kunde3 and copy
// recipient chef4. A thousand mails thus name only 59 different addresses, counting the two fixed
// recipients, and most address lookups meet a known one.
std::string sender(int number) { return "kunde" + std::to_string(number % 50) + "@x.de"; }
std::string copyRecipient(int number) { return "chef" + std::to_string(number % 7) + "@firma.de"; }

bool storeMail(int number)
{
    emailstore::Email email;
    email.AddFrom("Kunde " + std::to_string(number % 50) + " <" + sender(number) + ">");
    // Two recipients in one string; with the sender and the copy recipient they make the four
    // addresses of the mail.
    email.AddTo("archiv@firma.de, leitung@firma.de");
    email.AddCC(copyRecipient(number));
    email.SetSubject("Anfrage " + std::to_string(number));
    email.SetTextAscii("Sehr geehrte Damen und Herren,\r\nbitte um ein Angebot.\r\n");
    email.SetDate("Tue, 5 Mar 2024 14:30:15 +0100");
    // Must differ for each mail of a run, because a mail whose id is already archived is not
    // stored again.
    email.SetMessageID("<s" + std::to_string(number) + "@x.de>");
    emailstore::HEmailAttachmentFile attachment;
    attachment.LoadFromBytes(std::vector<unsigned char>(attachmentBytes().begin(), attachmentBytes().end()));
    email.AddAttachment(attachment);
    std::string error;
    return email.Save(error, false);
}

// The same mail as the floor's row: the addresses as the store keeps them.
mailfloor::MailRow floorRow(int number)
{
    mailfloor::MailRow row;
    // The clock time of the Date header used in storeMail, with its +0100 offset left out; in UTC
    // it would be 13:30:15.
    row.createDate = "2024-03-05 14:30:15.000";
    row.text = "Sehr geehrte Damen und Herren,\r\nbitte um ein Angebot.\r\n";
    row.messageId = "<s" + std::to_string(number) + "@x.de>";
    row.subject = "Anfrage " + std::to_string(number);
    row.from = {sender(number)};
    row.to = {"archiv@firma.de", "leitung@firma.de"};
    row.cc = {copyRecipient(number)};
    // The name becomes the file name inside the mail's folder.
    row.attachments.push_back({"Attachment_1", attachmentBytes()});
    return row;
}

double storeWithStore(int mails, bool synchronised)
{
    StoreStand stand(synchronised);
    benchrounds::Stopwatch watch;
    watch.start();
    for (int i = 0; i < mails; ++i)
        if (!storeMail(i))
            fail("a mail was not stored");
    watch.stop();
    // Checked after the watch has stopped, so the count query costs no measured time.
    if (stand.stored() != mails)
        fail("the store holds another number of mails");
    return watch.seconds();
}

double storeWithRawSqlite(int mails, bool synchronised)
{
    testsupport::TempDir dir;
    const std::string database = dir.path() + "address.db";
    mailfloor::CreateDatabase(database, RUR_SOURCE_DIR);
    // The rows are built before timing, which leaves only the database and file work between start
    // and stop.
    std::vector<mailfloor::MailRow> rows;
    for (int i = 0; i < mails; ++i)
        rows.push_back(floorRow(i));
    // An empty change folder switches the durable change files off. Opening the database and
    // preparing the statements also stay outside the timing.
    mailfloor::RawMailStore store(database, dir.path() + "Attachments", synchronised ? dir.path() + "Sync" : "");
    benchrounds::Stopwatch watch;
    watch.start();
    for (const mailfloor::MailRow& row : rows)
        if (!store.Store(row))
            fail("the floor did not store a mail");
    watch.stop();
    if (store.MailCount() != mails)
        fail("the floor holds another number of mails");
    return watch.seconds();
}

[[noreturn]] void usage()
{
    std::fprintf(stderr, "usage: rur_mime_bench [--mails=N,N,...] [--rounds=N] [--only=decode|store]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes = {10, 100, 1000};
    int rounds = 3;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A given list replaces the default sizes: --mails=5,20 leaves two sizes.
        if (benchrounds::ListOption(arg, "mails", sizes))
            continue;
        if (arg.rfind("--rounds=", 0) == 0)
            rounds = std::atoi(arg.c_str() + 9);
        else if (arg.rfind("--only=", 0) == 0)
            only = arg.substr(7);
        else
            usage();
    }
    // Text that is no number reaches this test as 0, because atoi returns 0 for it.
    if (rounds <= 0)
        usage();
    // Both libraries are started once, before the first timing, so neither side's start-up falls
    // into a round.
    emailmime::InitMimeLibrary();
    mailfloor::StartGMime();
    // Each half is skipped only when the other one is named, so without --only both run.
    if (only != "store") {
        std::printf("| decoding | MB | decoder s | GMime s | ratio | decoder mails/s | decoder MB/s | load | goal |\n");
        std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---|\n");
        // Output into a pipe or file is buffered; flushing shows the heading and each finished row
        // while the long rounds go on.
        std::fflush(stdout);
        for (const MailSet& set : mailSets()) {
            // Read before the rounds begin, so it shows how busy the machine was beforehand.
            const std::string load = benchrounds::load();
            const benchrounds::Medians m = benchrounds::Alternate(
                rounds, [&] { return decodeWithDecoder(set); }, [&] { return decodeWithGMime(set); });
            // Decimal megabytes of a million bytes, unlike the KiB and MiB in the set names.
            const double mb = static_cast<double>(set.bytes) / 1e6;
            // A decoder median of 1.5 s beside 1.0 s for GMime prints ratio 1.50 and "within 2x";
            // exactly 2.0 still passes.
            std::printf("| %s | %.1f | %.3f | %.3f | %.2f | %.0f | %.0f | %s | %s |\n", set.name.c_str(), mb,
                        m.measured, m.floor, m.ratio(), static_cast<double>(set.mails.size()) / m.measured,
                        mb / m.measured, load.c_str(), benchrounds::Verdict(m.ratio()));
            std::fflush(stdout);
        }
    }
    if (only != "decode") {
        std::printf("\n| storing | synchronisation | store s | raw SQLite s | ratio | store mails/s | load | goal |\n");
        std::printf("|---:|---|---:|---:|---:|---:|---:|---|\n");
        std::fflush(stdout);
        for (const bool synchronised : {false, true}) {
            for (const int mails : sizes) {
                // A list entry that is zero, negative or not a number ends the program here,
                // before it could give an empty run.
                if (mails <= 0)
                    usage();
                const std::string load = benchrounds::load();
                // Each call starts from a new database, so every round stores its mails into an
                // empty archive. With three rounds the store goes first in the first and third,
                // and the median is the middle time.
                const benchrounds::Medians m =
                    benchrounds::Alternate(rounds, [&] { return storeWithStore(mails, synchronised); },
                                           [&] { return storeWithRawSqlite(mails, synchronised); });
                std::printf("| %d | %s | %.3f | %.3f | %.2f | %.0f | %s | %s |\n", mails, synchronised ? "on" : "off",
                            m.measured, m.floor, m.ratio(), mails / m.measured, load.c_str(),
                            benchrounds::Verdict(m.ratio()));
                std::fflush(stdout);
            }
        }
    }
    return 0;
}

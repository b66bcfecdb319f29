// Downloads from a real POP3 server (dovecot started by the test): a mailbox of several kinds of
// mail stored and emptied with the status lines in order, event 119 and the last-download
// values; a second run finding nothing and a mail delivered again refused and removed; a wrong
// password; an empty sender list leaving the mailbox alone; the password one account of the
// installation stored used by another; attachment names with raw 8-bit bytes, downloaded and
// imported; the implicit-TLS listener with the test CA trusted, a certificate for another name
// and an unknown CA. Skipped without dovecot.
#include "email/archive/email_download.h"
#include "email/archive/tests/dovecot_server.h"
#include "email/archive/tests/download_receiver.h"
#include "email/archive/tests/holding_services.h"
#include "email/pop3/pop3_connection.h"
#include "email/pop3/tests/test_certificates.h"
#include "email/settings/core/archive_settings.h"
#include "email/store/tests/email_store_fixture.h"

using emailtest::EmailStoreTest;

namespace {

// The server and the settings share this value, and noPasswordAnywhere searches for it, so it must
// not be a word that turns up in ordinary log lines.
const std::string kPassword = "dove-geheim";

std::string header(const std::string& id, const std::string& subject, const std::string& from = "kunde@x.de")
{
    return "From: " + from + "\r\nTo: archiv@firma.de\r\nSubject: " + subject + "\r\nMessage-ID: <" + id +
           "@x.de>\r\nDate: Mon, 14 Mar 2005 12:15:00 +0100\r\nMIME-Version: 1.0\r\n";
}

// Plain text, quoted-printable, multipart with an attachment, a line starting with a dot, a
// forwarded mail.
std::vector<std::string> mailbox()
{
    // The order matters: the test expects the rows in this sequence. POP3 doubles a dot at the
    // start of a line on the way, so ".mit" travels as "..mit" and "..zwei" as "...zwei"; the
    // client has to take exactly one dot off each.
    return {
        header("plain", "Einfach") + "Content-Type: text/plain; charset=us-ascii\r\n\r\nNur Text.\r\n",
        header("qp", "Umlaute") +
            "Content-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
            "Gr=FC=DFe aus M=FCnchen\r\n",
        header("multi", "Mit Anhang") +
            "Content-Type: multipart/mixed; boundary=\"grenze\"\r\n\r\n--grenze\r\nContent-Type: text/plain\r\n\r\n"
            "Siehe Anhang.\r\n--grenze\r\nContent-Type: application/octet-stream\r\n"
            "Content-Disposition: attachment; filename=\"daten.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
            "AAECAwQFBgcICQ==\r\n--grenze--\r\n",
        header("dot", "Punkt") + "\r\nErste Zeile\r\n.mit Punkt am Anfang\r\n..zwei Punkte\r\n",
        header("fwd", "WG: Angebot") +
            "\r\nHier das Angebot.\r\n\r\n-----Original Message-----\r\nFrom: lieferant@y.de\r\n"
            "Sent: Monday, March 14, 2005 10:00 AM\r\nTo: kunde@x.de\r\nSubject: Angebot\r\n\r\nPreis: 10 EUR\r\n",
    };
}

// A mail as many programs send it: without Message-ID.
std::string withoutId(int n)
{
    // The number is in the subject and in the text, so the mails differ from each other while a
    // repeated one is identical. Without an id the archive has to recognise a repeated mail by its
    // other content.
    return "From: kunde@x.de\r\nTo: archiv@firma.de\r\nSubject: Ohne Kennung " + std::to_string(n) +
           "\r\nDate: Mon, 14 Mar 2005 12:15:00 +0100\r\n\r\nText " + std::to_string(n) + "\r\n";
}

// Tells the services to let the held run go on once Stop has begun.
struct ReleaseAtStop : emailtest::DownloadReceiver {
    explicit ReleaseAtStop(emailtest::HoldingServices& services) : services(services) {}
    void OnStatusLine(const std::string& line) override
    {
        // The base class has to see the line too, or it would be missing from what the receiver
        // records.
        DownloadReceiver::OnStatusLine(line);
        // This status line is the sign that the stop is under way. If the run were not released
        // here, it would stay held and the stop would wait in vain for its thread.
        if (line.find("emaildownload_msg_userabort") != std::string::npos)
            services.Release();
    }
    // A reference, so the services have to outlive the receiver.
    emailtest::HoldingServices& services;
};

class DovecotDownload : public EmailStoreTest {
protected:
    void SetUp() override
    {
        // The skip returns before the base class is set up. TearDown still runs after a skip and
        // therefore has to cope with a fixture that was never built.
        if (!pop3test::DovecotServer::Installed())
            GTEST_SKIP() << "dovecot is not installed (Debian package dovecot-pop3d); the real-server tests are skipped";
        EmailStoreTest::SetUp();
        identity_ = pop3test::makeIdentity("IP:127.0.0.1");
        server_ = std::make_unique<pop3test::DovecotServer>(dir_.path() + "dovecot/", kPassword, identity_.certificate,
                                                            identity_.key);
        ASSERT_TRUE(server_->Running()) << server_->Log();
        ASSERT_EQ(win::regCreateKey(win::Hive::LocalMachine, key_.path()), win::RegStatus::Ok);
        // The settings point to the unencrypted port; the TLS test overwrites the port itself.
        for (const auto& [name, value] : pop3test::ArchiveSettings(server_->PlainPort()))
            key_.setText(name, value);
        // Two texts need placeholders because the status lines build a number into them: five
        // mails give "5 mails", and a mail with its size gives "4 (...)". The other tags come back
        // unchanged.
        hooks_.uiText = [](const std::string& tag) {
            return tag == "emaildownload_nmails" ? std::string("%1 mails")
                   : tag == "emaildownload_mailsize" ? std::string("%1 (%2)")
                                                     : tag;
        };
        hooks_.postMessage = [this](const std::string&, const std::string& text) {
            std::lock_guard lock(mutex_);
            boxes_.push_back(text);
        };
        hooks_.downloadComplete = [this] { ++completed_; };
        // The server has its own port for TLS, so the limits have to name it; the POP3Port setting
        // then selects that listener by carrying the same number.
        hooks_.adjustLimits = [this](emailpop3::Pop3Limits& limits) { limits.tlsPort = server_->TlsPort(); };
    }
    void TearDown() override
    {
        ::unsetenv("SSL_CERT_FILE");
        server_.reset();
        // After a skip the base class was never set up, so it must not be taken down either. The
        // reset above does nothing on an empty pointer.
        if (!IsSkipped())
            EmailStoreTest::TearDown();
    }
    // Looks in the three places a user or a support log could show it: the log, the status lines
    // of this run and all message boxes so far.
    void noPasswordAnywhere(const std::vector<std::string>& lines)
    {
        EXPECT_FALSE(services_->logHas(kPassword));
        for (const std::string& line : lines)
            EXPECT_EQ(line.find(kPassword), std::string::npos);
        for (const std::string& box : boxes_)
            EXPECT_EQ(box.find(kPassword), std::string::npos);
    }
    // OpenSSL takes its default CA file from this variable, so exactly the given CA is trusted,
    // whatever the machine has installed. It holds for the whole process, which is why TearDown
    // removes it.
    void trust(const std::string& caPem)
    {
        const std::string path = dir_.path() + "ca.pem";
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before anyone reads it. A later call replaces the CA of the earlier one.
        std::ofstream(path) << caPem;
        ::setenv("SSL_CERT_FILE", path.c_str(), 1);
    }

    win::RegistryKey key_{win::Hive::LocalMachine, "Software\\RUR\\rur.rorov"};
    pop3test::TlsIdentity identity_;
    std::unique_ptr<pop3test::DovecotServer> server_;
    emailarchive::DownloadHooks hooks_;
    std::mutex mutex_;
    std::vector<std::string> boxes_;
    // Atomic, since the count may be raised on the download thread while the test reads it.
    std::atomic<int> completed_{0};
};

TEST_F(DovecotDownload, StoresTheMailboxEmptiesItAndALaterRunRefusesAMailDeliveredAgain)
{
    storeAttachmentsIn(attachmentFolder_ + "/");
    // A password stored in the clear by an earlier installation.
    ASSERT_EQ(key_.setText("EmailArchive_POP3Password", kPassword), win::RegStatus::Ok);
    const std::vector<std::string> mails = mailbox();
    for (const std::string& mail : mails)
        server_->Deliver(mail);
    emailarchive::EmailDownload download(*services_, hooks_);

    const std::vector<std::string> lines = emailtest::RunToEnd(download);
    // The whole list is compared, so an additional, missing or swapped status line fails. The 46
    // dashes open the report of a run.
    EXPECT_EQ(lines, (std::vector<std::string>{std::string(46, '-'), "emaildownload_msg_started",
                                               "emaildownload_msg_connectdb", "emaildownload_msg_pop3connect",
                                               "emaildownload_openbox 5 mails", "emaildownload_msg_downloading",
                                               "emaildownload_msg_complete"}));
    EXPECT_EQ(download.GetStatus(), emailarchive::kStatusOk);
    EXPECT_EQ(completed_.load(), 1);
    EXPECT_EQ(server_->MailCount(), 0);
    EXPECT_EQ(rows("select messageid from email order by emailid"),
              (std::vector<std::string>{"<plain@x.de>", "<qp@x.de>", "<multi@x.de>", "<dot@x.de>", "<fwd@x.de>"}));
    // The mail carries =FC and =DF in iso-8859-1; the text is compared in UTF-8, so both the
    // quoted-printable and the character set have to be decoded.
    const std::vector<std::string> qp = rows("select text_ascii from email where messageid = '<qp@x.de>'");
    ASSERT_EQ(qp.size(), 1u);
    EXPECT_NE(qp[0].find("Grüße aus München"), std::string::npos) << qp[0];
    const std::vector<std::string> dot = rows("select text_ascii from email where messageid = '<dot@x.de>'");
    ASSERT_EQ(dot.size(), 1u);
    // The line break in front matters: with a dot left over from the transfer the text would read
    // "\n..mit" and this search would find nothing.
    EXPECT_NE(dot[0].find("\n.mit Punkt am Anfang"), std::string::npos) << dot[0];
    EXPECT_NE(dot[0].find("\n..zwei Punkte"), std::string::npos) << dot[0];
    // Counts files at any depth, so the check does not depend on how the archive arranges its
    // subfolders. One mail of the five has an attachment.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(attachmentFolder_))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
    EXPECT_EQ(key_.text("EmailArchive_NumArchived").value_or(""), "5");
    EXPECT_FALSE(key_.text("EmailArchive_LastDownload").value_or("").empty());
    // The setting was written as text above; after a successful login the same value is binary.
    EXPECT_EQ(key_.value("EmailArchive_POP3Password")->type, win::RegType::Binary) << "stored protected after the login";
    noPasswordAnywhere(lines);

    const std::vector<std::string> nothing = emailtest::RunToEnd(download);
    EXPECT_TRUE(emailtest::HasLine(nothing, "emaildownload_openbox emaildownload_nomails"));
    EXPECT_EQ(download.GetStatus(), emailarchive::kStatusOk);

    // The same bytes with the same Message-ID. The archive refuses the mail, but the server must
    // still lose it, or each later run would fetch and refuse it again.
    server_->Deliver(mails[0]);
    const std::vector<std::string> again = emailtest::RunToEnd(download);
    EXPECT_TRUE(emailtest::HasLine(again, "emaildownload_msg_savefail email_alreadysaved"));
    EXPECT_EQ(server_->MailCount(), 0);
    EXPECT_EQ(rows("select count(*) from email"), std::vector<std::string>{"5"});
    // All three runs count as complete, including the one that found nothing and the one that
    // refused its only mail.
    EXPECT_EQ(completed_.load(), 3);
}

TEST_F(DovecotDownload, AStoppedRunAndAMailOverTheLimitLeaveEveryOtherMailArchivedOnce)
{
    // Replaces the hook of the fixture, so the TLS port has to be set here again.
    hooks_.adjustLimits = [this](emailpop3::Pop3Limits& limits) {
        limits.tlsPort = server_->TlsPort();
        // 64 * 1024 is 65,536 bytes. The big mail has 200 lines of 998 characters plus the line
        // break, 200,000 bytes, and so lies well over it, while the others are far below.
        limits.maxReply = 64 * 1024;
    };
    std::string big = header("gross", "Zu gross") + "\r\n";
    for (int line = 0; line < 200; ++line)
        big += std::string(998, 'x') + "\r\n";
    // The big mail is the fourth, with others before and after it: the status line must name
    // number 4, and the run has to go on to the last two.
    for (const std::string& mail : {withoutId(1), withoutId(2), withoutId(3), big, withoutId(4), withoutId(5)})
        server_->Deliver(mail);
    // Uses the same database connection and journal as the fixture, so the mails of the stopped
    // run are there for the second one to meet.
    emailtest::HoldingServices services(connection_, *journal_);
    services.programDirectory = services_->programDirectory;
    // The run is held while it decodes mail 3, and the user stops it with a time-out there:
    // the session ends without QUIT, so every mail stays in the mailbox.
    services.holdAt = [](std::string_view line) {
        // Both parts are needed: the first names the place in the decoding, the second the mail,
        // so the first two mails pass unhindered.
        return line.find("HPOP3::ProcessUniPart, aPart") != line.npos && line.find("Text 3") != line.npos;
    };
    emailarchive::EmailDownload download(services, hooks_);
    ASSERT_TRUE(download.SetProtectedPassword("EmailArchive_POP3Password", kPassword));
    ReleaseAtStop receiver(services);
    download.SetStatusWindow(&receiver);
    ASSERT_TRUE(download.Start(false));
    // Only once the run is held is it certain that two mails are finished and the third is in work
    // when the stop comes.
    ASSERT_TRUE(services.AwaitHeld());
    EXPECT_TRUE(download.Stop(std::chrono::milliseconds(1000)));
    // The receiver is local to this test, and the next run brings its own.
    download.SetStatusWindow(nullptr);
    EXPECT_EQ(download.GetStatus(), emailarchive::kStatusFailed);
    // POP3 removes marked mails only at QUIT. Even those already archived are still on the server.
    EXPECT_EQ(server_->MailCount(), 6);

    const std::vector<std::string> lines = emailtest::RunToEnd(download);
    EXPECT_EQ(download.GetStatus(), emailarchive::kStatusOk);
    // The mails 1, 2 and 3 are refused as known, so the mail being decoded at the stop was still
    // archived completely. Being recognised without a Message-ID, they do not become duplicates.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "emaildownload_msg_savefail email_alreadysaved"), 3)
        << testing::PrintToString(lines);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("emaildownload_msg_toolarge 4 (", 0) == 0;
    })) << testing::PrintToString(lines);
    EXPECT_EQ(server_->MailCount(), 1) << "only the mail over the limit stays";
    EXPECT_EQ(rows("select subject from email order by subject"),
              (std::vector<std::string>{"Ohne Kennung 1", "Ohne Kennung 2", "Ohne Kennung 3", "Ohne Kennung 4",
                                        "Ohne Kennung 5"}));
}

TEST_F(DovecotDownload, AWrongPasswordOrNoAcceptedSenderLeavesTheMailboxAsItWas)
{
    server_->Deliver(mailbox()[0]);
    // The first case fails at the login, the second although the login data are right: with no
    // accepted sender no mail could be archived. Both have to leave the single mail where it is,
    // so the cases can share it.
    struct Case {
        const char* name;
        std::string password, senderCount;
        std::string line;
    } cases[] = {
        {"wrong password", "falsch", "1", "emaildownload_msg_pop3con_failed -ERR [AUTH] Authentication failed."},
        {"no accepted sender", kPassword, "0", "emaildownload_msg_nosenders"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        key_.setText("EmailArchive_SenderCount", c.senderCount);
        emailarchive::EmailDownload download(*services_, hooks_);
        ASSERT_TRUE(download.SetProtectedPassword("EmailArchive_POP3Password", c.password));
        const std::vector<std::string> lines = emailtest::RunToEnd(download);
        EXPECT_TRUE(emailtest::HasLine(lines, c.line));
        EXPECT_EQ(download.GetStatus(), emailarchive::kStatusFailed);
        EXPECT_EQ(server_->MailCount(), 1);
        // A mistyped password is as confidential as the right one; noPasswordAnywhere searches
        // only for the latter.
        EXPECT_FALSE(services_->logHas("falsch"));
        noPasswordAnywhere(lines);
    }
    // The command itself is logged, which shows that the missing password is left out on purpose
    // and not for want of a log line.
    EXPECT_TRUE(services_->logHas("message from Server: PASS"));
    EXPECT_EQ(rows("select count(*) from email"), std::vector<std::string>{"0"});
    // A failed run does not report completion, unlike one that merely finds nothing.
    EXPECT_EQ(completed_.load(), 0);
}

// The archive settings belong to the installation: what one account stores, every account of the
// program folder downloads with, and the wizard shows it the stored password. Each account has
// its own registry folder.
TEST_F(DovecotDownload, EveryAccountOfTheInstallationDownloadsWithThePasswordOneAccountStored)
{
    std::vector<std::string> settingsLog;
    const apptext::LogSink sink = [&settingsLog](std::string_view text, int level) {
        settingsLog.push_back(std::to_string(level) + " " + std::string(text));
    };
    // The variable names the registry folder of the account. Stores already open would still
    // belong to the previous account, so they are closed and the next access opens those of the
    // new one.
    const auto becomeAccount = [this](const char* name) {
        ::setenv("RUR_REGISTRY_DIR", dir_.sub(name).c_str(), 1);
        win::regCloseStores();
    };
    // Account A finishes the wizard with archiving on.
    becomeAccount("account-a");
    emailsettings::ArchiveSettings settings;
    // Read before writing, so that the write changes only the two fields set below and puts the
    // others back as they were.
    ASSERT_TRUE(emailsettings::ReadArchiveSettings(key_, settings, sink));
    settings.activated = true;
    settings.pop3Password = kPassword;
    ASSERT_TRUE(emailsettings::OpenSettingsForWriting(key_, true));
    emailsettings::WriteArchiveSettings(key_, settings, sink);

    int delivered = 0;
    // Each round ends with a write by its account. So B reads what A stored, A then reads what B
    // stored, and B reads again what A stored: the password has to work in both directions.
    for (const char* account : {"account-b", "account-a", "account-b"}) {
        SCOPED_TRACE(account);
        becomeAccount(account);
        emailsettings::ArchiveSettings shown;
        ASSERT_TRUE(emailsettings::ReadArchiveSettings(key_, shown, sink));
        EXPECT_EQ(shown.pop3Password, kPassword);
        // A new id each time, as a repeated one would be refused as already archived and the row
        // count below would not grow.
        server_->Deliver(header("account-" + std::to_string(++delivered), "Konto") + "\r\nText\r\n");
        emailarchive::EmailDownload download(*services_, hooks_);
        const std::vector<std::string> lines = emailtest::RunToEnd(download);
        EXPECT_TRUE(emailtest::HasLine(lines, "emaildownload_msg_complete"));
        EXPECT_EQ(download.GetStatus(), emailarchive::kStatusOk);
        EXPECT_EQ(server_->MailCount(), 0);
        EXPECT_EQ(rows("select count(*) from email"), std::vector<std::string>{std::to_string(delivered)});
        noPasswordAnywhere(lines);
        // The account types the password again at Finish; the others still download with it.
        emailsettings::WriteArchiveSettings(key_, shown, sink);
    }
    // Every password was read and written: the wizard logged its four Finishes and nothing else.
    EXPECT_EQ(settingsLog, std::vector<std::string>(
                               4, "4 EmailArchiveSettingsWizard::cb_Finish_Click - email archivation activated"));
}

// An attachment name as older mail programs write it, with the raw bytes of their code page or
// a UTF-8 name with one stray byte, or a Windows path in quotes, is stored as the sender meant
// it, downloaded and imported alike; encoded names are decoded as ever.
TEST_F(DovecotDownload, AttachmentNamesWithRawBytesAreStoredAsTheSenderMeantThem)
{
    storeAttachmentsIn(attachmentFolder_ + "/");
    ASSERT_EQ(key_.setText("EmailArchive_POP3Password", kPassword), win::RegStatus::Ok);
    // The expected names are UTF-8. In windows-1252 the byte 80 is the euro sign, so it is stored
    // as E2 82 AC. Where a letter such as "e" follows a hexadecimal escape, the literal is split
    // in two, because the compiler would read the letter as a further digit of the escape.
    struct Case {
        const char* name;
        std::string parameter;  // as written in the Content-Disposition header
        std::string stored;
    } cases[] = {
        {"code page: euro sign and curly quotes", "filename=\"Preis \x80 \x93neu\x94.txt\"",
         "Preis \xE2\x82\xAC \xE2\x80\x9Cneu\xE2\x80\x9D.txt"},
        {"UTF-8 with one stray byte", "filename=\"Gr\xC3\xBC\xC3\x9F" "e \x80.txt\"",
         "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC.txt"},
        {"plain UTF-8, unquoted", "filename=M\xC3\xBCller\xE2\x80\x9E.txt", "M\xC3\xBCller\xE2\x80\x9E.txt"},
        {"encoded word", "filename=\"=?windows-1252?Q?B=FCro_=80?=.txt\"", "B\xC3\xBCro \xE2\x82\xAC.txt"},
        {"RFC 2231 parameter", "filename*=utf-8''K%C3%B6ln.txt", "K\xC3\xB6ln.txt"},
        // A Windows path, quoted as mail programs write it: its name is the text after the last
        // separator, whether the backslashes were escaped or not; a quote or backslash escaped in a
        // plain name is read as RFC 2045 has it.
        {"quoted path, backslashes not escaped", R"(filename="C:\Dokumente\quoted.txt")", "quoted.txt"},
        {"quoted path whose letters look like escapes", R"(filename="C:\tmp\notiz.txt")", "notiz.txt"},
        {"quoted path, backslashes escaped", R"(filename="C:\\Dokumente\\quoted.txt")", "quoted.txt"},
        {"network path in the type's name", R"(type name="\\server\ablage\liste.txt")", "liste.txt"},
        {"RFC 2231 parts split after a backslash", R"(filename*0="C:\Dokumente\"; filename*1="quoted.txt")",
         "quoted.txt"},
        {"encoded word holding a path", R"(filename="=?utf-8?Q?C:\B=C3=BCro\quoted.txt?=")", "quoted.txt"},
        {"escaped quotes in a plain name", R"(filename="Angebot \"neu\".txt")", "Angebot \"neu\".txt"},
        {"escaped backslash and letter in a plain name", R"(filename="a\\b\c.txt")", "c.txt"},
    };
    // A parameter starting "type " goes into the Content-Type field, any other into the disposition.
    const auto mailWith = [](const std::string& id, const std::string& parameter) {
        // Searching backwards from position 0 is a test for the prefix alone. The five characters
        // of "type " are then cut off, so 'type name="x"' becomes '; name="x"' behind the content
        // type.
        const bool ofType = parameter.rfind("type ", 0) == 0;
        return header(id, "Anhang") +
               "Content-Type: multipart/mixed; boundary=\"grenze\"\r\n\r\n--grenze\r\nContent-Type: text/plain\r\n\r\n"
               "Siehe Anhang.\r\n--grenze\r\nContent-Type: application/octet-stream" +
               (ofType ? "; " + parameter.substr(5) + "\r\nContent-Disposition: attachment"
                       : "\r\nContent-Disposition: attachment; " + parameter) +
               "\r\nContent-Transfer-Encoding: base64\r\n\r\nAAECAwQFBgcICQ==\r\n--grenze--\r\n";
    };
    // Returns every name stored for the mail, so comparing with a list of one also shows that the
    // attachment was not stored twice.
    const auto storedNames = [this](const std::string& id) {
        std::vector<std::string> names;
        for (const auto& [name, content] : storedAttachments("<" + id + "@x.de>"))
            names.push_back(name);
        return names;
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The downloaded and the imported copy need different ids, or the import would be refused
        // as a mail already archived and nothing would be compared.
        const std::string downloaded = "name-download-" + std::to_string(++n);
        server_->Deliver(mailWith(downloaded, c.parameter));
        emailarchive::EmailDownload download(*services_, hooks_);
        const std::vector<std::string> lines = emailtest::RunToEnd(download);
        EXPECT_EQ(download.GetStatus(), emailarchive::kStatusOk) << testing::PrintToString(lines);
        EXPECT_EQ(storedNames(downloaded), std::vector<std::string>{c.stored});

        const std::string imported = "name-import-" + std::to_string(n);
        const std::string file = dir_.path() + imported + ".eml";
        // Binary mode keeps the raw bytes and the line ends as they are, so the import sees the
        // same content as the server delivered.
        std::ofstream(file, std::ios::binary) << mailWith(imported, c.parameter);
        EXPECT_TRUE(download.LoadFromFile({file}));
        EXPECT_EQ(storedNames(imported), std::vector<std::string>{c.stored});
    }
    EXPECT_EQ(server_->MailCount(), 0);
    // Covers the downloads and the imports of all cases: an odd name must not lead to a message
    // box either.
    EXPECT_TRUE(boxes_.empty()) << testing::PrintToString(boxes_);
}

TEST_F(DovecotDownload, TheTlsListenerDownloadsOnlyWithATrustedCertificateForTheServersName)
{
    // A second CA of the test that did not sign the certificate of the server; trusting only this
    // one makes the real certificate unverifiable.
    const pop3test::TlsIdentity stranger = pop3test::makeIdentity("IP:127.0.0.1", "unknown CA");
    // "localhost" reaches the same listener, but the certificate names only the address, so the
    // name check alone fails. The trusted case has to be last: it takes the single mail away and
    // leaves a login in the server log, which the earlier cases expect not to find.
    struct Case {
        const char* name;
        std::string host, trustedCa;
        bool ok;
    } cases[] = {
        {"certificate for another name", "localhost", identity_.caCertificate, false},
        {"unknown CA", "127.0.0.1", stranger.caCertificate, false},
        {"trusted CA", "127.0.0.1", identity_.caCertificate, true},
    };
    key_.setText("EmailArchive_POP3Port", std::to_string(server_->TlsPort()));
    server_->Deliver(mailbox()[0]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to come before the run, as the connection reads the trusted CA when it is made.
        trust(c.trustedCa);
        key_.setText("EmailArchive_POP3Server", c.host);
        emailarchive::EmailDownload download(*services_, hooks_);
        ASSERT_TRUE(download.SetProtectedPassword("EmailArchive_POP3Password", kPassword));
        const std::vector<std::string> lines = emailtest::RunToEnd(download);
        EXPECT_EQ(download.GetStatus(), c.ok ? emailarchive::kStatusOk : emailarchive::kStatusFailed);
        EXPECT_EQ(server_->MailCount(), c.ok ? 0 : 1);
        // No login reached the server before the trusted case.
        EXPECT_EQ(server_->Log().find("Login: user=<archiv>") != std::string::npos, c.ok) << server_->Log();
        if (!c.ok) {
            // Only the start of the line and the word "certificate" are checked, since the rest is
            // the wording of the TLS library and differs between the two failures.
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
                return l.rfind("emaildownload_msg_pop3con_failed", 0) == 0 && l.find("certificate") != std::string::npos;
            })) << testing::PrintToString(lines);
        }
        noPasswordAnywhere(lines);
    }
}

}  // namespace

// The download run against a scripted POP3 server: mails stored and then deleted, the status
// lines in order, event 119 and the last-download values; a wrong password; an empty sender
// list leaving the mailbox alone; a stop that cancels a wait; protected and legacy passwords;
// the platform's missing dial-up service.
#include "email/archive/email_download.h"
#include "email/archive/tests/download_receiver.h"
#include "email/archive/tests/holding_services.h"
#include "email/pop3/pop3_connection.h"
#include "email/pop3/tests/fake_pop3_server.h"
#include "base/text/field_rename_tables.h"
#include "email/store/tests/email_store_fixture.h"
#include "platform/win/oledate.h"

#include <cstdio>
#include <cstdlib>
#include <future>

using emailtest::EmailStoreTest;
using namespace std::chrono_literals;

namespace {

// The id goes into the subject, the Message-ID and the text, so mail("m1") can later be found as
// "Betreff m1". The default sender equals the one address SetUp allows; another sender makes the
// mail one to refuse. The last body line starts with a dot on purpose: POP3 doubles such a dot in
// transit and the receiver has to take it off again.
std::string mail(const std::string& id, const std::string& from = "kunde@x.de")
{
    return "From: " + from + "\r\nTo: archiv@firma.de\r\nSubject: Betreff " + id + "\r\nMessage-ID: <" + id +
           "@x.de>\r\nDate: Mon, 14 Mar 2005 12:15:00 +0100\r\n\r\nText " + id + "\r\n.mit Punkt\r\n";
}

// A mail as many programs send it: without Message-ID.
std::string mailWithoutId(const std::string& id)
{
    // Two of these mails differ in nothing but the id in subject and text; sender, recipient and
    // date are the same.
    return "From: kunde@x.de\r\nTo: archiv@firma.de\r\nSubject: Ohne Kennung " + id +
           "\r\nDate: Mon, 14 Mar 2005 12:15:00 +0100\r\n\r\nText " + id + "\r\n";
}

// Fixture for one download client against one scripted server. A run reads its settings from key_,
// the server serves box_, and the hooks collect what would reach the user. A test fills box_ and
// sets a password before it starts a run, since SetUp writes none.
class FakePop3Download : public EmailStoreTest {
protected:
    void SetUp() override
    {
        EmailStoreTest::SetUp();
        ASSERT_EQ(win::regCreateKey(win::Hive::LocalMachine, key_.path()), win::RegStatus::Ok);
        // The handler looks up server_ when a session comes in, not when the lambda is made. By
        // then the pointer is set, because the port a client needs is read from server_ below.
        server_ = std::make_unique<pop3test::FakePop3Server>(
            [this](pop3test::Session& s, int) { pop3test::ServeMailbox(s, *server_, box_, boxLock_); });
        // The port comes from the server just made, so this has to follow its creation. A test
        // that puts another server in place must write EmailArchive_POP3Port again.
        for (const auto& [name, value] :
             std::vector<std::pair<std::string, std::string>>{{"EmailArchive_Activated", "1"},
                                                              {"EmailArchive_UseExistingNetwork", "1"},
                                                              {"EmailArchive_POP3Username", "archiv"},
                                                              {"EmailArchive_POP3Server", "127.0.0.1"},
                                                              {"EmailArchive_POP3Port", std::to_string(server_->port())},
                                                              {"EmailArchive_SenderCount", "1"},
                                                              {"EmailArchive_SenderAddress_00", "kunde@x.de"}})
            key_.setText(name, value);
        // Four tags get a short pattern and every other tag is returned as it is, so the tests
        // compare status lines with tag names and need no translated text. For three mails, "%1
        // mails" becomes the "3 mails" in "emaildownload_openbox 3 mails".
        hooks_.uiText = [](const std::string& tag) {
            return tag == "emaildownload_nmails"     ? std::string("%1 mails")
                   : tag == "emaildownload_mailsize" ? std::string("%1 (%2)")
                   : tag == "emaildownload_mailnumber" ? std::string("%1")
                   : tag == "emaildownload_showerrors" ? std::string("%1 | %2 | %3 | %4")
                                                       : tag;
        };
        hooks_.postMessage = [this](const std::string&, const std::string& text) {
            std::lock_guard lock(boxLock_);
            boxes_.push_back(text);
        };
        hooks_.downloadComplete = [this] { ++completed_; };
    }
    void TearDown() override
    {
        // The server's handler reaches box_ and boxLock_ through this fixture, so the server goes
        // before anything else is taken down.
        server_.reset();
        EmailStoreTest::TearDown();
    }
    std::vector<std::string> mails()
    {
        // Returns a copy made under the lock, so the caller can look at it while a session may
        // still change the mailbox.
        std::lock_guard lock(boxLock_);
        return box_.mails;
    }
    // Looks for the secret in the three places where text of a run comes out: the log, the given
    // status lines and the message boxes.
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
    // Shared by the server's sessions for box_ and by the postMessage hook for boxes_. It is not
    // recursive: a test that holds it must not call mails(), and must let go of it before a run,
    // or the session could not serve the mailbox.
    std::mutex boxLock_;
    // Declared after box_ and boxLock_, so that it is destroyed before them even where TearDown
    // did not reset it.
    std::unique_ptr<pop3test::FakePop3Server> server_;
    emailarchive::DownloadHooks hooks_;
    std::vector<std::string> boxes_;
    // Counts the calls of the downloadComplete hook; atomic, so that the hook may run on another
    // thread than the test's.
    std::atomic<int> completed_{0};
};

// The last download is told in the language's date form, with the number of mails it archived
// in the singular for one.
TEST_F(FakePop3Download, TheLastDownloadIsToldInTheLanguagesDateForm)
{
    // Day 15 cannot pass for a month, so swapped fields would show. The 17 seconds must not
    // appear: the expected text ends its time at 22:45.
    win::SystemTime when;
    when.year = 2026;
    when.month = 12;
    when.day = 15;
    when.hour = 22;
    when.minute = 45;
    when.second = 17;
    key_.setText("EmailArchive_LastDownload", std::to_string(win::SystemTimeToVariantTimeMs(when)));
    struct Case {
        int language;
        const char* archived;
        std::string expected;
    };
    // Language 7 expects dots in the date and language 9 slashes. The count picks the text as
    // well: "1" takes the tag ending in "_one", "3" the plain one. Both messages begin with a
    // space.
    for (const Case& c : {Case{7, "1", " 15.12.2026 22:45 - 1 emaildownload_narchived_one"},
                          Case{9, "3", " 15/12/2026 22:45 - 3 emaildownload_narchived"}}) {
        services_->primaryLanguage = c.language;
        key_.setText("EmailArchive_NumArchived", c.archived);
        emailarchive::EmailDownload download(*services_, hooks_);
        EXPECT_EQ(download.GetLastDownloadMessage(), c.expected);
    }
}

TEST_F(FakePop3Download, StoresEveryMailThenDeletesItAndReportsInOrder)
{
    // The third sender is not in the list of allowed senders, so this run has two mails to store
    // and one to refuse.
    box_.mails = {mail("m1"), mail("m2"), mail("m3", "fremd@y.de")};
    emailarchive::EmailDownload download(*services_, hooks_);
    ASSERT_TRUE(download.SetProtectedPassword("EmailArchive_POP3Password", "geheim"));
    // The registry type tells the two forms apart: a protected password is a binary value, a
    // legacy one is plain text.
    EXPECT_EQ(key_.value("EmailArchive_POP3Password")->type, win::RegType::Binary);

    const std::vector<std::string> lines = emailtest::RunToEnd(download);
    // The whole list is compared, so an additional line fails the test too. The two stored mails
    // leave no line of their own; the one savefail line belongs to the refused third mail.
    EXPECT_EQ(lines, (std::vector<std::string>{std::string(46, '-'), "emaildownload_msg_started",
                                               "emaildownload_msg_connectdb", "emaildownload_msg_pop3connect",
                                               "emaildownload_openbox 3 mails", "emaildownload_msg_downloading",
                                               "emaildownload_msg_savefail email_senderinvalid",
                                               "emaildownload_msg_complete"}));
    EXPECT_EQ(download.GetStatus(), emailarchive::kStatusOk);
    EXPECT_EQ(completed_.load(), 1);
    // The refused mail is gone as well, not just the two that were stored.
    EXPECT_TRUE(mails().empty());
    EXPECT_EQ(rows("select subject from email order by emailid"), (std::vector<std::string>{"Betreff m1", "Betreff m2"}));
    // Counts the mails archived, not those fetched: three were in the mailbox, two were stored.
    EXPECT_EQ(key_.text("EmailArchive_NumArchived").value_or(""), "2");
    EXPECT_FALSE(key_.text("EmailArchive_LastDownload").value_or("").empty());
    // In POP3 the server carries out deletions only after QUIT, so a run that ended without it
    // would leave the mails in place.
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
    // Written as plain text, the legacy form, and wrong for this server.
    key_.setText("EmailArchive_POP3Password", "falsch");
    emailarchive::EmailDownload download(*services_, hooks_);
    std::vector<std::string> lines = emailtest::RunToEnd(download);
    EXPECT_EQ(download.GetStatus(), emailarchive::kStatusFailed);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "emaildownload_msg_pop3con_failed -ERR [AUTH] Authentication failed."),
              lines.end());
    // The log names the command that failed, while the check below makes sure that the password
    // sent with it is not there.
    EXPECT_TRUE(services_->logHas("message from Server: PASS"));
    noSecretAnywhere("falsch", lines);
    EXPECT_EQ(mails().size(), 1u);

    key_.setText("EmailArchive_POP3Password", "geheim");
    // The same object runs again and succeeds with the changed value, so the password is read anew
    // for each run.
    lines = emailtest::RunToEnd(download);
    EXPECT_EQ(download.GetStatus(), emailarchive::kStatusOk);
    // The successful run has replaced the text value by a binary one, and GetPOP3Password still
    // gives back the original password from it.
    EXPECT_EQ(key_.value("EmailArchive_POP3Password")->type, win::RegType::Binary);
    std::string password;
    EXPECT_TRUE(download.GetPOP3Password(password));
    EXPECT_EQ(password, "geheim");
}

TEST_F(FakePop3Download, EmptySenderListLeavesEveryMailOnTheServer)
{
    box_.mails = {mail("m1"), mail("m2")};
    // The address value from SetUp stays in place and matches both mails; the count of 0 alone
    // makes the list empty.
    key_.setText("EmailArchive_SenderCount", "0");
    ASSERT_EQ(key_.setText("EmailArchive_POP3Password", "geheim"), win::RegStatus::Ok);
    emailarchive::EmailDownload download(*services_, hooks_);
    const std::vector<std::string> lines = emailtest::RunToEnd(download);
    EXPECT_EQ(download.GetStatus(), emailarchive::kStatusFailed);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "emaildownload_msg_nosenders"), lines.end());
    EXPECT_EQ(mails().size(), 2u);
    const std::vector<std::string> commands = server_->commands();
    // Counts the commands that begin with RETR. Zero shows that the mails were not even fetched,
    // which is more than finding them still in the mailbox.
    EXPECT_EQ(std::count_if(commands.begin(), commands.end(), [](const std::string& c) { return c.rfind("RETR", 0) == 0; }), 0);
}

TEST_F(FakePop3Download, StopWithATimeOutEndsAWaitForASilentServerWithoutKillingTheThread)
{
    // Replaces the server of SetUp by one that greets, takes a single command and then stays
    // silent with the connection open, so the client is left waiting for a reply.
    server_ = std::make_unique<pop3test::FakePop3Server>([this](pop3test::Session& s, int) {
        s.send("+OK\r\n");
        if (auto line = s.readLine())
            server_->record(*line);
        s.waitForClose();
    });
    // The new server listens on its own port, so the setting written by SetUp has to be replaced
    // before the run starts.
    key_.setText("EmailArchive_POP3Port", std::to_string(server_->port()));
    emailarchive::EmailDownload download(*services_, hooks_);
    ASSERT_TRUE(download.Start(false));
    const auto bound = std::chrono::steady_clock::now() + 30s;
    // A recorded command proves that the client is connected and has sent something that will get
    // no answer. Stopping earlier might hit the connection setup instead of the wait under test.
    while (server_->commands().empty())
        ASSERT_LT(std::chrono::steady_clock::now(), bound) << "no command reached the server";
    auto stopped = std::async(std::launch::async, [&] { return download.Stop(1000ms); });
    ASSERT_EQ(stopped.wait_for(60s), std::future_status::ready);  // a bound against a hang only
    EXPECT_FALSE(download.IsRunning());
    EXPECT_EQ(download.GetStatus(), emailarchive::kStatusFailed);
    // This log line tells that the thread came to its own end within the time given to Stop and
    // was joined.
    EXPECT_TRUE(services_->logHas("thread ended and waited for"));
    const std::vector<std::string> lines = download.GetStatusLines();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("emaildownload_msg_userabort") != std::string::npos; }), lines.end());
}

TEST_F(FakePop3Download, AStartWhileARunEndsWaitsForItsThreadWithTheLockFree)
{
    box_.mails = {mail("m1")};
    key_.setText("EmailArchive_POP3Password", "geheim");
    // The run's end waits in its line "thread ended" (idle, its last report still to come)
    // until Start tells that it waits for that thread.
    emailtest::HoldingServices services(connection_, *journal_);
    // These services are a separate object from those of the fixture, so the folder has to be
    // carried over.
    services.programDirectory = services_->programDirectory;
    services.holdAt = [](std::string_view line) { return line.find("EmailDownloadThread - thread ended") != line.npos; };
    services.releaseAt = [](std::string_view line) {
        return line.find("EmailDownload::Start - waiting for the thread of the last run") != line.npos;
    };
    emailarchive::EmailDownload download(services, hooks_);
    ASSERT_TRUE(download.Start(false));
    ASSERT_TRUE(services.AwaitHeld());
    // This is the state the test needs: the run counts as over while its thread still exists, held
    // in its last log line.
    EXPECT_FALSE(download.IsRunning());
    // Start has to wait for the held thread, so it runs on a thread of its own and the test can
    // put a time limit on it.
    auto second = std::async(std::launch::async, [&] { return download.Start(false); });
    if (second.wait_for(60s) != std::future_status::ready) {
        // The run's thread waits for the lock that Start holds while it waits for that thread:
        // neither can ever end, so the test program ends here.
        ADD_FAILURE() << "Start froze waiting for the ended run's thread";
        // _Exit does not flush the stdio buffers, so without this the failure message could be
        // lost.
        std::fflush(stdout);
        // Leaving the test normally would destroy the future from std::async, whose destructor
        // waits for the frozen Start for ever. _Exit runs no destructors.
        std::_Exit(1);
    }
    EXPECT_TRUE(second.get());
    // One such line comes from each run, so the second one shows that the second run has got to
    // its end too.
    ASSERT_TRUE(services.AwaitLogged("thread ended", 2));
    download.Stop();
    EXPECT_EQ(download.GetStatus(), emailarchive::kStatusOk);
    const std::vector<std::string> commands = server_->commands();
    // One QUIT for each run: both sessions were closed in order, and the mail was still stored
    // just once.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "QUIT"), 2);
    EXPECT_EQ(rows("select subject from email"), std::vector<std::string>{"Betreff m1"});
}

TEST_F(FakePop3Download, AMailOverTheReplyLimitIsSkippedByItsListSizeAndTheRunGoesOn)
{
    struct Case {
        const char* name;
        std::string list;  // instead of the real LIST reply
        int status;
        std::vector<std::string> left;  // subjects of the mails the run leaves on the server
        std::string line;
    };
    // More than 100000 bytes, about three times the limit of 32 * 1024 = 32768 set below, while
    // the mails from mail() stay far under it.
    const std::string big = mail("gross") + std::string(100000, 'x') + "\r\n";
    const std::vector<Case> cases{
        {"sizes listed", "", emailarchive::kStatusOk, {"gross"}, "emaildownload_msg_toolarge 2 (" + std::to_string(big.size()) + ")"},
        // Without sizes the reply limit ends the session at that mail: the run says so, and
        // as no QUIT was sent the mails before it stay (and are known again next time).
        {"no sizes", "+OK\r\n.\r\n", emailarchive::kStatusFailed, {"m1", "gross", "m3"}, "emaildownload_msg_sessionlost 2"},
    };
    hooks_.adjustLimits = [](emailpop3::Pop3Limits& limits) { limits.maxReply = 32 * 1024; };
    key_.setText("EmailArchive_POP3Password", "geheim");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(boxLock_);
            // Filled again for each case, because the first run leaves only the big mail behind.
            box_.mails = {mail("m1"), big, mail("m3")};
            box_.listOverride = c.list;
        }
        emailarchive::EmailDownload download(*services_, hooks_);
        const std::vector<std::string> lines = emailtest::RunToEnd(download);
        EXPECT_TRUE(emailtest::HasLine(lines, c.line)) << testing::PrintToString(lines);
        EXPECT_EQ(download.GetStatus(), c.status);
        EXPECT_EQ(emailtest::HasLine(lines, "emaildownload_msg_complete"), c.status == emailarchive::kStatusOk);
        std::vector<std::string> left;
        // Cuts the id out of the subject: 17 is the length of "Subject: Betreff ", and the id ends
        // where the Message-ID line begins. This relies on mail() writing that header directly
        // after the subject.
        for (const std::string& m : mails())
            left.push_back(m.substr(m.find("Subject: Betreff ") + 17, m.find("\r\nMessage-ID") - m.find("Subject: Betreff ") - 17));
        EXPECT_EQ(left, c.left);
        EXPECT_TRUE(services_->logHas(c.status == emailarchive::kStatusOk ? "mail 2 of " + std::to_string(big.size()) + " bytes"
                                                                            : "session lost at mail 2"));
    }
    // Each mail is stored once, the big one never.
    EXPECT_EQ(rows("select subject from email order by subject"), (std::vector<std::string>{"Betreff m1", "Betreff m3"}));
    // The server's record spans both cases. With sizes listed, mail 2 is passed over without a
    // RETR; without them it is asked for once, which makes the one expected here.
    const std::vector<std::string> commands = server_->commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "RETR 2"), 1) << "retrieved only where no size was listed";
}

TEST_F(FakePop3Download, ALostSessionNeverStoresAMailWithoutMessageIdTwice)
{
    key_.setText("EmailArchive_POP3Password", "geheim");
    {
        // The lock is held for this block only, since the server's session needs it during the run
        // that follows.
        std::lock_guard lock(boxLock_);
        box_.mails = {mailWithoutId("1"), mailWithoutId("2"), mailWithoutId("3"), mailWithoutId("4")};
        // The session breaks while the third mail is fetched, so mails 1 and 2 are already stored
        // but still on the server.
        box_.cutDuringRetr = 3;
    }
    emailarchive::EmailDownload download(*services_, hooks_);
    const std::vector<std::string> first = emailtest::RunToEnd(download);
    EXPECT_EQ(download.GetStatus(), emailarchive::kStatusFailed);
    EXPECT_TRUE(emailtest::HasLine(first, "emaildownload_msg_sessionlost 3")) << testing::PrintToString(first);
    EXPECT_EQ(mails().size(), 4u) << "no QUIT: the deletions of the lost session never took effect";
    {
        std::lock_guard lock(boxLock_);
        box_.cutDuringRetr = 0;
    }
    const std::vector<std::string> second = emailtest::RunToEnd(download);
    EXPECT_EQ(download.GetStatus(), emailarchive::kStatusOk);
    // The two are mails 1 and 2 from the lost session, recognised although they have no
    // Message-ID. Mails 3 and 4 are new, which gives four rows below and not six.
    EXPECT_EQ(std::count(second.begin(), second.end(), "emaildownload_msg_savefail email_alreadysaved"), 2);
    EXPECT_TRUE(mails().empty());
    EXPECT_EQ(rows("select subject from email order by subject"),
              (std::vector<std::string>{"Ohne Kennung 1", "Ohne Kennung 2", "Ohne Kennung 3", "Ohne Kennung 4"}));
}

TEST_F(FakePop3Download, AMailThatCannotBeStoredIsKeptBeforeTheRunsBoxNamesIt)
{
    // An attachment folder below a file cannot be made: the mail with an attachment fails.
    emailtest::writeFile(dir_.path() + "keine-mappe", "");
    storeAttachmentsIn(dir_.path() + "keine-mappe/anhaenge/");
    const std::string raw = "From: kunde@x.de\r\nTo: archiv@firma.de\r\nSubject: Mit Anhang\r\nMessage-ID: "
                            "<anhang@x.de>\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"g\"\r\n\r\n"
                            "--g\r\nContent-Type: text/plain\r\n\r\nText\r\n--g\r\nContent-Type: application/octet-stream\r\n"
                            "Content-Disposition: attachment; filename=\"a.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                            "AAEC\r\n--g--\r\n";
    box_.mails = {raw};
    key_.setText("EmailArchive_POP3Password", "geheim");
    const std::string failed = services_->programDirectory + "download/failed/";
    // The mail is told in the run's one box, which follows the run's end.
    std::vector<std::string> filesAtTheBox;
    // Takes the place of the counting hook from SetUp, so completed_ stays 0 in this test. It
    // lists the folder at the moment the run reports its end, which proves the order and not just
    // that the file exists later.
    hooks_.downloadComplete = [&] {
        std::lock_guard lock(boxLock_);
        // With an error code, a folder that does not exist gives an empty list, and the test fails
        // at its size check instead of by an exception.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(failed, error))
            filesAtTheBox.push_back(entry.path().filename().string());
    };
    emailarchive::EmailDownload download(*services_, hooks_);
    const std::vector<std::string> lines = emailtest::RunToEnd(download);
    ASSERT_EQ(filesAtTheBox.size(), 1u) << "the file is written before the box goes out";
    const std::string name = filesAtTheBox[0];
    // The kept file holds the mail without its final line break, hence the two bytes less.
    EXPECT_EQ(emailtest::readFile(failed + name), raw.substr(0, raw.size() - 2));
    EXPECT_TRUE(boxes_.empty()) << "no box of its own: " << testing::PrintToString(boxes_);
    const emailarchive::ArchiveReport report = download.TakeArchiveReport();
    ASSERT_EQ(report.refused.size(), 1u);
    EXPECT_NE(report.refused[0].reason.find("emaildownload_keptas " + services_->programDirectory + "download/failed/" +
                                            name),
              std::string::npos)
        << report.refused[0].reason;
    EXPECT_TRUE(emailtest::HasLine(lines, "emaildownload_msg_mailkept failed/" + name)) << testing::PrintToString(lines);
    EXPECT_TRUE(services_->logHas("kept in " + failed + name));
    EXPECT_TRUE(mails().empty()) << "kept, so taken off the server";
    // The failed attempt must leave no row behind, or the archive would show a mail without its
    // attachment.
    EXPECT_EQ(rows("select count(*) from email"), std::vector<std::string>{"0"});
}

// A run that fails after a mail it could not archive (the session lost at the next one) still
// hands its one box to the window: the mail is told there, and in no box of its own.
TEST_F(FakePop3Download, AFailedRunStillTellsTheMailsItCouldNotArchiveInItsOneBox)
{
    key_.setText("EmailArchive_POP3Password", "geheim");
    {
        std::lock_guard lock(boxLock_);
        // The first mail is refused for its sender, and the session is cut while the second is
        // fetched, so the run fails with one refusal already noted.
        box_.mails = {mail("fremd", "fremd@y.de"), mail("2")};
        box_.cutDuringRetr = 2;
    }
    emailarchive::EmailDownload download(*services_, hooks_);
    const std::vector<std::string> lines = emailtest::RunToEnd(download);
    EXPECT_EQ(download.GetStatus(), emailarchive::kStatusFailed);
    EXPECT_EQ(completed_.load(), 1) << "the run's end is posted for its box";
    EXPECT_TRUE(boxes_.empty()) << testing::PrintToString(boxes_);
    const emailarchive::ArchiveReport report = download.TakeArchiveReport();
    // Only the refused mail is reported; the one at which the session was lost is not counted as
    // refused.
    ASSERT_EQ(report.refused.size(), 1u);
    EXPECT_EQ(report.refused[0].subject, "Betreff fremd");
    EXPECT_EQ(report.refused[0].reason, "email_senderinvalid");
}

TEST_F(FakePop3Download, AStatusLineReachesTheWindowWhole)
{
    emailarchive::EmailDownload download(*services_, hooks_);
    emailtest::DownloadReceiver receiver;
    download.SetStatusWindow(&receiver);
    // 150 single bytes followed by characters of 2, 3 and 4 bytes in UTF-8, 159 in all. A line cut
    // to a fixed length or split inside a character would no longer match.
    std::string extra(150, 'a');
    for (const std::string wide : {"ä", "€", "𝄞"})
        extra += wide;
    download.AddStatusLine("t", extra);
    // The receiver is declared after the download and so is destroyed first; the pointer to it has
    // to be taken back before that.
    download.SetStatusWindow(nullptr);
    std::lock_guard lock(receiver.mutex);
    ASSERT_EQ(receiver.lines.size(), 1u);
    EXPECT_TRUE(receiver.lines[0].ends_with(" - t " + extra)) << receiver.lines[0];
    EXPECT_EQ(receiver.lines, download.GetStatusLines());
}

TEST_F(FakePop3Download, WithoutADialUpServiceTheDialFailsWithItsText)
{
    // Overrides the "1" from SetUp, so the run has to dial before it can connect.
    key_.setText("EmailArchive_UseExistingNetwork", "0");
    emailarchive::EmailDownload download(*services_, hooks_);
    const std::vector<std::string> lines = emailtest::RunToEnd(download);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "emaildownload_msg_dialfailed hras_failloadrasapi"), lines.end());
    EXPECT_EQ(download.GetStatus(), emailarchive::kStatusFailed);
    // The run ended at the dial and did not fall back to the existing network, over which the
    // server could have been reached.
    EXPECT_TRUE(server_->commands().empty());
}

}  // namespace

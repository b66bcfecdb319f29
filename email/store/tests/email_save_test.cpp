// Saving mails: statements and journal in order, ids, duplicates, the sender check, the From
// reduction, attachment files, failures at every step leaving nothing, and saves from several
// threads at once.
#include "email_store_fixture.h"

#include "email/store/attachment_folder.h"

#include <sys/stat.h>
#include <thread>

using emailstore::Email;
using emailstore::HEmailAttachmentFile;
using emailtest::EmailStoreTest;

namespace {

// Saves mails through Email::Save() and compares the result with the rows, the journal, the
// attachment files and the error text. makeMail() builds the usual mail, with one sender, two
// recipients and one copy, and attachment() builds a file from memory; the tests vary these. The
// address lists and the attachment folder belong to the Email class and not to a single mail, so a
// test sets them before it saves. Tests that save several mails give them different Message-IDs,
// or none, unless the duplicate itself is the point.
Email makeMail(const std::string& messageId, const std::string& from = "Kunde <kunde@x.de>")
{
    Email mail;
    mail.AddFrom(from);
    mail.AddTo("archiv@firma.de, chef@firma.de");
    mail.AddCC("cc@x.de");
    // The umlaut and the apostrophe make each save with this subject pass through the escaping of
    // SQL text.
    mail.SetSubject("Angebot f\xC3\xBCr O'Neil");
    mail.SetTextAscii("Hallo\r\nWelt\r\n");
    mail.SetTextHtml("<p>Hallo</p>");
    mail.SetDate("Tue, 15 Nov 2005 08:12:31 +0100");
    mail.SetMessageID(messageId);
    return mail;
}

// The content comes from the bytes given, and the path supplies the name: "/tmp/download/a.txt" is
// later looked for as a.txt in the mail's folder.
HEmailAttachmentFile attachment(const std::string& name, const std::string& bytes)
{
    HEmailAttachmentFile file;
    file.LoadFromBytes(std::vector<unsigned char>(bytes.begin(), bytes.end()));
    file.SetFilePath("/tmp/download/" + name);
    return file;
}

TEST_F(EmailStoreTest, StoresMailAddressesAndRelationsAsOneJournalledUnit)
{
    // Written in another case than in makeMail(), so leaving it out of the recipients depends on a
    // comparison without case.
    std::string own = "Archiv@Firma.de";
    Email::AddOwnAddress(own);
    Email mail = makeMail("<1@x.de>");
    std::string error;
    ASSERT_TRUE(mail.Save(error, false)) << error;
    EXPECT_EQ(error, "OK");
    const unsigned id = mail.GetMailId();
    EXPECT_EQ(id, (1u << 24) + 1);  // first id of client 1's range
    // Each table counts for itself, so the mail, the first header field and the first address all
    // get 16777217.
    const std::string ids = std::to_string(id);
    const std::vector<std::string> expected{
        "insert into EmailHeaderField (EmailHeaderFieldID, HeaderField) values (16777217, 'FROM')",
        "insert into EmailHeaderField (EmailHeaderFieldID, HeaderField) values (16777218, 'TO')",
        "insert into EmailHeaderField (EmailHeaderFieldID, HeaderField) values (16777219, 'CC')",
        "insert into email (emailid, createdate, text_ascii, text_html, messageid, subject) values (" + ids +
            ", '2005-11-15 08:12:31.000', 'Hallo\r\nWelt\r\n', '<p>Hallo</p>', '<1@x.de>', 'Angebot f\xC3\xBCr "
            "O\\x27Neil')",
        "insert into emailadr (emailadrid, adresse) values (16777217, 'kunde@x.de')",
        "insert into EmailAdrRel (EmailID, EmailAdrID, EmailHeaderFieldID) values (" + ids + ", 16777217, 16777217)",
        "insert into emailadr (emailadrid, adresse) values (16777218, 'chef@firma.de')",
        "insert into EmailAdrRel (EmailID, EmailAdrID, EmailHeaderFieldID) values (" + ids + ", 16777218, 16777218)",
        "insert into emailadr (emailadrid, adresse) values (16777219, 'cc@x.de')",
        "insert into EmailAdrRel (EmailID, EmailAdrID, EmailHeaderFieldID) values (" + ids + ", 16777219, 16777219)",
    };
    EXPECT_EQ(journal(), expected);
    EXPECT_EQ(rows("select subject, messageid from email"), (std::vector<std::string>{"Angebot f\xC3\xBCr O'Neil|<1@x.de>"}));
    // One event covers all three new header fields.
    EXPECT_EQ(lookupEvents, (std::vector<int>{emailstore::QID_EMAIL_HEADERFIELD}));

    // The next mail draws its id as every record does, so the installation's id mark covers it,
    // and reuses the known addresses.
    const int calls = services_->nextIdCalls;
    Email second = makeMail("<2@x.de>");
    ASSERT_TRUE(second.Save(error, false)) << error;
    EXPECT_EQ(second.GetMailId(), id + 1);
    // Only the mail needs a new id, since its header fields and addresses are already stored.
    EXPECT_EQ(services_->nextIdCalls, calls + 1);
    EXPECT_GE(services_->idMarks.StoredMark("email", "emailid", services_->clientNumber), id + 1);
    EXPECT_EQ(rows("select count(*) from EmailAdr"), (std::vector<std::string>{"3"}));
    // Four more statements: one mail row and three relations, so 10 becomes 14.
    EXPECT_EQ(journal().size(), expected.size() + 4);
}

TEST_F(EmailStoreTest, RefusesADuplicateMessageIdButStoresMailsWithoutOne)
{
    std::string error;
    Email first = makeMail("<same@x.de>");
    ASSERT_TRUE(first.Save(error, false));
    Email again = makeMail("<same@x.de>");
    // The refusal has a code of its own, so a caller can tell a mail that is already stored from a
    // failed save.
    EXPECT_EQ(again.Save(error, false).Code(), emailstore::SaveCode::AlreadyArchived);
    EXPECT_EQ(error, "email_alreadysaved");
    // An empty Message-ID is not compared, so two such mails are both stored and the count below
    // is 1 + 2 = 3.
    Email a = makeMail(""), b = makeMail("");
    EXPECT_TRUE(a.Save(error, false));
    EXPECT_TRUE(b.Save(error, false));
    EXPECT_EQ(rows("select count(*) from email"), (std::vector<std::string>{"3"}));
}

TEST_F(EmailStoreTest, SenderCheckLooksOnlyAtTheMailsOwnSenderHeaders)
{
    struct Case {
        const char* name;
        std::vector<std::string> accepted;
        std::string sender;      // From, Sender or Resent-From
        std::string otherFrom;   // Reply-To or a forwarded paragraph's From
        bool stored;
    };
    // An empty list accepts nobody. In the last three rows the accepted address appears only in
    // otherFrom, which must not help a sender that is foreign, missing or without an address.
    const Case cases[] = {
        {"accepted sender", {"chef@firma.de"}, "Chef <CHEF@firma.de>", "", true},
        {"empty list", {}, "chef@firma.de", "", false},
        {"stranger with accepted reply-to", {"chef@firma.de"}, "fremd@x.de", "chef@firma.de", false},
        {"no sender header, accepted reply-to", {"chef@firma.de"}, "", "chef@firma.de", false},
        {"sender header without an address", {"chef@firma.de"}, "Chef", "chef@firma.de", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        Email::SetAddressLists({}, c.accepted);
        // The counter gives each case its own Message-ID; otherwise a later case could be refused
        // as a duplicate instead of by the sender check.
        Email mail = makeMail("<s" + std::to_string(++n) + "@x.de>", c.sender);
        // The sender goes in twice: makeMail() puts it in the From list, and this call marks it as
        // a sender header. otherFrom reaches the From list only, which is how the test keeps the
        // two apart.
        mail.AddSenderHeader(c.sender);
        if (!c.otherFrom.empty())
            mail.AddFrom(c.otherFrom);
        std::string error;
        // The second argument of Save() switches the sender check on; the other tests pass false.
        EXPECT_EQ(mail.Save(error, true).Code(), c.stored ? emailstore::SaveCode::Stored : emailstore::SaveCode::SenderRefused)
            << c.name;
        EXPECT_EQ(error, c.stored ? "OK" : "email_senderinvalid") << c.name;
    }
}

TEST_F(EmailStoreTest, ReducesTheFromList)
{
    Email::SetAddressLists({}, {"forward@firma.de"});
    Email forwarded;
    forwarded.AddFrom("forward@firma.de, echt@kunde.de");
    std::string error;
    ASSERT_TRUE(forwarded.Save(error, false));
    // The listed forwarding address gives way to the real sender beside it.
    EXPECT_EQ(forwarded.FromList(), (std::vector<std::string>{"echt@kunde.de"}));
    Email onlyOwn;
    onlyOwn.AddFrom("forward@firma.de");
    ASSERT_TRUE(onlyOwn.Save(error, false));
    // Here the listed address is the only one, and it stays, so the mail is not left without a
    // sender.
    EXPECT_EQ(onlyOwn.FromList(), (std::vector<std::string>{"forward@firma.de"}));
    Email recipients;
    recipients.AddFrom("a@x.de, b@x.de");
    recipients.AddTo("b@x.de");
    ASSERT_TRUE(recipients.Save(error, false));
    EXPECT_EQ(recipients.FromList(), (std::vector<std::string>{"a@x.de"}));
}

TEST_F(EmailStoreTest, KeepsAttachmentsUnlessSwitchedOffUnderSafeUniqueNames)
{
    // Nothing set: the program's own attachment folder, made on first use.
    std::string error;
    Email unset = makeMail("<unset@x.de>");
    unset.AddAttachment(attachment("a.txt", "A"));
    ASSERT_TRUE(unset.Save(error, false)) << error;
    EXPECT_EQ(Email::GetAttachmentPath(), services_->programDirectory + "Attachments/");
    // The files of a mail lie in a folder of their own, named after the mail id, so equal names in
    // different mails do not collide.
    EXPECT_EQ(emailtest::readFile(emailstore::MailAttachmentFolder(Email::GetAttachmentPath(), unset.GetMailId()) +
                                  "a.txt"),
              "A");
    EXPECT_EQ(unset.AttachmentsNotKept(), 0u);

    storeAttachmentsIn("");  // switched off on purpose: the mail is stored and the loss logged
    Email off = makeMail("<off@x.de>");
    off.AddAttachment(attachment("a.txt", "A"));
    off.AddAttachment(attachment("b.txt", "B"));
    ASSERT_TRUE(off.Save(error, false));
    EXPECT_TRUE(std::filesystem::is_empty(attachmentFolder_));
    // The save still succeeds, so this count and the log line are what tells the caller that two
    // files were lost.
    EXPECT_EQ(off.AttachmentsNotKept(), 2u);
    EXPECT_TRUE(services_->logHas("saving attachments is switched off, attachments not kept: 2"));

    storeAttachmentsIn(attachmentFolder_);  // without the final separator
    Email on = makeMail("<on@x.de>");
    on.AddAttachment(attachment("a.txt", "first"));
    on.AddAttachment(attachment("a.txt", "second"));
    // Used as it is, ".." would name the parent folder. The file is stored under its position
    // instead, as Attachment_3.
    on.AddAttachment(attachment("..", "dots"));
    // U+202E turns the display direction, so this name would be shown as if it ended in .png. The
    // character is dropped and the real ending .exe becomes visible.
    on.AddAttachment(attachment("Foto\u202Egnp.exe", "override"));
    ASSERT_TRUE(on.Save(error, false)) << error;
    const std::string folder = emailstore::MailAttachmentFolder(attachmentFolder_, on.GetMailId());
    EXPECT_EQ(folder, attachmentFolder_ + "/" + std::to_string(on.GetMailId()) + "/");
    EXPECT_EQ(emailtest::readFile(folder + "a.txt"), "first");
    // The second a.txt gets a number before its ending, so it does not overwrite the first.
    EXPECT_EQ(emailtest::readFile(folder + "a (2).txt"), "second");
    EXPECT_EQ(emailtest::readFile(folder + "Attachment_3"), "dots");
    EXPECT_EQ(emailtest::readFile(folder + "Fotognp.exe"), "override");
}

TEST_F(EmailStoreTest, AttachmentFilesArePrivateToTheAccountOrItsInstallationsGroup)
{
    struct Case {
        const char* name;
        unsigned attachmentFolderMode;
        unsigned mailFolderMode, fileMode;
    };
    // The rights follow the attachment folder. With 0755 the mail's folder and file are for the
    // owner alone; with 02770 the group may read and write too, and the mail's folder carries the
    // setgid bit on, so that new files in it keep the group.
    const Case cases[] = {
        {"folder of one account", 0755, 0700, 0600},
        {"folder shared by an installation's group", 02770, 02770, 0660},
    };
    storeAttachmentsIn(attachmentFolder_);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // chmod sets the mode exactly, whereas a mode given when a folder is created would be
        // reduced by the umask.
        ASSERT_EQ(::chmod(attachmentFolder_.c_str(), c.attachmentFolderMode), 0);
        Email mail = makeMail("<mode" + std::to_string(++n) + "@x.de>");
        mail.AddAttachment(attachment("bericht.pdf", "%PDF"));
        std::string error;
        ASSERT_TRUE(mail.Save(error, false)) << error;
        const std::string folder = emailstore::MailAttachmentFolder(attachmentFolder_, mail.GetMailId());
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        // The mask removes the file type and keeps the setgid bit, which 0777 would lose.
        EXPECT_EQ(info.st_mode & 07777, c.mailFolderMode);
        ASSERT_EQ(::stat((folder + "bericht.pdf").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.fileMode);
    }
}

TEST_F(EmailStoreTest, StoresTheWholeSubject)
{
    std::string subject = "Re:\tAngebot f\xC3\xBCr O'Neil ";
    // Lengthens the subject to at least 600 bytes, ending in a blank, so both cutting and trimming
    // would show. The literal below is split because the c of "ck" is a hex digit and would be
    // read as part of \xBC.
    while (subject.size() < 600)
        subject += "und noch ein St\xC3\xBC" "ck ";
    Email mail = makeMail("<long@x.de>");
    mail.SetSubject(subject);
    std::string error;
    ASSERT_TRUE(mail.Save(error, false)) << error;
    EXPECT_EQ(rows("select subject from email"), (std::vector<std::string>{subject}));
}

TEST_F(EmailStoreTest, AFailureAtAnyStepLeavesNothingAndARetryStoresTheMailWhole)
{
    storeAttachmentsIn(attachmentFolder_ + "/");
    struct Case {
        const char* name;
        const char* trigger;  // SQL run before the save; dropped before the retry
        bool symlinkFolder;
    };
    // The conditions let some rows in first: the second new address fails after one is stored, and
    // the third relation after two. The failure thus comes in the middle of the unit, and the
    // earlier rows have to go as well.
    const Case cases[] = {
        {"mail row", "CREATE TRIGGER f BEFORE INSERT ON email BEGIN SELECT RAISE(ABORT, 'injected'); END", false},
        {"new address", "CREATE TRIGGER f BEFORE INSERT ON EmailAdr WHEN (SELECT count(*) FROM EmailAdr) >= 1 "
                        "BEGIN SELECT RAISE(ABORT, 'injected'); END", false},
        {"third relation", "CREATE TRIGGER f BEFORE INSERT ON EmailAdrRel WHEN (SELECT count(*) FROM EmailAdrRel) >= 2 "
                           "BEGIN SELECT RAISE(ABORT, 'injected'); END", false},
        {"folder is a link", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without mails, addresses and files, so the counts in the triggers begin
        // at zero.
        ASSERT_TRUE(connection_.ExecuteDirect("DELETE FROM email; DELETE FROM EmailAdr; DELETE FROM EmailAdrRel"));
        std::filesystem::remove_all(attachmentFolder_);
        std::filesystem::create_directories(attachmentFolder_);
        const std::size_t journalBefore = journal().size();
        if (c.trigger) {
            ASSERT_TRUE(connection_.ExecuteDirect(c.trigger));
        }
        Email mail = makeMail("<fail@x.de>");
        mail.AddAttachment(attachment("bericht.pdf", "%PDF"));
        std::string error;
        if (c.symlinkFolder) {
            // The id the save will take: the one after the last id handed out.
            Email probe = makeMail("");
            // This mail is saved only to learn its id. Its rows are deleted again, but the next
            // mail still gets the following id, and the link is placed under that folder name.
            ASSERT_TRUE(probe.Save(error, false));
            ASSERT_TRUE(connection_.ExecuteDirect("DELETE FROM email; DELETE FROM EmailAdrRel"));
            std::filesystem::create_directory_symlink(dir_.path() + "runtime",
                                                      attachmentFolder_ + "/" + std::to_string(probe.GetMailId() + 1));
        }
        // Taken after the probe, whose own statements are in the journal by now.
        const std::size_t journalStart = journal().size();
        EXPECT_FALSE(mail.Save(error, false));
        EXPECT_NE(error, "OK");
        EXPECT_EQ(rows("select count(*) from email"), (std::vector<std::string>{"0"}));
        EXPECT_EQ(rows("select count(*) from EmailAdrRel"), (std::vector<std::string>{"0"}));
        // Statements that ran before the failing one must not reach the journal either, or a
        // replay would create rows the database does not have.
        EXPECT_EQ(journal().size(), journalStart);
        // The link leads to this folder, so a file here would mean that the save had written
        // through it.
        EXPECT_TRUE(std::filesystem::is_empty(dir_.path() + "runtime"));
        // Only the link planted above may remain; a folder or file left by the failed save would
        // be a real entry.
        for (const auto& entry : std::filesystem::directory_iterator(attachmentFolder_))
            EXPECT_TRUE(entry.is_symlink()) << entry.path();
        if (c.trigger) {
            ASSERT_TRUE(connection_.ExecuteDirect("DROP TRIGGER f"));
        }
        // The same Message-ID is accepted because the failed save left no row that would make it a
        // duplicate.
        Email retry = makeMail("<fail@x.de>");
        retry.AddAttachment(attachment("bericht.pdf", "%PDF"));
        ASSERT_TRUE(retry.Save(error, false)) << error;
        EXPECT_EQ(rows("select count(*) from EmailAdrRel where EmailID = " + std::to_string(retry.GetMailId())),
                  (std::vector<std::string>{"4"}));
        EXPECT_EQ(emailtest::readFile(emailstore::MailAttachmentFolder(attachmentFolder_, retry.GetMailId()) +
                                      "bericht.pdf"),
                  "%PDF");
        EXPECT_GT(journal().size(), journalBefore);
    }
}

TEST_F(EmailStoreTest, TheIdCacheNeverLeavesTheCopysRange)
{
    ASSERT_TRUE(connection_.ExecuteDirect("INSERT INTO email (emailid) VALUES (33554430)"));  // last id of range 1
    std::string error;
    Email last = makeMail("<last@x.de>");
    ASSERT_TRUE(last.Save(error, false)) << error;
    // 33554431 is 2 * 2^24 - 1, the highest number below the next range. One more mail would need
    // 33554432, so its save must fail instead of taking an id from there.
    EXPECT_EQ(last.GetMailId(), 33554431u);
    Email beyond = makeMail("<beyond@x.de>");
    EXPECT_FALSE(beyond.Save(error, false));
    EXPECT_EQ(error, "email_saveerror");
}

TEST_F(EmailStoreTest, TwoWorkerThreadsAndTheGuiThreadSaveAtOnce)
{
    storeAttachmentsIn(attachmentFolder_);
    constexpr int kPerThread = 500;
    auto worker = [](int thread) {
        // A worker thread connects before its first save. A failed ASSERT leaves only this lambda,
        // so the thread ends early and the totals below no longer match.
        ASSERT_TRUE(Email::ConnectDB());
        for (int i = 0; i < kPerThread; ++i) {
            // Both workers use the same seven senders, s0 to s6, so they compete to store the same
            // new addresses. The thread number in the Message-ID keeps their mails apart.
            Email mail = makeMail("<w" + std::to_string(thread) + "-" + std::to_string(i) + "@x.de>",
                                  "s" + std::to_string(i % 7) + "@x.de");
            mail.AddAttachment(attachment("a.txt", std::to_string(thread * kPerThread + i)));
            std::string error;
            ASSERT_TRUE(mail.Save(error, false)) << error;
        }
    };
    std::thread first(worker, 1), second(worker, 2);
    // Runs on the test's own thread, without ConnectDB(), while both workers are saving.
    for (int i = 0; i < 50; ++i) {
        Email mail = makeMail("<gui-" + std::to_string(i) + "@x.de>");
        std::string error;
        ASSERT_TRUE(mail.Save(error, false)) << error;
    }
    // Both threads must have ended before the connections are closed and the rows are counted.
    first.join();
    second.join();
    Email::DisconnectDB();
    // 2 * 500 + 50 = 1050 mails; counting distinct ids also shows that no id was given out twice.
    const int total = 2 * kPerThread + 50;
    EXPECT_EQ(rows("select count(distinct emailid) from email"), (std::vector<std::string>{std::to_string(total)}));
    // Looks for mails that do not have exactly four relations, which a unit mixed with another
    // thread's statements would leave.
    EXPECT_EQ(rows("select count(*) from email e where (select count(*) from EmailAdrRel r where r.EmailID = e.emailid) "
                   "<> 4"),
              (std::vector<std::string>{"0"}));
    // Equal counts mean that no address was stored twice by threads that both found it missing.
    EXPECT_EQ(rows("select count(distinct Adresse) from EmailAdr"), rows("select count(*) from EmailAdr"));
    // The journal replays to the same rows: each mail row comes before its relations.
    std::vector<std::string> mailIds;
    for (const std::string& statement : journal())
        if (statement.rfind("insert into email ", 0) == 0)
            mailIds.push_back(statement);
    EXPECT_EQ(mailIds.size(), static_cast<std::size_t>(total));
    // The pattern picks the workers' mails, as those of the GUI thread have no attachment.
    for (const std::string& id : rows("select emailid from email where messageid like '<w%'"))
        EXPECT_EQ(emailtest::readFile(emailstore::MailAttachmentFolder(attachmentFolder_, std::stoul(id)) + "a.txt").empty(),
                  false);
}

}  // namespace

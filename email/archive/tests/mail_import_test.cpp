// Import of mail files through the download control: each file stored with its attachments,
// a forwarded mail under its real sender, a second import refused with the save-failure box,
// an unreadable file and a file without header named in a box, a long folded subject kept
// whole, attachments not kept counted in the status line, and no decoding folder left behind.
#include "email/archive/email_download.h"
#include "email/store/attachment_folder.h"
#include "email/store/tests/email_store_fixture.h"
#include "platform/win/held_file.h"

using emailtest::EmailStoreTest;

namespace {

std::string fixture(const std::string& name) { return std::string(RUR_SOURCE_DIR) + "email/mime/tests/data/" + name; }

TEST_F(EmailStoreTest, ImportsMailFilesAndShowsTheSaveFailureOfADuplicate)
{
    win::RegistryKey key(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov");
    ASSERT_EQ(win::regCreateKey(win::Hive::LocalMachine, key.path()), win::RegStatus::Ok);
    key.setText("EmailArchive_POP3Username", "archiv@firma.de");
    storeAttachmentsIn(attachmentFolder_);
    std::vector<std::pair<std::string, std::string>> boxes;
    emailarchive::DownloadHooks hooks;
    hooks.uiText = [](const std::string& tag) {
        return tag == "emaildownload_showerrors" ? std::string("%1 / %2 / %3 / %4") : tag;
    };
    hooks.showMessage = [&](const std::string& caption, const std::string& text) { boxes.emplace_back(caption, text); };
    emailarchive::EmailDownload download(*services_, hooks);

    EXPECT_TRUE(download.LoadFromFile({fixture("multipart.eml"), fixture("forward_en.eml")}));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(rows("select subject from email order by emailid").size(), 2u);
    EXPECT_EQ(rows("select a.Adresse from EmailAdrRel r join EmailAdr a on a.EmailAdrID = r.EmailAdrID join email e on "
                   "e.emailid = r.EmailID where e.subject = 'FW: Anfrage' and r.EmailHeaderFieldID = "
                   "(select EmailHeaderFieldID from EmailHeaderField where HeaderField = 'FROM')"),
              (std::vector<std::string>{"echt@kunde.de"}));
    EXPECT_EQ(rows("select createdate from email where subject = 'FW: Anfrage'"),
              (std::vector<std::string>{"2005-03-14 12:15:00.000"}));
    const std::string id = rows("select emailid from email where messageid = '<m1@x.de>'").at(0);
    const std::string folder = emailstore::MailAttachmentFolder(attachmentFolder_, std::stoul(id));
    EXPECT_EQ(emailtest::readFile(folder + "bericht.pdf"), emailtest::readFile(fixture("original.pdf")));

    EXPECT_FALSE(download.LoadFromFile({fixture("multipart.eml"), dir_.path() + "missing.eml"}));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].second, "kunde@x.de /  / Gr\xC3\xBC\xC3\x9F" "e und "
                               "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 / email_alreadysaved");
    EXPECT_EQ(boxes[1].second, "emaildownload_filenotread");  // a missing file is named with why
    EXPECT_EQ(rows("select count(*) from email"), (std::vector<std::string>{"2"}));
    EXPECT_TRUE(std::filesystem::is_empty(download.DownloadFolder()));
}

// Every file that is not imported says so, naming the file; one that is keeps its whole subject.
TEST_F(EmailStoreTest, ARefusedFileIsNamedAndAStoredOneKeepsItsWholeSubject)
{
    std::vector<std::string> boxes;
    emailarchive::DownloadHooks hooks;
    hooks.uiText = [](const std::string& tag) { return tag == "emaildownload_notamailfile" ? "not a mail: %1" : tag; };
    hooks.showMessage = [&](const std::string&, const std::string& text) { boxes.push_back(text); };
    emailarchive::EmailDownload download(*services_, hooks);

    const std::string noHeader = dir_.path() + "notiz.eml";
    emailtest::writeFile(noHeader, "Hallo,\r\nbitte anrufen.\r\n");
    const std::string longSubject = dir_.path() + "lang.eml";
    std::string subject = "Angebot";
    while (subject.size() < 300)
        subject += " Position " + std::to_string(subject.size());
    emailtest::writeFile(longSubject, "From: kunde@x.de\r\nTo: archiv@firma.de\r\nSubject: " + subject +
                                          "\r\n\tTeil 2\r\nMessage-ID: <lang@x.de>\r\n\r\nText\r\n");

    EXPECT_FALSE(download.LoadFromFile({noHeader, longSubject}));
    EXPECT_EQ(boxes, (std::vector<std::string>{"not a mail: " + noHeader}));
    EXPECT_EQ(rows("select subject from email"), (std::vector<std::string>{subject + "\tTeil 2"}));
}

TEST_F(EmailStoreTest, WithSavingSwitchedOffTheStatusLineCountsTheAttachmentsNotKept)
{
    storeAttachmentsIn("");
    emailarchive::EmailDownload download(*services_, {});
    EXPECT_TRUE(download.LoadFromFile({fixture("multipart.eml")}));
    const std::vector<std::string> lines = download.GetStatusLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with(" - emaildownload_attachmentsnotkept 3")) << lines[0];
    EXPECT_TRUE(services_->logHas("attachments not kept: 3"));
}

// An import first takes back what saves killed before their mail was stored left: the files
// their records name and their folders. The files of a mail that was stored before its save was
// killed stay, and so does everything of a save still running (its record is held).
TEST_F(EmailStoreTest, AnImportTakesBackTheFilesOfKilledSavesButNotOfRunningOnes)
{
    storeAttachmentsIn(attachmentFolder_ + "/");
    namespace fs = std::filesystem;
    const struct {
        std::uint32_t mailId;
        bool stored;
        bool running;
        bool filesStay;
    } cases[] = {
        {16777290, false, false, false},
        {16777291, false, true, true},
        {16777292, true, false, true},
    };
    std::vector<win::HeldFile> running;
    for (const auto& c : cases) {
        const std::string folder = emailstore::MailAttachmentFolder(attachmentFolder_, c.mailId);
        fs::create_directories(folder);
        for (const char* name : {"brief.pdf", "bild.png"})
            emailtest::writeFile(folder + name, name);
        const std::string record = attachmentFolder_ + "/.saving-" + std::to_string(c.mailId);
        emailtest::writeFile(record, "\nbrief.pdf\nbild.png\n");
        if (c.running) {
            ASSERT_TRUE(running.emplace_back().create(record));
        }
        if (c.stored) {
            ASSERT_TRUE(connection_.ExecuteDirect("insert into email (emailid, messageid, subject) values (" +
                                                  std::to_string(c.mailId) + ", '<vorher@x.de>', 'vorher')"));
        }
    }
    emailarchive::EmailDownload download(*services_, {});
    EXPECT_TRUE(download.LoadFromFile({fixture("multipart.eml")}));

    for (const auto& c : cases) {
        SCOPED_TRACE(c.mailId);
        const std::string folder = emailstore::MailAttachmentFolder(attachmentFolder_, c.mailId);
        EXPECT_EQ(fs::exists(folder + "brief.pdf"), c.filesStay);
        EXPECT_EQ(fs::exists(folder + "bild.png"), c.filesStay);
        EXPECT_EQ(fs::exists(folder), c.filesStay);
        EXPECT_EQ(fs::exists(attachmentFolder_ + "/.saving-" + std::to_string(c.mailId)), c.running);
    }
    // The mail imported is stored with its files, and no record of its save is left.
    const std::string id = rows("select emailid from email where messageid = '<m1@x.de>'").at(0);
    EXPECT_TRUE(fs::exists(emailstore::MailAttachmentFolder(attachmentFolder_, std::stoul(id)) + "bericht.pdf"));
    EXPECT_FALSE(fs::exists(attachmentFolder_ + "/.saving-" + id));
}

}  // namespace

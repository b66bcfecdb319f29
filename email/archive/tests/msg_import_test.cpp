// Import of Outlook message files: every property stored with the attachments named long, short
// and not at all, a message without creation time stored at the import's time, a second
// import refused with the save-failure box, files that are no message told apart, and an
// extension in mixed case.
#include "email/archive/email_download.h"
#include "email/msgfile/tests/msg_fixture.h"
#include "email/store/attachment_folder.h"
#include "email/store/tests/email_store_fixture.h"
#include "platform/win/clock.h"
#include "platform/win/tests/manual_clock.h"

using emailtest::EmailStoreTest;

namespace {

// Messages are built in memory, written as .msg files into the test's temporary directory and
// loaded through EmailDownload; the tests then read back the database rows, the attachment files,
// the log and the boxes. SetUp fixes the time zone and the box texts that the expected strings
// rely on, so it has to run before a download is built. The helper message supplies a common set
// of properties in Unicode or in single-byte text, and each test adds what it needs.
class MsgImportTest : public EmailStoreTest {
protected:
    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        EmailStoreTest::SetUp();
        storeAttachmentsIn(attachmentFolder_);
        // Only the save-failure text becomes a template, which makes the box show sender,
        // recipient, subject and error in a fixed order. Any other tag comes back unchanged, so
        // the tests compare tags and not translated texts.
        hooks_.uiText = [](const std::string& tag) {
            return tag == "emaildownload_showerrors" ? std::string("%1 / %2 / %3 / %4") : tag;
        };
        hooks_.showMessage = [this](const std::string& caption, const std::string& text) {
            boxes_.push_back(caption + ": " + text);
        };
    }
    std::string write(const std::string& name, const msgtest::MsgFixture& fixture)
    {
        EXPECT_TRUE(msgtest::WriteMsgFixture(dir_.path() + name, fixture));
        return dir_.path() + name;
    }
    // mailId is the decimal text that rows returns; std::stoul throws if it isn't a number. The
    // name is appended directly, so the folder path must end in a separator.
    std::string attachment(const std::string& mailId, const std::string& name)
    {
        return emailtest::readFile(emailstore::MailAttachmentFolder(attachmentFolder_, std::stoul(mailId)) + name);
    }

    emailarchive::DownloadHooks hooks_;
    std::vector<std::string> boxes_;
};

// Both forms carry the same subject: the Unicode one as UTF-8, the other with the single bytes FC
// and F6 for its umlauts. An empty id leaves property 0x1035 out altogether.
msgtest::MsgFixture message(bool unicode, const std::string& id)
{
    msgtest::MsgFixture fixture;
    fixture.unicode = unicode;
    fixture.strings = {{0x0037, unicode ? "Angebot f\xC3\xBCr K\xC3\xB6ln" : "Angebot f\xFCr K\xF6ln"},
                       {0x0C1F, "Kunde@Firma.de"},
                       {0x0E04, "Archiv <archiv@x.de>; Chef"},
                       {0x0E03, "Leitung <leitung@x.de>"},
                       {0x1000, "Text\r\n"}};
    if (!id.empty())
        fixture.strings[0x1035] = id;
    return fixture;
}

TEST_F(MsgImportTest, StoresEachPropertyAndEveryAttachment)
{
    msgtest::MsgFixture full = message(true, "<msg-1@firma.de>");
    full.html = std::string("<p>Hallo</p>");
    full.creationFileTime = 133541226150000000ull;  // 2024-03-05 14:30:15 UTC
    // The fields are long name, short name, content and whether it is an embedded message. The
    // order matters: the nameless one stands at index 2 and is therefore stored as Attachment_2.
    full.attachments = {{"Bericht Januar 2024.pdf", "BERICH~1.PDF", "%PDF-1.4 bericht", false},
                        {"", "KURZ.TXT", std::string("a\0b", 3), false},
                        {"", "", "ohne Namen", false},
                        {"inner.msg", "", "", true}};
    emailarchive::EmailDownload download(*services_, hooks_);
    // The second message has no creation time, so it must get this clock's time, 2025-06-01
    // 08:00:00. The clock is declared before the scope that installs it and so outlives it.
    wintest::ManualClock clock(std::chrono::sys_days(std::chrono::year(2025) / 6 / 1) + std::chrono::hours(8));
    win::ScopedProgramClock useClock(clock);

    EXPECT_TRUE(download.LoadFromFile({write("full.msg", full), write("plain.MSG", message(false, "<msg-2@firma.de>"))}));
    EXPECT_EQ(boxes_, std::vector<std::string>{});
    // Joining with a null column would make the whole row null, so the second row also shows that
    // a message without HTML stores an empty text_html.
    EXPECT_EQ(rows("select subject || '|' || createdate || '|' || text_ascii || '|' || text_html || '|' || messageid "
                   "from email order by emailid"),
              (std::vector<std::string>{
                  "Angebot f\xC3\xBCr K\xC3\xB6ln|2024-03-05 14:30:15.000|Text\r\n|<p>Hallo</p>|<msg-1@firma.de>",
                  "Angebot f\xC3\xBCr K\xC3\xB6ln|2025-06-01 08:00:00.000|Text\r\n||<msg-2@firma.de>"}));
    // The smallest emailid is the first file's message. Its sender is stored in lower case,
    // display names are dropped, and Chef, which has no address, gets no row.
    EXPECT_EQ(rows("select h.HeaderField || ' ' || a.Adresse from EmailAdrRel r join EmailAdr a on a.EmailAdrID = "
                   "r.EmailAdrID join EmailHeaderField h on h.EmailHeaderFieldID = r.EmailHeaderFieldID where r.EmailID "
                   "= (select min(emailid) from email) order by r.rowid"),
              (std::vector<std::string>{"FROM kunde@firma.de", "TO archiv@x.de", "CC leitung@x.de"}));
    const std::string id = rows("select emailid from email where messageid = '<msg-1@firma.de>'").at(0);
    EXPECT_EQ(attachment(id, "Bericht Januar 2024.pdf"), "%PDF-1.4 bericht");
    // The content holds a zero byte, so the length 3 is given; a plain literal would end after the
    // a and miss a file cut short there.
    EXPECT_EQ(attachment(id, "KURZ.TXT"), std::string("a\0b", 3));
    EXPECT_EQ(attachment(id, "Attachment_2"), "ohne Namen");
    // Three files from four attachments: the embedded message must leave no file, not even an
    // empty one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(emailstore::MailAttachmentFolder(attachmentFolder_, std::stoul(id))),
                            std::filesystem::directory_iterator()),
              3);
    EXPECT_TRUE(services_->logHas("2 EmailDownload::ReadIMessageAttachment - embedded message skipped"));

    // The same message again: refused by the store, with its box.
    EXPECT_FALSE(download.LoadFromFile({dir_.path() + "full.msg"}));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "emaildownload_caption: kunde@firma.de / archiv@x.de / Angebot f\xC3\xBCr K\xC3\xB6ln / email_alreadysaved");
    EXPECT_TRUE(services_->logHas("4 EmailDownload::LoadFromIStorage - failed to save mail, ErrorMsg: email_alreadysaved"));
}

// One failing file makes LoadFromFile return false but doesn't stop the ones after it. The two bad
// files fail at different stages: text.msg is plain text and can't be opened as a message file,
// while leer.msg is written by the fixture but has no properties set. The good file comes last, so
// its row proves that the run went on.
TEST_F(MsgImportTest, FilesWithoutAMessageFailAloneAndAreTold)
{
    emailtest::writeFile(dir_.path() + "text.msg", "From: a@b.de\r\n\r\nkein Verbund\r\n");
    emailarchive::EmailDownload download(*services_, hooks_);
    EXPECT_FALSE(download.LoadFromFile({dir_.path() + "text.msg", write("leer.msg", msgtest::MsgFixture{}),
                                        write("gut.msg", message(true, "<gut@x.de>"))}));
    EXPECT_TRUE(services_->logHas("2 EmailDownload::LoadFromFile - failed to open file: " + dir_.path() + "text.msg"));
    EXPECT_TRUE(services_->logHas("2 EmailDownload::LoadFromFile - failed to import file: " + dir_.path() + "leer.msg"));
    // The boxes come in the order of the files, each with its own reason; gut.msg adds none.
    EXPECT_EQ(boxes_, (std::vector<std::string>{"emaildownload_caption: emaildownload_notamailfile",
                                                "emaildownload_caption: emaildownload_failopenistorage"}));
    EXPECT_EQ(rows("select messageid from email"), (std::vector<std::string>{"<gut@x.de>"}));
    // With no files nothing can fail, so an empty list counts as success, even after a call that
    // failed.
    EXPECT_TRUE(download.LoadFromFile({}));
}

}  // namespace

// Decoding of small real mails: the exact stored text, subject and Message-ID, attachment names
// and bytes, and forwarded mails with their quoted header block.
#include "email/mime/hpop3.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string fixture(const std::string& name) { return std::string(RUR_SOURCE_DIR) + "email/mime/tests/data/" + name; }

struct DecodeCase {
    const char* file;
    std::string plain;       // the text the store receives (after a forwarded header block)
    std::string html;
    std::string subject;
    std::string messageId;
    std::map<std::string, std::string> attachments;  // base name -> bytes
};

TEST(MimeDecodeTest, StoresWhatEachMailMeans)
{
    const std::string pdf = readFile(fixture("original.pdf"));
    const std::string gif = readFile(fixture("original.gif"));
    const DecodeCase cases[] = {
        {"plain.eml", "Zeile 1\r\nZeile 2\r\n", "", "AW: Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln am Rhein",
         "<abc.123@x.de>", {}},
        {"multipart.eml", "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln, sch\xC3\xB6n =XY bleibt\r\n",
         "<p>Gr\xC3\xBC\xC3\x9F" "e</p>", "Gr\xC3\xBC\xC3\x9F" "e und \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
         "<m1@x.de>",
         {{"bericht.pdf", pdf}, {"N\xC3\xB6tiz.txt", "8bit Inhalt \xE4"}, {"Attachment_3.gif", gif}}},
        {"cp1252.eml", "\xE2\x82\xAC f\xC3\xBCr M\xC3\xBCller", "", "=?iso-8859-1?Q?kaputt ohne Ende", "", {}},
        {"raw8bit.eml", "M\xC3\xBCller \xE2\x82\xAC\r\n", "", "roh", "", {}},
        // ISO-8859-1 read as code page 1252 in the text, the subject and both kinds of names.
        {"latin1_euro.eml", "Summe \xE2\x82\xAC 5\r\n", "", "Preis \xE2\x82\xAC 100\xE2\x82\xAC", "",
         {{"\xE2\x82\xAC Liste.txt", "Liste"}, {"\xE2\x82\xAC Preise.txt", "Preise"}}},
        {"forward_en.eml", "\r\n\r\nBitte um Angebot.\r\n", "", "FW: Anfrage", "", {}},
        {"forward_de.eml", "\r\n\r\nText danach.\r\n", "", "WG: Anfrage", "", {}},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.file);
        testsupport::TempDir dir;
        emailmime::HPOP3 mail;
        mail.SetUserName("archiv@firma.de");
        ASSERT_TRUE(mail.SetDownloadPath(dir.path() + "download"));
        ASSERT_TRUE(mail.LoadFromFile(fixture(c.file)));
        EXPECT_EQ(mail.GetTextAscii(true), c.plain);
        EXPECT_EQ(mail.GetTextHtml(), c.html);
        EXPECT_EQ(mail.GetSubject(), c.subject);
        EXPECT_EQ(mail.GetMessageID(), c.messageId);
        std::map<std::string, std::string> attachments;
        for (int i = 0; i < mail.GetAttachmentCount(); ++i) {
            const std::string path = mail.GetAttachmentFileName(i);
            attachments[std::filesystem::path(path).filename().string()] = readFile(path);
        }
        EXPECT_EQ(attachments, c.attachments);
    }
}

TEST(MimeDecodeTest, ForwardedHeaderBlocksGiveSendersRecipientsAndDate)
{
    struct Case {
        const char* file;
        const char* resentFrom;
        const char* resentTo;
        const char* resentCC;
        const char* resentDate;
    };
    const Case cases[] = {
        {"forward_en.eml", "Echter Kunde <echt@kunde.de>", "mitarbeiter@firma.de", "dritter@kunde.de",
         "Monday, March 14, 2005 12:15 PM"},
        {"forward_de.eml", "Echter Kunde <echt@kunde.de>", "mitarbeiter@firma.de", "",
         "Montag, 14. M\xC3\xA4rz 2005 10:15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        emailmime::HPOP3 mail;
        mail.SetUserName("ARCHIV@firma.de");
        ASSERT_TRUE(mail.LoadFromFile(fixture(c.file)));
        EXPECT_EQ(mail.GetResentFrom(), c.resentFrom);
        EXPECT_EQ(mail.GetResentTo(), c.resentTo);
        EXPECT_EQ(mail.GetResentCC(), c.resentCC);
        EXPECT_EQ(mail.GetResentDate(), c.resentDate);
        EXPECT_EQ(mail.GetFrom(), "mitarbeiter@firma.de");
    }
    // Not addressed to the mailbox: no forward, the whole text is kept.
    emailmime::HPOP3 other;
    other.SetUserName("jemand@anders.de");
    ASSERT_TRUE(other.LoadFromFile(fixture("forward_en.eml")));
    EXPECT_EQ(other.GetResentFrom(), "");
    EXPECT_EQ(other.GetTextAscii(true), other.GetTextAscii(false));
}

TEST(MimeDecodeTest, HostileAttachmentNamesStayInsideThePrivateFolder)
{
    testsupport::TempDir dir;
    std::vector<std::string> names;
    {
        emailmime::HPOP3 mail;
        ASSERT_TRUE(mail.SetDownloadPath(dir.path() + "download"));
        ASSERT_TRUE(mail.LoadFromFile(fixture("hostile_names.eml")));
        EXPECT_EQ(mail.GetTextAscii(false), "body\r\n");
        for (int i = 0; i < mail.GetAttachmentCount(); ++i) {
            const std::filesystem::path path = mail.GetAttachmentFileName(i);
            EXPECT_EQ(path.parent_path().parent_path(), std::filesystem::path(dir.path() + "download"));
            names.push_back(path.filename().string());
        }
    }
    const std::vector<std::string> expected{"x", "Attachment_2", "abc.txt", std::string(251, 'n') + ".txt",
                                            "dup.txt", "dup (2).txt", "passwd", "Attachment_8.eml"};
    EXPECT_EQ(names, expected);
    // The decoder took its private folder with it.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() + "download"));
}

}  // namespace

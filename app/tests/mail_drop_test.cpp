// Mails dropped on the main window offscreen and imported through the menu: a URI list of two
// mail files, a text file and a mail file without header (each file on its own, each refused one
// named in its box, the archived ones counted in the closing box), the attachments of a dropped mail kept without any setting where the e-mail
// page finds them, a mail dropped as data (imported, its temporary file gone), plain text (the
// unsupported-data box), a mail file dropped on a text box of a record page (the window's, the
// box untouched), an old database refusing every import, and Outlook messages through the menu
// command.
#include "app/contact.h"
#include "app/login.h"
#include "app/menu_command.h"
#include "app/tests/contact_fixture.h"
#include "base/core/contact_page.h"
#include "base/ui/ui_text.h"
#include "email/msgfile/tests/msg_fixture.h"
#include "email/page/core/mail_attachments.h"
#include "email/store/attachment_folder.h"
#include "email/store/email.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/forms/wtextbox.h"
#include "platform/secret/password_hash.h"
#include "platform/win/format_message.h"
#include "platform/win/registry.h"
#include "tests/support/named_pipe.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using testsupport::ContactTest;

namespace {

std::string fixture(const std::string& name) { return std::string(RUR_SOURCE_DIR) + "email/mime/tests/data/" + name; }

std::string uriList(const std::vector<std::string>& files)
{
    std::string list;
    for (const std::string& file : files)
        list += "file://" + file + "\r\n";
    return list;
}

class MailDropTest : public ContactTest {
protected:
    std::vector<std::string> subjects()
    {
        WTransaction transaction;
        transaction.SetDatabaseFile(program_ + "Database/qortarvo_database.DB");
        EXPECT_TRUE(transaction.Connect());
        WQuery query(&transaction);
        std::vector<std::string> out;
        if (query.Open("select subject from email order by emailid"))
            for (bool on = query.MoveFirst(); on; on = query.MoveNext())
                out.push_back(query.GetString(1));
        return out;
    }
    std::vector<std::string> boxTexts()
    {
        std::vector<std::string> texts;
        for (const auto& box : TestDriver::GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }
    // The box that ends an import of `count` mails: it says how many were archived.
    static bool isSummary(const std::string& text, int count)
    {
        return text.starts_with(count == 1 ? GetUiText("emaildownload_archived_one")
                                           : win::formatMessage(GetUiText("emaildownload_archived_many"), {count}));
    }
    bool filesFolderHoldsMail()
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(program_ + "Files", error))
            if (entry.path().extension() == ".eml")
                return true;
        return false;
    }
};

TEST_F(MailDropTest, EachDroppedFileReachesTheImportByItself)
{
    createLoggedIn();
    const std::string text = dir_.path() + "notiz.txt";
    testsupport::writeFile(text, "nur Text");
    const std::string noHeader = dir_.path() + "ohne Kopf.eml";
    testsupport::writeFile(noHeader, "Hallo,\r\nbitte anrufen.\r\n");
    ASSERT_TRUE(TestDriver::DropData(
        contact_.get(), {{"text/uri-list", uriList({fixture("multipart.eml"), text, fixture("plain.eml"), noHeader})}}));
    // The drag has ended; the files come from the window's event loop.
    EXPECT_TRUE(subjects().empty());
    ProcessPendingEvents();
    EXPECT_EQ(subjects().size(), 2u);
    const std::vector<std::string> boxes = boxTexts();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(boxes.begin(), boxes.begin() + 2),
              (std::vector<std::string>{win::formatMessage(GetUiText("contact_notemlfiles"), {text}),
                                        win::formatMessage(GetUiText("emaildownload_notamailfile"), {noHeader})}));
    EXPECT_TRUE(isSummary(boxes[2], 2)) << boxes[2];
}

// A file manager escapes each byte of a name that is not UTF-8 ("K%F6ln.eml" for a name in code
// page 1252); the dropped file is opened by those bytes, so it imports whatever its name.
TEST_F(MailDropTest, AMailFileWhoseNameIsNotUtf8IsImportedByItsBytes)
{
    createLoggedIn();
    const std::string folder = dir_.path() + "Ablage/";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(fixture("plain.eml"), folder + "K\xF6ln.eml");
    std::filesystem::copy_file(fixture("multipart.eml"), folder + "M\xC3\xBCnchen.eml");
    ASSERT_TRUE(TestDriver::DropData(
        contact_.get(), {{"text/uri-list", "file://" + folder + "K%F6ln.eml\r\nfile://" + folder + "M%C3%BCnchen.eml\r\n"}}));
    ProcessPendingEvents();
    EXPECT_EQ(subjects().size(), 2u);
    const std::vector<std::string> boxes = boxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(isSummary(boxes[0], 2)) << boxes[0];
}

TEST_F(MailDropTest, WithoutAnySettingADroppedMailKeepsItsAttachmentPrivateWhereThePageFindsIt)
{
    createLoggedIn();
    ASSERT_TRUE(TestDriver::DropData(contact_.get(), {{"text/uri-list", uriList({fixture("multipart.eml")})}}));
    ProcessPendingEvents();
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_TRUE(isSummary(boxTexts()[0], 1));
    WTransaction transaction;
    transaction.SetDatabaseFile(program_ + "Database/qortarvo_database.DB");
    ASSERT_TRUE(transaction.Connect());
    WQuery query(&transaction);
    ASSERT_TRUE(query.Open("select emailid from email"));
    ASSERT_TRUE(query.MoveFirst());
    const auto id = static_cast<std::uint32_t>(std::stoul(query.GetString(1)));

    // The folder the e-mail page lists and opens a mail's attachments from.
    const std::string folder = emailstore::Email::GetAttachmentPath(*contact_);
    EXPECT_EQ(folder, program_ + "Attachments/");
    const std::vector<std::string> names = emailpage::AttachmentNames(folder, id);
    EXPECT_EQ(names.size(), 3u);
    EXPECT_NE(std::find(names.begin(), names.end(), "bericht.pdf"), names.end());
    const std::optional<std::string> file = emailpage::AttachmentPath(folder, id, "bericht.pdf");
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(testsupport::readFile(*file), testsupport::readFile(fixture("original.pdf")));
    struct stat info {};
    ASSERT_EQ(::stat(file->c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(emailstore::MailAttachmentFolder(folder, id).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
}

TEST_F(MailDropTest, AMailDroppedAsDataIsImportedAndItsTemporaryFileRemoved)
{
    createLoggedIn();
    ASSERT_TRUE(TestDriver::DropData(contact_.get(), {{"message/rfc822", testsupport::readFile(fixture("plain.eml"))}}));
    EXPECT_TRUE(filesFolderHoldsMail());
    ProcessPendingEvents();
    EXPECT_EQ(subjects().size(), 1u);
    EXPECT_FALSE(filesFolderHoldsMail());
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_TRUE(isSummary(boxTexts()[0], 1));
}

TEST_F(MailDropTest, OtherDataGetsTheUnsupportedBox)
{
    createLoggedIn();
    EXPECT_TRUE(TestDriver::DropData(contact_.get(), {{"text/plain", "nur <b>Text</b>"}}));
    ProcessPendingEvents();
    ASSERT_EQ(TestDriver::GetMessageBoxes().size(), 1u);
    EXPECT_EQ(TestDriver::GetMessageBoxes()[0].caption, GetUiText("hdroptarget_caption"));
    EXPECT_EQ(TestDriver::GetMessageBoxes()[0].text, GetUiText("hdroptarget_unsupported"));
    EXPECT_TRUE(subjects().empty());
}

// A file manager drags files as a URI list and as their URIs in plain text. Dropped on a text
// box of a record page, a mail file is the window's as anywhere else on it: it is imported and
// the box, and what a save of it stores, stay as they were. Plain text dropped there is still
// the box's own.
TEST_F(MailDropTest, AMailFileDroppedOnATextBoxOfARecordPageIsImportedAndLeavesTheBox)
{
    execute("insert into address (addressid, userid, groupid, companyname, city) values (1, 1, 1, 'Alpha', 'Berlin');"
            "insert into person (personid, addressid, defaultperson, firstname, surname) values (11, 1, 1, 'Anna', 'Ant');"
            "insert into report (reportid, addressid, personid, userid, datecreated, datechanged, reporttext) "
            "values (5, 1, 11, 1, '2024-03-01 09:30:00', '2024-03-01 09:30:00', 'Angebot besprochen')");
    ASSERT_NE(openFirstOfCity("Berlin"), nullptr);
    ASSERT_EQ(contact_->GetAddressId(), 1);
    const auto fileManagerDrag = [](const std::string& file) {
        return std::vector<std::pair<std::string, std::string>>{{"text/uri-list", uriList({file})},
                                                                {"text/plain", "file://" + file}};
    };
    const struct {
        int page;
        const char* box;
        const char* stored;
        const char* mail;
    } cases[] = {
        {PAGE_ADDRESS, "tb_address_companyname", "select companyname from address where addressid = 1", "plain.eml"},
        {PAGE_REPORT, "tb_report_info", "select reporttext from report where reportid = 5", "multipart.eml"},
    };
    std::size_t imported = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        ASSERT_TRUE(contact_->GetTabControl()->SetSelected(c.page));
        ProcessPendingEvents();
        auto* page = dynamic_cast<WForm*>(contact_->GetContactPage(c.page));
        ASSERT_NE(page, nullptr);
        auto* box = dynamic_cast<WTextBox*>(page->FindControl(c.box));
        ASSERT_NE(box, nullptr);
        const std::string before = box->GetText();
        ASSERT_EQ(value(c.stored), before);
        TestDriver::Reset();
        TestDriver::FocusIn(box);
        EXPECT_TRUE(TestDriver::DropDataOn(box, fileManagerDrag(fixture(c.mail))));
        ProcessPendingEvents();
        TestDriver::FocusOut(box);
        ProcessPendingEvents();
        EXPECT_EQ(box->GetText(), before);
        EXPECT_EQ(value(c.stored), before);
        EXPECT_EQ(subjects().size(), ++imported);
        ASSERT_EQ(boxTexts().size(), 1u);
        EXPECT_TRUE(isSummary(boxTexts()[0], 1)) << boxTexts()[0];

        TestDriver::Reset();
        EXPECT_TRUE(TestDriver::DropDataOn(box, {{"text/plain", "Notiz"}}));
        ProcessPendingEvents();
        EXPECT_NE(box->GetText().find("Notiz"), std::string::npos) << box->GetText();
        EXPECT_TRUE(boxTexts().empty());
    }
}

TEST_F(MailDropTest, AnOldDatabaseImportsNothing)
{
    execute("update configinfo set NumVal = 6 where tagname = 'DBVERSION'");
    createLoggedIn();
    ASSERT_TRUE(TestDriver::DropData(contact_.get(), {{"text/uri-list", uriList({fixture("plain.eml")})}}));
    ProcessPendingEvents();
    TestDriver::QueueFileDialogAnswer({{fixture("multipart.eml")}});
    EXPECT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::ImportEmlFiles)));
    EXPECT_TRUE(subjects().empty());
    EXPECT_EQ(boxTexts(), std::vector<std::string>(2, GetUiText("emailarchive_needdbver7")));
}

// A mail file that cannot be imported is named with why: missing, a folder, a named pipe (never
// waited on), over the size limit; one that was read but holds no mail says so.
TEST_F(MailDropTest, AMailFileThatCannotBeImportedIsNamedWithItsCause)
{
    createLoggedIn();
    const std::string missing = dir_.path() + "fehlt.eml";
    const std::string folder = dir_.path() + "ordner.eml";
    const std::string folderMsg = dir_.path() + "ordner.msg";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(folderMsg);
    const testsupport::NamedPipe pipe(dir_.path() + "pipe.eml");
    const std::string large = dir_.path() + "gross.eml";
    testsupport::writeFile(large, "From: a@b.de\r\n\r\nText\r\n");
    std::filesystem::resize_file(large, 100 * 1024 * 1024 + 1);  // sparse: no disk space taken
    const std::string noHeader = dir_.path() + "ohnekopf.eml";
    testsupport::writeFile(noHeader, "Hallo,\r\nbitte anrufen.\r\n");

    testsupport::NamedPipe::Watch watch(pipe);
    ASSERT_TRUE(TestDriver::DropData(contact_.get(), {{"text/uri-list", uriList({missing, folder, pipe.path(), large,
                                                                                  folderMsg, noHeader})}}));
    ProcessPendingEvents();
    EXPECT_FALSE(watch.stop()) << "the named pipe was waited on";
    const auto notRead = [](const std::string& path, const std::string& cause) {
        return win::formatMessage(GetUiText("emaildownload_filenotread"), {path, cause});
    };
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{
                              notRead(missing, GetUiText("file_missing")), notRead(folder, GetUiText("file_folder")),
                              notRead(pipe.path(), GetUiText("file_notafile")),
                              notRead(large, win::formatMessage(GetUiText("file_toolarge"), {100})),
                              notRead(folderMsg, GetUiText("file_folder")),
                              win::formatMessage(GetUiText("emaildownload_notamailfile"), {noHeader})}));
    EXPECT_TRUE(subjects().empty());
}

TEST_F(MailDropTest, OutlookMessagesComeInThroughTheirMenuCommand)
{
    createLoggedIn();
    msgtest::MsgFixture message;
    message.strings = {{0x0037, "Aus Outlook"}, {0x0C1F, "kunde@firma.de"}, {0x1035, "<outlook-1@firma.de>"}};
    const std::string folder = dir_.path() + "nachrichten/";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(msgtest::WriteMsgFixture(folder + "a.msg", message));
    TestDriver::QueueFileDialogAnswer({{folder + "a.msg"}});
    EXPECT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::ImportMsgFiles)));
    EXPECT_EQ(subjects(), std::vector<std::string>{"Aus Outlook"});
    EXPECT_EQ(win::RegistryKey(contact_->GetRegistryRoot(), contact_->GetSettingsKey()).text("MSGFilePath"), folder);
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_TRUE(isSummary(boxTexts()[0], 1));
    EXPECT_NE(boxTexts()[0].find("kunde@firma.de"), std::string::npos) << "a sender stored at no person is named";
}

}  // namespace

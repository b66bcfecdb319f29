// The shown mail's files on the page: an attachment copied byte for byte to the answered path
// with the remembered folder, a missing file, an attachment deleted at once, a failed delete of
// a mail that keeps both rows, and the print through a stand-in report runner.
#include "email/tests/email_page_fixture.h"

#include "base/text/list_separator.h"
#include "email/page/core/print_data.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wmenu.h"

#include <sstream>

namespace {

using emailtest::EmailPageTest;
using emailtest::pump;

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class EmailFilesTest : public EmailPageTest {
protected:
    void SetUp() override
    {
        EmailPageTest::SetUp();
        showRow(0);  // mail 2 with its attachment folder
        ASSERT_EQ(page_->CurrentMailId(), 2u);
    }

    WListView* attachments() { return dynamic_cast<WListView*>(page_->FindControl("lv_attachments")); }

    void selectAttachment(const std::string& name)
    {
        for (int i = 0; i < attachments()->GetCount(); ++i)
            if (attachments()->GetItemText(i) == name)
                attachments()->SetSelected(i);
        ASSERT_EQ(attachments()->GetItemText(attachments()->GetSelected()), name);
    }

    // A command of the attachment list's context menu, as the user chooses it.
    void command(int id)
    {
        WCommandEventData data;
        data.id = id;
        attachments()->GetContextMenu()->FindItem(id)->FireEvent(WEvent::Click, &data);
    }
};

TEST_F(EmailFilesTest, CopyWritesTheSameBytesAndRemembersTheFolder)
{
    const std::string binary("of\0fer\r\n\xff", 9);
    std::ofstream(attachments_ + "2/offer.txt", std::ios::binary | std::ios::trunc) << binary;
    const win::RegistryKey settings(win::Hive::CurrentUser, services_->GetSettingsKey());
    settings.setText("FileAttachDefaultPath", folder_.programDirectory());
    const std::string target = folder_.programDirectory() + "copies/angebot.txt";
    std::filesystem::create_directories(folder_.programDirectory() + "copies");
    selectAttachment("offer.txt");
    TestDriver::QueueFileDialogAnswer({{target}, 1});
    command(10001);
    EXPECT_EQ(fileBytes(target), binary);
    EXPECT_EQ(settings.text("FileAttachDefaultPath"), folder_.programDirectory() + "copies/");
}

TEST_F(EmailFilesTest, OpeningAMissingFileSaysSoAndOpensNothing)
{
    selectAttachment("offer.txt");
    std::filesystem::remove(attachments_ + "2/offer.txt");
    command(10000);
    const auto boxes = TestDriver::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, messages_.GetMessage("email_filemissing") + " " + attachments_ + "2/offer.txt");
    EXPECT_TRUE(opened.empty());
}

TEST_F(EmailFilesTest, DeletingAnAttachmentRemovesItAtOnce)
{
    selectAttachment("offer.txt");
    TestDriver::QueueMessageBoxAnswer(IDYES);
    command(10003);
    EXPECT_FALSE(std::filesystem::exists(attachments_ + "2/offer.txt"));
    ASSERT_EQ(attachments()->GetCount(), 1);
    EXPECT_EQ(attachments()->GetItemText(0), "sub");
    EXPECT_TRUE(trashed.empty());
}

TEST_F(EmailFilesTest, FailedSecondDeleteKeepsTheMailItsRelationsAndItsFolder)
{
    exec("CREATE TRIGGER refuse BEFORE DELETE ON email BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    TestDriver::QueueMessageBoxAnswer(IDYES);
    page_->FindControl("btn_email_delete")->FireEvent(WEvent::Click);
    pump();
    EXPECT_EQ(db("select count(*) from email where emailid = 2"), "1");
    EXPECT_EQ(db("select count(*) from emailadrrel where emailid = 2"), "3");
    EXPECT_TRUE(trashed.empty());
    EXPECT_TRUE(std::filesystem::exists(attachments_ + "2/offer.txt"));
    const auto boxes = TestDriver::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, messages_.GetMessage("email_deletefail"));
}

TEST_F(EmailFilesTest, PrintThroughTheRunnerWritesTwoLinesAndTheHandOverValues)
{
    exec("UPDATE email SET text_ascii = 'Er sagte \"ja\"' WHERE emailid = 2;");
    showRow(0);
    win::RegistryKey(win::Hive::CurrentUser, services_->GetProductKey()).setText("EmailDefaultPrintTemplate", "Mail");
    const std::string templates = folder_.programDirectory() + messages_.GetMessage("contact_printtemplates") + "/";
    std::filesystem::create_directories(templates);
    std::ofstream(templates + "Mail.htm") << "template";
    std::vector<std::pair<std::string, int>> runs;
    EmailPageHooks hooks;
    hooks.openFile = [this](const std::string& path) {
        opened.push_back(path);
        return true;
    };
    hooks.runReport = [&runs](const std::string& templatePath, int records) {
        runs.emplace_back(templatePath, records);
        return true;
    };
    page_->SetHooks(hooks);
    page_->FindControl("btn_email_print")->FireEvent(WEvent::Click);

    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], std::make_pair(templates + "Mail.htm", 1));
    const std::string sep = apptext::GetListSeparator();
    const std::string dataFile = folder_.programDirectory() + "files/PrintData.CSV";
    EXPECT_EQ(fileBytes(dataFile), "Date" + sep + "FROM" + sep + "CC" + sep + "TO" + sep + "Subject" + sep + "Text\r\n" +
                                       "\"01.03.2024 08:30\"" + sep + "\"martin@fink.de\"" + sep + "\"\"" + sep +
                                       "\"m_f@fink.de,anna@fink.de\"" + sep + "\"<b>Bestellung</b>\"" + sep +
                                       "\"Er sagte 'ja'\"");
    const win::RegistryKey handOver(win::Hive::CurrentUser, emailpage::kHandOverKey);
    const std::string report = folder_.programDirectory() + "files/WordReport2.DOC";
    const std::pair<const char*, std::string> values[] = {
        {"crptTargetFileName", report}, {"crptSourceFileName", dataFile}, {"crptHideWord", "Yes"},
        {"crptCloseWord", "Yes"},       {"crptProgress", ""},             {"crptRecordNum", "0"},
        {"crptRecordCount", "1"}};
    for (const auto& [name, value] : values)
        EXPECT_EQ(handOver.text(name), value) << name;
    EXPECT_EQ(opened, std::vector<std::string>{report});
}

}  // namespace

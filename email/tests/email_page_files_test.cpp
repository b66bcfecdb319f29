// The shown mail's files on the page: an attachment copied byte for byte to the answered path
// with the remembered folder, a missing file, the program's own attachment folder when no folder
// is set, an attachment deleted at once, a failed delete of a mail that keeps both rows, and the
// print through a stand-in of the main window's print stack.
#include "email/tests/email_page_fixture.h"

#include "base/text/list_separator.h"
#include "email/page/core/print_data.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wmenu.h"
#include "tools/print/core/hand_over.h"
#include "tools/print/core/tests/test_progress.h"

#include <sstream>

namespace {

using emailtest::EmailPageTest;
using emailtest::pump;

// The tests start with mail 2 shown, drive the page through menu commands and button clicks, and
// then compare what is left on disk, in the database, in the registry and in the recorded message
// boxes, opened paths and trashed folders. Answers to a question or file dialog are queued before
// the command that asks. The print tests add hooks that record instead of showing or running
// anything, and print() hands them to the page just before the click. Files are read in binary, so
// zero bytes and line ends count in each comparison.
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
        // The tests build their paths with "2/", so another current mail would make them look in
        // the wrong folder. A fatal failure here keeps the test body from running.
        ASSERT_EQ(page_->CurrentMailId(), 2u);
    }

    WListView* attachments() { return dynamic_cast<WListView*>(page_->FindControl("lv_attachments")); }

    // Looks the entry up by its name, so the tests do not depend on the order of the list.
    void selectAttachment(const std::string& name)
    {
        for (int i = 0; i < attachments()->GetCount(); ++i)
            if (attachments()->GetItemText(i) == name)
                attachments()->SetSelected(i);
        // Catches a name that is not listed, where the loop selects nothing. A failed ASSERT
        // leaves only this helper: the calling test goes on, already marked as failed.
        ASSERT_EQ(attachments()->GetItemText(attachments()->GetSelected()), name);
    }

    // A command of the attachment list's context menu, as the user chooses it.
    void command(int id)
    {
        // The id is needed twice, to find the menu item and inside the event data. The tests use
        // 10000 to open, 10001 to copy and 10003 to delete.
        WCommandEventData data;
        data.id = id;
        attachments()->GetContextMenu()->FindItem(id)->FireEvent(WEvent::Click, &data);
    }
};

TEST_F(EmailFilesTest, CopyWritesTheSameBytesAndRemembersTheFolder)
{
    // The length is given because a plain literal would end at the zero byte, after "of". The 9
    // bytes are o, f, zero, f, e, r, CR, LF and 0xFF, which a copy made as text could cut or
    // change.
    const std::string binary("of\0fer\r\n\xff", 9);
    std::ofstream(attachments_ + "2/offer.txt", std::ios::binary | std::ios::trunc) << binary;
    const win::RegistryKey settings(win::Hive::CurrentUser, services_->GetSettingsKey());
    // Starts with another folder than the target's, so the last check shows that the copy changed
    // the setting.
    settings.setText("FileAttachDefaultPath", folder_.programDirectory());
    const std::string target = folder_.programDirectory() + "copies/angebot.txt";
    std::filesystem::create_directories(folder_.programDirectory() + "copies");
    selectAttachment("offer.txt");
    TestDriver::QueueFileDialogAnswer({{target}, 1});
    command(10001);
    EXPECT_EQ(fileBytes(target), binary);
    // Only the folder is remembered, with its ending slash and without the file name.
    EXPECT_EQ(settings.text("FileAttachDefaultPath"), folder_.programDirectory() + "copies/");
}

TEST_F(EmailFilesTest, OpeningAMissingFileSaysSoAndOpensNothing)
{
    // Selected while the file still exists, so the list keeps an entry whose file is then gone.
    selectAttachment("offer.txt");
    std::filesystem::remove(attachments_ + "2/offer.txt");
    command(10000);
    const auto boxes = TestDriver::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, messages_.GetMessage("email_filemissing") + " " + attachments_ + "2/offer.txt");
    EXPECT_TRUE(opened.empty());
}

TEST_F(EmailFilesTest, WithoutAFolderSettingTheProgramsOwnAttachmentsAreListedAndOpened)
{
    const win::RegistryKey product(win::Hive::CurrentUser, services_->GetProductKey());
    // With both values gone the page falls back to "Attachments/" in the program folder, with a
    // subfolder named by the mail id.
    product.deleteValue("EmailArchive_SaveAttachments");
    product.deleteValue("EmailArchive_AttachmentPath");
    const std::string own = folder_.programDirectory() + "Attachments/2/";
    std::filesystem::create_directories(own);
    std::ofstream(own + "plan.pdf") << "%PDF";
    // Mail 2 is already shown, so another mail is selected in between to have its attachments
    // listed again from the new folder.
    showRow(1);
    showRow(0);
    ASSERT_EQ(page_->CurrentMailId(), 2u);
    selectAttachment("plan.pdf");
    command(10000);
    EXPECT_EQ(opened, std::vector<std::string>{own + "plan.pdf"});
}

TEST_F(EmailFilesTest, DeletingAnAttachmentRemovesItAtOnce)
{
    selectAttachment("offer.txt");
    TestDriver::QueueMessageBoxAnswer(IDYES);
    command(10003);
    EXPECT_FALSE(std::filesystem::exists(attachments_ + "2/offer.txt"));
    // One of the two entries is left, and the list shows it without the mail being selected again.
    ASSERT_EQ(attachments()->GetCount(), 1);
    EXPECT_EQ(attachments()->GetItemText(0), "sub");
    // A single attachment is removed directly and does not go through the trash, unlike the folder
    // of a deleted mail.
    EXPECT_TRUE(trashed.empty());
}

TEST_F(EmailFilesTest, FailedSecondDeleteKeepsTheMailItsRelationsAndItsFolder)
{
    // Refuses deletes on email only; those on emailadrrel would succeed. The three relations found
    // afterwards therefore show that the failure undoes the whole deletion.
    exec("CREATE TRIGGER refuse BEFORE DELETE ON email BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    TestDriver::QueueMessageBoxAnswer(IDYES);
    page_->FindControl("btn_email_delete")->FireEvent(WEvent::Click);
    pump();
    EXPECT_EQ(db("select count(*) from email where emailid = 2"), "1");
    EXPECT_EQ(db("select count(*) from emailadrrel where emailid = 2"), "3");
    EXPECT_TRUE(trashed.empty());
    EXPECT_TRUE(std::filesystem::exists(attachments_ + "2/offer.txt"));
    const auto boxes = TestDriver::GetMessageBoxes();
    // The first box is the question answered with IDYES, the second reports the failure.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, messages_.GetMessage("email_deletefail"));
}

// The main window's print stack as the page sees it: the print-data file and report names of
// the main window, a recording progress window and a runner that records its runs.
class EmailPrintTest : public EmailFilesTest {
protected:
    void SetUp() override
    {
        EmailFilesTest::SetUp();
        // The setting holds the template's name without its ending; the page is expected to find
        // Mail.htm in the template folder.
        win::RegistryKey(win::Hive::CurrentUser, services_->GetProductKey()).setText("EmailDefaultPrintTemplate", "Mail");
        templates_ = folder_.programDirectory() + messages_.GetMessage("contact_printtemplates") + "/";
        std::filesystem::create_directories(templates_);
        std::filesystem::create_directories(folder_.programDirectory() + "Files");
        std::ofstream(templates_ + "Mail.htm") << "template";
        dataFile_ = folder_.programDirectory() + "Files/PrintData.CSV";
        report_ = folder_.programDirectory() + "Files/WordReport7.pdf";
        hooks_.openFile = [this](const std::string& path) {
            opened.push_back(path);
            return true;
        };
        hooks_.printDataFileName = [this] { return dataFile_; };
        hooks_.nextReportFileName = [this] { return report_; };
        // Runs once for each print. The recorder starts anew, so positions and texts of an earlier
        // print do not add up, and cancelAt_ is read at this moment.
        hooks_.startPrintProgress = [this] {
            progress_ = RecordingProgress();
            progress_.cancelAt = cancelAt_;
            return std::unique_ptr<ProgressWindow>(std::make_unique<Shown>(progress_, shown_));
        };
        hooks_.runReport = [this](const std::string& templatePath, ProgressWindow* progress, std::uint32_t records) {
            runs_.emplace_back(templatePath, records);
            EXPECT_NE(progress, nullptr);
            return true;
        };
    }

    void print()
    {
        // Handed over before every click, so a hook that a test replaced after SetUp takes effect
        // in this print.
        page_->SetHooks(hooks_);
        page_->FindControl("btn_email_print")->FireEvent(WEvent::Click);
    }

    // The window the page holds: records into the test's progress and counts how long it is shown.
    class Shown : public ProgressWindow {
    public:
        // The page owns and destroys this window, while the recorder and the counter belong to the
        // fixture and can still be read afterwards. The counter is 1 while a window is open and 0
        // again once it is destroyed.
        Shown(RecordingProgress& progress, int& shown) : progress_(progress), shown_(shown) { ++shown_; }
        ~Shown() override { --shown_; }
        void SetCaptionText(const std::string& text) override { progress_.SetCaptionText(text); }
        void SetInfoText(const std::string& text) override { progress_.SetInfoText(text); }
        void SetActionText(const std::string& text) override { progress_.SetActionText(text); }
        void SetRange(std::int32_t start, std::int32_t end) override { progress_.SetRange(start, end); }
        void SetPosition(std::int32_t position) override { progress_.SetPosition(position); }
        bool IsCancelled() override { return progress_.IsCancelled(); }
        void Finish() override { progress_.Finish(); }

    private:
        RecordingProgress& progress_;
        int& shown_;
    };

    EmailPageHooks hooks_;
    std::string templates_, dataFile_, report_;
    RecordingProgress progress_;
    int shown_ = 0;
    // Stays 0 for a print that is not to be cancelled.
    int cancelAt_ = 0;
    std::vector<std::pair<std::string, std::uint32_t>> runs_;
};

TEST_F(EmailPrintTest, PrintWritesTwoLinesThroughThePrintWriterAndRunsTheReport)
{
    // Double quotes enclose each field of the data file, so those inside the text are expected as
    // single quotes: "ja" becomes 'ja'.
    exec("UPDATE email SET text_ascii = 'Er sagte \"ja\"' WHERE emailid = 2;");
    showRow(0);
    std::ofstream(dataFile_) << "an earlier print's data that is longer than this mail's";
    print();

    ASSERT_EQ(runs_.size(), 1u);
    EXPECT_EQ(runs_[0], std::make_pair(templates_ + "Mail.htm", std::uint32_t{1}));
    // Taken from the system's setting, so the comparison holds for any separator. The titles are
    // unquoted and the values quoted, an empty CC as "". Two recipients share one field with a
    // comma between them, two attachments one field with a line break, and no line break ends the
    // file.
    const std::string sep = apptext::GetListSeparator();
    // The sender with the name of its person, and the mail's attachments by name.
    EXPECT_EQ(fileBytes(dataFile_), "Date" + sep + "FROM" + sep + "CC" + sep + "TO" + sep + "Subject" + sep + "Text" + sep +
                                        "Sender" + sep + "Attachments\r\n" + "\"01.03.2024 08:30\"" + sep +
                                        "\"martin@fink.de\"" + sep + "\"\"" + sep + "\"m_f@fink.de,anna@fink.de\"" + sep +
                                        "\"<b>Bestellung</b>\"" + sep + "\"Er sagte 'ja'\"" + sep +
                                        "\"Martin Fink <martin@fink.de>\"" + sep + "\"offer.txt\r\nsub\"");
    // The report gets its file names and options through the registry, so they are read back from
    // there.
    const win::RegistryKey handOver(win::Hive::CurrentUser, printcore::kHandOverKey);
    const std::pair<const char*, std::string> values[] = {
        {"crptTargetFileName", report_}, {"crptSourceFileName", dataFile_}, {"crptHideWord", "Yes"},
        {"crptCloseWord", "Yes"},        {"crptProgress", ""},              {"crptRecordNum", "0"},
        {"crptRecordCount", "1"}};
    for (const auto& [name, value] : values)
        EXPECT_EQ(handOver.text(name), value) << name;
    EXPECT_EQ(opened, std::vector<std::string>{report_});
    EXPECT_EQ(progress_.rangeEnd, 1);
    // One mail is one record: the range ends at 1 and the position is set once, to 1.
    EXPECT_EQ(progress_.positions, std::vector<std::int32_t>{1});
    EXPECT_EQ(progress_.actions.back(), messages_.GetMessage("contact_epd_openwordreport"));
    EXPECT_EQ(shown_, 0) << "the progress window is closed when the print ends";
    EXPECT_TRUE(TestDriver::GetMessageBoxes().empty());
}

// A cancel before the write, a data file that cannot be created and a run that fails: no report
// is opened, and the data file holds nothing of an earlier print.
TEST_F(EmailPrintTest, AFailedOrCancelledPrintOpensNothingAndLeavesNoOldData)
{
    struct Case {
        const char* name;
        int cancelAt;
        bool missingFolder;
        bool runFails;
        std::size_t runs;
        bool message;  // the box that names the data file
    };
    // Only the missing folder brings a message box. The cancel and the missing folder stop before
    // the report runs, while the failing run is counted once and still opens nothing.
    const Case cases[] = {
        {"cancel before the write", 1, false, false, 0, false},
        {"no folder for the data", 0, true, false, 0, true},
        {"the run fails", 0, false, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the boxes of the case before: the missing folder leaves one, and the failing run
        // after it expects none.
        TestDriver::Reset();
        runs_.clear();
        opened.clear();
        cancelAt_ = c.cancelAt;
        std::filesystem::create_directories(folder_.programDirectory() + "Files");
        // Written before the path is changed, so in the missing-folder case the old data lies in
        // the usual file and the new path names nothing.
        std::ofstream(dataFile_) << "an earlier print's data";
        if (c.missingFolder)
            dataFile_ = folder_.programDirectory() + "NoFolder/PrintData.CSV";
        // The failing hook is not put back, so this case has to stay the last one.
        if (c.runFails)
            hooks_.runReport = [this](const std::string& templatePath, ProgressWindow*, std::uint32_t records) {
                runs_.emplace_back(templatePath, records);
                return false;
            };
        print();
        EXPECT_EQ(shown_, 0);
        EXPECT_EQ(runs_.size(), c.runs);
        EXPECT_TRUE(opened.empty());
        if (c.missingFolder) {
            EXPECT_FALSE(std::filesystem::exists(dataFile_));
        } else if (c.cancelAt) {
            // The file exists but is empty: the old data is already gone when the print is
            // cancelled.
            EXPECT_EQ(fileBytes(dataFile_), "");
        }
        const auto boxes = TestDriver::GetMessageBoxes();
        if (c.message) {
            ASSERT_EQ(boxes.size(), 1u);
            // Compares with the changed path, so dataFile_ may be put back only after this.
            EXPECT_NE(boxes[0].text.find(dataFile_), std::string::npos) << boxes[0].text;
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        // The next case writes its old data to the usual file again.
        dataFile_ = folder_.programDirectory() + "Files/PrintData.CSV";
    }
}

}  // namespace

// The mail runs started in a real window on an X server while the Sync folder takes no file: a
// download from a real POP3 server (dovecot started by the test; skipped without it), started with
// the status window's button, and the import of four mail files, chosen in the menu's file dialog
// or dropped onto the window one file after the other. Each run stops at the journal's refusal
// and shows one box, counted as real windows, that names the journal's folder and the mails not
// archived; a download leaves every mail in the mailbox, keeps none of them as a file aside and
// does not end as complete. Once the folder takes files again a download archives every mail
// once, read back after the program has ended. A download in which several mails cannot be
// archived (their sender not accepted) tells them all in its one box, in the mailbox's order,
// also counted as real windows. The boxes are pictured in German and English. Runs under
// xvfb-run (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/archive_server.h"
#include "app/tests/journal_refusal_fixture.h"
#include "app/tests/process_until.h"
#include "app/tests/shown_boxes.h"
#include "base/core/contact_page.h"
#include "base/ui/ui_text.h"
#include "email/archive/email_download.h"
#include "email/status/email_archive_status.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wform.h"
#include "platform/win/format_message.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using testsupport::JournalRefusalXvfbTest;
using testsupport::RefusedJournal;
using testsupport::ShownBoxes;
using testsupport::kXvfbBoundMs;

namespace {

constexpr int kMails = 5;

std::string mail(int n)
{
    return "From: kunde@x.de\r\nTo: archiv@firma.de\r\nSubject: Bestellung " + std::to_string(n) +
           "\r\nMessage-ID: <bestellung" + std::to_string(n) +
           "@x.de>\r\nDate: Mon, 14 Mar 2005 12:15:00 +0100\r\n\r\nBitte liefern.\r\n";
}

// The main window of an installation that journals every change, with the mail runs' helpers.
class MailRunRefusalTest : public JournalRefusalXvfbTest {
protected:
    // The one box of a mail run stopped by the journal's refusal, with the mails not archived and
    // what to do again: fetch the mails left in the mailbox, or import the files.
    std::string mailRefusal(const char* tag, const char* again, std::int64_t notArchived) const
    {
        return win::formatMessage(GetUiText(UiCountTag(tag, notArchived)),
                                  {journalFolder(), GetUiText("journal_nowrite"), testsupport::noWriteAdvice(again),
                                   notArchived});
    }

    // The download started with the status window's button; returns once the run has ended and
    // what it posted has been handled, with the status window closed.
    void downloadFromTheStatusWindow()
    {
        onDialog<EmailArchiveStatus>([this](EmailArchiveStatus& status) {
            emailarchive::EmailDownload* download = contact_->GetEmailDownload();
            ASSERT_NE(download, nullptr);
            WControl* start = status.btn_emailstate_start;
            // The button takes clicks once the window has the run's first state.
            ASSERT_TRUE(QTest::qWaitFor([start] { return start->GetWidget()->isEnabled(); }, kXvfbBoundMs));
            click(start);
            ASSERT_TRUE(testsupport::processUntil([download] { return !download->IsRunning(); }));
            ProcessPendingEvents();
            click(status.btn_emailstate_close);
        });
        ASSERT_TRUE(choose(MenuCommand::ReadEmails));
        ProcessPendingEvents();
    }

    std::vector<std::string> mailFiles()
    {
        std::vector<std::string> files;
        for (int n = 1; n <= 4; ++n) {
            files.push_back(dir_.path() + "bestellung" + std::to_string(n) + ".eml");
            testsupport::writeFile(files.back(), mail(n));
        }
        return files;
    }

    std::size_t keptAside() const
    {
        std::error_code error;
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(program_ + "download/failed", error)) {
            (void)entry;
            ++count;
        }
        return count;
    }

};

// The same over the tests' POP3 server with the archive settings of the installation.
class MailDownloadRefusalTest : public MailRunRefusalTest {
protected:
    void SetUp() override
    {
        if (!pop3test::DovecotServer::Installed())
            GTEST_SKIP() << "dovecot is not installed (Debian package dovecot-pop3d)";
        MailRunRefusalTest::SetUp();
        server_ = testsupport::StartArchiveServer(dir_.path() + "dovecot/", false);
        ASSERT_TRUE(server_->Running());
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        contact_.reset();
        server_.reset();
        MailRunRefusalTest::TearDown();
    }

    std::unique_ptr<pop3test::DovecotServer> server_;
};

TEST_F(MailDownloadRefusalTest, ADownloadStopsAtTheJournalsRefusalWithOneBoxAndLeavesTheMailsInTheMailbox)
{
    for (int n = 1; n <= kMails; ++n)
        server_->Deliver(mail(n));
    for (const auto& [language, suffix] : {std::pair{MenuCommand::German, "de"}, {MenuCommand::English, "en"}}) {
        SCOPED_TRACE(suffix);
        ASSERT_NO_FATAL_FAILURE(begin(PAGE_SEARCH));
        ASSERT_TRUE(choose(language));
        const std::string folder = journalFolder();
        ShownBoxes boxes;
        boxes.PictureNext(std::string("mail_download_refusal_") + suffix);
        {
            const RefusedJournal refused(folder);
            ASSERT_NO_FATAL_FAILURE(downloadFromTheStatusWindow());
        }
        ASSERT_EQ(boxes.Shown().size(), 1u) << "one box for the whole run:\n" << listed(boxes.Shown());
        EXPECT_EQ(boxes.Shown()[0].text,
                  mailRefusal("emaildownload_journalrefused_mailbox", "emaildownload_again_mailbox", kMails));
        // A download saves no change of the user's: the box asks for the mails to be fetched again.
        EXPECT_EQ(boxes.Shown()[0].text.find(GetUiText("journal_again_change")), std::string::npos);
        EXPECT_EQ(boxes.Shown()[0].icon, QMessageBox::Critical) << "the icon of every other refusal";
        EXPECT_NE(boxes.Shown()[0].text.find(folder), std::string::npos) << "the journal's folder is named";
        EXPECT_EQ(server_->MailCount(), kMails) << "every mail stays in the mailbox";
        EXPECT_EQ(keptAside(), 0u) << "no mail is kept aside as a file";
        emailarchive::EmailDownload* download = contact_->GetEmailDownload();
        EXPECT_NE(download->GetStatus(), emailarchive::kStatusOk);
        const std::vector<std::string> lines = download->GetStatusLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().find(GetUiText("emaildownload_msg_complete")), std::string::npos) << lines.back();
        contact_.reset();
        EXPECT_EQ(value("select count(*) from email"), "0");
    }

    // With the folder writable again a download archives each mail once.
    ASSERT_NO_FATAL_FAILURE(begin(PAGE_SEARCH));
    ShownBoxes boxes;
    ASSERT_NO_FATAL_FAILURE(downloadFromTheStatusWindow());
    EXPECT_EQ(server_->MailCount(), 0);
    EXPECT_EQ(contact_->GetEmailDownload()->GetStatus(), emailarchive::kStatusOk);
    contact_.reset();
    EXPECT_EQ(value("select count(*) || '/' || count(distinct messageid) from email"),
              std::to_string(kMails) + "/" + std::to_string(kMails));
}

// Three mails of a sender not accepted among two of an accepted one: one box for the run, which
// names the three in the mailbox's order and says how many were archived; no box for each mail
// stacked under it.
TEST_F(MailDownloadRefusalTest, MailsThatCannotBeArchivedAreToldInTheRunsOneBoxInTheirOrder)
{
    const auto fromStranger = [](const std::string& id, const std::string& subject) {
        return "From: fremd@y.de\r\nTo: archiv@firma.de\r\nSubject: " + subject + "\r\nMessage-ID: <" + id +
               "@y.de>\r\nDate: Mon, 14 Mar 2005 12:15:00 +0100\r\n\r\nWerbung.\r\n";
    };
    int archived = 0;
    for (const auto& [language, suffix] : {std::pair{MenuCommand::German, "de"}, {MenuCommand::English, "en"}}) {
        SCOPED_TRACE(suffix);
        const std::string run = suffix;
        server_->Deliver(fromStranger("fremd1" + run, "Erste " + run));
        server_->Deliver(mail(archived + 1));
        server_->Deliver(fromStranger("fremd2" + run, "Zweite " + run));
        server_->Deliver(fromStranger("fremd3" + run, "Dritte " + run));
        server_->Deliver(mail(archived + 2));
        archived += 2;
        ASSERT_NO_FATAL_FAILURE(begin(PAGE_SEARCH));
        ASSERT_TRUE(choose(language));
        ShownBoxes boxes;
        boxes.PictureNext(std::string("mail_download_refused_mails_") + suffix);
        ASSERT_NO_FATAL_FAILURE(downloadFromTheStatusWindow());
        ASSERT_EQ(boxes.Shown().size(), 1u) << "one box for the whole run:\n" << listed(boxes.Shown());
        const std::string& text = boxes.Shown()[0].text;
        std::size_t at = text.find(win::formatMessage(GetUiText("emaildownload_archived_many"), {2}));
        EXPECT_NE(at, std::string::npos) << text;
        at = text.find(win::formatMessage(GetUiText("emaildownload_refused_many"), {3}), at);
        ASSERT_NE(at, std::string::npos) << text;
        for (const std::string subject : {"Erste ", "Zweite ", "Dritte "}) {
            const std::string named = win::formatMessage(GetUiText("emaildownload_refused_mail"),
                                                         {"fremd@y.de", "archiv@firma.de", subject + run,
                                                          GetUiText("email_senderinvalid")});
            const std::size_t found = text.find(named, at);
            EXPECT_NE(found, std::string::npos) << "named in the mailbox's order: " << named << "\n" << text;
            at = found == std::string::npos ? at : found + named.size();
        }
        EXPECT_EQ(boxes.Shown()[0].icon, QMessageBox::Critical);
        EXPECT_EQ(server_->MailCount(), 0) << "a refused sender's mails are settled, the others stored";
        contact_.reset();
        EXPECT_EQ(value("select count(*) from email"), std::to_string(archived));
        EXPECT_EQ(value("select count(*) from email where messageid like '%@y.de>'"), "0");
    }
}

TEST_F(MailRunRefusalTest, AnImportOfFourFilesStopsAtTheJournalsRefusalWithOneBox)
{
    const std::vector<std::string> files = mailFiles();
    enum class Road { FileDialog, Drop };
    for (const auto& [language, suffix] : {std::pair{MenuCommand::German, "de"}, {MenuCommand::English, "en"}}) {
        for (const Road road : {Road::FileDialog, Road::Drop}) {
            SCOPED_TRACE(std::string(suffix) + (road == Road::Drop ? ", dropped" : ", chosen"));
            ASSERT_NO_FATAL_FAILURE(begin(PAGE_SEARCH));
            ASSERT_TRUE(choose(language));
            const std::string folder = journalFolder();
            ShownBoxes boxes;
            if (road == Road::FileDialog)
                boxes.PictureNext(std::string("mail_import_refusal_") + suffix);
            {
                const RefusedJournal refused(folder);
                if (road == Road::FileDialog) {
                    TestDriver::QueueFileDialogAnswer({files, 1});
                    ASSERT_TRUE(choose(MenuCommand::ImportEmlFiles));
                } else {
                    // As the window's drop target hands a drop of several files on: one post each.
                    for (const std::string& file : files)
                        ASSERT_TRUE(PostDropFiles(contact_.get(), file));
                }
                ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.Shown().empty(); }, kXvfbBoundMs));
                ProcessPendingEvents();
            }
            TestDriver::Reset();
            ASSERT_EQ(boxes.Shown().size(), 1u) << "one box for the whole import:\n" << listed(boxes.Shown());
            EXPECT_EQ(boxes.Shown()[0].text,
                      mailRefusal("emaildownload_journalrefused_files", "emaildownload_again_files", 4));
            EXPECT_EQ(boxes.Shown()[0].text.find(GetUiText("journal_again_change")), std::string::npos);
            EXPECT_EQ(boxes.Shown()[0].icon, QMessageBox::Critical) << "the icon of every other refusal";
            contact_.reset();
            EXPECT_EQ(value("select count(*) from email"), "0");
        }
    }
}

}  // namespace

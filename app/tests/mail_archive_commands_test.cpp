// The main window's mail download offscreen: the download control made at the first show and
// started there when its settings ask for it, "Read Emails" opening the status window over that
// control's lines, and the archive settings command running the settings wizard.
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/contact_fixture.h"
#include "base/ui/ui_text.h"
#include "email/archive/email_download.h"
#include "email/settings/archive_settings_wizard.h"
#include "email/status/email_archive_status.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wlists.h"
#include "platform/win/registry.h"

#include <gtest/gtest.h>

using testsupport::ContactTest;

namespace {

// Drives the main window through its menu commands and checks the mail download it owns. Each test
// logs in with createLoggedIn and then takes the download from the window. Anything the window
// reads at its start must be stored before that call. Dialogs are answered by scripts queued
// before the command that opens them, and the scripts pass what they saw back through captured
// locals.
class MailArchiveCommandsTest : public ContactTest {
protected:
    bool choose(MenuCommand command) { return TestDriver::ChooseMenuCommand(contact_.get(), MenuId(command)); }
    // Compares only the end of each line, so text in front of the message does not matter. An
    // empty end matches any line.
    static bool hasLineEnding(const std::vector<std::string>& lines, const std::string& end)
    {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            // The size test must come first: for a line shorter than end the unsigned subtraction
            // would wrap and compare would throw std::out_of_range.
            return l.size() >= end.size() && l.compare(l.size() - end.size(), end.size(), end) == 0;
        });
    }
    win::RegistryKey key_{win::Hive::LocalMachine, "Software\\RUR\\rur.rorov"};
};

TEST_F(MailArchiveCommandsTest, TheFirstShowStartsTheDownloadWhenItsSettingsAskForIt)
{
    // The key has to exist and hold the setting before createLoggedIn, since the first show
    // decides about the start.
    ASSERT_EQ(win::regCreateKey(win::Hive::LocalMachine, key_.path()), win::RegStatus::Ok);
    key_.setText("EmailArchive_DownloadAutomatic", "1");
    createLoggedIn();
    emailarchive::EmailDownload* download = contact_->GetEmailDownload();
    ASSERT_NE(download, nullptr);
    download->Stop();  // waits for the run, which finds archiving switched off
    EXPECT_EQ(download->GetStatus(), emailarchive::kStatusFailed);
    EXPECT_TRUE(hasLineEnding(download->GetStatusLines(), GetUiText("emaildownload_msg_notactivated")));
    EXPECT_NE(logAfterEnd().find("EmailDownload::EmailDownloadThread - email archivation not activated"),
              std::string::npos);
}

TEST_F(MailArchiveCommandsTest, ReadEmailsOpensTheStatusWindowOverTheDownloadsLines)
{
    createLoggedIn();
    emailarchive::EmailDownload* download = contact_->GetEmailDownload();
    ASSERT_NE(download, nullptr);
    EXPECT_FALSE(download->IsRunning()) << "no automatic download without its setting";
    download->AddStatusLine("emaildownload_msg_started");
    std::string caption;
    std::vector<std::string> shown;
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* window = dynamic_cast<EmailArchiveStatus*>(dialog);
        // A failed ASSERT leaves only this lambda, not the test; caption and shown then stay empty
        // and the checks after the command fail too.
        ASSERT_NE(window, nullptr);
        caption = window->GetText();
        for (int i = 0; i < window->lb_emailstate_messages->GetCount(); ++i)
            shown.push_back(window->lb_emailstate_messages->GetItemText(i));
        window->EndDialog(0);
    });
    ASSERT_TRUE(choose(MenuCommand::ReadEmails));
    EXPECT_EQ(caption, GetUiText("emailstate_caption"));
    // With no run active, nothing adds lines between the copy and this comparison.
    EXPECT_EQ(shown, download->GetStatusLines());
    EXPECT_TRUE(hasLineEnding(shown, GetUiText("emaildownload_msg_started")));
}

TEST_F(MailArchiveCommandsTest, TheArchiveSettingsCommandRunsTheWizardAndCancelStartsNothing)
{
    createLoggedIn();
    // Set only inside the script, so a command that opens no wizard cannot pass unnoticed: the
    // download would be idle then as well.
    bool wizardShown = false;
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* wizard = dynamic_cast<EmailArchiveSettingsWizard*>(dialog);
        ASSERT_NE(wizard, nullptr);
        wizardShown = true;
        EXPECT_TRUE(TestDriver::PressWizardButton(wizard, WWizardButton::Cancel));
    });
    ASSERT_TRUE(choose(MenuCommand::EmailArchiveSettings));
    EXPECT_TRUE(wizardShown);
    EXPECT_FALSE(contact_->GetEmailDownload()->IsRunning());
    EXPECT_EQ(logAfterEnd().find("the archive settings are not available in this program"), std::string::npos);
}

}  // namespace

// Menu command 1092 runs the handheld installation wizard as an open popup of the main window
// and logs its start; Cancel leaves no PalmSyncUserID.
#include "app/contact.h"
#include "app/tests/contact_fixture.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/win/registry.h"
#include "syncctl/palmsync/install_palm_sync.h"

namespace {

using testsupport::ContactTest;

TEST_F(ContactTest, ThePalmCommandRunsTheHandheldInstallationWizard)
{
    createLoggedIn();
    contact_->Show();
    ProcessPendingEvents();
    TestDriver::Reset();
    bool shown = false;
    std::size_t popupsWhileOpen = 0;
    // The script is queued before the command is chosen, because the wizard opens and ends inside
    // the command's run and the test gets no turn while it is open. What the script sees goes into
    // the two locals, which are checked afterwards.
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* wizard = dynamic_cast<InstallPalmSync*>(dialog);
        // Any other dialog is ended at once, so a wrong window cannot hold up the run; `shown`
        // then stays false and the test fails on it.
        if (wizard == nullptr) {
            dialog->EndDialog(0);
            return;
        }
        shown = wizard->GetActivePage() == InstallPalmSync::kPageChoice;
        popupsWhileOpen = contact_->GetPopups().size();
        TestDriver::PressWizardButton(wizard, WWizardButton::Cancel);
    });
    ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::SyncPalm)));
    ProcessPendingEvents();
    EXPECT_TRUE(shown);
    // Counted by the script while the wizard is open: one popup then, none after Cancel.
    EXPECT_EQ(popupsWhileOpen, 1u);
    EXPECT_TRUE(contact_->GetPopups().empty());
    EXPECT_FALSE(win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov").text("PalmSyncUserID"));
    const std::string log = logAfterEnd();
    EXPECT_NE(log.find("Contact::menu_eng_SyncPalm_Click - Install/Remove Palm Synchronisation"), std::string::npos);
    EXPECT_EQ(log.find("command 1092 is not available"), std::string::npos);
}

}  // namespace

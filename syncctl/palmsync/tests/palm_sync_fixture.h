// Fixture of the handheld wizard tests: the conduit tests' office database and folders, the UI
// texts of the built message database, a stand-in of the main window's services on the
// product key the conduit reads, the conduit library in the program directory, HotSyncPath
// naming the built rur.hotsync (so the conduit manager is found beside it), and helpers that
// run the wizard with a script and run rur.hotsync over a handheld folder.
#pragma once

#include "base/testsupport/services_stand_in.h"
#include "base/text/db_message.h"
#include "base/ui/ui_text.h"
#include "conduit/hotsync/registrations.h"
#include "conduit/pdb_file.h"
#include "conduit/tests/conduit_fixture.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtextbox.h"
#include "platform/forms/wapplication.h"
#include "platform/win/paths.h"
#include "platform/win/process.h"
#include "syncctl/palmsync/core/palm_install.h"
#include "syncctl/palmsync/install_palm_sync.h"

#include <filesystem>
#include <functional>

namespace palmsynctest {

// The main window's services with the product key where the conduit reads it.
class WizardServices : public admintest::ServicesStandIn {
public:
    using ServicesStandIn::ServicesStandIn;
    win::Hive GetRegistryRoot() const override { return win::Hive::LocalMachine; }
};

class PalmSyncTest : public conduittest::ConduitFixture {
protected:
    void SetUp() override
    {
        ConduitFixture::SetUp();
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("RUR_UNATTENDED", "1", 1);
        EnsureGuiApplication();
        TestDriver::Reset();
        program_ = dir_.sub("program");
        std::filesystem::create_symlink(RUR_PROGRAM_DIR_BUILT "libMorlakon.so", program_ + "libMorlakon.so");
        hotsync::RegisterHotSyncPath(RUR_PROGRAM_DIR_BUILT "rur.hotsync");
        services.programDirectory = program_;
        services.productKey = conduit::kConduitProductKey;
        loadTexts(apptext::DBMessage::kEnglish);
    }
    void TearDown() override
    {
        ProcessPendingEvents();
        TestDriver::Reset();
        SetUiTextLookup(nullptr);
        ConduitFixture::TearDown();
    }
    void loadTexts(int language)
    {
        if (!messageConnection_.IsConnected()) {
            messageConnection_.SetDatabaseFile(RUR_PROGRAM_DIR_BUILT "Database/Message.DB");
            messageConnection_.SetAccessMode(WTransaction::AccessMode::ReadOnly);
            ASSERT_TRUE(messageConnection_.Connect());
        }
        messages_.SetTransaction(&messageConnection_);
        messages_.UpdateMessages(language);
        SetUiTextLookup([this](const std::string& tag) { return messages_.GetMessage(tag); });
    }
    std::string text(const std::string& tag) const { return messages_.GetMessage(tag); }

    // Runs the wizard; the script drives it while it is shown. Returns the wizard's result.
    int runWizard(const std::function<void(InstallPalmSync&)>& script)
    {
        InstallPalmSync wizard(services);
        TestDriver::QueueDialogScript([&](WDialog*) {
            ProcessPendingEvents();
            script(wizard);  // a script that ends nothing leaves the wizard as Cancel would
        });
        return wizard.Create(nullptr);
    }
    static bool press(InstallPalmSync& wizard, WWizardButton button)
    {
        const bool pressed = TestDriver::PressWizardButton(&wizard, button);
        ProcessPendingEvents();
        return pressed;
    }
    // Page 1 with the install option, page 2 with the user and password: ends on page 3.
    static void toRights(InstallPalmSync& w, int userId, const std::string& password)
    {
        ASSERT_TRUE(press(w, WWizardButton::Next));
        ASSERT_EQ(w.GetActivePage(), InstallPalmSync::kPageUser);
        TestDriver::PickComboEntry(w.page2.cb_syncpalm_p2_user, w.page2.cb_syncpalm_p2_user->FindValue(std::to_string(userId)));
        TestDriver::SetText(w.page2.tb_syncpalm_p2_pwd, password);
        press(w, WWizardButton::Next);
    }
    // The wizard installs the conduit for Anna, who may extract her own addresses (two of them).
    void installForAnna()
    {
        EXPECT_EQ(runWizard([&](InstallPalmSync& w) {
                      ASSERT_TRUE(w.IsConduitManagerLoaded());
                      toRights(w, conduittest::kAnna, "anna");
                      ASSERT_EQ(w.GetActivePage(), InstallPalmSync::kPageRights);
                      EXPECT_EQ(w.page3.lbl_syncpalm_p3_number->GetText(), "Number of addresses: 2");
                      EXPECT_TRUE(w.page3.ch_syncpalm_p3_own->GetChecked());
                      EXPECT_FALSE(w.page3.ch_syncpalm_p3_group->GetChecked());
                      EXPECT_FALSE(w.page3.ch_syncpalm_p3_all->GetChecked());
                      EXPECT_TRUE(press(w, WWizardButton::Finish));
                  }),
                  1);
        EXPECT_EQ(boxes(), std::vector<std::string>{text("syncpalm_okinstconduit")});
    }
    // The message boxes' texts since the last call.
    std::vector<std::string> boxes()
    {
        std::vector<std::string> texts;
        const auto all = TestDriver::GetMessageBoxes();
        for (std::size_t i = boxesSeen_; i < all.size(); ++i)
            texts.push_back(all[i].text);
        boxesSeen_ = all.size();
        return texts;
    }

    // One HotSync by the built driver over the handheld folder; its output.
    win::RunResult hotsyncRun()
    {
        return win::runAndCollectOutput(RUR_PROGRAM_DIR_BUILT "rur.hotsync", {"--handheld", handheld()}, 120000);
    }
    std::string handheld() const { return dir_.sub("handheld"); }
    conduit::PdbDatabase handheldAddressBook()
    {
        conduit::PdbDatabase db;
        std::string error;
        EXPECT_TRUE(conduit::loadPdbFile(handheld() + "AddressDB.pdb", db, error)) << error;
        return db;
    }
    // The account's backup of the conduit registered before ours.
    static std::string accountBackup() { return win::registryDirectory() + palmsync::kBackupFile; }

    std::optional<std::vector<std::uint8_t>> registered()
    {
        int result = 0;
        return hotsync::GetConduit("addr", result);
    }

    std::string program_;
    WizardServices services{connection_};
    WTransaction messageConnection_;
    apptext::DBMessage messages_;
    std::size_t boxesSeen_ = 0;
};

}  // namespace palmsynctest

// The main window's address-book mirror offscreen, with a stand-in rur.wabsync program in the
// program directory: the control made at the first show, menu command 1094 opening the sync
// window over it, a run started there, the close question while that run is in progress (No keeps
// the window, Yes closes it), and the close and release that stop and end the program.
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/contact_fixture.h"
#include "base/ui/ui_text.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wmessagebox.h"
#include "platform/win/registry.h"
#include "wabsync/control/wab_sync.h"
#include "wabsync/dialog/wab_sync_form.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

using testsupport::ContactTest;

namespace {

class WabSyncCommandTest : public ContactTest {
protected:
    void SetUp() override
    {
        ContactTest::SetUp();
        commandLog_ = dir_.path() + "fake_wabsync.log";
        ::setenv("RUR_FAKE_WABSYNC_LOG", commandLog_.c_str(), 1);
        std::filesystem::copy_file(RUR_TEST_BIN_DIR "fake_wabsync_program", program_ + "rur.wabsync");
        const win::RegistryKey product(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov");
        ASSERT_EQ(win::regCreateKey(win::Hive::LocalMachine, product.path()), win::RegStatus::Ok);
        product.setText("WabSync_Mode", "1");
    }
    void TearDown() override
    {
        ContactTest::TearDown();
        ::unsetenv("RUR_FAKE_WABSYNC_LOG");
    }
    bool choose(MenuCommand command) { return TestDriver::ChooseMenuCommand(contact_.get(), MenuId(command)); }
    static bool processUntil(const std::function<bool()>& condition)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    std::string commands() const
    {
        std::ifstream in(commandLog_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string commandLog_;
};

TEST_F(WabSyncCommandTest, TheSyncWindowStartsARunAndTheCloseQuestionGuardsIt)
{
    createLoggedIn();
    WabSync* sync = contact_->GetWabSync();
    ASSERT_NE(sync, nullptr) << "made at the first show";

    std::string caption, statusText, lastMessage;
    bool stopEnabled = false;
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* window = dynamic_cast<WabSyncForm*>(dialog);
        ASSERT_NE(window, nullptr);
        caption = window->GetText();
        TestDriver::Click(window->btn_start);
        processUntil([&] { return window->lbl_syncstatus_data->GetText() == GetUiText("wabsync_sta_reading_wab"); });
        statusText = window->lbl_syncstatus_data->GetText();
        lastMessage = window->lbl_lastmessage->GetText();
        stopEnabled = window->btn_stop->IsEnabled();
        window->EndDialog(0);
    });
    ASSERT_TRUE(choose(MenuCommand::SyncAddressBook));
    EXPECT_EQ(caption, GetUiText("wabsync_caption"));
    EXPECT_EQ(statusText, GetUiText("wabsync_sta_reading_wab"));
    EXPECT_EQ(lastMessage, GetUiText("wabsync_lm_loadingwab"));
    EXPECT_TRUE(stopEnabled);
    EXPECT_TRUE(sync->GetIsSynchronizing());
    EXPECT_EQ(commands(), "1 Administrator\n");

    // The run the user started asks first; No keeps the window.
    TestDriver::QueueMessageBoxAnswer(IDNO);
    EXPECT_FALSE(contact_->Close());
    std::vector<TestDriver::MessageBoxRecord> boxes = TestDriver::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GetUiText("wabsync_queryclose"));
    EXPECT_EQ(boxes[0].caption, GetUiText("wabsync_caption"));

    // Yes closes (the administrator is asked nothing more): the run is stopped, and the
    // release ends the program with the terminate command.
    TestDriver::QueueMessageBoxAnswer(IDYES);
    EXPECT_TRUE(contact_->Close());
    EXPECT_EQ(TestDriver::GetMessageBoxes().size(), 2u);
    const std::string log = logAfterEnd();
    EXPECT_EQ(commands(), "1 Administrator\n2 Administrator\n4 Administrator\n");
    EXPECT_NE(log.find("WabSync::StartProcess - rur.wabsync started"), std::string::npos) << log;
    EXPECT_NE(log.find("WabSync::MonitorThread - thread ended normally"), std::string::npos) << log;
    EXPECT_EQ(log.find("is not available in this program"), std::string::npos) << log;
}

TEST_F(WabSyncCommandTest, WithoutARunTheWindowClosesWithoutTheMirrorsQuestion)
{
    createLoggedIn();
    EXPECT_TRUE(contact_->Close()) << "the administrator is not asked";
    EXPECT_TRUE(TestDriver::GetMessageBoxes().empty());
    const std::string log = logAfterEnd();
    EXPECT_NE(log.find("WabSync::MonitorThread - thread started"), std::string::npos) << log;
    EXPECT_NE(log.find("WabSync::MonitorThread - thread ended normally"), std::string::npos) << log;
    EXPECT_TRUE(commands().empty()) << "no program was started";
}

}  // namespace

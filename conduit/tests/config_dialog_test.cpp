// The configuration through its dialog: "do not synchronise" writes sync type 6 and user 0;
// exporting needs a user and his password (the dialog stays open otherwise); Cancel changes
// nothing; a double click on an option closes the dialog as OK.
#include "conduit/tests/conduit_fixture.h"

#include "conduit/morlakon/config_dialog.h"
#include "conduit/morlakon/conduit_texts.h"
#include "conduit/morlakon/entry_points.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtextbox.h"

namespace conduittest {
namespace {

// Runs the conduit's configuration through the real dialog, with a script in place of the user. A
// test sets `script` and calls a configuration entry point; that calls `env.configure`, which
// presets the dialog, queues the script and shows the dialog until the script closes it. On OK the
// choices go back to the entry point, and the test then checks the caller's structure, the stored
// user and the message boxes shown. The script must be set before the entry point is called.
class ConfigDialog : public ConduitFixture {
protected:
    void SetUp() override
    {
        ConduitFixture::SetUp();
        ::setenv("RUR_UNATTENDED", "1", 1);
        EnsureGuiApplication();
        TestDriver::Reset();
        env.configure = [this](bool& exportChosen, std::uint32_t& userId) {
            CConduitConfigDlg dialog(false);
            dialog.exportChosen = exportChosen;
            dialog.userId = userId;
            // The script is queued before Create(), because Create() returns only when the dialog
            // has closed. For the same reason the script may refer to the local `dialog`.
            TestDriver::QueueDialogScript([&](WDialog*) {
                ProcessPendingEvents();
                script(dialog);
            });
            // On Cancel both reference parameters keep their values, and false tells the entry
            // point to store nothing.
            if (dialog.Create(nullptr) != IDOK)
                return false;
            exportChosen = dialog.exportChosen;
            userId = dialog.userId;
            return true;
        };
    }
    void TearDown() override
    {
        ProcessPendingEvents();
        TestDriver::Reset();
        ConduitFixture::TearDown();
    }
    std::vector<std::string> boxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : TestDriver::GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }
    std::optional<std::string> storedUser() const { return productKey().text(conduit::kPalmSyncUserValue); }

    morlakon::ConduitEnvironment env;
    std::function<void(CConduitConfigDlg&)> script;
};

TEST_F(ConfigDialog, ExportNeedsAUserAndHisPassword)
{
    configureUser(kAnna);
    script = [this](CConduitConfigDlg& d) {
        EXPECT_TRUE(d.rb_export->GetChecked()) << "preset from the record's sync type";
        EXPECT_EQ(d.cb_user->GetSelectedValue(), "2") << "preset from PalmSyncUserID";
        // The administrator and the four users added by the fixture; kMissing has no row.
        EXPECT_EQ(d.cb_user->GetCount(), 5);
        EXPECT_EQ(d.tb_password->GetText(), "");
        // No selection leads to the first message box, Bernd with a wrong password to the second.
        // Only the third OK, with the right password, closes the dialog.
        d.cb_user->SetSelected(-1);
        TestDriver::Click(d.cb_ok);
        TestDriver::PickComboEntry(d.cb_user, d.cb_user->FindValue("3"));
        TestDriver::SetText(d.tb_password, "wrong");
        TestDriver::Click(d.cb_ok);
        EXPECT_TRUE(d.IsRunning()) << "the dialog stays open";
        TestDriver::SetText(d.tb_password, "dnreb");
        TestDriver::Click(d.cb_ok);
    };
    RurCfgConduitInfo info{};
    info.version = 1;
    info.syncCurrent = RUR_SYNC_EXPORT;
    std::uint32_t size = sizeof info;
    EXPECT_EQ(morlakon::CfgConduit(env, 0, &info, &size), 0);
    EXPECT_EQ(info.syncNew, RUR_SYNC_EXPORT);
    // Anna's 2 has been replaced by Bernd's 3, the user whose password was accepted.
    EXPECT_EQ(storedUser(), "3");
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{morlakon::Text(morlakon::ConduitText::SelectUser, false),
                                                     morlakon::Text(morlakon::ConduitText::WrongPassword, false)}));
}

TEST_F(ConfigDialog, DoNothingByDoubleClickAndCancel)
{
    configureUser(kAnna);
    script = [](CConduitConfigDlg& d) {
        EXPECT_TRUE(d.rb_nothing->GetChecked()) << "any type but the export presets do nothing";
        // No click on OK follows: the double click alone has to close the dialog.
        TestDriver::DoubleClick(d.rb_nothing);
    };
    RurSyncPreference preference{};
    // A value other than 0 makes it visible that the call resets this field.
    preference.permanent = 7;
    preference.syncType = RUR_SYNC_OPEN_CLOSE;
    EXPECT_EQ(morlakon::ConfigureConduit(env, &preference), 0);
    EXPECT_EQ(preference.syncType, RUR_SYNC_DO_NOTHING);
    EXPECT_EQ(preference.permanent, 0u);
    EXPECT_EQ(storedUser(), "0");

    // The first half stored user 0, so Anna is set again; otherwise the check after Cancel could
    // not tell an unchanged user from a cleared one.
    configureUser(kAnna);
    script = [](CConduitConfigDlg& d) { TestDriver::Click(d.cb_cancel); };
    preference.syncType = RUR_SYNC_EXPORT;
    EXPECT_EQ(morlakon::ConfigureConduit(env, &preference), RUR_CONDUIT_CANCELLED);
    EXPECT_EQ(preference.syncType, RUR_SYNC_EXPORT);
    EXPECT_EQ(storedUser(), "2");
}

}  // namespace
}  // namespace conduittest

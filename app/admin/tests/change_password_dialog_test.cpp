// The change-password dialog offscreen: typed passwords are checked and stored through the
// write path, a wrong old password keeps the dialog open with its message, and nobody logged in
// closes it at once with "chgpwd_nouser".
#include "app/admin/change_password_dialog.h"

#include "admin_test_support.h"
#include "base/testsupport/services_stand_in.h"
#include "base/ui/ui_text.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wtextbox.h"
#include "platform/secret/password_hash.h"

namespace {

class ChangePasswordDialog : public admintest::AdminDatabase {
protected:
    void SetUp() override
    {
        AdminDatabase::SetUp();
        EnsureGuiApplication();
        TestDriver::Reset();
        // A small iteration count keeps the stored hash quick to check; the dialog writes the
        // new one with the system's default.
        ASSERT_EQ(run("UPDATE KONTAKTUSER SET PASSWORD = '" + secret::HashPassword("old", 1000) + "' WHERE USERID = 1"), "");
    }

    std::string storedHash() { return value("select password from kontaktuser where userid = 1"); }
};

TEST_F(ChangePasswordDialog, StoresTheNewPasswordOrKeepsTheDialogOpenWithItsMessage)
{
    admintest::ServicesStandIn services(db);
    bool stayedOpen = false;
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* form = static_cast<ChangePassword*>(dialog);
        EXPECT_EQ(form->tb_chgpwd_username->GetText(), "Administrator");
        TestDriver::SetText(form->tb_chgpwd_oldpwd, "wrong");
        TestDriver::SetText(form->tb_chgpwd_newpwd, "new one");
        TestDriver::SetText(form->tb_chgpwd_confirm, " new one ");
        TestDriver::Click(form->btn_chgpwd_OK);
        stayedOpen = form->IsRunning();
        TestDriver::SetText(form->tb_chgpwd_oldpwd, "old");
        TestDriver::Click(form->btn_chgpwd_OK);
    });
    RunChangePassword(nullptr, services, "Administrator");

    EXPECT_TRUE(stayedOpen);
    const auto boxes = TestDriver::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GetUiText("chgpwd_wrongoldpwd"));
    EXPECT_TRUE(secret::CheckPassword("new one", storedHash()));
    EXPECT_FALSE(secret::CheckPassword("old", storedHash()));
    EXPECT_EQ(services.popups, 0) << "registered while open, removed when closed";
}

TEST_F(ChangePasswordDialog, NobodyLoggedInClosesAtOnce)
{
    admintest::ServicesStandIn services(db);
    services.userId = 0;
    RunChangePassword(nullptr, services, "");
    const auto boxes = TestDriver::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GetUiText("chgpwd_nouser"));
    EXPECT_TRUE(services.written.empty());
}

}  // namespace

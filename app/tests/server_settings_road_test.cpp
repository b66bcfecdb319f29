// The server settings through the main window's menu: closing them unchanged says nothing;
// "check rights" right after choosing a new server database (made only at the program's end)
// says that the file does not exist yet and shows the rights on the folder it is made in, not a
// false "cannot be reached"; after that change the closing note says when it takes effect. The
// answer is pictured in German and English.
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/contact_fixture.h"
#include "base/ui/ui_text.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/tests/message_box_picture.h"
#include "platform/forms/tests/page_layout_check.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wmessagebox.h"
#include "platform/win/format_message.h"
#include "syncctl/sync_access_rights.h"
#include "syncctl/sync_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using testsupport::ContactTest;

namespace {

class ServerSettingsRoadTest : public ContactTest {
protected:
    // The access-rights probe ships beside the program.
    void layOutProgramFolder() override
    {
        std::filesystem::copy_file(RUR_PROGRAM_DIR_BUILT "rur.filesec", program_ + "rur.filesec");
    }
    // Opens the server settings through the menu; the script runs in them, then they close as
    // a user closes them.
    void openSettings(const std::function<void(SyncState&)>& script)
    {
        TestDriver::QueueDialogScript([script](WDialog* dialog) {
            auto* settings = dynamic_cast<SyncState*>(dialog);
            ASSERT_NE(settings, nullptr);
            script(*settings);
            TestDriver::Click(settings->btn_syncstate_close);
        });
        ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::SyncRorov)));
    }
    static std::vector<std::string> boxTexts()
    {
        std::vector<std::string> texts;
        for (const auto& box : TestDriver::GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }
};

TEST_F(ServerSettingsRoadTest, RightsOfANewServerDatabaseAreJudgedOnItsFolderAndTheNoteFollowsAChange)
{
    createLoggedIn();
    // Opened and closed unchanged: nothing to say.
    TestDriver::Reset();
    openSettings([](SyncState&) {});
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});

    const std::string folder = dir_.sub("server");
    const std::string server = folder + "qortarvo_database.DB";
    const std::pair<MenuCommand, std::string> languages[] = {{MenuCommand::German, "de"}, {MenuCommand::English, "en"}};
    for (const auto& [language, suffix] : languages) {
        SCOPED_TRACE(suffix);
        ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(language)));
        TestDriver::Reset();
        formstest::ShownBox answer;
        std::string rightsOf;
        int rows = 0;
        bool missingShown = true;
        openSettings([&](SyncState& settings) {
            TestDriver::QueueMessageBoxAnswer(IDOK);  // the local copy becomes the server database at the end
            TestDriver::QueueFileDialogAnswer({{server}});
            TestDriver::Click(settings.btn_syncstate_newserverdb);
            ASSERT_FALSE(std::filesystem::exists(server));
            TestDriver::QueueDialogScript([&](WDialog* dialog) {
                auto* window = dynamic_cast<SyncAccessRights*>(dialog);
                ASSERT_NE(window, nullptr);
                rightsOf = window->lbl_filename->GetText();
                rows = window->grid_rights->GetRowCount();
                missingShown = window->lbl_missing->IsVisible();
                formstest::saveScreenshot(window, "server_rights_of_folder_" + suffix);
                window->EndDialog(0);
            });
            answer = formstest::pictureOfNextMessageBox("server_rights_not_yet_made_" + suffix,
                                                        [&] { TestDriver::Click(settings.btn_syncstate_checkrights); });
            // Deselected again, for the next language's round.
            TestDriver::Click(settings.btn_syncstate_noserverdb);
        });
        EXPECT_EQ(answer.caption, GetUiText("syncstate_caption"));
        const std::string expected =
            win::formatMessage(GetUiText("syncstate_notyetmade"), {server, folder.substr(0, folder.size() - 1)});
        const std::vector<std::string> boxes = boxTexts();
        EXPECT_NE(std::find(boxes.begin(), boxes.end(), expected), boxes.end());
        EXPECT_EQ(std::find(boxes.begin(), boxes.end(), GetUiText("syncstate_nofile")), boxes.end());
        EXPECT_EQ(rightsOf, folder.substr(0, folder.size() - 1));
        EXPECT_EQ(rows, 20) << "the rights table of a folder";
        EXPECT_FALSE(missingShown) << "the test's own folder lacks nothing the server database needs";
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back(), GetUiText("syncstate_restart")) << "the change takes effect at the next start";
    }
}

}  // namespace

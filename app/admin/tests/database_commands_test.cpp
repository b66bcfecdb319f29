// The database commands over the main window's services: the check tells what it found in its
// boxes before repairing, and the name restore resets the grids whatever the answer, deleting
// the rename file only after a Yes.
#include "app/admin/database_commands.h"

#include "admin_test_support.h"
#include "services_stand_in.h"
#include "app/ui/ui_text.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wmessagebox.h"

namespace {

class DatabaseCommands : public admintest::AdminDatabase {
protected:
    void SetUp() override
    {
        AdminDatabase::SetUp();
        EnsureGuiApplication();
        TestDriver::Reset();
        SetUiTextLookup([](const std::string& tag) { return tag + ":%1"; });
    }
    void TearDown() override
    {
        SetUiTextLookup({});
        AdminDatabase::TearDown();
    }
};

TEST_F(DatabaseCommands, TheCheckNamesWhatItFoundAndRepairsIt)
{
    ASSERT_EQ(run("INSERT INTO ADDRESS (ADDRESSID) VALUES (10), (11)"), "");
    admintest::ServicesStandIn services(db);
    RunDatabaseCheck(nullptr);
    const auto boxes = TestDriver::GetMessageBoxes();
    // The stand-in draws no ids, so no person is made with a guessed one and both addresses
    // still lack their default person.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "contact_personmissing:2");
    EXPECT_EQ(boxes[1].text, "contact_defaultmissing:2");
    EXPECT_EQ(value("select count(*) from person"), "0");
    EXPECT_EQ(services.log.front(), "3 Contact::menu_eng_Dbcheck_Click - starting db consistency check");
}

TEST_F(DatabaseCommands, NameRestoreDeletesTheRenameFileOnlyAfterYes)
{
    admintest::ServicesStandIn services(db);
    const std::string path = RenameConfigurationPath(services.GetProgramDirectory());
    int resets = 0;
    RunNameRestore(nullptr, [&] { ++resets; });
    EXPECT_EQ(TestDriver::GetMessageBoxes().back().text, "contact_dbrestore_nofile:%1");

    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "[Renames]\n";
    TestDriver::QueueMessageBoxAnswer(IDNO);
    RunNameRestore(nullptr, [&] { ++resets; });
    EXPECT_TRUE(std::filesystem::exists(path));
    TestDriver::QueueMessageBoxAnswer(IDYES);
    RunNameRestore(nullptr, [&] { ++resets; });
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(TestDriver::GetMessageBoxes().back().text, "contact_dbrestore_ok:%1");
    EXPECT_EQ(resets, 3);
}

}  // namespace

// The database commands over the main window's services: the check runs only after a Yes, tells
// what it found in its boxes before repairing and what each step checked and repaired at the
// end, and the name restore resets the grids whatever the answer, deleting the rename file only
// after a Yes.
#include "app/admin/database_commands.h"

#include "admin_test_support.h"
#include "app/admin/database_check.h"
#include "base/testsupport/services_stand_in.h"
#include "base/ui/ui_text.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wmessagebox.h"

#include <algorithm>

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

TEST_F(DatabaseCommands, TheCheckAsksFirstThenNamesWhatItFoundAndWhatItRepaired)
{
    ASSERT_EQ(run("INSERT INTO ADDRESS (ADDRESSID) VALUES (10), (11)"), "");
    admintest::ServicesStandIn services(db);
    TestDriver::QueueMessageBoxAnswer(IDYES);
    RunDatabaseCheck(nullptr, services);
    const auto boxes = TestDriver::GetMessageBoxes();
    // The stand-in draws no ids, so no person is made with a guessed one and both addresses
    // still lack their default person.
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].text, "contact_dbcheck_query:%1");
    EXPECT_EQ(boxes[1].text, "contact_personmissing:2");
    EXPECT_EQ(boxes[2].text, "contact_defaultmissing:2");
    EXPECT_EQ(value("select count(*) from person"), "0");
    EXPECT_EQ(services.log.front(), "3 Contact::menu_eng_Dbcheck_Click - starting db consistency check");

    // The last box: the heading and one line per step with what it checked, found and repaired.
    const std::string& summary = boxes[3].text;
    EXPECT_EQ(summary.rfind("contact_dbcheck_done:", 0), 0u) << summary;
    for (const char* line : {"\r\ncontact_dbcheck_personmissing:2", "\r\ncontact_dbcheck_defaultmissing:2",
                             "\r\ncontact_dbcheck_lookup:20", "\r\ncontact_dbcheck_companyname:2"})
        EXPECT_NE(summary.find(line), std::string::npos) << line;

    // Each line takes the three counts in that order.
    appadmin::DatabaseCheckResult result;
    result.addressesWithoutPerson = {2, 2, 0};
    result.damagedTexts = {21, 2, 1};
    SetUiTextLookup([](const std::string& tag) { return tag + "=%1/%2/%3"; });
    const std::string text = DatabaseCheckSummary(result);
    EXPECT_NE(text.find("contact_dbcheck_personmissing=2/2/0"), std::string::npos) << text;
    EXPECT_NE(text.find("contact_dbcheck_characters=21/2/1"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::ssize(appadmin::kCheckStepTexts));
}

TEST_F(DatabaseCommands, TheCheckRepairsNothingWithoutAYes)
{
    ASSERT_EQ(run("INSERT INTO ADDRESS (ADDRESSID) VALUES (10); DELETE FROM AREA WHERE AREAID = 0"), "");
    admintest::ServicesStandIn services(db);
    TestDriver::QueueMessageBoxAnswer(IDNO);
    RunDatabaseCheck(nullptr, services);
    ASSERT_EQ(TestDriver::GetMessageBoxes().size(), 1u);
    EXPECT_EQ(TestDriver::GetMessageBoxes()[0].flags & MB_YESNO, static_cast<unsigned>(MB_YESNO));
    EXPECT_TRUE(services.written.empty());
    EXPECT_EQ(value("select count(*) from area where areaid = 0"), "0");
}

TEST_F(DatabaseCommands, NameRestoreDeletesTheRenameFileOnlyAfterYes)
{
    admintest::ServicesStandIn services(db);
    const std::string path = RenameConfigurationPath(services.GetProgramDirectory());
    int resets = 0;
    RunNameRestore(nullptr, services, [&] { ++resets; });
    EXPECT_EQ(TestDriver::GetMessageBoxes().back().text, "contact_dbrestore_nofile:%1");

    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "[Renames]\n";
    TestDriver::QueueMessageBoxAnswer(IDNO);
    RunNameRestore(nullptr, services, [&] { ++resets; });
    EXPECT_TRUE(std::filesystem::exists(path));
    TestDriver::QueueMessageBoxAnswer(IDYES);
    RunNameRestore(nullptr, services, [&] { ++resets; });
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(TestDriver::GetMessageBoxes().back().text, "contact_dbrestore_ok:%1");
    EXPECT_EQ(resets, 3);
}

}  // namespace

// The database selection: only an administrator may choose, a missing data source is reported,
// a confirmed file becomes the data source's "DatabaseFile", and cancel changes nothing.
#include "app/admin/database_selection.h"

#include "admin_test_support.h"
#include "base/testsupport/services_stand_in.h"
#include "base/ui/ui_text.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"

#include <filesystem>
#include <fstream>

namespace {

constexpr const char* kKey = "Software\\ODBC\\ODBC.INI\\DARedavadu";

class DatabaseSelection : public admintest::AdminDatabase {
protected:
    void SetUp() override
    {
        AdminDatabase::SetUp();
        EnsureGuiApplication();
        TestDriver::Reset();
        // Each text is its own tag, so boxes can be compared with tags whatever the language texts
        // say.
        SetUiTextLookup([](const std::string& tag) { return tag; });
    }
    void TearDown() override
    {
        // The lookup is shared by the whole program and would otherwise carry over into later
        // tests.
        SetUiTextLookup({});
        AdminDatabase::TearDown();
    }
    std::string stored()
    {
        const auto value = win::regGetValue(win::Hive::LocalMachine, kKey, "DatabaseFile");
        return value ? value->text : "<none>";
    }
};

TEST_F(DatabaseSelection, EachOutcomeShowsItsBoxAndOnlyAConfirmedFileIsWritten)
{
    admintest::ServicesStandIn services(db);
    struct Case {
        const char* name;
        int userId;
        bool dataSource;
        // An empty list stands for a cancelled dialog.
        std::vector<std::string> chosen;
        std::string box;  // empty: none
        std::string after;
    };
    const Case cases[] = {
        {"no administrator", 0, true, {"/data/other.db"}, "contact_needadmin", "Database/old.db"},
        {"no data source", 1, false, {"/data/other.db"}, "Could not open data source in registry. Reinstall in order to fix this", "<none>"},
        {"cancelled", 1, true, {}, "", "Database/old.db"},
        {"chosen", 1, true, {"/data/other.db"}, "contact_restart", "/data/other.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so recorded boxes and the key are cleared first; otherwise
        // the second case would still find the data source the first one set up.
        TestDriver::Reset();
        win::regDeleteKey(win::Hive::LocalMachine, kKey);
        if (c.dataSource) {
            ASSERT_EQ(win::regSetValue(win::Hive::LocalMachine, kKey, "DatabaseFile",
                                       win::RegValue::ofText("Database/old.db")),
                      win::RegStatus::Ok);
        }
        services.userId = c.userId;
        TestDriver::QueueFileDialogAnswer({c.chosen, 1});
        RunDatabaseSelection(nullptr, services);
        const auto boxes = TestDriver::GetMessageBoxes();
        // Must be an ASSERT, since boxes[0] is read next.
        ASSERT_EQ(boxes.size(), c.box.empty() ? 0u : 1u);
        if (!c.box.empty()) {
            EXPECT_EQ(boxes[0].text, c.box);
        }
        EXPECT_EQ(stored(), c.after);
    }
}

TEST_F(DatabaseSelection, RefusesWhileJournalFilesWaitAndSaysHowMany)
{
    admintest::ServicesStandIn services(db);
    services.userId = 1;
    // This one tag gets a text with the placeholder, so that the count put into it becomes visible
    // in the box.
    SetUiTextLookup([](const std::string& tag) {
        return tag == "contact_dbsel_journalwaiting" ? std::string("%1 waiting") : tag;
    });
    ASSERT_EQ(win::regSetValue(win::Hive::LocalMachine, kKey, "DatabaseFile", win::RegValue::ofText("Database/old.db")),
              win::RegStatus::Ok);
    // programDirectory is joined without a separator, so it has to end in a slash.
    std::filesystem::create_directories(services.programDirectory + "Sync");
    for (const char* name : {"SQL00001.TMP", "SQL00002.TMP"})
        std::ofstream(services.programDirectory + "Sync/" + name) << "update t set a = 1";

    TestDriver::QueueFileDialogAnswer({{"/data/other.db"}, 1});
    RunDatabaseSelection(nullptr, services);
    const auto boxes = TestDriver::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "2 waiting");
    // A file was queued as the answer, but the waiting journal files keep the old value in place.
    EXPECT_EQ(stored(), "Database/old.db");

    // Once they are uploaded, the selection goes ahead.
    std::filesystem::remove_all(services.programDirectory + "Sync");
    // The registry value is left as it was; only the driver starts afresh, with a new answer
    // queued below.
    TestDriver::Reset();
    TestDriver::QueueFileDialogAnswer({{"/data/other.db"}, 1});
    RunDatabaseSelection(nullptr, services);
    EXPECT_EQ(stored(), "/data/other.db");
}

TEST_F(DatabaseSelection, TheDialogStartsBesideTheStoredFile)
{
    // A relative path is taken from the program directory, giving /opt/rur/Database and old.db;
    // the absolute /srv/a.db below ignores that directory.
    EXPECT_EQ(DatabaseSelectionStart("Database/old.db", "/opt/rur/").directory, "/opt/rur/Database");
    EXPECT_EQ(DatabaseSelectionStart("Database/old.db", "/opt/rur/").fileName, "old.db");
    EXPECT_EQ(DatabaseSelectionStart("/srv/a.db", "/opt/rur/").directory, "/srv");
}

}  // namespace

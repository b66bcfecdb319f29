// The upload window driven in-process: its controls and texts while the replay runs, and
// Cancel during a long statement, which interrupts that statement instead of killing the
// worker and leaves its file and every later one for the next run.
#include "upload/sync_form.h"

#include "upload_fixture.h"

#include "base/journal/tests/journal_test_support.h"

#include "platform/forms/testdriver.h"
#include "platform/forms/tests/message_box_picture.h"
#include "platform/forms/wapplication.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <thread>

namespace {

using uploadtest::Database;
using uploadtest::namesIn;
using uploadtest::readFile;
using uploadtest::TempDir;
using uploadtest::writeFile;

class SyncWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uploadtest::useSystemFolders(dir_);
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        ::setenv("LANG", "en_US.UTF-8", 1);
        const std::string xdg = dir_.sub("xdg");
        ::chmod(xdg.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", xdg.c_str(), 1);
        EnsureGuiApplication();
        program_ = dir_.sub("program");
        journal_ = dir_.sub("program/Sync");
        dir_.sub("program/Database");
        std::filesystem::copy_file(RUR_PROGRAM_DIR_BUILT "Database/Message.DB", program_ + "Database/Message.DB");
        uploadtest::registerDataSource("DSNmessage", program_ + "Database/Message.DB");
        server_ = dir_.sub("server") + "server.db";
        Database(server_).exec("CREATE TABLE ops (n INTEGER)");
        uploadtest::registerDataSource("DARedavaduserver", server_);
        TestDriver::Reset();
    }

    // Handles events until the condition holds. The limit only ends a run that hangs: a loaded
    // machine may take its time, and the test waits for what the window does, not for a moment.
    static bool pumpUntil(const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            ProcessPendingEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    std::string debugLog() const { return readFile(program_ + "logs/DEBUG.LOG"); }

    TempDir dir_;
    std::string program_;
    std::string journal_;
    std::string server_;
};

TEST_F(SyncWindowTest, WindowShowsTheProgressAndClosesWhenTheReplayIsDone)
{
    writeFile(journal_ + "SQL00001.TMP", "insert into ops values (1)");
    writeFile(journal_ + "SQL00002.TMP", "insert into ops values (2)");
    auto sync = std::make_unique<Sync>(std::vector<std::string>{});
    ASSERT_FALSE(sync->ExitsAtOnce());
    ASSERT_TRUE(sync->Create());
    EXPECT_EQ(sync->GetText(), "rur.rorov Synchronisation");
    EXPECT_EQ(sync->btn_cancel.GetText(), "&Cancel");
    EXPECT_EQ(sync->btn_cancel.GetId(), 105);
    EXPECT_EQ(sync->progb_sync.GetId(), 103);
    EXPECT_EQ(sync->lbl_action.GetId(), 104);
    EXPECT_TRUE(sync->tim_sync.IsRunning());

    // What the window shows when it closes, seen by a close handler of our own (it runs first).
    std::string labelAtClose;
    int positionAtClose = -1;
    sync->AddEventHandler(WEvent::Close, sync.get(), [&](WObject*, WObject*, WEventData*) {
        labelAtClose = sync->lbl_action.GetText();
        positionAtClose = sync->progb_sync.GetPosition();
        return false;
    });
    EXPECT_EQ(sync->lbl_action.GetText(), "Starting the synchronisation ...");
    EXPECT_EQ(sync->progb_sync.GetPosition(), 50);
    ASSERT_TRUE(pumpUntil([&] { return !sync->IsCreated(); }));
    // The window closes on the counts of the finished run, however late its last tick came.
    EXPECT_EQ(labelAtClose, "Synchronisation finished.");
    EXPECT_EQ(positionAtClose, 2);
    sync.reset();  // the exit steps
    EXPECT_EQ(Database(server_).scalar("SELECT count(*) FROM ops"), 2);
    EXPECT_TRUE(win::regGetValue(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov", "SyncLastUpload"));
    EXPECT_NE(debugLog().find(" - 4 - Sync::Sync_Close\r\n"), std::string::npos);
}

TEST_F(SyncWindowTest, CancelDuringALongStatementInterruptsItAndKeepsTheRest)
{
    writeFile(journal_ + "SQL00001.TMP",
              "insert into ops with recursive c(x) as (select 1 union all select x + 1 from c where x < 2000000000)"
              " select x from c");
    writeFile(journal_ + "SQL00002.TMP", "insert into ops values (2)");
    auto sync = std::make_unique<Sync>(std::vector<std::string>{});
    ASSERT_TRUE(sync->Create());
    ASSERT_TRUE(pumpUntil([&] { return sync->lbl_action.GetText() == "Uploading changes: 0 of 2"; }));

    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(TestDriver::Click(&sync->btn_cancel));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(sync->IsCreated());
    EXPECT_GE(waited, std::chrono::milliseconds(4900));  // the statement had its chance to finish
    sync.reset();

    EXPECT_EQ(namesIn(journal_), (std::vector<std::string>{"SQL00001.TMP", "SQL00002.TMP"}));
    EXPECT_EQ(Database(server_).scalar("SELECT count(*) FROM ops"), 0);
    EXPECT_FALSE(win::regGetValue(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov", "SyncLastUpload"));
    const std::string log = debugLog();
    EXPECT_NE(log.find(" - 2 - Sync::btn_cance_Click - rur.sync aborted by user\r\n"), std::string::npos);
    EXPECT_NE(log.find(" - 2 - Sync::Sync_Close - SyncThread did not terminate, statement interrupted\r\n"),
              std::string::npos);
    EXPECT_FALSE(win::namedEventExists("rur.sync"));
}

// The window and its box at the end speak the system's language, the button included. A history
// entry added offline under an address deleted meanwhile is set aside, and the box gives that
// cause. Both are pictured in German and English.
TEST_F(SyncWindowTest, TheWindowAndItsEndBoxSpeakTheSystemsLanguage)
{
    Database(server_).exec("CREATE TABLE address (addressid INTEGER PRIMARY KEY, companyname TEXT);"
                           "CREATE TABLE report (reportid INTEGER PRIMARY KEY, addressid INTEGER)");
    const struct {
        const char* locale;
        const char* suffix;
        const char* button;
        const char* starting;
        const char* cause;
    } languages[] = {
        {"de_DE.UTF-8", "de", "&Abbrechen", "Synchronisation wird gestartet ...",
         "1 \xC3\x84nderung betraf einen Datensatz, der inzwischen gel\xC3\xB6scht wurde."},
        {"en_US.UTF-8", "en", "&Cancel", "Starting the synchronisation ...",
         "1 change concerned a record deleted meanwhile."},
    };
    std::size_t setAside = 0;
    for (const auto& language : languages) {
        SCOPED_TRACE(language.suffix);
        ::setenv("LANG", language.locale, 1);
        writeFile(journal_ + "SQL00001.TMP", "insert into report (reportid, addressid) values (1, 5)");
        auto sync = std::make_unique<Sync>(std::vector<std::string>{});
        bool windowPictured = false;
        // The box comes from the replay once the window runs: both are made while boxes show.
        const formstest::ShownBox box = formstest::pictureOfNextMessageBox("sync_end_box_" + std::string(language.suffix), [&] {
            ASSERT_TRUE(sync->Create());
            EXPECT_EQ(sync->btn_cancel.GetText(), language.button);
            EXPECT_EQ(sync->lbl_action.GetText(), language.starting);
            std::filesystem::create_directories(testsupport::screenshotFolder());
            windowPictured = sync->GetWidget()->grab().save(
                QString::fromStdString(testsupport::screenshotFolder() + "sync_window_" + language.suffix + ".png"));
            ASSERT_TRUE(pumpUntil([&] { return !sync->IsCreated(); }));
        });
        EXPECT_TRUE(windowPictured);
        EXPECT_EQ(box.caption, "rur.rorov Synchronisation");
        EXPECT_NE(box.text.find(language.cause), std::string::npos) << box.text;
        sync.reset();
        EXPECT_FALSE(uploadtest::exists(journal_ + "SQL00001.TMP"));
        ++setAside;
        EXPECT_EQ(namesIn(journal_ + "rejected").size(), setAside);
    }
    EXPECT_EQ(Database(server_).scalar("SELECT count(*) FROM report"), 0);
}

// Applied journal files that the Sync folder does not let go are told in one box at the end,
// with their count and the folder, in the system's language; pictured in German and English.
TEST_F(SyncWindowTest, FilesThatCannotBeDeletedAreToldInOneBoxInTheSystemsLanguage)
{
    const struct {
        const char* locale;
        const char* suffix;
        const char* start;
        int first;
    } languages[] = {
        {"de_DE.UTF-8", "de", "3 Dateien im Ordner ", 10},
        {"en_US.UTF-8", "en", "3 files in the folder ", 20},
    };
    for (const auto& language : languages) {
        SCOPED_TRACE(language.suffix);
        ::setenv("LANG", language.locale, 1);
        for (int i = 1; i <= 3; ++i)
            writeFile(journal_ + "SQL0000" + std::to_string(i) + ".TMP",
                      "insert into ops values (" + std::to_string(language.first + i) + ")");
        ASSERT_EQ(::chmod(journal_.c_str(), 0500), 0);
        formstest::ShownBox box;
        {
            journaltest::ObeyFilePermissions obey;
            auto sync = std::make_unique<Sync>(std::vector<std::string>{});
            box = formstest::pictureOfNextMessageBox("sync_undeleted_box_" + std::string(language.suffix), [&] {
                ASSERT_TRUE(sync->Create());
                ASSERT_TRUE(pumpUntil([&] { return !sync->IsCreated(); }));
            });
            sync.reset();
        }
        ASSERT_EQ(::chmod(journal_.c_str(), 0700), 0);
        EXPECT_EQ(box.caption, "rur.rorov Synchronisation");
        EXPECT_EQ(box.text.rfind(language.start + journal_, 0), 0u) << box.text;
        EXPECT_EQ(namesIn(journal_).size(), 3u);
        for (const std::string& name : namesIn(journal_))
            std::filesystem::remove(journal_ + name);
    }
    EXPECT_EQ(Database(server_).scalar("SELECT count(*) FROM ops"), 6);
}


// A refused file that the folder of set-aside files does not take (here a folder this account
// may not write) stays in the Sync folder, and the end box says so with the folder and the
// cause, in the system's language; pictured in German and English.
TEST_F(SyncWindowTest, ARefusedFileThatCannotBeSetAsideIsToldInTheEndBox)
{
    const struct {
        const char* locale;
        const char* suffix;
        const char* start;
        const char* afterFolder;
    } languages[] = {
        {"de_DE.UTF-8", "de", "1 abgelehnte Datei konnte nicht im Ordner ", " zurückgelegt werden: "},
        {"en_US.UTF-8", "en", "1 refused file could not be set aside in the folder ", ": "},
    };
    const std::string rejected = journal_ + "rejected/";
    ASSERT_EQ(::mkdir(rejected.c_str(), 0500), 0);
    for (const auto& language : languages) {
        SCOPED_TRACE(language.suffix);
        ::setenv("LANG", language.locale, 1);
        writeFile(journal_ + "SQL00001.TMP", "pragma foreign_keys = off");
        formstest::ShownBox box;
        {
            journaltest::ObeyFilePermissions obey;
            auto sync = std::make_unique<Sync>(std::vector<std::string>{});
            box = formstest::pictureOfNextMessageBox("sync_notsetaside_box_" + std::string(language.suffix), [&] {
                ASSERT_TRUE(sync->Create());
                ASSERT_TRUE(pumpUntil([&] { return !sync->IsCreated(); }));
            });
            sync.reset();
        }
        EXPECT_EQ(box.caption, "rur.rorov Synchronisation");
        EXPECT_EQ(box.text.rfind(language.start + rejected + language.afterFolder, 0), 0u) << box.text;
        EXPECT_NE(box.text.find(journal_), std::string::npos) << box.text;
        EXPECT_EQ(namesIn(journal_), (std::vector<std::string>{"SQL00001.TMP", "rejected"}));
        EXPECT_TRUE(namesIn(rejected).empty());
    }
}

}  // namespace

namespace {

// The boxes of a schema statement refused and of another account's changes waiting, in the
// system's language; pictured in German and English.
TEST_F(SyncWindowTest, RefusedSchemaChangeAndAnotherAccountsChangesAreToldInTheSystemsLanguage)
{
    const struct {
        const char* locale;
        const char* suffix;
        const char* refused;
        const char* waiting;
        const char* takenAlong;
    } languages[] = {
        {"de_DE.UTF-8", "de", "1 \xC3\x84nderung h\xC3\xA4tte den Aufbau der Serverdatenbank",
         "1 \xC3\x84nderung des Benutzerkontos 47002 wartet im Ordner ",
         "Die \xC3\x9C" "bertragung von 47002 nimmt sie mit."},
        {"en_US.UTF-8", "en", "1 change would have altered the structure of the server database",
         "1 change of the account 47002 waits in the folder ", "The upload of 47002 takes it along."},
    };
    const bool root = ::geteuid() == 0;
    for (const auto& language : languages) {
        SCOPED_TRACE(language.suffix);
        ::setenv("LANG", language.locale, 1);
        const auto runShowing = [this](const std::string& picture) {
            auto sync = std::make_unique<Sync>(std::vector<std::string>{});
            return formstest::pictureOfNextMessageBox(picture, [&] {
                ASSERT_TRUE(sync->Create());
                ASSERT_TRUE(pumpUntil([&] { return !sync->IsCreated(); }));
            });
        };
        writeFile(journal_ + "SQL00001.TMP", "drop table ops");
        const formstest::ShownBox refused = runShowing("sync_schema_box_" + std::string(language.suffix));
        EXPECT_NE(refused.text.find(language.refused), std::string::npos) << refused.text;
        std::filesystem::remove_all(journal_ + "rejected");
        if (!root)
            continue;  // a file of another account needs the tests to run as root
        // A journal folder the installation's group shares, with a change another account's
        // earlier version wrote for that account alone.
        ASSERT_EQ(::chown(journal_.c_str(), 0, 47000), 0);
        ASSERT_EQ(::chmod(journal_.c_str(), 02770), 0);
        writeFile(journal_ + "SQL00001.TMP", "insert into ops values (1)");
        ASSERT_EQ(::chown((journal_ + "SQL00001.TMP").c_str(), 47002, 47000), 0);
        ASSERT_EQ(::chmod((journal_ + "SQL00001.TMP").c_str(), 0600), 0);
        writeFile(journal_ + "SQL00002.TMP", "insert into ops values (2)");
        const formstest::ShownBox waiting = runShowing("sync_otheraccount_box_" + std::string(language.suffix));
        EXPECT_EQ(waiting.text.rfind(language.waiting + journal_, 0), 0u) << waiting.text;
        EXPECT_NE(waiting.text.find(language.takenAlong), std::string::npos) << waiting.text;
        ASSERT_EQ(::chmod(journal_.c_str(), 0700), 0);
        EXPECT_EQ(namesIn(journal_), (std::vector<std::string>{"SQL00001.TMP", "SQL00002.TMP"}));
        for (const std::string& name : namesIn(journal_))
            std::filesystem::remove(journal_ + name);
    }
    EXPECT_EQ(Database(server_).scalar("SELECT count(*) FROM ops"), 0);
}

// Refused files of several causes (a pragma, a raise of another client number's id mark, a new
// address with an id of another client's range, a file
// of two statements, a statement the server refuses) give no box each: the run ends with one box
// that counts every cause, in the system's language; pictured in German and English.
TEST_F(SyncWindowTest, RefusedFilesOfEveryCauseAreCountedInOneEndBoxInTheSystemsLanguage)
{
    win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov").setText("SyncClientId", "2");
    const struct {
        const char* locale;
        const char* suffix;
        std::vector<std::string> lines;
    } languages[] = {
        {"de_DE.UTF-8", "de",
         {"5 Dateien wurden nicht übertragen und im Ordner ", "1 Änderung wurde von der Serverdatenbank abgelehnt.",
          "1 Änderung war eine Anweisung, die eine Änderungsdatei nicht enthalten darf",
          "als der dieses PCs (2) verändert und wurde abgelehnt.",
          "1 Änderung hätte einem Datensatz eine Nummer außerhalb des Nummernbereichs der Client-Nummer 2 "
          "gegeben und wurde abgelehnt.",
          "1 Datei enthielt nicht genau eine Anweisung und wurde nicht ausgeführt."}},
        {"en_US.UTF-8", "en",
         {"5 files were not uploaded and have been set aside in the folder ",
          "1 change was refused by the server database.", "1 change was a statement no change file may hold",
          "than this PC's (2) and was refused.",
          "1 change would have given a record a number outside the range of numbers of the client number 2 "
          "and was refused.",
          "1 file did not hold exactly one statement and was not run."}},
    };
    // The marks name the addresses' ids, so a new address takes an id of client 2's range.
    Database(server_).exec("CREATE TABLE address (addressid INTEGER PRIMARY KEY, companyname TEXT);"
                           "CREATE TABLE rur_id_mark (client INTEGER NOT NULL, id_column TEXT NOT NULL, "
                           "mark INTEGER NOT NULL, PRIMARY KEY (client, id_column));"
                           "INSERT INTO rur_id_mark VALUES (2, 'address.addressid', 33554500)");
    for (const auto& language : languages) {
        SCOPED_TRACE(language.suffix);
        ::setenv("LANG", language.locale, 1);
        writeFile(journal_ + "SQL00001.TMP", "pragma foreign_keys = off");
        writeFile(journal_ + "SQL00002.TMP",
                  "insert into rur_id_mark (client, id_column, mark) values (3, 'address.addressid', 67108863) "
                  "on conflict (client, id_column) do update set mark = max(mark, excluded.mark)");
        writeFile(journal_ + "SQL00003.TMP", "insert into ops values (1); insert into ops values (2)");
        writeFile(journal_ + "SQL00004.TMP", "insert into no_such_table values (1)");
        writeFile(journal_ + "SQL00005.TMP", "insert into ops values (3)");
        writeFile(journal_ + "SQL00006.TMP", "insert into address values (50331700, 'of client 3')");
        auto sync = std::make_unique<Sync>(std::vector<std::string>{});
        const formstest::ShownBox box =
            formstest::pictureOfNextMessageBox("sync_causes_box_" + std::string(language.suffix), [&] {
                ASSERT_TRUE(sync->Create());
                ASSERT_TRUE(pumpUntil([&] { return !sync->IsCreated(); }));
            });
        sync.reset();
        EXPECT_EQ(box.caption, "rur.rorov Synchronisation");
        EXPECT_EQ(box.text.rfind(language.lines.front() + journal_ + "rejected/", 0), 0u) << box.text;
        for (const std::string& line : language.lines)
            EXPECT_NE(box.text.find(line), std::string::npos) << line << "\n" << box.text;
        EXPECT_EQ(namesIn(journal_ + "rejected").size(), 5u);
        std::filesystem::remove_all(journal_ + "rejected");
    }
    Database server(server_);
    EXPECT_EQ(server.scalar("SELECT count(*) FROM ops"), 2);
    EXPECT_EQ(server.rows("SELECT client FROM rur_id_mark"), std::vector<std::string>{"2"});
    EXPECT_EQ(server.scalar("SELECT count(*) FROM address"), 0);
}

}  // namespace

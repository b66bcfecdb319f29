// The server-file busy dialog, offscreen: its elapsed-time texts, the automatic retry that
// copies the server file once it can be read, the refusal while journal files wait, the two
// buttons, and the give-up after the last try, which must not read as a successful copy. A try
// waits for no lock of the server file, and the local file is never replaced while another
// program of the installation has it open.
#include "syncctl/sync_busy.h"
#include "syncctl/sync_busy_text.h"

#include "base/journal/sql_journal.h"

#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wprogramfont.h"
#include "tests/support/hang_bound.h"
#include "tests/support/temp_dir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QWidget>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void makeDatabase(const std::string& path, const std::string& name)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string sql = "CREATE TABLE T (NAME TEXT); INSERT INTO T VALUES ('" + name + "');";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

std::string nameIn(const std::string& path)
{
    sqlite3* db = nullptr;
    std::string name = "<none>";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT NAME FROM T", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return name;
}

// SQLite's waits for a lock, as its busy handler asks its file system layer to sleep them: a layer
// over the default one that adds up what is asked and returns at once, so no test waits.
class SleepRecorder {
public:
    SleepRecorder()
    {
        base_ = sqlite3_vfs_find(nullptr);
        layer_ = *base_;  // its own data stays: the default layer's files need it
        layer_.zName = "sleep-recorder";
        layer_.xSleep = [](sqlite3_vfs*, int microseconds) {
            askedUs_ += microseconds;
            return microseconds;
        };
        askedUs_ = 0;
        sqlite3_vfs_register(&layer_, 1);
    }
    ~SleepRecorder()
    {
        sqlite3_vfs_unregister(&layer_);
        sqlite3_vfs_register(base_, 1);
    }
    long long askedMs() const { return askedUs_ / 1000; }

private:
    static inline long long askedUs_ = 0;
    sqlite3_vfs* base_ = nullptr;
    sqlite3_vfs layer_ {};
};

class SyncBusyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = temp_.path();
        std::filesystem::create_directories(dir_ + "Sync");
        makeDatabase(local(), "local");
        EnsureGuiApplication();
        TestDriver::Reset();
        dialog_.local_file = local();
        dialog_.server_file = server();
        dialog_.journal_directory = dir_ + "Sync";
        dialog_.first_interval_ms = 10;
        dialog_.retry_interval_ms = 10;
    }
    void TearDown() override
    {
        TestDriver::Reset();
    }

    std::string local() const { return dir_ + "local.DB"; }
    std::string server() const { return dir_ + "server.DB"; }

    // Runs the dialog; `each` is called between event rounds until the dialog ended by itself.
    int run(std::function<void(SyncBusy&)> each = {})
    {
        TestDriver::QueueDialogScript([this, each](WDialog* dialog) {
            QElapsedTimer clock;
            clock.start();
            // The limit only ends a dialog that never ends; a loaded machine may take its time.
            while (dialog->GetEndValue() == 0 && clock.elapsed() < testsupport::kHangBoundMs) {
                if (each)
                    each(dialog_);
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
        });
        return dialog_.Create();
    }

    testsupport::TempDir temp_;
    std::string dir_;
    SyncBusy dialog_;
};

TEST(SyncBusyTextTest, ElapsedTimeInBothLanguages)
{
    struct Case {
        double days;
        const char* english;
        const char* german;
    };
    const Case cases[] = {
        {0.0, " unknown time", " unbekannter Zeit"},
        {-2.0, " unknown time", " unbekannter Zeit"},
        {0.5, "12:00 hours:minutes", "12:00 Stunden:Minuten"},
        {0.01, "00:14 hours:minutes", "00:14 Stunden:Minuten"},
        {3.7, "3 days", "3 Tagen"},
        {1.2, "1 day", "1 Tag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(syncctl::FormatElapsed(c.days, 9), c.english);
        EXPECT_EQ(syncctl::FormatElapsed(c.days, 7), c.german);
    }
    EXPECT_NE(syncctl::BusyText(3.7, 9).find("The last synchronization was 3 days ago\r\n"), std::string::npos);
    EXPECT_NE(syncctl::BusyText(3.7, 7).find("Die letzte Synchronisation war vor 3 Tagen \r\n"), std::string::npos);
}

TEST_F(SyncBusyTest, CopiesTheServerFileOnTheTickItBecomesReadable)
{
    // The server file appears once two ticks have failed (a busy machine may run more ticks
    // before the test looks again; the copy must come with the first tick after that).
    int triesWithoutFile = 0;
    const int result = run([this, &triesWithoutFile](SyncBusy& dialog) {
        if (dialog.GetTries() >= 2 && !std::filesystem::exists(server())) {
            triesWithoutFile = dialog.GetTries();
            makeDatabase(server(), "server");
        }
    });
    EXPECT_EQ(result, SyncBusy::Copied);
    EXPECT_GE(triesWithoutFile, 2);
    EXPECT_EQ(dialog_.GetTries(), triesWithoutFile + 1);
    EXPECT_EQ(nameIn(local()), "server");
}

TEST_F(SyncBusyTest, WaitingJournalFilesEndTheWaitWithoutTouchingTheLocalFile)
{
    makeDatabase(server(), "server");
    std::ofstream(dir_ + "Sync/SQL00001.TMP") << "update t set name = 'x'";
    const std::string before = readFile(local());
    EXPECT_EQ(run(), SyncBusy::Ignore);
    EXPECT_EQ(dialog_.GetTries(), 1);
    EXPECT_EQ(readFile(local()), before);
}

TEST_F(SyncBusyTest, ButtonsEndWithRetryAndIgnore)
{
    struct Case {
        const char* button;
        int result;
    };
    for (const Case c : {Case{"btn_syncbusy_retry", SyncBusy::Retry}, Case{"btn_syncbusy_ignore", SyncBusy::Ignore}}) {
        SCOPED_TRACE(c.button);
        dialog_.retry_interval_ms = 50;  // the server file stays missing: only the button ends it
        const int result = run([&c](SyncBusy& dialog) {
            if (dialog.GetTries() >= 2 && dialog.GetEndValue() == 0)
                TestDriver::Click(dialog.FindControl(c.button));
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(nameIn(local()), "local");
    }
}

// Both texts fit their boxes whole, in both font sizes: nothing runs past the box's end.
TEST_F(SyncBusyTest, BothTextsFitTheirBoxes)
{
    for (const int size : {8, 10}) {
        SetProgramFontSize(size);
        SyncBusy dialog;
        dialog.local_file = local();
        dialog.server_file = server();
        dialog.journal_directory = dir_ + "Sync";
        dialog.days_since_download = 12.0;
        dialog.first_interval_ms = 10;
        dialog.retry_interval_ms = 50;
        std::vector<int> overflow;
        TestDriver::QueueDialogScript([&overflow, size](WDialog* shown) {
            ProcessPendingEvents();
            for (const char* name : {"tb_syncbusy_english", "tb_syncbusy_german"}) {
                auto* box = qobject_cast<QPlainTextEdit*>(shown->FindControl(name)->GetWidget());
                ASSERT_NE(box, nullptr) << name;
                QTextCursor end(box->document());
                end.movePosition(QTextCursor::End);
                // How far the text's last line reaches past the box's bottom edge (0 when it fits).
                overflow.push_back(std::max(0, box->cursorRect(end).bottom() - box->viewport()->height()));
            }
            if (const char* shot = std::getenv("RUR_SCREENSHOT_PREFIX"))
                shown->GetWidget()->grab().save(QString::fromUtf8(shot) + QString::number(size) + ".png");
            TestDriver::Click(shown->FindControl("btn_syncbusy_ignore"));
        });
        EXPECT_EQ(dialog.Create(), SyncBusy::Ignore);
        EXPECT_EQ(overflow, (std::vector<int>{0, 0})) << "font size " << size;
    }
    SetProgramFontSize(8);
}

TEST_F(SyncBusyTest, GivesUpAfterTheLastTryWithAResultOfItsOwn)
{
    dialog_.max_tries = 5;
    const std::string before = readFile(local());
    const int result = run();
    EXPECT_EQ(result, SyncBusy::GaveUp);
    EXPECT_NE(result, SyncBusy::Copied);
    EXPECT_EQ(dialog_.GetTries(), 6) << "the tick after the last try gives up";
    EXPECT_EQ(readFile(local()), before);
}

// The server file is locked by a writer for the whole dialog: every try fails at once, without a
// wait for the lock, so the 31 tries take 31 ticks and nothing else.
TEST_F(SyncBusyTest, ATryWaitsForNoLockOfTheServerFile)
{
    makeDatabase(server(), "server");
    SleepRecorder sleeps;
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(server().c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    dialog_.first_interval_ms = 0;
    dialog_.retry_interval_ms = 0;
    const std::string before = readFile(local());
    const int result = run();
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    EXPECT_EQ(result, SyncBusy::GaveUp);
    EXPECT_EQ(dialog_.GetTries(), 31);
    EXPECT_EQ(sleeps.askedMs(), 0) << "the tries waited for the lock";
    EXPECT_EQ(readFile(local()), before);
}

// Another program of the installation holds the writers' lock (a main program holds it from its
// start to its end): the dialog's try leaves the local file as it is and ends the dialog so.
TEST_F(SyncBusyTest, AnotherProgramOfTheInstallationKeepsTheLocalFile)
{
    makeDatabase(server(), "server");
    journal::SqlJournal otherProgram(dir_ + "Sync");
    ASSERT_TRUE(otherProgram.holdWriters());
    journal::SqlJournal thisProgram(dir_ + "Sync");
    ASSERT_TRUE(thisProgram.holdWriters());
    dialog_.journal = &thisProgram;
    EXPECT_EQ(run(), SyncBusy::OpenElsewhere);
    EXPECT_EQ(dialog_.GetTries(), 1);
    EXPECT_EQ(nameIn(local()), "local");
    EXPECT_EQ(thisProgram.writersHold(), journal::WriterLock::Hold::Shared);
}

}  // namespace

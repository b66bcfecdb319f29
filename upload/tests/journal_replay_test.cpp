// The journal replay on a real server database file: order, deletion, the rejected folder,
// files that must never run, exactly-once application, stops that keep the journal, the
// secondary journal and the cooperative stop of a running statement.
#include "upload/journal_replay.h"

#include "upload_fixture.h"
#include "base/journal/batch_record.h"
#include "base/journal/tests/cut_batch.h"
#include "base/journal/tests/journal_test_support.h"
#include "platform/secret/digest.h"
#include "platform/win/tests/busy_threads.h"
#include "platform/win/tests/manual_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <grp.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::string_literals;
using uploadtest::Database;
using uploadtest::exists;
using uploadtest::LogLines;
using uploadtest::namesIn;
using uploadtest::readFile;
using uploadtest::TempDir;
using uploadtest::writeFile;

constexpr std::time_t kBase = 1700000000;

class JournalReplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uploadtest::useSystemFolders(dir_);
        journal_ = dir_.sub("program/Sync");
        serverPath_ = dir_.sub("server") + "server.db";
        Database server(serverPath_);
        server.exec(
            "CREATE TABLE address (addressid INTEGER PRIMARY KEY, companyname TEXT);"
            "CREATE TABLE person (personid INTEGER PRIMARY KEY,"
            " addressid INTEGER NOT NULL REFERENCES address(addressid));"
            "CREATE TABLE ops (n INTEGER);"
            "CREATE TABLE seq (k INTEGER PRIMARY KEY AUTOINCREMENT, v TEXT);");
        uploadtest::registerDataSource("DARedavaduserver", serverPath_);
    }

    upload::ReplaySettings settings() const
    {
        upload::ReplaySettings s;
        s.journalDirectory = journal_;
        s.dataSource = "DARedavaduserver";
        return s;
    }

    upload::ReplayHost host()
    {
        upload::ReplayHost h;
        h.log = log_.function();
        h.messageBox = [this](const std::string& text) { boxes_.push_back(text); };
        h.text = [](const std::string& tag) {
            if (tag == "sync_deleteerror" || tag == "sync_deleteerror_one")
                return "%1 not deleted in %2"s;
            if (tag == "sync_setaside" || tag == "sync_setaside_one")
                return "%1 set aside in %2"s;
            if (tag == "sync_deletedmeanwhile" || tag == "sync_deletedmeanwhile_one")
                return "%1 deleted meanwhile"s;
            if (tag == "sync_ownergone" || tag == "sync_ownergone_one")
                return "%1 owner gone"s;
            if (tag == "sync_serverrefused" || tag == "sync_serverrefused_one")
                return "%1 refused by the server"s;
            if (tag == "sync_forbidden" || tag == "sync_forbidden_one")
                return "%1 not allowed"s;
            if (tag == "sync_markotherclient" || tag == "sync_markotherclient_one")
                return "%1 marks of others than %2"s;
            if (tag == "sync_stopped")
                return "stopped: %1 | %2"s;
            if (tag == "sync_stop_waiting" || tag == "sync_stop_waiting_one")
                return "%1 wait"s;
            if (tag.rfind("sync_stop_", 0) == 0)
                return "<" + tag + "> %1";
            return "<" + tag + ">";
        };
        return h;
    }

    // Runs one whole replay with the settings; returns the engine's counters for checks.
    struct Result {
        bool applied;
        std::uint32_t found, done, setAside;
    };
    Result replay(const upload::ReplaySettings& s)
    {
        upload::JournalReplay engine(s, host());
        engine.SynchronizeThread();
        return {engine.applied(), engine.filesFound(), engine.filesDone(), engine.setAsideCount()};
    }
    Result replay() { return replay(settings()); }

    void journal(const std::string& name, std::string_view statement, std::time_t when = kBase)
    {
        writeFile(journal_ + name, statement, when);
    }

    std::vector<std::string> seq()
    {
        Database server(serverPath_);
        return server.rows("SELECT v FROM seq ORDER BY k");
    }

    TempDir dir_;
    std::string journal_;
    std::string serverPath_;
    LogLines log_;
    std::vector<std::string> boxes_;
};

TEST_F(JournalReplayTest, AppliesFilesInCounterOrderAndDeletesEach)
{
    // Last-write times disagree with the counters; the counters are the commit order.
    journal("SQL00003.TMP", "insert into seq (v) values ('third')", kBase);
    journal("SQL00001.TMP", "insert into seq (v) values ('first')", kBase + 300);
    journal("SQL00002.TMP", "insert into seq (v) values ('second')", kBase + 200);
    journal("SQLFFFFF.TMP", "insert into seq (v) values ('fffff')", kBase + 50);
    journal("SQL100000.TMP", "insert into seq (v) values ('100000')", kBase - 10);
    journal("SQL100001.TMP", "insert into seq (v) values ('zero byte ends it')\0; delete from seq"s, kBase);
    journal("SQL100002.TMP", R"(insert into seq (v) values ('O\x27Neil; Ltd'))", kBase);

    const Result result = replay();
    EXPECT_EQ(seq(), (std::vector<std::string>{"first", "second", "third", "fffff", "100000", "zero byte ends it",
                                               "O'Neil; Ltd"}));
    EXPECT_TRUE(result.applied);
    EXPECT_EQ(result.found, 7u);
    EXPECT_EQ(result.done, 7u);
    EXPECT_EQ(result.setAside, 0u);
    EXPECT_TRUE(namesIn(journal_).empty());
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(log_.levelOf("Sync::SynchronizeThread - thread started"), 4);
    EXPECT_EQ(log_.levelOf("Sync::SynchronizeThread - thread ended"), 4);
    // Every record of the ledger belonged to files that are gone now, so the run leaves it empty.
    Database server(serverPath_);
    EXPECT_EQ(server.scalar("SELECT count(*) FROM rur_sync_batch"), 0);
}

TEST_F(JournalReplayTest, SmallBatchesGiveTheSameResult)
{
    for (int i = 1; i <= 25; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "SQL%05X.TMP", i);
        journal(name, "insert into seq (v) values ('" + std::to_string(i) + "')");
    }
    upload::ReplaySettings s = settings();
    s.batchFiles = 4;
    EXPECT_TRUE(replay(s).applied);
    const std::vector<std::string> rows = seq();
    ASSERT_EQ(rows.size(), 25u);
    for (int i = 1; i <= 25; ++i)
        EXPECT_EQ(rows[i - 1], std::to_string(i));
}

TEST_F(JournalReplayTest, RefusedStatementsAreSetAsideAsWarningOrError)
{
    Database(serverPath_).exec("INSERT INTO address VALUES (1, 'existing')");
    // The log masks values as the main program's does: all of an insert without column names.
    // A row under an address the server no longer has is counted with the records deleted meanwhile.
    const struct {
        const char* statement;
        bool warning;
        const char* logged;
        bool underDeleted = false;
    } cases[] = {
        {"insert into address values (1, 'duplicate key')", true, "insert into address values ('***', '***')"},
        {"insert into person values (1, 999)", true, "insert into person values ('***', '***')", true},
        {"insert into address values (2, 'x'", false, "insert into address values ('***', '***'"},  // syntax
        {"update no_such_table set a = 1", false, "update no_such_table set a = 1"},
        {"insert into person (personid) values (5)", false, "insert into person (personid) values (5)"},  // NOT NULL
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        log_.clear();
        boxes_.clear();
        journal("SQL00001.TMP", c.statement);
        journal("SQL00002.TMP", "insert into seq (v) values ('after')");
        const Result result = replay();

        EXPECT_TRUE(result.applied);  // the statement after the refused one ran
        EXPECT_EQ(result.setAside, 1u);
        EXPECT_TRUE(namesIn(journal_) == std::vector<std::string>{"rejected"});
        EXPECT_EQ(readFile(journal_ + "rejected/SQL00001.TMP"), c.statement);
        EXPECT_EQ(log_.levelOf("Sync::SynchronizeFile - sql = "s + c.logged), 4);
        if (c.warning) {
            EXPECT_EQ(log_.levelOf("Sync::SynchronizeFile - sync warning: "s + c.logged), 2);
            EXPECT_EQ(log_.count("sync error"), 0);
        } else {
            EXPECT_EQ(log_.levelOf("Sync::SynchronizeFile - sync error: "s + c.logged), 1);
        }
        EXPECT_EQ(log_.levelOf("Sync::LogDbErrorMessage - error 1: ErrorCode = -1, FunctionCode = "), 1);
        EXPECT_EQ(log_.levelOf("Sync::LogDbErrorMessage - error 1: SQL-State = "), 1);
        // No box of its own: one at the end, with the cause.
        EXPECT_EQ(boxes_, std::vector<std::string>{"1 set aside in " + journal_ + "rejected/\r\n\r\n" +
                                                   (c.underDeleted ? "1 deleted meanwhile" : "1 refused by the server")});
        std::filesystem::remove_all(journal_ + "rejected");
        Database(serverPath_).exec("DELETE FROM seq");
    }
}

TEST_F(JournalReplayTest, FailedStatementsAreLoggedWithTheirSecretsMasked)
{
    Database(serverPath_).exec("CREATE TABLE kontaktuser (userid INTEGER PRIMARY KEY, password TEXT)");
    const struct {
        std::string statement;
        std::string secret;
        std::string logged;
    } cases[] = {
        {"update kontaktuser set password = 'pbkdf2-sha256$600000$c2FsdA$aGFzaA' where nosuch = 1",
         "pbkdf2-sha256$600000$c2FsdA$aGFzaA", "update kontaktuser set password = '***' where nosuch = 1"},
        // the server's error text names the value itself
        {"update kontaktuser set password = pbkdf2hashwithoutquotes where userid = 1", "pbkdf2hashwithoutquotes",
         "update kontaktuser set password = '***' where userid = 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        log_.clear();
        journal("SQL00001.TMP", c.statement);
        EXPECT_EQ(replay().setAside, 1u);
        EXPECT_EQ(readFile(journal_ + "rejected/SQL00001.TMP"), c.statement);  // the file keeps it
        EXPECT_EQ(log_.levelOf("Sync::SynchronizeFile - sql = " + c.logged), 4);
        EXPECT_EQ(log_.levelOf("Sync::SynchronizeFile - sync error: " + c.logged), 1);
        EXPECT_EQ(log_.levelOf("Sync::LogDbErrorMessage - error 1: ErrorCode = -1"), 1);
        EXPECT_EQ(log_.all().find(c.secret), std::string::npos) << log_.all();
        std::filesystem::remove_all(journal_ + "rejected");
    }
}

TEST_F(JournalReplayTest, RunWhereEveryStatementFailsAppliesNothing)
{
    journal("SQL00001.TMP", "update no_such_table set a = 1");
    const Result result = replay();
    EXPECT_FALSE(result.applied);
    EXPECT_EQ(result.setAside, 1u);
}

TEST_F(JournalReplayTest, EmptyFileIsDeletedAndTheReplayGoesOn)
{
    journal("SQL00001.TMP", "");
    journal("SQL00002.TMP", "insert into seq (v) values ('after')");
    const Result result = replay();
    EXPECT_EQ(seq(), std::vector<std::string>{"after"});
    EXPECT_TRUE(namesIn(journal_).empty());
    EXPECT_EQ(result.setAside, 0u);
    EXPECT_EQ(log_.levelOf("Sync::SynchronizeFile - Filename = " + journal_ + "SQL00001.TMP"), 1);
    EXPECT_EQ(log_.levelOf("Sync::SynchronizeFile - invalid file, file size = 0"), 1);
}

// Applied files that cannot be deleted (a Sync folder without the right to delete) are told in
// one box with their count and folder, however many they are; the next run deletes them
// without applying them again.
TEST_F(JournalReplayTest, FilesThatCannotBeDeletedAreToldInOneBox)
{
    for (int i = 1; i <= 6; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "SQL%05X.TMP", i);
        journal(name, "insert into seq (v) values ('" + std::to_string(i) + "')");
    }
    ASSERT_EQ(::chmod(journal_.c_str(), 0500), 0);
    {
        journaltest::ObeyFilePermissions obey;
        replay();
    }
    ASSERT_EQ(::chmod(journal_.c_str(), 0700), 0);
    EXPECT_EQ(seq().size(), 6u);
    EXPECT_EQ(namesIn(journal_).size(), 6u);
    EXPECT_EQ(boxes_, std::vector<std::string>{"6 not deleted in " + journal_});
    EXPECT_EQ(log_.levelOf("Sync::SynchronizeThread - 6 file(s) could not be deleted in " + journal_), 1);

    boxes_.clear();
    replay();
    EXPECT_EQ(seq().size(), 6u);
    EXPECT_TRUE(namesIn(journal_).empty());
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(JournalReplayTest, FilesThatAreNoSingleStatementOfTheUserAreSetAsideUnrun)
{
    writeFile(dir_.path() + "outside.sql", "insert into seq (v) values ('through a link')");
    ASSERT_EQ(::symlink((dir_.path() + "outside.sql").c_str(), (journal_ + "SQL00001.TMP").c_str()), 0);
    journal("SQL00002.TMP", "insert into seq (v) values ('one'); insert into seq (v) values ('two')");
    journal("SQL00003.TMP", "-- nothing but a comment");
    journal("SQLXYZ.TMP", "insert into seq (v) values ('bad name')");
    journal("SQL00004.TMP.orig", "insert into seq (v) values ('bad suffix')");
    journal("SQL00005.TMP", "insert into seq (v) values ('the only good one')");
    // A file of another user is checked on the descriptor the replay reads it through: it is
    // left where it is for that user's upload.
    bool checksOwner = false;
    if (::geteuid() == 0) {
        journal("SQL00006.TMP", "insert into seq (v) values ('of another user')");
        checksOwner = ::chown((journal_ + "SQL00006.TMP").c_str(), 65534, 65534) == 0;
    }

    const Result result = replay();
    EXPECT_EQ(seq(), std::vector<std::string>{"the only good one"});
    EXPECT_EQ(result.setAside, 5u);
    EXPECT_EQ(result.found, 6u) << "another user's file is no change of this upload";
    EXPECT_EQ(namesIn(journal_ + "rejected"),
              (std::vector<std::string>{"SQL00001.TMP", "SQL00002.TMP", "SQL00003.TMP", "SQL00004.TMP.orig",
                                        "SQLXYZ.TMP"}));
    EXPECT_EQ(exists(journal_ + "SQL00006.TMP"), checksOwner);
    EXPECT_EQ(log_.count("file of another account, left for that account's upload"), checksOwner ? 1 : 0);
    EXPECT_TRUE(exists(dir_.path() + "outside.sql"));  // the link moved, its target untouched
    EXPECT_EQ(log_.count("set aside (not a regular file)"), 1);
    EXPECT_EQ(log_.count("set aside (not one statement)"), 2);
    EXPECT_EQ(log_.count("set aside (not a journal file name)"), 2);
}

// Statements no journal holds are set aside unrun, logged with the rule they break and counted
// under their cause in the one box at the end; the statement after them runs.
TEST_F(JournalReplayTest, StatementsThatWouldReachBeyondOneChangeAreRefused)
{
    const std::string other = dir_.path() + "other.db";
    const char* const ledger = "it reaches the upload's table of applied files";
    const char* const schema = "it would change the schema of the server database";
    const char* const transaction = "it controls the server's transaction";
    const char* const attach = "it attaches or detaches a database file";
    const char* const pragma = "it runs a pragma";
    const char* const vacuum = "it would rebuild the server database (vacuum)";
    const struct {
        std::string statement;
        const char* rule;  // null: refused by the server itself
    } cases[] = {
        {"attach database '" + other + "' as other", attach},
        {"detach database temp", attach},
        // The former ledger is gone once a run took it over: the server knows no such table.
        {"delete from rur_sync_applied", nullptr},
        {"drop table rur_sync_applied", nullptr},
        {"insert into seq (v) values ((select count(*) from rur_sync_applied))", nullptr},
        {"delete from rur_sync_batch", ledger},
        {"drop table rur_sync_batch", schema},
        // reading the ledger is refused as well, in a subquery or a join
        {"insert into seq (v) values ((select count(*) from rur_sync_batch))", ledger},
        {"insert into seq (v) select 'x' from seq left join RUR_SYNC_BATCH on 1 union all select 'y'", ledger},
        {"insert into seq (v) select files from Rur_Sync_Batch", ledger},
        // the replay's own statements, word for word, get no rights of theirs
        {"SELECT batch_id, files FROM rur_sync_batch", ledger},
        {"DELETE FROM rur_sync_batch WHERE batch_id = 1", ledger},
        {"SAVEPOINT journal_file", transaction},
        {"RELEASE journal_file", transaction},
        {"pragma foreign_keys = off", pragma},
        {"commit", transaction},
        {"begin", transaction},
        {"savepoint s", transaction},
        {"vacuum", vacuum},
        {"-- tidy\n Vacuum main", vacuum},
        {"vacuum into '" + other + "'", vacuum},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        log_.clear();
        boxes_.clear();
        journal("SQL00001.TMP", c.statement);
        journal("SQL00002.TMP", "insert into seq (v) values ('after')");
        upload::JournalReplay engine(settings(), host());
        engine.SynchronizeThread();
        const upload::SetAsideCause cause = !c.rule        ? upload::SetAsideCause::ServerRefused
                                            : c.rule == schema ? upload::SetAsideCause::BeyondRows
                                                               : upload::SetAsideCause::NotAllowed;
        const std::string rule = c.rule ? c.rule : "statement failed on the server";
        EXPECT_EQ(engine.setAsideCount(), 1u);
        EXPECT_EQ(engine.setAsideCount(cause), 1u);
        EXPECT_EQ(log_.count("sync error: " + c.statement), 1);
        EXPECT_EQ(log_.count("Sync::SynchronizeFile - statement refused: " + rule), c.rule ? 1 : 0);
        EXPECT_EQ(log_.levelOf("Sync::SynchronizeFile - file set aside (" + rule + "): " + journal_ +
                               "rejected/SQL00001.TMP"),
                  2);
        const char* const counted = cause == upload::SetAsideCause::NotAllowed   ? "1 not allowed"
                                    : cause == upload::SetAsideCause::BeyondRows ? "<sync_notallowed_one>"
                                                                                 : "1 refused by the server";
        EXPECT_EQ(boxes_, std::vector<std::string>{"1 set aside in " + journal_ + "rejected/\r\n\r\n" + counted});
        EXPECT_EQ(seq(), std::vector<std::string>{"after"});
        EXPECT_FALSE(exists(other));
        Database(serverPath_).exec("DELETE FROM seq");
        std::filesystem::remove_all(journal_ + "rejected");
    }
}

// The journal may change the id marks of the uploading PC's client number alone: without a
// client number that has a range, even the main program's own raise is refused, counted as a
// mark of another client; with it, the raise runs.
TEST_F(JournalReplayTest, IdMarksChangeOnlyForTheClientNumberOfTheUploadingPC)
{
    const struct {
        int client;
        bool applied;
    } cases[] = {{0, false}, {-1, false}, {121, false}, {3, false}, {2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.client);
        boxes_.clear();
        Database(serverPath_).exec("DROP TABLE IF EXISTS rur_id_mark");
        journal("SQL00001.TMP", "insert into rur_id_mark (client, id_column, mark) values (2, 'address.addressid', "
                                "33554500) on conflict (client, id_column) do update set mark = max(mark, "
                                "excluded.mark)");
        upload::ReplaySettings s = settings();
        s.clientNumber = c.client;
        upload::JournalReplay engine(s, host());
        engine.SynchronizeThread();
        EXPECT_EQ(Database(serverPath_).rows("SELECT mark FROM rur_id_mark"),
                  c.applied ? std::vector<std::string>{"33554500"} : std::vector<std::string>{});
        EXPECT_EQ(engine.setAsideCount(upload::SetAsideCause::MarkOfOtherClient), c.applied ? 0u : 1u);
        EXPECT_EQ(boxes_, c.applied ? std::vector<std::string>{}
                                    : std::vector<std::string>{"1 set aside in " + journal_ +
                                                               "rejected/\r\n\r\n1 marks of others than " +
                                                               std::to_string(c.client)});
        std::filesystem::remove_all(journal_ + "rejected");
    }
}

// A new record is made only with an id of the uploading PC's range, in every column the marks
// name: whether the server knew the column's marks before the run or learnt them from a statement
// of it. Tables the marks do not name keep any number.
TEST_F(JournalReplayTest, NewRecordsAreMadeOnlyWithIdsOfTheUploadingPCsRange)
{
    Database(serverPath_).exec("CREATE TABLE rur_id_mark (client INTEGER NOT NULL, id_column TEXT NOT NULL, mark "
                               "INTEGER NOT NULL, PRIMARY KEY (client, id_column));"
                               "INSERT INTO rur_id_mark VALUES (3, 'person.personid', 50331710);");
    journal("SQL00001.TMP", "insert into rur_id_mark (client, id_column, mark) values (2, 'address.addressid', "
                            "33554500) on conflict (client, id_column) do update set mark = max(mark, excluded.mark)");
    journal("SQL00002.TMP", "insert into address (addressid, companyname) values (50331700, 'of client 3')");
    journal("SQL00003.TMP", "insert into address (addressid, companyname) values (33554433, 'of client 2')");
    journal("SQL00004.TMP", "insert into person (personid, addressid) values (50331701, 33554433)");
    journal("SQL00005.TMP", "insert into person (personid, addressid) values (33554434, 33554433)");
    journal("SQL00006.TMP", "insert into ops (n) values (50331700)");
    upload::ReplaySettings s = settings();
    s.clientNumber = 2;
    upload::JournalReplay engine(s, host());
    engine.SynchronizeThread();

    Database server(serverPath_);
    EXPECT_EQ(server.rows("SELECT addressid FROM address"), std::vector<std::string>{"33554433"});
    EXPECT_EQ(server.rows("SELECT personid FROM person"), std::vector<std::string>{"33554434"});
    EXPECT_EQ(server.rows("SELECT n FROM ops"), std::vector<std::string>{"50331700"});
    EXPECT_EQ(engine.setAsideCount(upload::SetAsideCause::IdOutOfRange), 2u);
    EXPECT_EQ(namesIn(journal_ + "rejected"), (std::vector<std::string>{"SQL00002.TMP", "SQL00004.TMP"}));
    EXPECT_EQ(boxes_, std::vector<std::string>{"2 set aside in " + journal_ + "rejected/\r\n\r\n<sync_idrange>"});
    EXPECT_EQ(log_.count("statement refused: it gives a record an id outside the id range of this PC's client "
                         "number"),
              2);
}

// An id of the addresses and persons is their table's INTEGER PRIMARY KEY, so SQLite reaches it
// under the column's name and under rowid, oid and _rowid_ alike, and by an insert, an upsert, a
// replace and an update with a from clause. Under every name and on every road an id is judged
// itself: an id of another PC's range is refused and counted, an id of the PC's own range goes
// through, and a change of another column leaves the id alone.
TEST_F(JournalReplayTest, RecordIdsAreJudgedUnderEveryNameSQLiteGivesThem)
{
    // The person stands under an address of its own, so that the address can move.
    const std::string own = "33554500", parent = "33554501", ownOther = "33554600", ofClient3 = "50331999";
    const struct Road {
        std::string table, key;
    } tables[] = {{"address", "addressid"}, {"person", "personid"}};
    for (const Road& t : tables) {
        std::string upperKey = t.key;
        for (char& c : upperKey)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (const std::string& name : {t.key, upperKey, "rowid"s, "oid"s, "_rowid_"s, "\"_ROWID_\""s}) {
            const std::string row = t.table == "address" ? "companyname" : "addressid";
            const std::string rowValue = t.table == "address" ? "'x'" : parent;
            const struct {
                std::string statement;
                bool refused;
            } cases[] = {
                {"update " + t.table + " set " + name + " = " + ofClient3 + " where " + t.key + " = " + own, true},
                {"update " + t.table + " set " + name + " = " + name + " + 16777216 where " + t.key + " = " + own,
                 true},
                {"update " + t.table + " set " + name + " = o.n from (select " + ofClient3 + " as n) as o where " +
                     t.key + " = " + own,
                 true},
                {"insert into " + t.table + " (" + name + ", " + row + ") values (" + own + ", " + rowValue +
                     ") on conflict do update set " + name + " = " + ofClient3,
                 true},
                {"insert into " + t.table + " (" + name + ", " + row + ") values (" + ofClient3 + ", " + rowValue +
                     ")",
                 true},
                {"replace into " + t.table + " (" + name + ", " + row + ") values (" + ofClient3 + ", " + rowValue +
                     ")",
                 true},
                {"update or replace " + t.table + " set " + name + " = " + ofClient3 + " where " + t.key + " = " +
                     own,
                 true},
                {"update " + t.table + " set " + name + " = " + ownOther + " where " + t.key + " = " + own, false},
                {"insert into " + t.table + " (" + name + ", " + row + ") values (" + ownOther + ", " + rowValue +
                     ")",
                 false},
            };
            for (const auto& c : cases) {
                SCOPED_TRACE(c.statement);
                boxes_.clear();
                std::filesystem::remove_all(journal_ + "rejected");
                Database(serverPath_).exec(
                    "DROP TABLE IF EXISTS rur_id_mark; DELETE FROM person; DELETE FROM address;"
                    "CREATE TABLE rur_id_mark (client INTEGER NOT NULL, id_column TEXT NOT NULL, mark "
                    "INTEGER NOT NULL, PRIMARY KEY (client, id_column));"
                    "INSERT INTO rur_id_mark VALUES (2, 'address.addressid', 33554700), "
                    "(2, 'person.personid', 33554700);"
                    "INSERT INTO address VALUES (" + own + ", 'own'), (" + parent + ", 'parent');"
                    "INSERT INTO person VALUES (" + own + ", " + parent + ");");
                const auto ids = [&] {
                    return Database(serverPath_).rows("SELECT " + t.key + " FROM " + t.table + " ORDER BY 1");
                };
                const std::vector<std::string> before = ids();
                journal("SQL00001.TMP", c.statement);
                upload::ReplaySettings s = settings();
                s.clientNumber = 2;
                upload::JournalReplay engine(s, host());
                engine.SynchronizeThread();
                const std::vector<std::string> after = ids();
                if (c.refused) {
                    EXPECT_EQ(after, before);
                    EXPECT_EQ(engine.setAsideCount(upload::SetAsideCause::IdOutOfRange), 1u);
                    EXPECT_EQ(namesIn(journal_ + "rejected"), std::vector<std::string>{"SQL00001.TMP"});
                    EXPECT_EQ(boxes_, std::vector<std::string>{"1 set aside in " + journal_ +
                                                               "rejected/\r\n\r\n<sync_idrange_one>"});
                } else {
                    EXPECT_NE(std::find(after.begin(), after.end(), ownOther), after.end());
                    EXPECT_EQ(engine.setAsideCount(), 0u);
                    EXPECT_EQ(boxes_, std::vector<std::string>{});
                }
            }
        }
    }
    // A change of another column of a record whose id lies outside the range (one the server
    // had before) leaves its id alone and goes through.
    Database(serverPath_).exec("DELETE FROM person; DELETE FROM address; INSERT INTO address VALUES (" + ofClient3 +
                               ", 'of client 3')");
    journal("SQL00001.TMP", "update address set companyname = 'renamed' where rowid = " + ofClient3);
    upload::ReplaySettings s = settings();
    s.clientNumber = 2;
    upload::JournalReplay engine(s, host());
    engine.SynchronizeThread();
    EXPECT_EQ(engine.setAsideCount(), 0u);
    EXPECT_EQ(Database(serverPath_).rows("SELECT companyname FROM address"), std::vector<std::string>{"renamed"});
}

// The files of a batch are changes only once it is committed: a batch whose writer died before
// its commit is never run nor counted (its files stay for its account's take-back) and the later
// changes go on; at a batch still being written the replay ends, and its files and every later
// one run once it is committed.
TEST_F(JournalReplayTest, FilesOfABatchThatIsNotCommittedNeverRun)
{
    const std::string local = dir_.path() + "local.DB";
    Database(local).exec("CREATE TABLE seq (k INTEGER PRIMARY KEY AUTOINCREMENT, v TEXT)");
    journal("SQL00001.TMP", "insert into seq (v) values ('before')");
    ASSERT_NO_FATAL_FAILURE(journaltest::cutBatch(local, journal_, "import",
                                                  {"insert into seq (v) values ('never committed')",
                                                   "insert into seq (v) values ('never committed')"}));
    journal("SQL00004.TMP", "insert into seq (v) values ('after')");
    upload::ReplaySettings s = settings();
    s.localDatabaseFile = local;

    Result result = replay(s);
    EXPECT_EQ(result.found, 2u);
    EXPECT_EQ(seq(), (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(boxes_, std::vector<std::string>{});
    std::vector<std::string> left = namesIn(journal_);
    std::erase_if(left, [](const std::string& name) { return name.rfind("SQL", 0) != 0; });
    EXPECT_EQ(left, (std::vector<std::string>{"SQL00002.TMP", "SQL00003.TMP"}));
    EXPECT_EQ(log_.count("2 file(s) of a batch never committed"), 1);

    for (const std::string& name : left)
        std::filesystem::remove(journal_ + name);
    for (const std::string& record : journaltest::batchRecordsIn(journal_))
        std::filesystem::remove(journal_ + record);
    journal::BatchRecordHold live;
    ASSERT_TRUE(live.write(journal_, 4, "import", 1));
    journal("SQL00005.TMP", "insert into seq (v) values ('batch')");
    journal("SQL00006.TMP", "insert into seq (v) values ('later')");
    result = replay(s);
    EXPECT_EQ(result.found, 0u);
    EXPECT_EQ(seq(), (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(log_.count("the replay ends before SQL00005.TMP"), 1);

    ASSERT_TRUE(live.remove());  // committed
    result = replay(s);
    EXPECT_EQ(result.found, 2u);
    EXPECT_EQ(seq(), (std::vector<std::string>{"before", "after", "batch", "later"}));
    EXPECT_EQ(boxes_, std::vector<std::string>{});
}

TEST_F(JournalReplayTest, FileRecordedAsAppliedIsDeletedWithoutRunningAgain)
{
    // A run that committed this file's statement but died before deleting the file.
    journal("SQL00001.TMP", "insert into ops values (1)", kBase);
    {
        WTransaction server;
        server.SetDatabaseFile(serverPath_);
        ASSERT_TRUE(server.Connect());
        upload::ReplayLedger ledger(server, "another-host:/elsewhere");
        ASSERT_TRUE(ledger.ensureTable(nullptr));
        const std::string content = readFile(journal_ + "SQL00001.TMP");
        ASSERT_TRUE(ledger.recordBatch({{"SQL00001.TMP", static_cast<std::int64_t>(content.size()),
                                         kBase * 1000000000LL, secret::Sha256Hex(content)}},
                                       nullptr));
    }
    // The same name and text again later (the counter starts anew in an empty folder): a new change.
    journal("SQL00002.TMP", "insert into ops values (2)", kBase);

    const Result result = replay();
    Database server(serverPath_);
    EXPECT_EQ(server.rows("SELECT n FROM ops ORDER BY n"), std::vector<std::string>{"2"});
    EXPECT_TRUE(namesIn(journal_).empty());
    EXPECT_EQ(log_.levelOf("Sync::SynchronizeFile - already applied, deleting file: " + journal_ + "SQL00001.TMP"), 3);
    EXPECT_TRUE(result.applied);

    journal("SQL00001.TMP", "insert into ops values (1)", kBase + 60);
    replay();
    EXPECT_EQ(server.rows("SELECT n FROM ops ORDER BY n"), (std::vector<std::string>{"1", "2"}));
    // Rows of other journal folders are never tidied away by this one.
    EXPECT_EQ(server.scalar("SELECT count(*) FROM rur_sync_batch WHERE source = 'another-host:/elsewhere'"), 1);
}

TEST_F(JournalReplayTest, UnreachableServerKeepsEveryFile)
{
    journal("SQL00001.TMP", "insert into seq (v) values ('a')");
    journal("SQL00002.TMP", "insert into seq (v) values ('b')");
    for (const std::string& file : {dir_.path() + "no-such-folder/server.db", std::string()}) {
        SCOPED_TRACE(file);
        log_.clear();
        if (file.empty())
            win::regDeleteKey(win::Hive::LocalMachine, "Software\\ODBC\\ODBC.INI\\DARedavaduserver");
        else
            uploadtest::registerDataSource("DARedavaduserver", file);
        const Result result = replay();
        EXPECT_FALSE(result.applied);
        EXPECT_EQ(result.done, 0u);
        EXPECT_EQ(namesIn(journal_), (std::vector<std::string>{"SQL00001.TMP", "SQL00002.TMP"}));
        EXPECT_EQ(log_.count("Sync::SynchronizeFile - connection to server DB failed"), 1);
        EXPECT_EQ(log_.levelOf("Sync::SynchronizeFile - connection to server DB failed"), 2);
        EXPECT_EQ(log_.levelOf("Sync::LogDbErrorMessage (errorlist) - error 1: ErrorCode = -1, FunctionCode = 7"), 1);
        EXPECT_EQ(log_.levelOf("Sync::LogDbErrorMessage (errorlist) - error 1: SQL-State = 08001"), 1);
    }
}

TEST_F(JournalReplayTest, BusyServerStopsTheReplayAndKeepsTheFiles)
{
    upload::ReplaySettings s = settings();
    s.busyTimeoutMs = 100;
    // Once with the server's ledger table missing, once with it made by an earlier run.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        log_.clear();
        journal("SQL00001.TMP", "insert into seq (v) values ('a')");
        Database other(serverPath_);
        other.exec("BEGIN IMMEDIATE; INSERT INTO ops VALUES (0)");
        const Result result = replay(s);
        other.exec("ROLLBACK");
        EXPECT_FALSE(result.applied);
        EXPECT_EQ(namesIn(journal_), std::vector<std::string>{"SQL00001.TMP"});
        EXPECT_EQ(log_.count("replay stopped"), 1) << log_.all();
        EXPECT_TRUE(seq().empty());
        if (run == 0)
            Database(serverPath_).exec(
                "CREATE TABLE rur_sync_applied (file_name TEXT NOT NULL, file_size INTEGER NOT NULL,"
                " last_write_ns INTEGER NOT NULL, digest TEXT NOT NULL, source TEXT NOT NULL,"
                " applied_at TEXT NOT NULL, PRIMARY KEY (file_name, file_size, last_write_ns, digest))");
    }
    EXPECT_TRUE(replay(s).applied);
    EXPECT_EQ(seq(), std::vector<std::string>{"a"});
}

TEST_F(JournalReplayTest, CancelBeforeTheNextFileLeavesTheRestWaiting)
{
    journal("SQL00001.TMP", "insert into seq (v) values ('a')");
    upload::JournalReplay engine(settings(), host());
    engine.Cancel();
    engine.SynchronizeThread();
    EXPECT_TRUE(seq().empty());
    EXPECT_EQ(namesIn(journal_), std::vector<std::string>{"SQL00001.TMP"});
}

TEST_F(JournalReplayTest, InterruptStopsTheRunningStatementAndKeepsItsFile)
{
    journal("SQL00001.TMP", "insert into seq (v) values ('before')");
    journal("SQL00002.TMP",
            "insert into ops with recursive c(x) as (select 1 union all select x + 1 from c where x < 2000000000)"
            " select x from c");
    journal("SQL00003.TMP", "insert into seq (v) values ('after')");
    {
        upload::JournalReplay engine(settings(), host());
        const auto before = wintest::otherThreadsCpuTime();
        std::thread worker([&engine] { engine.SynchronizeThread(); });
        // Past the first file, and far more CPU time used than connecting and one insert take:
        // the worker is inside the long statement.
        const bool insideTheLongStatement =
            wintest::awaitOtherThreadsBusy(before, std::chrono::milliseconds(300)) && engine.filesDone() == 1;
        engine.Cancel();
        engine.Interrupt();
        worker.join();
        ASSERT_TRUE(insideTheLongStatement) << engine.filesDone();
    }
    // The interrupt took the open transaction with it: its earlier file waits again too.
    EXPECT_EQ(namesIn(journal_), (std::vector<std::string>{"SQL00001.TMP", "SQL00002.TMP", "SQL00003.TMP"}));
    EXPECT_EQ(log_.levelOf("the server transaction was rolled back, replay stopped"), 2);
    Database server(serverPath_);
    EXPECT_EQ(server.scalar("SELECT count(*) FROM ops"), 0);
    EXPECT_TRUE(seq().empty());

    journal("SQL00002.TMP", "insert into ops values (7)");
    EXPECT_TRUE(replay().applied);
    EXPECT_EQ(seq(), (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(server.rows("SELECT n FROM ops"), std::vector<std::string>{"7"});
}

// Runs the check as an unprivileged user when the test runs as root, for whom no file is
// unreadable; the temporary tree is handed to that user first.
void asUnprivilegedUser(const std::string& tree, const std::function<bool()>& check)
{
    if (::geteuid() != 0) {
        EXPECT_TRUE(check());
        return;
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tree, error))
            ::lchown(entry.path().c_str(), 65534, 65534);
        ::lchown(tree.c_str(), 65534, 65534);
        const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
        ::_exit(dropped && check() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(JournalReplayTest, FileThatCannotBeOpenedStopsTheReplayThere)
{
    journal("SQL00001.TMP", "insert into seq (v) values ('first')");
    journal("SQL00002.TMP", "insert into seq (v) values ('unreadable')");
    journal("SQL00003.TMP", "insert into seq (v) values ('must wait')");
    ::chmod((journal_ + "SQL00002.TMP").c_str(), 0);
    asUnprivilegedUser(dir_.path(), [this] {
        const Result result = replay();
        return result.applied && result.done == 1 &&
               log_.levelOf("Sync::SynchronizeFile - CreateFile failed for \"" + journal_ + "SQL00002.TMP\"") == 1;
    });
    EXPECT_EQ(seq(), std::vector<std::string>{"first"});
    EXPECT_EQ(namesIn(journal_), (std::vector<std::string>{"SQL00002.TMP", "SQL00003.TMP"}));
}

TEST_F(JournalReplayTest, SecondaryJournalCopiesEveryReplayedStatementNumberedOn)
{
    const std::string secondary = dir_.sub("server/Sync");
    writeFile(secondary + "SQL0001A.TMP", "older copy");
    writeFile(secondary + "sql00003.tmp", "older copy");
    journal("SQL00001.TMP", "insert into seq (v) values ('a')");
    journal("SQL00002.TMP", "update no_such_table set a = 1");
    journal("SQL00003.TMP", "insert into seq (v) values ('c')\0tail"s);

    upload::ReplaySettings s = settings();
    s.secondary = true;
    s.secondaryDirectory = secondary;
    upload::JournalReplay engine(s, host());
    ASSERT_TRUE(engine.InitializeTempFileName("SQL"));
    EXPECT_EQ(engine.secondaryNumber(), 0x1Bu);
    EXPECT_EQ(log_.levelOf("Sync::InitializeTempFileName - nTempFileNo = 0001B"), 4);
    engine.SynchronizeThread();

    EXPECT_EQ(readFile(secondary + "SQL0001B.TMP"), "insert into seq (v) values ('a')");
    EXPECT_EQ(readFile(secondary + "SQL0001C.TMP"), "update no_such_table set a = 1");
    EXPECT_EQ(readFile(secondary + "SQL0001D.TMP"), "insert into seq (v) values ('c')");
    EXPECT_EQ(engine.secondaryNumber(), 0x1Eu);
}

TEST(SecondaryJournal, CopiesHoldingHashesGiveOthersNoAccess)
{
    const mode_t oldUmask = ::umask(022);
    TempDir dir;
    upload::SecondaryJournal journal(dir.path(), nullptr);
    ASSERT_TRUE(journal.InitializeTempFileName("SQL"));
    ASSERT_TRUE(journal.write("update kontaktuser set password = 'pbkdf2-sha256$1$c2FsdA==$aGFzaA==' where userid = 2"));
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() + "SQL00001.TMP").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ::umask(oldUmask);
}

TEST(SecondaryJournal, NumberStartsAfterTheHighestFileOfTheFolder)
{
    const struct {
        std::vector<const char*> names;
        std::uint32_t first;
    } cases[] = {
        {{}, 1},
        {{"SQLXYZ.TMP"}, 2},  // no digits read as 0; the count never starts below 1
        {{"SQL00001.TMP"}, 2},
        {{"SQL0001A.TMP", "sql00005.tmp", "notes.tmp", "SQL0001F.BAK"}, 0x1B},
        {{"SQLFFFFF.TMP"}, 0x100000},
    };
    for (const auto& c : cases) {
        TempDir dir;
        for (const char* name : c.names)
            writeFile(dir.path() + name, "x");
        upload::SecondaryJournal journal(dir.path(), nullptr);
        EXPECT_TRUE(journal.InitializeTempFileName("SQL"));
        EXPECT_EQ(journal.nextNumber(), c.first) << (c.names.empty() ? "" : c.names.front());
    }
}

// A clock that moves on by a fixed step each time it is read, and can end the process at a
// chosen reading: the replay reads it as each batch begins (after BEGIN) and after each file,
// so a reading stands for a point in the run.
class SteppingClock final : public win::Clock {
public:
    SteppingClock(std::chrono::milliseconds step, int exitAtReading = 0) : step_(step), exitAt_(exitAtReading) {}
    TimePoint Now() const override
    {
        if (++readings_ == exitAt_)
            ::_exit(0);  // dies there, as a killed process does: nothing is closed or rolled back
        now_ += step_;
        return now_;
    }
    WallTime WallNow() const override { return WallTime{} + (now_ - TimePoint{}); }
    bool WaitUntil(std::condition_variable&, std::unique_lock<std::mutex>&, TimePoint,
                   const std::function<bool()>& done) override
    {
        return done();
    }
    int readings() const { return readings_; }

private:
    std::chrono::milliseconds step_;
    int exitAt_;
    mutable int readings_ = 0;
    mutable TimePoint now_{};
};

// Twelve journal files that each add their number to `ops`.
void writeNumberedJournal(const std::string& directory, int files)
{
    for (int i = 1; i <= files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "SQL%05X.TMP", i);
        writeFile(directory + name, "insert into ops values (" + std::to_string(i) + ")", kBase + i);
    }
}

TEST_F(JournalReplayTest, BatchesAreBoundedByTimeAndEachLeavesNoRecordBehind)
{
    struct Case {
        std::chrono::milliseconds step;  // how far the clock moves per reading
        std::uint32_t batches;
    };
    // A batch ends at the first file after 250 ms: with 100 ms per file after three files.
    for (const Case& c : {Case{std::chrono::milliseconds(0), 1}, Case{std::chrono::milliseconds(100), 4},
                          Case{std::chrono::milliseconds(300), 12}}) {
        SCOPED_TRACE(c.step.count());
        Database(serverPath_).exec("DELETE FROM ops");
        writeNumberedJournal(journal_, 12);
        SteppingClock clock(c.step);
        upload::ReplaySettings s = settings();
        s.clock = &clock;
        upload::JournalReplay engine(s, host());
        engine.SynchronizeThread();
        EXPECT_EQ(engine.batchesCommitted(), c.batches);
        Database server(serverPath_);
        EXPECT_EQ(server.scalar("SELECT count(DISTINCT n) FROM ops"), 12);
        EXPECT_EQ(server.scalar("SELECT count(*) FROM ops"), 12);
        EXPECT_TRUE(namesIn(journal_).empty());
        EXPECT_EQ(server.scalar("SELECT count(*) FROM rur_sync_batch"), 0);
    }
}

TEST_F(JournalReplayTest, KilledAtAnyPointAndRunAgainAppliesEachFileOnce)
{
    constexpr int kFiles = 12;
    // The readings of an undisturbed run: four batches of three files.
    int readings = 0;
    {
        writeNumberedJournal(journal_, kFiles);
        SteppingClock clock(std::chrono::milliseconds(100));
        upload::ReplaySettings s = settings();
        s.clock = &clock;
        upload::JournalReplay(s, host()).SynchronizeThread();
        readings = clock.readings();
        ASSERT_EQ(readings, 16);
    }
    int killsAfterACommit = 0;  // with a committed batch's record still there
    for (int kill = 1; kill <= readings; ++kill) {
        SCOPED_TRACE(kill);
        Database(serverPath_).exec("DELETE FROM ops");
        writeNumberedJournal(journal_, kFiles);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SteppingClock clock(std::chrono::milliseconds(100), kill);
            upload::ReplaySettings s = settings();
            s.clock = &clock;
            upload::JournalReplay(s, {}).SynchronizeThread();
            ::_exit(1);  // never reached: the clock ends the process first
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        {
            // Whole batches only; a record for each committed batch whose files may not all be
            // deleted (at least the last one's, which goes with a later commit), each naming
            // the three files of its batch, all applied.
            Database server(serverPath_);
            const long long applied = server.scalar("SELECT count(*) FROM ops");
            EXPECT_EQ(applied % 3, 0);
            const std::vector<std::string> records = server.rows("SELECT files FROM rur_sync_batch");
            EXPECT_LE(static_cast<long long>(records.size()), applied / 3);
            killsAfterACommit += records.empty() ? 0 : 1;
            for (const std::string& record : records) {
                std::istringstream lines(record);
                int files = 0;
                for (std::string line; std::getline(lines, line); ++files) {
                    const long long number = std::stoll(line.substr(3, 5), nullptr, 16);
                    EXPECT_EQ(server.scalar("SELECT count(*) FROM ops WHERE n = " + std::to_string(number)), 1)
                        << line;
                }
                EXPECT_EQ(files, 3);
            }
            EXPECT_GE(namesIn(journal_).size(), static_cast<std::size_t>(kFiles - applied));
        }
        replay();
        Database server(serverPath_);
        EXPECT_EQ(server.scalar("SELECT count(*) FROM ops"), kFiles);
        EXPECT_EQ(server.scalar("SELECT count(DISTINCT n) FROM ops"), kFiles);
        EXPECT_TRUE(namesIn(journal_).empty());
        EXPECT_EQ(server.scalar("SELECT count(*) FROM rur_sync_batch"), 0);
    }
    // From the first commit on (reading 5) the last committed batch's record is there: it goes
    // with the next batch's commit, or with the tidy-up at the end.
    EXPECT_EQ(killsAfterACommit, readings - 4);
}

// The fingerprint the replay takes of a journal file.
upload::JournalFingerprint fingerprintOf(const std::string& directory, const std::string& name)
{
    struct stat st {};
    ::stat((directory + name).c_str(), &st);
    const std::string content = readFile(directory + name);
    return {name, static_cast<std::int64_t>(content.size()),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
            secret::Sha256Hex(content)};
}

TEST_F(JournalReplayTest, BatchCommittedButNotAllDeletedIsNotAppliedAgain)
{
    // A batch of files 1-4 committed; the process died after deleting files 1 and 2.
    writeNumberedJournal(journal_, 6);
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    const std::string source = std::string(host) + ":" + std::filesystem::canonical(journal_).string();
    {
        WTransaction server;
        server.SetDatabaseFile(serverPath_);
        ASSERT_TRUE(server.Connect());
        upload::ReplayLedger ledger(server, source);
        ASSERT_TRUE(ledger.ensureTable(nullptr));
        std::vector<upload::JournalFingerprint> batch;
        for (const char* name : {"SQL00001.TMP", "SQL00002.TMP", "SQL00003.TMP", "SQL00004.TMP"})
            batch.push_back(fingerprintOf(journal_, name));
        ASSERT_TRUE(server.ExecuteDirect("BEGIN; INSERT INTO ops VALUES (1), (2), (3), (4)"));
        ASSERT_TRUE(ledger.recordBatch(batch, nullptr));
        ASSERT_TRUE(server.ExecuteDirect("COMMIT"));
    }
    std::filesystem::remove(journal_ + "SQL00001.TMP");
    std::filesystem::remove(journal_ + "SQL00002.TMP");

    EXPECT_TRUE(replay().applied);
    Database server(serverPath_);
    EXPECT_EQ(server.rows("SELECT n FROM ops ORDER BY n"),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(log_.count("already applied, deleting file"), 2);
    EXPECT_TRUE(namesIn(journal_).empty());
    // The old record's files are gone: the run's tidy-up took it.
    EXPECT_EQ(server.scalar("SELECT count(*) FROM rur_sync_batch"), 0);
}

TEST_F(JournalReplayTest, RowsOfTheFormerPerFileLedgerStillProtectTheirFiles)
{
    writeNumberedJournal(journal_, 3);
    const upload::JournalFingerprint first = fingerprintOf(journal_, "SQL00001.TMP");
    Database(serverPath_).exec(
        "CREATE TABLE rur_sync_applied (file_name TEXT NOT NULL, file_size INTEGER NOT NULL,"
        " last_write_ns INTEGER NOT NULL, digest TEXT NOT NULL, source TEXT NOT NULL,"
        " applied_at TEXT NOT NULL, PRIMARY KEY (file_name, file_size, last_write_ns, digest));"
        "INSERT INTO ops VALUES (1);"
        "INSERT INTO rur_sync_applied VALUES ('SQL00001.TMP', " + std::to_string(first.size) + ", " +
        std::to_string(first.lastWriteNs) + ", '" + first.digest + "', 'old-host:/old', '2026-01-01 10:00:00');"
        "INSERT INTO rur_sync_applied VALUES ('SQL00009.TMP', 1, 2, 'ab', 'old-host:/old', '2026-01-01 10:00:01')");

    EXPECT_TRUE(replay().applied);
    Database server(serverPath_);
    EXPECT_EQ(server.rows("SELECT n FROM ops ORDER BY n"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(server.scalar("SELECT count(*) FROM sqlite_master WHERE name = 'rur_sync_applied'"), 0);
    EXPECT_EQ(server.rows("SELECT source, applied_at, files FROM rur_sync_batch"),
              std::vector<std::string>{"old-host:/old|2026-01-01 10:00:01|" + first.line() + "\nSQL00009.TMP\t1\t2\tab"});
}


// The address database declares no foreign keys; the replay does not let a change put a row
// under an address or person the server no longer has, and it sets aside, and counts, an edit
// whose record was deleted meanwhile, and apart from those the changes of records whose owner
// no longer exists (a new record of such a user, the rows under it and its edits). Everything
// else runs as it is; an edit that changes nothing though its record is there is no deletion.
TEST_F(JournalReplayTest, RowsUnderMissingRecordsAreRefusedAndEditsOfDeletedRecordsCounted)
{
    Database(serverPath_).exec(
        "CREATE TABLE report (reportid INTEGER PRIMARY KEY, addressid INTEGER, personid INTEGER, reporttext TEXT);"
        "CREATE TABLE nextactions (actionid INTEGER PRIMARY KEY, addressid INTEGER);"
        "CREATE TABLE kontaktuser (userid INTEGER PRIMARY KEY);"
        "CREATE TABLE addr_headquarter_rel (addressid INTEGER PRIMARY KEY, headquarterid INTEGER);"
        "ALTER TABLE address ADD COLUMN userid INTEGER;"
        "INSERT INTO kontaktuser VALUES (1);"
        "INSERT INTO addr_headquarter_rel VALUES (1, NULL);"
        "INSERT INTO address VALUES (1, 'stays', 1);"
        "INSERT INTO person VALUES (10, 1);"
        "INSERT INTO report VALUES (100, 1, 10, 'note');"
        "INSERT INTO nextactions VALUES (7, 1)");
    // UnderDeleted: a row added or moved under a record the server no longer has, refused and
    // counted with the edits of records deleted meanwhile.
    enum class Outcome { Applied, UnderDeleted, DeletedMeanwhile, OwnerGone };
    const struct {
        const char* statement;
        Outcome outcome;
    } cases[] = {
        {"insert into report (reportid, addressid, personid) values (101, 5, 0)", Outcome::UnderDeleted},
        {"insert into report (reportid, addressid, personid) values (102, 1, 55)", Outcome::UnderDeleted},
        {"update person set addressid = 5 where personid = 10", Outcome::UnderDeleted},
        {"update report set addressid = 7, personid = 10 where reportid = 100", Outcome::UnderDeleted},
        {"insert into nextactions (actionid, addressid) values (8, 5)", Outcome::UnderDeleted},
        // A head-office row's reference is its table's INTEGER PRIMARY KEY: the row's rowid,
        // reached as rowid, oid and _rowid_ too.
        {"update addr_headquarter_rel set addressid = 5 where addressid = 1", Outcome::UnderDeleted},
        {"update addr_headquarter_rel set rowid = 5 where addressid = 1", Outcome::UnderDeleted},
        {"update addr_headquarter_rel set oid = oid + 4 where addressid = 1", Outcome::UnderDeleted},
        {"update addr_headquarter_rel set _rowid_ = 5 where addressid = 1", Outcome::UnderDeleted},
        {"insert into addr_headquarter_rel (rowid) values (5)", Outcome::UnderDeleted},
        {"insert into addr_headquarter_rel (_rowid_, headquarterid) values (6, 1)", Outcome::UnderDeleted},
        {"update report set reporttext = 'for a deleted entry' where reportid = 999", Outcome::DeletedMeanwhile},
        {"UPDATE Address SET companyname = 'gone' WHERE AddressID = 5;",
         Outcome::DeletedMeanwhile},
        {"insert into report (reportid, addressid, personid) values (103, 1, 0)", Outcome::Applied},
        {"insert into report (reportid, addressid, personid) values (104, 1, NULL)", Outcome::Applied},
        {"update nextactions set addressid = NULL where addressid = 5", Outcome::Applied},
        {"update nextactions set addressid = NULL where actionid = 7", Outcome::Applied},
        {"update person set addressid = 1 where personid = 10", Outcome::Applied},
        {"update report set reporttext = 'where id = 5' where reportid = 100", Outcome::Applied},
        {"delete from report where reportid = 999", Outcome::Applied},
        // A user the server no longer has owns nothing.
        {"insert into address (addressid, companyname, userid) values (2, 'of a deleted user', 5)",
         Outcome::OwnerGone},
        {"update address set userid = 5 where addressid = 1", Outcome::OwnerGone},
        // The new address of the deleted user was set aside: what lies under it or edits it
        // concerns a record whose owner no longer exists, not a deletion.
        {"insert into person (personid, addressid) values (20, 2)", Outcome::OwnerGone},
        {"update address set companyname = 'still of a deleted user' where addressid = 2", Outcome::OwnerGone},
        {"update person set addressid = 2 where personid = 10", Outcome::OwnerGone},
        // An edit that joins other rows, or is ignored, may change nothing though its record is
        // there; one whose record is gone is still told.
        {"update address set companyname = 'joined nothing' from (select 1 as n where 0) as j where addressid = 1",
         Outcome::Applied},
        {"update address set companyname = t.n from (select 'x' as n) as t where addressid = 6",
         Outcome::DeletedMeanwhile},
        {"UPDATE main.address SET companyname = 'gone' WHERE address.addressid = 7", Outcome::DeletedMeanwhile},
        {"update address set companyname = 'where addressid = 8' where addressid = 1 and 0", Outcome::Applied},
        {"insert into address (addressid, companyname, userid) values (3, 'of the administrator', 1)",
         Outcome::Applied},
        {"update address set companyname = 'still 3', userid = 1 where addressid = 3", Outcome::Applied},
        // Words in a comment are no part of the statement: these change nothing, but are no edits
        // of a record deleted meanwhile (record 1 is there).
        {"update address set companyname = 'x' where 0 /* where addressid = 1", Outcome::Applied},
        {"update address set companyname = 'x' where 0 -- where addressid = 1", Outcome::Applied},
    };
    std::vector<std::string> refused;
    std::uint32_t deleted = 0;
    std::uint32_t ownerGone = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "SQL%05zX.TMP", i + 1);
        journal(name, cases[i].statement);
        if (cases[i].outcome != Outcome::Applied)
            refused.push_back(name);
        deleted += cases[i].outcome == Outcome::DeletedMeanwhile || cases[i].outcome == Outcome::UnderDeleted;
        ownerGone += cases[i].outcome == Outcome::OwnerGone;
    }
    upload::JournalReplay engine(settings(), host());
    engine.SynchronizeThread();

    EXPECT_EQ(engine.setAsideCount(), refused.size());
    EXPECT_EQ(engine.deletedMeanwhileCount(), deleted);
    EXPECT_EQ(engine.ownerGoneCount(), ownerGone);
    EXPECT_EQ(namesIn(journal_ + "rejected"), refused);
    Database server(serverPath_);
    EXPECT_EQ(server.rows("SELECT reportid, addressid, personid, reporttext FROM report ORDER BY reportid"),
              (std::vector<std::string>{"100|1|10|where id = 5", "103|1|0|NULL", "104|1|NULL|NULL"}));
    EXPECT_EQ(server.rows("SELECT personid, addressid FROM person"), std::vector<std::string>{"10|1"});
    EXPECT_EQ(server.rows("SELECT actionid, addressid FROM nextactions"), std::vector<std::string>{"7|NULL"});
    EXPECT_EQ(server.rows("SELECT addressid FROM addr_headquarter_rel"), std::vector<std::string>{"1"});
    EXPECT_EQ(server.rows("SELECT addressid, companyname, userid FROM address"),
              (std::vector<std::string>{"1|stays|1", "3|still 3|1"}));
    // Refusals are warnings like a reference without its row: no box of their own, one summary.
    EXPECT_EQ(boxes_, std::vector<std::string>{std::to_string(refused.size()) + " set aside in " + journal_ +
                                               "rejected/\r\n\r\n" + std::to_string(deleted) +
                                               " deleted meanwhile\r\n\r\n" + std::to_string(ownerGone) +
                                               " owner gone"});
    EXPECT_EQ(log_.count("sync error"), 0) << log_.all();
    EXPECT_EQ(log_.levelOf("Sync::SynchronizeFile - record deleted meanwhile: update report set reporttext = "
                           "'for a deleted entry' where reportid = 999"),
              2);
    EXPECT_EQ(log_.levelOf("parent record missing on the server: REPORT.ADDRESSID"), 1);
    // The checks live on the replay's connection only: the server database has no trigger.
    EXPECT_EQ(server.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'"), 0);
}

// A caller may leave out the texts or the box (it shows none): files set aside, and their
// causes, are then only logged, and the replay ends as it does with boxes.
TEST_F(JournalReplayTest, WithoutTextsOrBoxesTheFilesSetAsideAreLogged)
{
    const struct {
        const char* name;
        bool text;
        bool box;
    } hosts[] = {{"neither", false, false}, {"no texts", false, true}, {"no box", true, false}};
    for (const auto& h : hosts) {
        SCOPED_TRACE(h.name);
        log_.clear();
        boxes_.clear();
        journal("SQL00001.TMP", "insert into nosuchtable values (1)");
        journal("SQL00002.TMP", "update address set companyname = 'gone' where addressid = 5");
        journal("SQL00003.TMP", "insert into ops values (3)");
        upload::ReplayHost quiet = host();
        if (!h.text)
            quiet.text = nullptr;
        if (!h.box)
            quiet.messageBox = nullptr;
        upload::JournalReplay engine(settings(), quiet);
        engine.SynchronizeThread();
        EXPECT_EQ(engine.setAsideCount(), 2u);
        EXPECT_EQ(engine.deletedMeanwhileCount(), 1u);
        EXPECT_EQ(log_.levelOf("Sync::SynchronizeThread - 2 file(s) set aside in " + journal_ + "rejected/"), 2);
        EXPECT_EQ(log_.levelOf("Sync::SynchronizeThread - 1 change(s) concerned records deleted meanwhile"), 2);
        EXPECT_EQ(boxes_, std::vector<std::string>{});
        EXPECT_EQ(namesIn(journal_), std::vector<std::string>{"rejected"});
    }
    EXPECT_EQ(Database(serverPath_).scalar("SELECT count(*) FROM ops"), 3);
}

// A replay that stops before its end tells why, in words, and how many changes wait.
// Another account's files (here the newest ones, as a batch its killed program left them) are
// neither counted among the changes this upload runs nor among those that wait for it: they are
// that account's upload's, or its next start's to take back.
TEST_F(JournalReplayTest, OnlyThisAccountsChangesAreCounted)
{
    journal("SQL00001.TMP", "insert into seq (v) values ('a')");
    journal("SQL00002.TMP", "insert into seq (v) values ('b')");
    const std::vector<std::string> others = {"SQL00003.TMP", "SQL00004.TMP", "SQL00005.TMP"};
    for (const std::string& name : others) {
        journal(name, "insert into seq (v) values ('dead batch')");
        ASSERT_EQ(::chown((journal_ + name).c_str(), 47112, 47112), 0);
    }

    upload::ReplaySettings missing = settings();
    missing.databaseFile = dir_.path() + "no-such-folder/server.db";
    Result result = replay(missing);
    EXPECT_EQ(result.found, 2u);
    EXPECT_EQ(boxes_, std::vector<std::string>{"stopped: <sync_stop_unreachable> " + missing.databaseFile +
                                               " | 2 wait"});

    boxes_.clear();
    result = replay();
    EXPECT_EQ(result.found, 2u);
    EXPECT_EQ(result.done, 2u);
    EXPECT_EQ(seq(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(namesIn(journal_), others);
}

TEST_F(JournalReplayTest, StoppedReplaySaysWhyAndHowManyChangesWait)
{
    // The server's ledger exists already, so the runs below write only their statements.
    journal("SQL00001.TMP", "insert into seq (v) values ('first')");
    ASSERT_TRUE(replay().applied);
    using Reason = upload::JournalReplay::StopReason;
    const auto run = [this](const upload::ReplaySettings& s) {
        boxes_.clear();
        upload::JournalReplay engine(s, host());
        engine.SynchronizeThread();
        return engine.stopReason();
    };

    // Not reachable.
    journal("SQL00002.TMP", "insert into seq (v) values ('second')");
    upload::ReplaySettings missing = settings();
    missing.databaseFile = dir_.path() + "no-such-folder/server.db";
    EXPECT_EQ(run(missing), Reason::Unreachable);
    EXPECT_EQ(boxes_, std::vector<std::string>{"stopped: <sync_stop_unreachable> " + missing.databaseFile +
                                               " | 1 wait"});

    // In use by another program.
    journal("SQL00003.TMP", "insert into seq (v) values ('third')");
    upload::ReplaySettings busy = settings();
    busy.busyTimeoutMs = 100;
    {
        Database other(serverPath_);
        other.exec("BEGIN IMMEDIATE; INSERT INTO ops VALUES (0)");
        EXPECT_EQ(run(busy), Reason::Busy);
        other.exec("ROLLBACK");
    }
    EXPECT_EQ(boxes_, std::vector<std::string>{"stopped: <sync_stop_busy> " + serverPath_ + " | 2 wait"});

    // The disk is full: SQLite's own result for it (here its page limit, on a full disk the
    // failed write) is told in these words.
    {
        WTransaction full;
        full.SetDatabaseFile(dir_.path() + "server/full.db");
        full.SetCreateIfMissing(true);
        ASSERT_TRUE(full.Connect());
        ASSERT_TRUE(full.ExecuteDirect("CREATE TABLE t (v TEXT); PRAGMA max_page_count = 3"));
        EXPECT_FALSE(full.ExecuteDirect("insert into t (v) values ('" + std::string(200000, 'x') + "')"));
        EXPECT_EQ(upload::JournalReplay::ReasonOf(full.GetErrors(), Reason::Other), Reason::DiskFull)
            << full.GetErrors().front().Message;
    }

    // Cancelled by the user: no box.
    upload::JournalReplay cancelled(settings(), host());
    boxes_.clear();
    cancelled.Cancel();
    cancelled.SynchronizeThread();
    EXPECT_TRUE(boxes_.empty());

    // Read-only, for a user without the right to write it; once it may write, everything
    // waiting goes up and nothing is said.
    ::chmod(serverPath_.c_str(), 0444);
    asUnprivilegedUser(dir_.path(), [&] {
        const bool readOnly =
            run(settings()) == Reason::ReadOnly &&
            boxes_ == std::vector<std::string>{"stopped: <sync_stop_readonly> " + serverPath_ + " | 2 wait"};
        ::chmod(serverPath_.c_str(), 0644);
        return readOnly && run(settings()) == Reason::None && boxes_.empty() &&
               seq() == std::vector<std::string>{"first", "second", "third"};
    });
}

}  // namespace

namespace {

// Writes a committed batch of the files (name, statement) under its record, as the main
// program leaves it.
void writeCommittedBatch(const std::string& directory, const std::vector<std::pair<std::string, std::string>>& files)
{
    std::vector<journal::NamedFile> named;
    for (const auto& [name, statement] : files) {
        writeFile(directory + name, statement, kBase);
        struct stat info {};
        ASSERT_EQ(::stat((directory + name).c_str(), &info), 0);
        named.push_back({name, static_cast<std::uint64_t>(info.st_ino)});
    }
    journal::BatchRecordHold record;
    ASSERT_TRUE(record.write(directory, "import", journal::BatchForm::Batch, named));
    ASSERT_TRUE(record.markCommitted());
    record.release();
}

// A change before, a batch of five the program committed in one transaction (its record naming
// its files, kept for the upload), and a change after.
void writeCommittedBatchBetweenTwoChanges(const std::string& directory)
{
    writeFile(directory + "SQL00001.TMP", "insert into seq (v) values ('before')", kBase);
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 2; i <= 6; ++i)
        files.emplace_back("SQL0000" + std::to_string(i) + ".TMP",
                           "insert into seq (v) values ('batch " + std::to_string(i) + "')");
    ASSERT_NO_FATAL_FAILURE(writeCommittedBatch(directory, files));
    writeFile(directory + "SQL00007.TMP", "insert into seq (v) values ('after')", kBase);
}

}  // namespace

// The server holds all of a committed batch or none of it, however small the upload's own
// batches: with a bound of one file per server transaction the batch's five files still go in
// one, and its record goes once they are gone; an upload that stops inside them (a file that
// cannot be read) leaves none of them on the server, and all of them waiting.
TEST_F(JournalReplayTest, ABatchCommittedInOneTransactionReachesTheServerInOne)
{
    const std::vector<std::string> all = {"before",  "batch 2", "batch 3", "batch 4",
                                          "batch 5", "batch 6", "after"};
    ASSERT_NO_FATAL_FAILURE(writeCommittedBatchBetweenTwoChanges(journal_));
    upload::ReplaySettings s = settings();
    s.batchFiles = 1;
    {
        upload::JournalReplay engine(s, host());
        engine.SynchronizeThread();
        EXPECT_EQ(engine.batchesCommitted(), 3u);
    }
    EXPECT_EQ(seq(), all);
    EXPECT_TRUE(namesIn(journal_).empty()) << "the batch's record goes with its files";

    Database(serverPath_).exec("DELETE FROM seq");
    ASSERT_NO_FATAL_FAILURE(writeCommittedBatchBetweenTwoChanges(journal_));
    ::chmod((journal_ + "SQL00004.TMP").c_str(), 0);
    asUnprivilegedUser(dir_.path(), [&s] {
        upload::JournalReplay engine(s, upload::ReplayHost{});
        engine.SynchronizeThread();
        return engine.stopReason() == upload::JournalReplay::StopReason::JournalUnreadable;
    });
    EXPECT_EQ(seq(), std::vector<std::string>{"before"});
    std::vector<std::string> left = namesIn(journal_);
    EXPECT_EQ(journaltest::batchRecordsIn(journal_).size(), 1u);
    std::erase_if(left, [](const std::string& name) { return name.rfind("SQL", 0) != 0; });
    EXPECT_EQ(left, (std::vector<std::string>{"SQL00002.TMP", "SQL00003.TMP", "SQL00004.TMP", "SQL00005.TMP",
                                              "SQL00006.TMP", "SQL00007.TMP"}));
}

// A single change whose program was killed before its commit never reaches the server, while
// another program of the installation writes (so no take-back ran): the replay passes over it
// and runs the changes before and after it.
TEST_F(JournalReplayTest, ASingleChangeNeverCommittedNeverRuns)
{
    const std::string local = dir_.path() + "local.DB";
    Database(local).exec("CREATE TABLE seq (k INTEGER PRIMARY KEY AUTOINCREMENT, v TEXT)");
    journal("SQL00001.TMP", "insert into seq (v) values ('before')");
    journal::SqlJournal otherProgram(journal_, "SQL");
    ASSERT_TRUE(otherProgram.holdWriters());
    ASSERT_NO_FATAL_FAILURE(journaltest::cutChange(local, journal_, "insert into seq (v) values ('GAP-1 Firma')"));
    journal("SQL00003.TMP", "insert into seq (v) values ('after')");
    upload::ReplaySettings s = settings();
    s.localDatabaseFile = local;
    EXPECT_EQ(replay(s).found, 2u);
    EXPECT_EQ(seq(), (std::vector<std::string>{"before", "after"}));
    std::vector<std::string> left = namesIn(journal_);
    std::erase_if(left, [](const std::string& name) { return name.rfind("SQL", 0) != 0; });
    EXPECT_EQ(left, std::vector<std::string>{"SQL00002.TMP"}) << "left for its account's take-back";
}


// A replay that stops before a file it does not run (another account's, written for that account
// alone) commits every whole batch that ran before it: only a batch that goes on beyond the stop
// is undone. So this account's change before the first file of the other account's batch
// reaches the server, as does its batch before the other account's single change.
TEST_F(JournalReplayTest, AStopBeforeAFileNotRunKeepsTheWholeChangesThatRanBeforeIt)
{
    constexpr uid_t kOther = 47113;
    const struct {
        const char* road;
        std::vector<std::string> own;      // "SQL0000n.TMP" of this account, single changes
        std::vector<std::string> batch;    // the files of one committed batch
        std::vector<std::string> others;   // files of the other account
        std::vector<std::string> applied;  // seq after the replay
    } cases[] = {
        {"a change before the other account's batch", {"SQL00001.TMP"}, {"SQL00002.TMP", "SQL00003.TMP"},
         {"SQL00002.TMP", "SQL00003.TMP"}, {"SQL00001.TMP"}},
        {"a batch before the other account's change", {}, {"SQL00001.TMP", "SQL00002.TMP"}, {"SQL00003.TMP"},
         {"SQL00001.TMP", "SQL00002.TMP"}},
        {"the other account's change inside this account's batch", {}, {"SQL00001.TMP", "SQL00003.TMP"},
         {"SQL00002.TMP"}, {}},
    };
    for (const auto& road : cases) {
        SCOPED_TRACE(road.road);
        for (const std::string& name : namesIn(journal_))
            std::filesystem::remove(journal_ + name);
        Database(serverPath_).exec("DELETE FROM seq");
        const auto statement = [](const std::string& name) { return "insert into seq (v) values ('" + name + "')"; };
        for (const std::string& name : road.own)
            journal(name, statement(name));
        std::vector<std::pair<std::string, std::string>> batch;
        for (const std::string& name : road.batch)
            batch.emplace_back(name, statement(name));
        ASSERT_NO_FATAL_FAILURE(writeCommittedBatch(journal_, batch));
        if (road.batch == road.others) {
            // The other account's batch: its record is that account's too.
            for (const std::string& record : journaltest::batchRecordsIn(journal_))
                ASSERT_EQ(::chown((journal_ + record).c_str(), kOther, kOther), 0);
        }
        for (const std::string& name : road.others) {
            if (!exists(journal_ + name))
                journal(name, statement(name));
            ASSERT_EQ(::chown((journal_ + name).c_str(), kOther, kOther), 0);
            ASSERT_EQ(::chmod((journal_ + name).c_str(), 0600), 0);
        }
        // One server transaction for the whole run: the time never runs out.
        wintest::ManualClock clock;
        upload::ReplaySettings s = settings();
        s.clock = &clock;
        upload::JournalReplay engine(s, upload::ReplayHost{});
        engine.SynchronizeThread();
        EXPECT_EQ(engine.stopReason(), upload::JournalReplay::StopReason::OtherAccount);
        EXPECT_EQ(seq(), road.applied);
        std::vector<std::string> left = namesIn(journal_);
        std::erase_if(left, [](const std::string& name) { return name.rfind("SQL", 0) != 0; });
        // Every file not applied waits, in the folder's order.
        std::set<std::string> waiting(road.own.begin(), road.own.end());
        waiting.insert(road.batch.begin(), road.batch.end());
        waiting.insert(road.others.begin(), road.others.end());
        for (const std::string& name : road.applied)
            waiting.erase(name);
        EXPECT_EQ(left, std::vector<std::string>(waiting.begin(), waiting.end()));
    }
}

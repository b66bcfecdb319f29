// The central write path: argument checks, the log lines, journalling with synchronisation on
// and off, the counter start, and the unit of change, journal file and commit under failures
// and across threads.
#include "base/journal/journal_names.h"
#include "base/journal/sql_journal.h"
#include "base/journal/write_path.h"
#include "platform/data/dialect.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/win/tests/manual_clock.h"

#include "journal_test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

using namespace journaltest;
using journal::SqlJournal;
using journal::WritePath;

namespace {

// Runs SQL changes through UpdateDB on a real SQLite file and a temporary journal folder, then
// checks the outcome from outside: the row as read through the database's path, the files in the
// folder, the collected log lines and the activity calls. The fixture's journal, writer and
// connection are shared by all steps of a test, so tests with several cases clear the log and
// reset the folder or counter between them where it matters. After a change to the folder's
// contents, InitializeTempFileName has to run before the next change if the numbering is to follow
// them. The last test uses a journal object alone, without a database.
constexpr const char* kSchema =
    "CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT);"
    "INSERT INTO T VALUES (1, 'one');"
    "CREATE TABLE KONTAKTUSER (USERID INTEGER PRIMARY KEY, USERNAME TEXT, PASSWORD TEXT);"
    "INSERT INTO KONTAKTUSER VALUES (1, 'Administrator', 'old');";

// One program run: a database, its journal directory, a connection and the write path on it.
class WritePathTest : public ::testing::Test {
protected:
    // The database and the Sync folder are made here and not by the members: journal_ was
    // constructed earlier with only the folder's path. ASSERT_TRUE in SetUp keeps the test body
    // from running without a connection.
    void SetUp() override
    {
        database_ = dir_.path() + "local.DB";
        runSql(database_, kSchema);
        sync_ = dir_.sub("Sync");
        connection_.SetDatabaseFile(database_);
        // Kept short because one test blocks the commit with a lock that is not released until
        // UpdateDB has returned; the whole timeout is spent waiting there.
        connection_.SetBusyTimeout(200);
        ASSERT_TRUE(connection_.Connect());
    }

    // The write path of this run; synchronisation as given.
    WritePath& path(bool syncOn, bool noSync = false)
    {
        // Both switches are set on each call, so a call without noSync turns it off again. The
        // returned reference is the same writer each time: a later call also changes the settings
        // for a reference kept from an earlier one.
        journal_.setEnabled(syncOn);
        writer_.setNoSync(noSync);
        return writer_;
    }

    // Leaves out the two entries for the folder itself and its parent, so that an empty result can
    // stand for "no change was journalled".
    std::vector<std::string> journalNames() const
    {
        std::vector<std::string> names;
        for (const std::string& name : journalFolderEntries(sync_))
            if (name != "." && name != "..")
                names.push_back(name);
        return names;
    }
    // Reads by the database's path and not through connection_, so a change that is still
    // uncommitted on that connection does not show. at(0) throws if row 1 is gone.
    std::string nameOfRow1() const { return rows(database_, "SELECT NAME FROM T WHERE ID = 1").at(0); }

    // The order of these members matters: journal_ takes its path from dir_ and its sink from
    // log_, and writer_ takes connection_ and journal_. Members are constructed from top to bottom
    // and destroyed in reverse, so moving one below its user would hand out an object that does
    // not exist yet.
    TempDir dir_;
    std::string database_;
    std::string sync_;
    LogLines log_;
    std::vector<bool> activity_;
    WTransaction connection_;
    // The path is built from dir_ because sync_ is still empty at construction; SetUp fills it
    // later.
    SqlJournal journal_{dir_.path() + "Sync", "SQL", log_.sink()};
    // The callback records its argument for each call, so activity_ shows both how often the
    // writer reported activity and whether the watchdog was allowed to start.
    WritePath writer_{connection_, journal_, log_.sink(), [this](bool mayStart) { activity_.push_back(mayStart); }};
};

// Fixes the lower limit for a statement's length: null and two characters are refused with a line
// of their own, three characters are passed on to the database.
TEST_F(WritePathTest, RefusesMissingAndTooShortStatementsButExecutesThreeCharacters)
{
    WritePath& writer = path(true);
    EXPECT_FALSE(writer.UpdateDB(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(writer.UpdateDB("ab"));
    EXPECT_EQ(log_.all(), (std::vector<std::pair<std::string, int>>{
                              {"Contact::UpdateDB - called with 0 pointer", 1},
                              {"Contact::UpdateDB - called with invalid SQL command: ab", 1}}));
    // Refused calls still count as activity, before the statement is looked at.
    EXPECT_EQ(activity_, (std::vector<bool>{true, true}));

    log_.clear();
    EXPECT_FALSE(writer.UpdateDB("abc"));  // reaches the database, which refuses it
    const auto lines = log_.all();
    // Only the first two lines are compared; the details of the error record that follow are the
    // subject of another test. The assertion also guards the two index accesses below.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::make_pair(std::string("Contact::UpdateDB - executing SQL statement: 'abc'"), 4));
    EXPECT_EQ(lines[1], std::make_pair(std::string("Contact::UpdateDB - error executing SQL statement"), 1));
    EXPECT_TRUE(journalNames().empty());
}

// Tests both sides of the limit: 32099 characters are logged in full, 32100 are not. The log is
// the only difference, as the journal file and the database get the whole statement in both cases.
TEST_F(WritePathTest, LogsStatementsBelow32100CharactersInFullAndLongerOnesByAFixedLine)
{
    WritePath& writer = path(true);
    for (const std::size_t length : {std::size_t{32099}, std::size_t{32100}}) {
        SCOPED_TRACE(length);
        log_.clear();
        const std::string head = "UPDATE T SET NAME = '";
        const std::string tail = "' WHERE ID = 1";
        // Fills the name so that the statement has exactly the wanted length. Head and tail take
        // 21 and 14 characters, so 32099 leaves 32064 times 'x' and 32100 leaves 32065.
        const std::string statement = head + std::string(length - head.size() - tail.size(), 'x') + tail;
        ASSERT_EQ(statement.size(), length);
        ASSERT_TRUE(writer.UpdateDB(statement));
        const auto lines = log_.all();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].second, 4);
        EXPECT_EQ(lines[0].first, length < 32100
                                      ? "Contact::UpdateDB - executing SQL statement: '" + statement + "'"
                                      : std::string("Contact::UpdateDB - executing SQL statement with more than 32900 chars"));
        // The path is asked for by the last number handed out, because the second pass writes a
        // second file into the same folder.
        const std::string file = journal::journalFilePath(sync_, "SQL", journal_.lastNumber());
        EXPECT_EQ(readFile(file), statement);
        EXPECT_EQ(nameOfRow1().size(), length - head.size() - tail.size());
    }
}

// Shows that the two switches act on different things: syncOn alone decides whether a file is
// written, while the watchdog may start only with syncOn set and noSync clear. An executed
// statement gives two activity calls, and the second one is false in all three cases.
TEST_F(WritePathTest, JournalsWithSynchronisationOnWhateverNoSyncSays)
{
    struct Case {
        bool syncOn;
        bool noSync;
        std::vector<std::string> files;
        std::vector<bool> activity;  // the watchdog may start only on the call before a statement
    };
    const Case cases[] = {
        {false, false, {}, {false, false}},
        {true, true, {"SQL00001.TMP"}, {false, false}},
        {true, false, {"SQL00001.TMP"}, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "sync " << c.syncOn << " nosync " << c.noSync);
        // An emptied folder and a fresh scan bring the counter back to its start, so each
        // journalling case can expect SQL00001.TMP. Without the scan the third case would continue
        // after the second one's number.
        std::filesystem::remove_all(sync_);
        std::filesystem::create_directories(sync_);
        journal_.InitializeTempFileName();
        activity_.clear();
        const std::string statement = "update t set name = 'two' where id = 1";
        EXPECT_TRUE(path(c.syncOn, c.noSync).UpdateDB(statement));
        EXPECT_EQ(nameOfRow1(), "two");
        EXPECT_EQ(journalNames(), c.files);
        EXPECT_EQ(activity_, c.activity);
        for (const std::string& name : c.files) {
            EXPECT_EQ(readFile(sync_ + name), statement);
            struct stat st {};
            ASSERT_EQ(::stat((sync_ + name).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u) << "journal files are for their owner only";
        }
    }
}

// A failure gives four lines here: the statement, the fixed error line, the error record and its
// SQL state. No file may remain and no transaction may stay open, or the next change on this
// connection would start inside it.
TEST_F(WritePathTest, FailingStatementIsNotJournalledAndLogsEachErrorRecord)
{
    EXPECT_FALSE(path(true).UpdateDB("update NOSUCHTABLE set x = 1"));
    const auto lines = log_.all();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], std::make_pair(std::string("Contact::UpdateDB - error executing SQL statement"), 1));
    EXPECT_EQ(lines[2].first,
              "Contact::UpdateDB - error 1: ErrorCode = -1, FunctionCode = 19, NativeCode = 1, "
              "ErrorMessage = no such table: NOSUCHTABLE");
    EXPECT_EQ(lines[3], std::make_pair(std::string("Contact::UpdateDB - error 1: SQL-State = 42000"), 1));
    EXPECT_TRUE(journalNames().empty());
    EXPECT_FALSE(connection_.InTransaction());
}

// The counter takes the highest hexadecimal number among the names that count and continues one
// above it. Gaps are not filled: with 1 and A present the next number is B.
TEST_F(WritePathTest, CounterStartsAboveTheHighestNumberInTheDirectory)
{
    struct Case {
        std::vector<std::string> existing;
        std::string next;
        std::string logged;  // the next number as the start-up line shows it
    };
    // The later cases settle which names count. FFFFF is followed by a sixth digit and not by a
    // wrap to zero; XYZ is no hexadecimal number; lower case counts, so 0000c beats 00003. In the
    // last case the number ends at the first dot, giving 1F and then 20, while the wrong extension
    // and the wrong prefix are passed over although 99 would be higher.
    const Case cases[] = {
        {{}, "SQL00001.TMP", "00001"},
        {{"SQL00001.TMP", "SQL0000A.TMP"}, "SQL0000B.TMP", "0000B"},
        {{"SQLFFFFF.TMP"}, "SQL100000.TMP", "100000"},
        {{"SQLXYZ.TMP"}, "SQL00001.TMP", "00001"},
        {{"sql0000c.tmp", "SQL00003.TMP"}, "SQL0000D.TMP", "0000D"},
        {{"SQL0001F.A.TMP", "SQL00099.TXT", "XSQL00099.TMP"}, "SQL00020.TMP", "00020"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next);
        std::filesystem::remove_all(sync_);
        std::filesystem::create_directories(sync_);
        for (const std::string& name : c.existing)
            writeFile(sync_ + name, "select 1");
        log_.clear();
        // The scan must come after the existing files are written and before the change, since the
        // expected name depends on what it finds.
        EXPECT_TRUE(journal_.InitializeTempFileName());
        EXPECT_EQ(log_.containing("Contact::InitializeTempFileName - nTempFileNo = ").at(0),
                  std::make_pair("Contact::InitializeTempFileName - nTempFileNo = " + c.logged, 4));
        // The expected file name goes into the statement, so the text read back belongs to this
        // case and cannot be mistaken for another one's.
        const std::string statement = "update t set name = '" + c.next + "' where id = 1";
        ASSERT_TRUE(path(true).UpdateDB(statement));
        EXPECT_EQ(readFile(sync_ + c.next), statement);
        for (const std::string& name : c.existing)
            EXPECT_EQ(readFile(sync_ + name), "select 1") << "an existing file is never touched";
    }
}

// When no number is left, UpdateDB reports it like a file that cannot be created and the row keeps
// its old value. A change that cannot be journalled must not reach the database.
TEST_F(WritePathTest, ExhaustedCounterRefusesTheChange)
{
    // The number in this name leaves the counter no value above it to hand out.
    writeFile(sync_ + "SQLFFFFFFFFFFFFFFFFF.TMP", "select 1");
    journal_.InitializeTempFileName();
    EXPECT_FALSE(path(true).UpdateDB("update t set name = 'lost' where id = 1"));
    EXPECT_EQ(log_.containing("Contact::UpdateDB - CreateFile failed").size(), 1u);
    EXPECT_EQ(nameOfRow1(), "one");
    EXPECT_FALSE(journal_.GetJournalFileName().has_value());
}

// The scan comes first on purpose: it sees an empty folder, so the counter's next number is 1 when
// the file of that name appears. The write then has to notice the taken name and move on to 2;
// writing the file before the scan would only test the scan.
TEST_F(WritePathTest, NeverReplacesAJournalFileThatAppearedUnderTheNextName)
{
    journal_.InitializeTempFileName();
    writeFile(sync_ + "SQL00001.TMP", "update t set name = 'earlier' where id = 1");
    ASSERT_TRUE(path(true).UpdateDB("update t set name = 'later' where id = 1"));
    EXPECT_EQ(readFile(sync_ + "SQL00001.TMP"), "update t set name = 'earlier' where id = 1");
    EXPECT_EQ(readFile(sync_ + "SQL00002.TMP"), "update t set name = 'later' where id = 1");
}

// Three ways in which the journal file cannot be created. Each must end in one error line, an
// unchanged row and no open transaction.
TEST_F(WritePathTest, UnwritableJournalDirectoryLeavesTheDatabaseUnchanged)
{
    struct Case {
        const char* how;
        void (*make)(const std::string& sync);
    };
    const Case cases[] = {
        {"missing", [](const std::string& sync) { std::filesystem::remove_all(sync); }},
        {"a file", [](const std::string& sync) {
             // The folder has to go before a plain file can take its name, and the trailing slash
             // is cut off because a path ending in one cannot name a plain file.
             std::filesystem::remove_all(sync);
             writeFile(sync.substr(0, sync.size() - 1), "not a folder");
         }},
        {"read-only", [](const std::string& sync) { ::chmod(sync.c_str(), 0500); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Clears what the case before left under the folder's name. After "a file" a plain file
        // stands there, and create_directories could not make the folder over it.
        std::filesystem::remove(sync_.substr(0, sync_.size() - 1));
        std::filesystem::create_directories(sync_);
        ::chmod(sync_.c_str(), 0700);
        c.make(sync_);
        log_.clear();
        {
            // Root ignores permission bits, so under root the mode 0500 alone would not stop the
            // write. The inner block limits the guard to this one call, before the checks and the
            // restoring of the mode.
            ObeyFilePermissions obey;
            EXPECT_FALSE(path(true).UpdateDB("update t set name = 'unjournalled' where id = 1"));
        }
        EXPECT_EQ(log_.containing("Contact::UpdateDB - CreateFile failed"),
                  (std::vector<std::pair<std::string, int>>{{"Contact::UpdateDB - CreateFile failed", 1}}));
        EXPECT_EQ(nameOfRow1(), "one");
        EXPECT_FALSE(connection_.InTransaction());
        ::chmod(sync_.c_str(), 0700);
        // Only the read-only case is sure to have a folder to list here; in the "a file" case the
        // name belongs to a plain file.
        if (std::filesystem::is_directory(sync_)) {
            EXPECT_TRUE(journalNames().empty());
        }
    }
}

// The commit is made to fail after the statement itself has run. The journal file belonging to it
// must then disappear, or the folder would hold a change that the database never got.
TEST_F(WritePathTest, FailedCommitTakesTheJournalFileBack)
{
    WritePath& writer = path(true);
    // A reader inside a transaction keeps the commit from getting its exclusive lock.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(database_.c_str(), &reader), SQLITE_OK);
    // BEGIN alone takes no lock in SQLite. The SELECT takes the shared lock, and the open
    // transaction keeps it until the COMMIT below.
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT COUNT(*) FROM T;", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(writer.UpdateDB("update t set name = 'blocked' where id = 1"));
    // The reader must let go before the last UpdateDB of this test, which would otherwise run into
    // the same lock.
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);

    EXPECT_TRUE(journalNames().empty());
    EXPECT_EQ(nameOfRow1(), "one");
    EXPECT_EQ(log_.containing("error executing SQL statement").size(), 1u);
    // HYT00 is the ODBC state for an expired timeout, which tells the blocked commit apart from a
    // faulty statement.
    EXPECT_EQ(log_.containing("SQL-State = HYT00").size(), 1u);
    // The next change goes through normally.
    EXPECT_TRUE(writer.UpdateDB("update t set name = 'free' where id = 1"));
    EXPECT_EQ(journalNames().size(), 1u);
}

// A caller must not end the write path's own transaction through UpdateDB. Such statements fail
// with state 25000, the invalid transaction state of the SQL standard, in upper or lower case, and
// leave no journal file.
TEST_F(WritePathTest, TransactionControlIsNoChange)
{
    for (const char* statement : {"COMMIT", "rollback", "END"}) {
        SCOPED_TRACE(statement);
        log_.clear();
        EXPECT_FALSE(path(true).UpdateDB(statement));
        EXPECT_TRUE(journalNames().empty());
        EXPECT_EQ(log_.containing("SQL-State = 25000").size(), 1u);
    }
}

TEST_F(WritePathTest, OpenTransactionOfTheConnectionIsEndedBeforeTheChange)
{
    // With automatic commit off, the read below opens a transaction that stays open. The assertion
    // on InTransaction makes sure of that, since the test would show nothing without one.
    connection_.SetAutoCommit(false);
    WQuery read(&connection_);
    ASSERT_TRUE(read.Open("select name from t"));
    ASSERT_TRUE(connection_.InTransaction());
    EXPECT_TRUE(path(true).UpdateDB("update t set name = 'committed' where id = 1"));
    EXPECT_FALSE(connection_.InTransaction());
    EXPECT_EQ(nameOfRow1(), "committed");  // read by another connection: the change is permanent
    EXPECT_EQ(journalNames().size(), 1u);
}

// Masking applies to the log only. The journal file must hold the statement exactly as it was
// given, password included.
TEST_F(WritePathTest, LogHidesSecretsWhileTheJournalKeepsThem)
{
    const std::string statement = "update kontaktuser set username = 'admin', password = 'pbkdf2$Zx9secret' where userid = 1";
    ASSERT_TRUE(path(true).UpdateDB(statement));
    EXPECT_EQ(log_.all().at(0).first,
              "Contact::UpdateDB - executing SQL statement: 'update kontaktuser set username = 'admin', "
              "password = '***' where userid = 1'");
    EXPECT_EQ(readFile(sync_ + "SQL00001.TMP"), statement);

    log_.clear();
    // Two literals side by side are a syntax error, and SQLite quotes the text at which it
    // stopped, here the second literal. The secret could therefore reach the log through the
    // database's message as well as through the statement line, so all lines are searched.
    EXPECT_FALSE(path(true).UpdateDB("update kontaktuser set password = 'a' 'pbkdf2$Zx9other' where userid = 1"));
    for (const auto& [line, level] : log_.all())
        EXPECT_EQ(line.find("Zx9other"), std::string::npos) << line;
    EXPECT_EQ(log_.containing("ErrorMessage = near \"'***'\": syntax error").size(), 1u);
}

// A level filter may drop lines but must not change the text of those that remain, nor what is
// journalled. The secret must not appear under any filter.
TEST_F(WritePathTest, ComposesOnlyTheLinesTheLogKeepsAndMasksThemAsBefore)
{
    const std::string saved = "update kontaktuser set username = 'admin', password = 'pbkdf2$Zx9secret' where userid = 1";
    const std::string refused = "update kontaktuser set password = 'a' 'pbkdf2$Zx9other' where userid = 1";
    const std::string savedLine = "Contact::UpdateDB - executing SQL statement: 'update kontaktuser set username = "
                                  "'admin', password = '***' where userid = 1'";
    struct Case {
        const char* name;
        bool filtered;
        int highestKept;
    };
    // The statement line has level 4 and the error lines level 1. So 99 and 5 keep both, 1 keeps
    // only the errors and -1 keeps nothing.
    const Case cases[] = {{"no filter", false, 99}, {"every level", true, 5}, {"errors only", true, 1}, {"none", true, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty LogFilter stands for no filter at all. The lambda holds its own copy of the
        // limit and so does not depend on the loop's case after this line.
        writer_.setLogFilter(c.filtered ? WritePath::LogFilter([kept = c.highestKept](int level) { return level <= kept; })
                                        : WritePath::LogFilter());
        log_.clear();
        ASSERT_TRUE(path(true).UpdateDB(saved));
        EXPECT_EQ(readFile(journal::journalFilePath(sync_, "SQL", journal_.lastNumber())), saved);
        EXPECT_FALSE(path(true).UpdateDB(refused));
        for (const auto& [line, level] : log_.all()) {
            EXPECT_LE(level, c.highestKept) << line;
            EXPECT_EQ(line.find("Zx9"), std::string::npos) << line;
        }
        EXPECT_EQ(log_.containing(savedLine).size(), c.highestKept >= 4 ? 1u : 0u);
        // Without the statement's line, its secrets are still scrubbed from the error texts.
        EXPECT_EQ(log_.containing("ErrorMessage = near \"'***'\": syntax error").size(), c.highestKept >= 1 ? 1u : 0u);
    }
    writer_.setLogFilter({});
}

// Runs the same statements once with Secrets::Maybe and once with Secrets::None and expects equal
// log lines and journal files. For statements that hold no secret, the hint must make no visible
// difference.
TEST_F(WritePathTest, StatementsKnownCleanAreLoggedAndJournalledAsWhenSearchedForSecrets)
{
    // The clock stands still, so both passes put the same time into their statements. With a
    // running clock the log lines of the two passes could differ for that reason alone.
    wintest::ManualClock clock(std::chrono::system_clock::time_point(std::chrono::milliseconds(1797436050123)));
    const win::ScopedProgramClock inPlace(clock);
    const std::string now = "'" + data::timestampText(clock.WallNow()) + "'";
    const std::string today = "'" + data::dateText(clock.WallNow()) + "'";
    // Alone and in a batch: apostrophes, the clock's functions in and outside literals, a
    // statement that fails.
    const std::vector<std::string> alone = {"insert or replace into t (id, name) values (5, 'it''s now() o''clock')",
                                            "update t set name = now() where id = 1",
                                            "update t set nosuchcolumn = 1 where id = 1"};
    const std::vector<std::string> batch = {"insert or replace into t (id, name) values (6, today())",
                                            "update t set name = 'x''y' || NOW ( ) where id = 6"};
    // The four statements that succeed, in the order they run, with the clock functions replaced
    // by quoted values. The now() inside the literal stays as it is, while NOW ( ) in capitals and
    // with spaces is replaced. The failing statement is absent because it gets no file.
    const std::vector<std::string> written = {"insert or replace into t (id, name) values (5, 'it''s now() o''clock')",
                                              "update t set name = " + now + " where id = 1",
                                              "insert or replace into t (id, name) values (6, " + today + ")",
                                              "update t set name = 'x''y' || " + now + " where id = 6"};
    WritePath& writer = path(true);
    writer.query().SetSQL("select name from t");
    // Indexed by the value of the Secrets constant, so the two constants used below must have the
    // values 0 and 1.
    std::vector<std::pair<std::string, int>> lines[2];
    for (const journal::Secrets secrets : {journal::Secrets::Maybe, journal::Secrets::None}) {
        SCOPED_TRACE(static_cast<int>(secrets));
        log_.clear();
        // The second pass continues the numbering of the first, so files are counted from here.
        // With before at 4, the four files read below are 5 to 8. The check on lastNumber also
        // shows that the failed statement used up no number.
        const std::uint64_t before = journal_.lastNumber();
        // The inserts say "or replace" because the second pass writes the ids 5 and 6 again; a
        // plain insert would fail on the primary key.
        EXPECT_TRUE(writer.UpdateDB(alone[0], secrets));
        EXPECT_TRUE(writer.UpdateDB(alone[1], secrets));
        EXPECT_FALSE(writer.UpdateDB(alone[2], secrets));
        ASSERT_TRUE(writer.BeginBatch());
        for (const std::string& statement : batch)
            EXPECT_TRUE(writer.UpdateDB(statement, secrets));
        ASSERT_TRUE(writer.CommitBatch());
        lines[static_cast<int>(secrets)] = log_.all();
        // The journal holds the statements as they ran, one file each, in order.
        ASSERT_EQ(journal_.lastNumber(), before + written.size());
        for (std::size_t k = 0; k < written.size(); ++k)
            EXPECT_EQ(readFile(journal::journalFilePath(sync_, "SQL", before + 1 + k)), written[k]);
        EXPECT_EQ(writer.query().GetSQL(), "select name from t");  // the query's own text stays
    }
    EXPECT_EQ(lines[1], lines[0]);
    // Index 1 is the second statement, since the first one succeeded and logged a single line. The
    // logged text is the one with the time filled in, not the one passed to UpdateDB.
    EXPECT_EQ(lines[1].at(1), std::make_pair("Contact::UpdateDB - executing SQL statement: '" + written[1] + "'", 4));
    EXPECT_EQ(log_.containing("error executing SQL statement").size(), 1u);
}

// Changes with ever new values must not fill the connection's statement cache, or a query that is
// repeated often would have to be prepared again after them.
TEST_F(WritePathTest, ChangesLeaveTheConnectionsRepeatedStatementsPrepared)
{
    // An authorizer that decides by a flag only sees statements while they are prepared: a
    // statement still in the connection's cache passes unseen, one prepared anew is refused.
    bool refuse = false;
    // The lambda refers to the local flag, while connection_ belongs to the fixture and outlives
    // it. That is why the authorizer is taken off again at the end of the test.
    ASSERT_TRUE(connection_.SetAuthorizer([&refuse](const WDataAccess&) { return !refuse; }));
    const std::string repeated = "select name from t where id = 1";
    WQuery reader(&connection_);
    // Opening and closing the query once puts its statement into the cache; without this the
    // second Open would be refused whatever the changes did.
    ASSERT_TRUE(reader.Open(repeated));
    reader.Close();
    // More changes, each with its own values, than the connection keeps statements prepared.
    for (int id = 2; id < 80; ++id)
        ASSERT_TRUE(path(false).UpdateDB("insert into t values (" + std::to_string(id) + ", 'row')"));
    // Set only after the 78 inserts, which are themselves prepared under the authorizer and would
    // otherwise be refused.
    refuse = true;
    EXPECT_TRUE(reader.Open(repeated)) << "pushed out of the cache by the changes";
    reader.Close();
    connection_.SetAuthorizer(nullptr);
}

// Two writers with separate connections share one journal object. Taking the number and committing
// must form one step across both; otherwise a change could commit before another that has a lower
// number.
TEST_F(WritePathTest, NumbersFollowTheCommitOrderAcrossThreads)
{
    path(true);
    // Starts the counter on an empty folder, so the first file gets number 1 just as the first row
    // gets SEQ 1. The comparison by equal numbers rests on this.
    journal_.InitializeTempFileName();
    runSql(database_, "CREATE TABLE LOG (SEQ INTEGER PRIMARY KEY AUTOINCREMENT, WHO TEXT)");
    constexpr int kPerThread = 40;
    // A second writer with its own connection, as the e-mail thread has.
    WTransaction second;
    second.SetDatabaseFile(database_);
    second.SetBusyTimeout(5000);
    ASSERT_TRUE(second.Connect());
    WritePath secondWriter(second, journal_, log_.sink(), {}, "Email::UpdateDB");
    // Each thread counts into an integer of its own, which is read only after join, so the
    // counters need no lock.
    auto run = [](WritePath* writer, const char* who, int* failures) {
        for (int i = 0; i < kPerThread; ++i)
            if (!writer->UpdateDB(std::string("insert into log (who) values ('") + who + "-" + std::to_string(i) + "')"))
                ++*failures;
    };
    int failuresA = 0;
    int failuresB = 0;
    std::thread a(run, &writer_, "gui", &failuresA);
    std::thread b(run, &secondWriter, "mail", &failuresB);
    a.join();
    b.join();
    // Stops here on a failure, because the checks below expect all 80 changes.
    ASSERT_EQ(failuresA + failuresB, 0);

    // File k holds the change that got sequence number k: numbers follow the commit order.
    const auto committed = rows(database_, "SELECT SEQ, WHO FROM LOG ORDER BY SEQ");
    ASSERT_EQ(committed.size(), 2u * kPerThread);
    ASSERT_EQ(journalNames().size(), 2u * kPerThread);
    for (const std::string& row : committed) {
        // A row comes as SEQ and WHO joined by a bar. For "17|gui-3" the number is 17, the file is
        // SQL00011.TMP because names are hexadecimal, and its text must insert 'gui-3'.
        const std::size_t bar = row.find('|');
        const std::uint64_t seq = std::stoull(row.substr(0, bar));
        EXPECT_EQ(readFile(journal::journalFilePath(sync_, "SQL", seq)),
                  "insert into log (who) values ('" + row.substr(bar + 1) + "')");
    }
}

// Four threads take 250 names each from one journal. The names must be distinct and without a gap,
// starting above the file that is already there.
TEST(SqlJournalTest, HandsOutUniqueNamesToManyThreads)
{
    TempDir dir;
    SqlJournal journal(dir.sub("Sync"));
    writeFile(dir.path() + "Sync/SQL00010.TMP", "select 1");
    journal.InitializeTempFileName();
    // All four lists exist before the first thread starts, because each thread keeps a reference
    // to its own; adding a list later could move them.
    std::vector<std::vector<std::string>> names(4);
    std::vector<std::thread> threads;
    for (auto& mine : names)
        threads.emplace_back([&journal, &mine] {
            for (int i = 0; i < 250; ++i)
                mine.push_back(*journal.GetJournalFileName());
        });
    for (auto& t : threads)
        t.join();
    std::vector<std::string> all;
    for (auto& mine : names)
        all.insert(all.end(), mine.begin(), mine.end());
    // Sorting brings equal names together for the duplicate check. As all numbers have five
    // digits, the order of the text is also that of the numbers, so front and back are the lowest
    // and the highest. From 0x11 to 0x3F8 there are exactly 1000 numbers, so 1000 distinct names
    // leave no gap.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(all.front(), dir.path() + "Sync/SQL00011.TMP");
    EXPECT_EQ(all.back(), dir.path() + "Sync/SQL003F8.TMP");  // 0x10 + 1000
}

}  // namespace

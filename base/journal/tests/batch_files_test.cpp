// The files of a batch, and of a single change, are exactly those it wrote: a batch the journal
// folder refused in its middle, a change killed before its commit while another program of the
// installation writes, each is taken back without touching a change committed before or after
// it, and is told for what it was. A batch's cost does not grow with the changes waiting.
#include "base/journal/batch_record.h"
#include "base/journal/change_summary.h"
#include "base/journal/taken_back_text.h"
#include "base/journal/upload_start.h"
#include "base/journal/write_path.h"
#include "base/rights/id_mark_table.h"
#include "platform/data/wtransaction.h"

#include "cut_batch.h"
#include "folder_calls.h"
#include "journal_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

using namespace journaltest;
using journal::ChangeSummary;
using journal::SqlJournal;
using journal::WritePath;

namespace {

constexpr const char* kSchema = "CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT, CITY TEXT);"
                                "INSERT INTO T VALUES (1, 'one', 'Ulm');";

std::vector<std::string> batchOf(int count)
{
    std::vector<std::string> statements;
    for (int i = 0; i < count; ++i)
        statements.push_back("insert into t (id, name) values (" + std::to_string(100 + i) + ", 'batch')");
    return statements;
}

class BatchFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        database_ = dir_.path() + "local.DB";
        runSql(database_, kSchema);
        sync_ = dir_.sub("Sync");
        folder::watched = sync_;
        connection_.SetDatabaseFile(database_);
        ASSERT_TRUE(connection_.Connect());
        other_.SetDatabaseFile(database_);
        ASSERT_TRUE(other_.Connect());
        journal_.setEnabled(true);
    }
    void TearDown() override
    {
        folder::takeFilesAgain();
        folder::watched.clear();
    }

    std::vector<std::string> journalFiles() const
    {
        std::vector<std::string> names = namesIn(sync_);
        std::erase_if(names, [](const std::string& name) { return name.rfind("SQL", 0) != 0; });
        return names;
    }
    std::vector<std::string> statementsInJournal() const
    {
        std::vector<std::string> statements;
        for (const std::string& name : journalFiles())
            statements.push_back(readFile(sync_ + name));
        return statements;
    }

    TempDir dir_;
    std::string database_;
    std::string sync_;
    LogLines log_;
    WTransaction connection_;
    WTransaction other_;  // another thread's writer of the same program (the mail download)
    SqlJournal journal_{dir_.path() + "Sync", "SQL", log_.sink()};
    WritePath writer_{connection_, journal_, log_.sink()};
    WritePath otherWriter_{other_, journal_, log_.sink()};
};

// A hand-over whose journal folder stops taking files after 200 of its 300 files have their
// names, and refuses their removal too. The folder then takes files again and a change is made:
// by the batch's own writer, which removes what its batch left first; or by another writer of the
// program, after which the upload's take-back does. Either way the change made after the refused
// batch and the one before it stay, and only the batch's 200 files go, with the drafts of its other
// 100; the take-back counts those and says the folder refused them.
TEST_F(BatchFilesTest, ARunRefusedInItsMiddleTakesBackOnlyItsOwnFiles)
{
    const std::string before = "update t set name = 'before' where id = 1";
    const std::string after = "update t set city = 'Bonn' where id = 1";
    struct Case {
        const char* name;
        bool ownWriter;  // the change after it is made by the batch's writer
    };
    for (const Case c : {Case{"the batch's own writer", true}, Case{"another writer of the program", false}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writer_.UpdateDB(before));
        writer_.setRunKind(journal::runkind::kHandOver);
        ASSERT_TRUE(writer_.BeginBatch());
        for (const std::string& statement : batchOf(300))
            ASSERT_TRUE(writer_.UpdateDB(statement));
        folder::refuseAfter(200);
        EXPECT_FALSE(writer_.CommitBatch());
        EXPECT_EQ(writer_.takeJournalFailure()->error, EACCES);
        ASSERT_EQ(journalFiles().size(), 201u) << "200 files of the batch stay while the folder refuses";
        // Every reader sees them as no changes.
        EXPECT_EQ(journal::withoutUncommittedBatches(sync_, journalFiles(), database_),
                  std::vector<std::string>{journalFiles().front()});

        folder::takeFilesAgain();
        ASSERT_TRUE((c.ownWriter ? writer_ : otherWriter_).UpdateDB(after));
        journal::TakenBack taken;
        SqlJournal upload(sync_, "SQL", log_.sink());
        EXPECT_TRUE(journal::recoverUnfinishedChanges(upload, database_, log_.sink(), &taken));

        EXPECT_EQ(statementsInJournal(), (std::vector<std::string>{before, after}));
        EXPECT_TRUE(batchRecordsIn(sync_).empty());
        // The drafts of its last 100 files, which the folder refused to remove, went with them.
        std::vector<std::string> drafts = namesIn(sync_);
        std::erase_if(drafts, [](const std::string& name) { return name.rfind(".journal-", 0) != 0; });
        EXPECT_TRUE(drafts.empty()) << drafts.size() << " drafts left";
        EXPECT_EQ(rows(database_, "SELECT ID, NAME, CITY FROM T"), std::vector<std::string>{"1|before|Bonn"});
        EXPECT_EQ(taken.records, 0u);
        EXPECT_EQ(taken.refused, c.ownWriter ? 0u : 200u);
        EXPECT_TRUE(taken.changes.empty());
        if (!c.ownWriter) {
            EXPECT_EQ(taken.refusedKind, journal::runkind::kHandOver);
            const std::string text = journal::takenBackText(taken, [](const std::string& tag) { return tag + "[%1]"; });
            EXPECT_EQ(text, "contact_takenback_refused[200]");
        }
        writer_.setRunKind({});
        for (const std::string& name : journalFiles())
            std::filesystem::remove(sync_ + name);
        runSql(database_, "UPDATE T SET NAME = 'one', CITY = 'Ulm'");
    }
}

// A single change killed as its commit begins, while another program of the installation holds
// the writers' lock: no reader counts it, and its account's next start takes it back (whatever
// else runs) and names it, for each kind of single change: a new row, a changed field, an id mark.
TEST_F(BatchFilesTest, ASingleChangeNeverCommittedIsNoChangeAndItsStartNamesItsTakeBack)
{
    const std::string committed = "update t set name = 'kept' where id = 1";
    struct Case {
        const char* name;
        std::string statement;
        ChangeSummary summary;
    };
    const Case cases[] = {
        {"a new row", "insert into t (id, name) values (7, 'GAP-1 Firma')", {ChangeSummary::Verb::Insert, "t", {}}},
        {"a changed field", "update t set name = 'GAP-1 Firma', city = 'a, b' where id = 1",
         {ChangeSummary::Verb::Update, "t", {"name", "city"}, 1}},
        {"a raised id mark", apprights::RaiseIdMarkStatement(2, "t", "id", 200),
         {ChangeSummary::Verb::IdMark, apprights::kIdMarkTable, {}}},
    };
    ASSERT_TRUE(apprights::EnsureIdMarkTable(connection_));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writer_.UpdateDB(committed));
        SqlJournal otherProgram(sync_, "SQL");
        ASSERT_TRUE(otherProgram.holdWriters());
        ASSERT_NO_FATAL_FAILURE(cutChange(database_, sync_, c.statement));
        ASSERT_EQ(journalFiles().size(), 2u);

        EXPECT_EQ(journal::withoutUncommittedBatches(sync_, journalFiles(), database_),
                  std::vector<std::string>{journalFiles().front()});
        EXPECT_EQ(journal::waitingUpload(sync_, {}, database_).count, 1u);

        journal::TakenBack taken;
        SqlJournal start(sync_, "SQL", log_.sink());
        EXPECT_TRUE(journal::startJournalWriting(start, database_, log_.sink(), &taken));
        EXPECT_EQ(statementsInJournal(), std::vector<std::string>{committed});
        EXPECT_TRUE(batchRecordsIn(sync_).empty());
        ASSERT_EQ(taken.changes.size(), 1u);
        EXPECT_EQ(taken.changes[0], c.summary);
        EXPECT_EQ(taken.records, 0u);
        EXPECT_EQ(rows(database_, "SELECT count(*) FROM T WHERE NAME = 'GAP-1 Firma'"), std::vector<std::string>{"0"});
        for (const std::string& name : journalFiles())
            std::filesystem::remove(sync_ + name);
    }
}

// A local database and its journal folder, while another program of the installation holds the
// writers' lock (not yet taken).
struct Installation {
    explicit Installation(const char* schema) { runSql(database, schema); }
    TempDir dir;
    std::string database = dir.path() + "local.DB";
    std::string sync = dir.sub("Sync");
    SqlJournal otherProgram{sync, "SQL"};
};

// A user's edit killed at each step of its road while its record names it (the record named and
// no file yet; each file named in turn, the rest still drafts; every file named and the commit
// beginning), while another program of the installation writes: its account's next start takes
// it back whole, its drafts with it, and tells it once, in the user's words: the field's caption
// and the record's name, or a new address. So for an address field (one statement), a person field
// (the person and its address's change date) and a new address (an address and its person); and
// so for a run killed before its record was named, whose drafts go without a word.
TEST(KilledEditTest, AnEditKilledAtAnyStepIsTakenBackWholeAndToldOnceInTheUsersWords)
{
    constexpr const char* kRecords =
        "CREATE TABLE address (addressid INTEGER PRIMARY KEY, companyname TEXT, city TEXT, datechanged TEXT);"
        "CREATE TABLE person (personid INTEGER PRIMARY KEY, addressid INTEGER, firstname TEXT, surname TEXT, "
        "phone2 TEXT);"
        "INSERT INTO address VALUES (5, 'Probe GmbH', 'Ulm', NULL);"
        "INSERT INTO person VALUES (7, 5, 'Erika', 'Muster', NULL);";
    const auto text = [](const std::string& tag) -> std::string {
        static const std::map<std::string, std::string> texts = {
            {"contact_takenback_single", "[%1 taken back]"},
            {"contact_takenback_fieldchange", "field %1 of %2"},
            {"contact_takenback_fieldschange", "fields %1 of %2"},
            {"contact_takenback_theaddress", "address %1"},
            {"contact_takenback_theperson", "person %1"},
            {"contact_takenback_newaddress", "a new address"},
        };
        const auto found = texts.find(tag);
        return found == texts.end() ? "<" + tag + ">" : found->second;
    };
    journal::ChangeWords words;
    words.caption = [](const std::string& table, const std::string& column) -> std::string {
        if (table == "address" && column == "city")
            return "Ort";
        return table == "person" && column == "phone2" ? "Telefon 2" : "";
    };
    words.record = [](const std::string& table, std::int64_t row) -> std::optional<std::string> {
        if (table == "address" && row == 5)
            return "Probe GmbH";
        if (table == "person" && row == 7)
            return "Erika Muster";
        return std::nullopt;
    };
    struct Edit {
        const char* name;
        std::vector<std::string> statements;
        const char* told;
    };
    const Edit edits[] = {
        {"an address field", {"update address set city = 'Bonn', datechanged = now() where addressid = 5"},
         "[field Ort of address Probe GmbH taken back]"},
        {"a person field",
         {"update person set phone2 = '0711 1' where personid = 7",
          "update address set datechanged = now() where addressid = 5"},
         "[field Telefon 2 of person Erika Muster taken back]"},
        {"a new address",
         {"insert into address (addressid, companyname) values (6, '')",
          "insert into person (personid, addressid) values (8, 6)"},
         "[a new address taken back]"},
    };
    for (const Edit& edit : edits) {
        // Ended before the k-th file has its name (k = 0: the record named, no file yet), or as
        // the commit begins (k = the count of files).
        for (int step = 0; step <= static_cast<int>(edit.statements.size()); ++step) {
            SCOPED_TRACE(std::string(edit.name) + ", step " + std::to_string(step));
            Installation at(kRecords);
            ASSERT_TRUE(at.otherProgram.holdWriters());
            const std::string& database = at.database;
            const std::string& sync = at.sync;
            folder::watched = sync;
            const bool atCommit = step == static_cast<int>(edit.statements.size());
            ASSERT_NO_FATAL_FAILURE(cutInChild(database, sync, [&](WTransaction& connection, WritePath& writer) {
                int commits = 0;  // the run's first change commits the start of its series first
                connection.SetCommitHook([&commits, atCommit] {
                    if (atCommit && ++commits == 2)
                        ::_exit(0);
                });
                folder::endAtFileName = atCommit ? -1 : step;
                if (edit.statements.size() == 1)
                    writer.UpdateDB(edit.statements.front());
                else
                    writer.UpdateBatch(edit.statements, nullptr, journal::Secrets::None);
            }));
            folder::watched.clear();
            ASSERT_EQ(batchRecordsIn(sync).size(), 1u) << "the record names the change";

            for (int start = 0; start < 2; ++start) {
                journal::TakenBack taken;
                SqlJournal journal(sync, "SQL");
                EXPECT_TRUE(journal::startJournalWriting(journal, database, {}, &taken));
                EXPECT_EQ(journal::takenBackText(taken, text, words), start == 0 ? edit.told : "")
                    << "told once, at the first start";
            }
            EXPECT_TRUE(namesIn(sync).empty() ||
                        std::ranges::all_of(namesIn(sync), [](const std::string& name) {
                            return name.rfind("SQL", 0) != 0 && name.rfind(".batch-", 0) != 0 &&
                                   name.rfind(".journal-", 0) != 0;
                        }))
                << testing::PrintToString(namesIn(sync));
            EXPECT_EQ(rows(database, "SELECT city FROM address WHERE addressid = 5"), std::vector<std::string>{"Ulm"});
            EXPECT_EQ(rows(database, "SELECT count(*) FROM person"), std::vector<std::string>{"1"});
        }
    }

    // A run killed while it named its record, its drafts all written: they go at the next start,
    // whatever else runs, and nothing is told, since no record ever named them.
    Installation at(kRecords);
    ASSERT_TRUE(at.otherProgram.holdWriters());
    const std::string& database = at.database;
    const std::string& sync = at.sync;
    folder::watched = sync;
    ASSERT_NO_FATAL_FAILURE(cutInChild(database, sync, [&](WTransaction&, WritePath& writer) {
        folder::endAtRecordName = 0;
        writer.UpdateBatch(edits[2].statements, nullptr, journal::Secrets::None);
    }));
    folder::watched.clear();
    std::vector<std::string> drafts = namesIn(sync);
    std::erase_if(drafts, [](const std::string& name) { return name.rfind(".journal-", 0) != 0; });
    ASSERT_EQ(drafts.size(), 2u) << testing::PrintToString(namesIn(sync));
    journal::TakenBack taken;
    SqlJournal journal(sync, "SQL");
    EXPECT_TRUE(journal::startJournalWriting(journal, database, {}, &taken));
    EXPECT_FALSE(taken.any());
    for (const std::string& name : drafts)
        EXPECT_FALSE(std::filesystem::exists(sync + name)) << name;
}

// What a user's edit of a few statements was, as one change: a new address or person, the fields
// of one record without its address's change date; nothing for any other batch, which is counted.
TEST(KilledEditTest, AnEditOfAFewStatementsIsOneChangeOrNone)
{
    using Verb = ChangeSummary::Verb;
    struct Case {
        const char* name;
        std::vector<std::string> statements;
        std::optional<ChangeSummary> edit;
    };
    const Case cases[] = {
        {"a new address with its person",
         {"insert into address (addressid) values (6)", "insert into person (personid, addressid) values (8, 6)"},
         ChangeSummary{Verb::Insert, "address", {}, 0}},
        {"a new person of an address",
         {"insert into person (personid, addressid) values (8, 5)",
          "update address set datechanged = now() where addressid = 5"},
         ChangeSummary{Verb::Insert, "person", {}, 0}},
        {"a surname with its letter salutation",
         {"update person set surname = 'Muster' where personid = 7",
          "update person set saluttext = 'Sehr geehrte Frau Muster,' where personid = 7",
          "update address set datechanged = now() where addressid = 5"},
         ChangeSummary{Verb::Update, "person", {"surname", "saluttext"}, 7}},
        {"fields of two records", {"update person set phone2 = '1' where personid = 7",
                                   "update person set phone2 = '2' where personid = 9"},
         std::nullopt},
        {"a deletion", {"delete from report where personid = 7", "delete from person where personid = 7"},
         std::nullopt},
        {"the change date alone", {"update address set datechanged = now() where addressid = 5"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(journal::summarizeEdit(c.statements), c.edit);
    }
}

// What the notice says of each single change: the words of its kind, never a value of it.
TEST_F(BatchFilesTest, TheNoticeOfASingleChangeSaysWhatItWas)
{
    const auto text = [](const std::string& tag) { return "<" + tag + ":%1:%2>"; };
    struct Case {
        std::string statement;
        std::string words;
    };
    const Case cases[] = {
        {"INSERT INTO address (addressid, companyname) VALUES (5, 'Geheim')", "<contact_takenback_newaddress:%1:%2>"},
        {"insert into \"REPORT\" values (1, 'x')", "<contact_takenback_newrow:report:%2>"},
        {"UPDATE report SET subject = 'x, y', info = (select 'a,b') WHERE reportid = 5",
         "<contact_takenback_changedfields:subject, info:report>"},
        {"UPDATE address SET companyname = 'x, y', street = (select 'a,b') WHERE addressid = 5",
         "<contact_takenback_fieldschange:companyname, street:<contact_takenback_anaddress:%1:%2>>"},
        {"delete from person where personid = 3", "<contact_takenback_deletion:person:%2>"},
        {apprights::RaiseIdMarkStatement(2, "address", "addressid", 33560000), "<contact_takenback_idmark:%1:%2>"},
        {"vacuum", "<contact_takenback_otherchange:%1:%2>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        journal::TakenBack taken;
        taken.changes.push_back(journal::summarizeChange(c.statement));
        EXPECT_EQ(journal::takenBackText(taken, text), "<contact_takenback_single:" + c.words + ":%2>");
    }
}

// A batch looks at no folder listing, however many changes wait: its cost is that of its own
// files. Counted in entries read from listings during the commit of a batch of three.
TEST_F(BatchFilesTest, ABatchReadsNoListingOfTheChangesWaiting)
{
    for (int i = 1; i <= 3000; ++i)
        writeFile(sync_ + journal::journalFileName("SQL", i), "update t set name = 'waiting' where id = 1");
    // The run's first change sets the counter from the folder, once.
    ASSERT_TRUE(writer_.UpdateDB("update t set name = 'first' where id = 1"));
    const auto entriesReadByABatch = [&](int id) {
        const long before = folder::entriesRead.load();
        EXPECT_TRUE(writer_.UpdateBatch({"insert into t (id) values (" + std::to_string(id) + ")",
                                         "insert into t (id) values (" + std::to_string(id + 1) + ")",
                                         "insert into t (id) values (" + std::to_string(id + 2) + ")"},
                                        nullptr, journal::Secrets::None));
        return folder::entriesRead.load() - before;
    };
    EXPECT_EQ(entriesReadByABatch(10), 0);
    EXPECT_EQ(entriesReadByABatch(20), 0);
    EXPECT_EQ(journalFiles().size(), 3000u + 1u + 6u);
}

}  // namespace

namespace {

// Every text the notice of a take-back can ask for is in the main window's texts, in German and
// English.
TEST(TakenBackTextsTest, EveryTextTheNoticeAsksForIsDefined)
{
    journal::TakenBack taken;
    for (const auto verb : {ChangeSummary::Verb::Insert, ChangeSummary::Verb::Update, ChangeSummary::Verb::Delete,
                            ChangeSummary::Verb::IdMark, ChangeSummary::Verb::Other})
        for (const char* table : {"address", "person", "report"})
            for (const std::vector<std::string>& fields : {std::vector<std::string>{"companyname"},
                                                           std::vector<std::string>{"companyname", "city"}})
                taken.changes.push_back({verb, table, fields, 5});
    std::set<std::string> asked;
    std::vector<std::string> kinds(std::begin(journal::runkind::kAll), std::end(journal::runkind::kAll));
    kinds.push_back("");  // a run of no known kind
    for (const std::uint64_t count : {1u, 3u}) {
        taken.records = taken.refused = count;
        for (const std::string& kind : kinds) {
            taken.kind = taken.refusedKind = kind;
            // Records named, and records with no name.
            for (const char* name : {"Probe GmbH", ""}) {
                journal::ChangeWords words;
                words.record = [name](const std::string&, std::int64_t) { return std::optional<std::string>(name); };
                journal::takenBackText(
                    taken,
                    [&asked](const std::string& tag) {
                        asked.insert(tag);
                        return std::string();
                    },
                    words);
            }
        }
    }
    const std::string texts = readFile(RUR_SOURCE_DIR "data/messages/mainwindow.txt");
    for (const std::string& tag : asked) {
        SCOPED_TRACE(tag);
        const std::size_t at = texts.find("\n[" + tag + "]\n");
        ASSERT_NE(at, std::string::npos);
        const std::size_t next = texts.find("\n[", at + 1);
        const std::string entry = texts.substr(at, next - at);
        EXPECT_NE(entry.find("\nde = "), std::string::npos);
        EXPECT_NE(entry.find("\nen = "), std::string::npos);
    }
    // Both counted forms of both batch notices, the single change's, the runs' and the changes',
    // the fields of an address or person (one or several) and its record (named or not).
    EXPECT_EQ(asked.size(), 4u + 1u + kinds.size() + 7u + 6u);
}

}  // namespace

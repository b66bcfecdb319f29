// The two exports of the search result without windows: the lines and display names of the
// mail-client file, the file's path and write, the serial-letter body and its history entries
// with the edit right of each address.
#include "base/journal/log_mask.h"
#include "platform/data/wforward_query.h"
#include "search/export/batched_writes.h"
#include "search/export/export_file.h"
#include "search/export/outlook_export.h"
#include "search/export/serial_letter_export.h"
#include "search/export/tests/export_test_support.h"
#include "search/terms/result_grant.h"

#include "tools/csvimport/core/tests/import_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>
#include <string>
#include <fstream>

namespace searchexport {
namespace {

OutlookRow Row(const std::string& first, const std::string& surname, const std::string& company)
{
    OutlookRow row;
    row[kFirstName] = first;
    row[kSurname] = surname;
    row[kCompany] = company;
    row[kEmail] = "e";
    row[kStreet] = "s";
    row[kCity] = "c";
    row[kZip] = "z";
    row[kCountry] = "D";
    row[kPhone1] = "p1";
    row[kPhone2] = "p2";
    row[kFax] = "f";
    row[kMobile] = "m";
    row[kWww] = "w";
    row[kAddressInfo] = "a\r\nb";
    row[kPersonInfo] = "x";
    return row;
}

TEST(OutlookExport, LaysOutCompanyAndPrivatePersons)
{
    DisplayNames names;
    EXPECT_EQ(OutlookLine(Row("Anna", "Abel", "ACME"), ";", names),
              "\"Anna\";\"Abel\";;\"ACME, Abel\";;\"e\";;;;;;\"p2\";;;;\"s\";\"c\";\"z\";;\"D\";\"w\";\"p1\";\"f\";;"
              "\"ACME\";;;;\"a\r\nb\r\nx\"\r\n");
    EXPECT_EQ(OutlookLine(Row("Anna", "Abel", "   "), ",", names),
              "\"Anna\",\"Abel\",,\"Abel, Anna\",,\"e\",\"s\",\"c\",\"z\",,\"D\",\"p1\",\"f\",\"m\",\"w\",,,,,,,,,,,,,,"
              "\"a\r\nb\r\nx\"\r\n");
}

TEST(OutlookExport, MakesDisplayNamesAsTheRulesSay)
{
    struct Case {
        const char* name;
        OutlookRow row;
        std::string display;
    };
    const Case cases[] = {
        {"company without surname", Row("A", "", "ACME"), "ACME"},
        {"long company cut to 20", Row("A", "Abel", "Sehr lange Firma GmbH & Co"), "Sehr lange Firma Gmb, Abel"},
        {"private without first name", Row("", "Abel", ""), "Abel"},
        {"umlauts count as one character", Row("B", "\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84"
                                                    "\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84"
                                                    "\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84XY", ""),
         "\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84"
         "\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84, B"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(DisplayName(test.row), test.display) << test.name;

    DisplayNames names;
    EXPECT_EQ(names.MakeUnique("Abel, Anna"), "Abel, Anna");
    EXPECT_EQ(names.MakeUnique("ABEL, anna"), "ABEL, anna               (1)");
    EXPECT_EQ(names.MakeUnique("abel, ANNA"), "abel, ANNA               (2)");
    EXPECT_EQ(names.MakeUnique("Other"), "Other");
}

// The rule as first written: each name compared with every earlier one in turn, the name
// changed by each match before the next comparison. The export's look-up must give the same
// names for the same input order.
class ComparingDisplayNames {
public:
    std::string MakeUnique(std::string name)
    {
        int counter = 1;
        for (const std::string& earlier : names_) {
            if (!EqualIgnoringAsciiCase(Utf8Prefix(name, 28), Utf8Prefix(earlier, 28)))
                continue;
            std::string cut = Utf8Prefix(name, 25);
            cut.append(25 - Utf8Length(cut), ' ');
            name = cut + "(" + std::to_string(counter++) + ")";
        }
        names_.push_back(Utf8Prefix(name, 31));
        return name;
    }

private:
    static bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b)
    {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
                   return lower(x) == lower(y);
               });
    }
    std::vector<std::string> names_;
};

TEST(OutlookExport, UniqueDisplayNamesAreThoseOfComparingWithEveryEarlierName)
{
    const std::string umlaut = "\xC3\xA4";  // one character, two bytes
    std::string umlauts;
    for (int i = 0; i < 26; ++i)
        umlauts += umlaut;
    const std::string base25 = "Abel, Anna               ";
    struct Case {
        const char* name;
        std::vector<std::string> names;  // in the order written
    };
    std::vector<Case> cases = {
        {"case differences", {"Abel, Anna", "ABEL, anna", "abel, ANNA", "Other", "aBeL, aNnA"}},
        {"a name equal to an earlier generated one",
         {"Abel, Anna", "Abel, Anna", base25 + "(1)", "Abel, Anna", base25 + "(2)", "abel, anna", base25 + "(1)"}},
        {"the generated name written before its original", {base25 + "(1)", "Abel, Anna", "Abel, Anna", "Abel, Anna"}},
        {"equal in the first 28 characters only",
         {"Meier-Schulze-Hansen, Annabell", "Meier-Schulze-Hansen, AnnaBELLA", "Meier-Schulze-Hansen, Annabel",
          "Meier-Schulze-Hansen, Anne", "Meier-Schulze-Hansen, Annabell"}},
        {"equal in the first 25 characters, not in 28",
         {"Meier-Schulze-Hansen, Kai1", "Meier-Schulze-Hansen, Kai2", "Meier-Schulze-Hansen, Kai1",
          "Meier-Schulze-Hansen, Kai2", "Meier-Schulze-Hansen, Kai2", "Meier-Schulze-Hansen, Kai1"}},
        {"a shorter name is no match of a longer one", {"Abel", "Abel, A", "Abel", "abel, a", "Abel, A"}},
        {"characters of two bytes at the cut", {umlauts, umlauts, umlauts + "x", umlauts.substr(0, 50), umlauts}},
        {"bytes that are no character", {"\x80\x80x", "\x80\x80X", "\x80\x80x", "\xC3", "\xC3", std::string()}},
        {"empty names", {"", "", "", base25 + "(1)"}},
    };
    // Counters of two and three digits, where the compared part ends inside the counter.
    Case many{"counters past 9 and past 99", {}};
    for (int i = 0; i < 230; ++i)
        many.names.push_back(i % 7 == 3 ? base25 + "(1" : (i % 2 ? "Abel, Anna" : "ABEL, ANNA"));
    cases.push_back(many);
    // A mixed run over a few names and their generated forms.
    Case mixed{"a mixed run", {}};
    const std::vector<std::string> pool = {"Abel, Anna", "abel, anna", base25 + "(1)", base25 + "(2)", base25 + "(10)",
                                           "Abel, Anna               (1", "Meier-Schulze-Hansen, Kai1",
                                           "Meier-Schulze-Hansen, Kai2", "Meier-Schulze-Hansen, Ka  (1)", umlauts};
    unsigned seed = 7;
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 1103515245u + 12345u;
        mixed.names.push_back(pool[(seed >> 16) % pool.size()]);
    }
    cases.push_back(mixed);

    for (const Case& test : cases) {
        DisplayNames names;
        ComparingDisplayNames comparing;
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < test.names.size(); ++i) {
            expected.push_back(comparing.MakeUnique(test.names[i]));
            ASSERT_EQ(names.MakeUnique(test.names[i]), expected.back())
                << test.name << ", name " << i << " '" << test.names[i] << "'";
        }
        // The same names made unique in runs, as the export does, one name alone between runs.
        for (const std::size_t run : {std::size_t{3}, std::size_t{64}}) {
            DisplayNames inRuns;
            std::vector<std::string> made = test.names;
            for (std::size_t at = 0; at < made.size(); at += run + 1) {
                const std::size_t end = std::min(made.size(), at + run);
                inRuns.MakeUniqueInPlace(std::span(made.data() + at, end - at));
                if (end < made.size())
                    inRuns.MakeUniqueInPlace(made[end]);
            }
            EXPECT_EQ(made, expected) << test.name << ", runs of " << run;
        }
    }
}

TEST(ExportFile, CompletesTheChosenPath)
{
    struct Case {
        const char* chosen;
        int filter;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"/tmp/adressen", 1, "/tmp/adressen.csv"},
        {"/tmp/adressen", 2, "/tmp/adressen.txt"},
        {"/tmp/adressen", 3, "/tmp/adressen"},
        {"/tmp/adressen.txt", 1, "/tmp/adressen.txt"},
        {"/tmp/adressen.", 1, "/tmp/adressen."},
        {"/tmp/.hidden", 1, std::nullopt},
        {"/tmp/", 1, std::nullopt},
    };
    for (const Case& test : cases)
        EXPECT_EQ(ExportTargetPath(test.chosen, test.filter), test.path) << test.chosen;
    EXPECT_EQ(QuoteFree("5\" \"disk\""), "5' 'disk'");
}

// The history entries and the hand-over are written as known to hold no secret, so their log
// lines are the statements unmasked: masking must find nothing to hide in them, whatever the
// user's text.
TEST(ExportStatements, HistoryEntriesAndHandOverHoldNothingToMask)
{
    const std::string statements[] = {
        HistoryStatement(7, 10, 1, 20, "Brief an O'Neil", 3),
        HistoryStatement(8, 10, 1, 21, "password = 'geheim', pwd = 1 -- \\x27 /* bank_account */", 0),
        HistoryStatement(9, 11, 2, 22, "", 0),
        search::GrantFoundAddressStatement(4, 10, 7),
        search::GrantFoundAddressStatement(4, 11, std::nullopt),
    };
    for (const std::string& statement : statements)
        EXPECT_EQ(journal::maskSecretValues(statement).text, statement);
}

class ExportDatabaseTest : public importtest::DatabaseTest {};

// Hands `rows` generated addresses (ids from 100,000 on) over to user 4 through batched writes,
// recording after each row what the writes count as done, what the writer's own connection sees
// written and what another connection sees committed.
struct BatchedStep {
    std::int64_t done, written, committed;
};

class BatchedWritesTest : public ExportDatabaseTest {
protected:
    static constexpr std::int64_t kRows = 2500;
    const std::string given_ = "select count(*) from address where userid = 4";

    void SetUp() override
    {
        ExportDatabaseTest::SetUp();
        Execute("with recursive n(i) as (select 0 union all select i + 1 from n where i < " + std::to_string(kRows - 1) +
                ") insert into address (addressid, userid, groupid, companyname) select 100000 + i, 1, 1, 'F' from n");
        reader_.SetDatabaseFile(database_);
        reader_.SetAccessMode(WTransaction::AccessMode::ReadOnly);
        ASSERT_TRUE(reader_.Connect());
    }
    void TearDown() override
    {
        reader_.Disconnect();
        ExportDatabaseTest::TearDown();
    }

    std::int64_t Committed(const std::string& sql)
    {
        WQuery query(&reader_);
        return query.Open(sql) && query.MoveFirst() ? query.GetLong(1) : -1;
    }
    std::int64_t Committed() { return Committed(given_); }
    // The commits the database file has seen: SQLite counts each one in the file's header.
    std::uint32_t CommitCount() const
    {
        std::ifstream in(database_, std::ios::binary);
        unsigned char bytes[4] = {};
        in.seekg(24);
        in.read(reinterpret_cast<char*>(bytes), 4);
        return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
    }

    // The journal's files of changes in its folder (its own files start with a dot).
    std::size_t JournalFiles() const
    {
        std::size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir_ / "journal"))
            files += entry.path().filename().string().front() != '.';
        return files;
    }

    std::vector<BatchedStep> HandOver(BatchedWrites& writes, std::int64_t failingRow = -1)
    {
        std::vector<BatchedStep> steps;
        for (std::int64_t row = 0; row < kRows; ++row) {
            writes.Add(row == failingRow ? std::string("update nosuchtable set userid = 4")
                                         : search::GrantFoundAddressStatement(4, 100000 + row, 9));
            steps.push_back({writes.Done(), Count(given_), Committed()});
        }
        writes.Flush();
        return steps;
    }

    WTransaction reader_;
};

// Where the services offer an open batch (as the main window's do), each row is written as it is
// added and counted done at once, so a bar moves with every row, while the commits each hold a
// batch of 1,000 rows (the rest at the end); with the journal on, each row still leaves its file.
// Services that offer only whole batches get the rows a batch at a time, counted done when the
// batch is written.
TEST_F(BatchedWritesTest, RowsAreDoneAsTheyAreWrittenAndCommittedABatchAtATime)
{
    struct Case {
        const char* name;
        bool openBatches, journal;
    };
    const Case cases[] = {{"open batch", true, false}, {"open batch, journalled", true, true},
                          {"whole batches only", false, false}};
    const auto batch = static_cast<std::int64_t>(kRowsPerBatch);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Execute("update address set userid = 1 where addressid >= 100000");
        const std::int64_t before = Count(given_);
        ASSERT_EQ(before, 0);
        services_->openBatches = c.openBatches;
        services_->SetJournal(c.journal);
        const std::size_t filesBefore = JournalFiles();
        const std::uint32_t commitsBefore = CommitCount();
        BatchedWrites writes(*services_, kRowsPerBatch, journal::Secrets::None);
        const std::vector<BatchedStep> steps = HandOver(writes);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const auto row = static_cast<std::int64_t>(i) + 1;
            const std::int64_t committed = row / batch * batch;
            EXPECT_EQ(steps[i].done, c.openBatches ? row : committed) << "row " << row;
            EXPECT_EQ(steps[i].written, c.openBatches ? row : committed) << "row " << row;
            EXPECT_EQ(steps[i].committed, committed) << "row " << row;
        }
        EXPECT_EQ(writes.Written(), kRows);
        EXPECT_EQ(writes.Failed(), 0);
        EXPECT_EQ(Committed(), kRows);
        // A journalled batch also writes and then drops its commit mark: the commits seen by the
        // reader above show where its batches end.
        if (!c.journal) {
            EXPECT_EQ(CommitCount() - commitsBefore, static_cast<std::uint32_t>((kRows + batch - 1) / batch));
        }
        EXPECT_EQ(JournalFiles() - filesBefore, c.journal ? static_cast<std::size_t>(kRows) : 0u);
        services_->SetJournal(false);
    }
}

// A row that fails in the open batch takes the batch back; its rows are written again one by
// one, the failing one counted failed, and the run goes on with batches of 1,000.
TEST_F(BatchedWritesTest, ARowThatFailsInTheOpenBatchLeavesTheOthersWritten)
{
    const auto batch = static_cast<std::int64_t>(kRowsPerBatch);
    const std::int64_t failing = batch + batch / 2;
    const std::uint32_t commitsBefore = CommitCount();
    BatchedWrites writes(*services_, kRowsPerBatch, journal::Secrets::None);
    const std::vector<BatchedStep> steps = HandOver(writes, failing);
    EXPECT_EQ(steps[static_cast<std::size_t>(failing)].done, failing + 1);
    EXPECT_EQ(steps[static_cast<std::size_t>(failing)].committed, failing) << "the rows before it, each alone";
    EXPECT_EQ(writes.Written(), kRows - 1);
    EXPECT_EQ(writes.Failed(), 1);
    EXPECT_EQ(Committed(), kRows - 1);
    // The first batch, the 500 rows before the failing one alone, and the rest of the run in
    // batches of 1,000 from the row after it.
    EXPECT_EQ(CommitCount() - commitsBefore, static_cast<std::uint32_t>(1 + batch / 2 + 1));
}

// The history entries of a serial letter go the same way: the position they report after each
// person is the entries written by then, and the entries are committed 1,000 at a time.
TEST_F(BatchedWritesTest, HistoryEntriesAreShownAsWrittenAndCommittedABatchAtATime)
{
    Execute("insert into person (personid, addressid, defaultperson, surname) select addressid, addressid, 1, 'A' "
            "from address where addressid >= 100000");
    std::vector<ExportedPerson> persons;
    for (std::int64_t row = 0; row < kRows; ++row)
        persons.push_back({100000 + row, 100000 + row});
    const std::string entries = "select count(*) from report where reporttext = 'Rundbrief'";
    std::vector<BatchedStep> steps;
    const ExportProgressHooks hooks{{}, [&](std::int64_t done) {
                                        steps.push_back({done, Count(entries), Committed(entries)});
                                    }};
    const HistoryResult history = RecordExportHistory(*services_, persons, "Rundbrief", 0, hooks);
    EXPECT_EQ(history.written, kRows);
    ASSERT_EQ(steps.size(), static_cast<std::size_t>(kRows));
    const auto batch = static_cast<std::int64_t>(kRowsPerBatch);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto row = static_cast<std::int64_t>(i) + 1;
        EXPECT_EQ(steps[i].done, row);
        EXPECT_EQ(steps[i].written, row) << "entry " << row;
        EXPECT_EQ(steps[i].committed, row / batch * batch) << "entry " << row;
    }
    EXPECT_EQ(Committed(entries), kRows);
}

TEST_F(ExportDatabaseTest, WritesTheSerialLetterBodyAndHistoryOnlyWhereTheUserMayEdit)
{
    Execute("insert into address (addressid, userid, groupid, companyname) values (10, 1, 1, 'Eigen \"AG\"'), "
            "(11, 2, 5, 'Fremd')");
    Execute("insert into person (personid, addressid, defaultperson, surname) values (20, 10, 1, 'A'), "
            "(21, 10, 0, 'B'), (22, 11, 1, 'C')");
    Execute("insert into reporttype (typeid, typename) values (3, 'Brief')");
    WForwardQuery query(&connection_);
    ASSERT_TRUE(query.Open("select person.personid, address.addressid, address.companyname Firma from address, person "
                           "where address.addressid = person.addressid and person.personid >= 20 order by 1"));
    std::vector<std::int64_t> positions;
    const SerialLetterBody body = CollectSerialLetterBody(query, ";", {{}, [&](std::int64_t n) { positions.push_back(n); }});
    EXPECT_EQ(body.text, "PERSONID;ADDRESSID;Firma\r\n\"20\";\"10\";\"Eigen 'AG'\"\r\n\"21\";\"10\";\"Eigen 'AG'\"\r\n"
                         "\"22\";\"11\";\"Fremd\"\r\n");
    EXPECT_EQ(positions, (std::vector<std::int64_t>{1, 2, 3}));

    services_->login.Rights.fill(0);
    services_->login.Set(apprights::Right::OwnEdit, true);
    const HistoryResult history = RecordExportHistory(*services_, body.persons, "Brief an O'Neil", 3, {});
    EXPECT_EQ(history.written, 2);
    EXPECT_EQ(history.refused, 1);
    EXPECT_TRUE(history.Succeeded());
    EXPECT_EQ(Count("select count(*) from report where reporttext = 'Brief an O''Neil' and typeid = 3 and userid = 1 "
                    "and addressid = 10 and personid in (20, 21)"),
              2);

    const std::int64_t reports = Count("select count(*) from report");
    services_->failNextIds = true;
    const HistoryResult failed = RecordExportHistory(*services_, body.persons, "", 0, {});
    EXPECT_EQ(failed.failed, 2);
    EXPECT_FALSE(failed.Succeeded());
    EXPECT_EQ(Count("select count(*) from report"), reports);
}

// Entries of several batches, some refused, written with ids drawn ahead for many batches: every
// entry is written once, and the stored id mark covers every id written, so no id comes back
// after a restart; the next id drawn lies above them all.
TEST_F(ExportDatabaseTest, HistoryOfManyBatchesIsCoveredByTheIdMark)
{
    Execute("with recursive n(i) as (select 0 union all select i + 1 from n where i < 1299) "
            "insert into address (addressid, userid, groupid, companyname) select 10000 + i, 1 + (i % 5 = 0), 1, 'F' "
            "from n");
    Execute("insert into person (personid, addressid, defaultperson, surname) select addressid + 10000, addressid, 1, "
            "'A' from address where addressid >= 10000 union all select addressid + 20000, addressid, 0, 'B' from "
            "address where addressid >= 10000");
    std::vector<ExportedPerson> persons;
    WQuery query(&connection_);
    ASSERT_TRUE(query.Open("select personid, addressid from person where addressid >= 10000 order by addressid"));
    for (bool row = query.MoveFirst(); row; row = query.MoveNext())
        persons.push_back({query.GetLong(1), query.GetLong(2)});
    query.Close();
    ASSERT_EQ(persons.size(), 2600u);

    services_->login.Rights.fill(0);
    services_->login.Set(apprights::Right::OwnEdit, true);  // addresses of user 2 are refused
    const HistoryResult history = RecordExportHistory(*services_, persons, "Rundbrief", 0, {});
    EXPECT_EQ(history.written, 2080);
    EXPECT_EQ(history.refused, 520);
    EXPECT_TRUE(history.Succeeded());
    EXPECT_EQ(Count("select count(distinct personid) from report where reporttext = 'Rundbrief'"), 2080);
    const std::int64_t highest = Count("select max(reportid) from report");
    EXPECT_GE(static_cast<std::int64_t>(services_->idMarks.StoredMark("report", "reportid", 0)), highest);
    EXPECT_GT(static_cast<std::int64_t>(services_->GetNextId("report", "reportid")), highest);
}

// The entries run in their bound form, yet each journal file and log line is the literal
// statement, and that statement, run on the database as it was, gives exactly the rows stored:
// for a text that needs escaping, with and without a type. Services without an open batch get
// the literal statements, with the same rows.
TEST_F(ExportDatabaseTest, HistoryEntriesStoreWhatTheirJournalledStatementsStore)
{
    Execute("insert into address (addressid, userid, groupid, companyname) values (10, 1, 1, 'A')");
    Execute("insert into person (personid, addressid, defaultperson, surname) values (20, 10, 1, 'A'), "
            "(21, 10, 0, 'B')");
    Execute("insert into reporttype (typeid, typename) values (3, 'Brief')");
    const std::string before = (dir_ / "before.DB").string();
    std::filesystem::copy_file(database_, before);
    const std::vector<ExportedPerson> persons = {{20, 10}, {21, 10}};
    std::vector<std::string> logged;
    services_ = std::make_unique<importtest::RealServices>(
        connection_, (dir_ / "journal").string(), [&](std::string_view line, int) { logged.emplace_back(line); },
        [](int) { return true; });
    importtest::LogIn(services_->login, 1, 1, true);
    const std::string text = "O'Hara \\ Co \xE2\x80\x93 It\xE2\x80\x99s \xE2\x82\xAC 5\r\nzweite \\x27 Zeile \x96";
    services_->SetJournal(true);
    ASSERT_EQ(RecordExportHistory(*services_, persons, text, 3, {}).written, 2);
    ASSERT_EQ(RecordExportHistory(*services_, persons, text, 0, {}).written, 2);
    services_->openBatches = false;
    ASSERT_EQ(RecordExportHistory(*services_, persons, text, 3, {}).written, 2);

    const std::string rows = "select group_concat(quote(reportid) || quote(addressid) || quote(userid) || "
                             "quote(personid) || quote(typeid) || quote(datecreated) || quote(datechanged) || "
                             "quote(reporttext) || quote(filename) || quote(attachment) || quote(nextactiontext) "
                             "|| quote(nextactiondate), '|') from (select * from report order by reportid)";
    WQuery stored(&connection_);
    ASSERT_TRUE(stored.Open("select reportid, typeid, datecreated from report order by reportid"));
    std::vector<std::string> expected;
    for (bool row = stored.MoveFirst(); row; row = stored.MoveNext()) {
        const std::int64_t id = stored.GetLong(1);
        std::string statement = HistoryStatement(static_cast<std::uint32_t>(id), 10, 1, expected.size() % 2 ? 21 : 20,
                                                 text, stored.IsNull(2) ? 0 : stored.GetLong(2));
        for (std::size_t at = statement.find("now()"); at != std::string::npos; at = statement.find("now()"))
            statement.replace(at, 5, "'" + stored.GetString(3) + "'");
        expected.push_back(statement);
    }
    stored.Close();
    ASSERT_EQ(expected.size(), 6u);
    const std::vector<std::string> statements = JournalStatements();
    EXPECT_EQ(statements, expected);
    for (const std::string& statement : expected)
        EXPECT_NE(std::find(logged.begin(), logged.end(), "Contact::UpdateDB - executing SQL statement: '" + statement + "'"),
                  logged.end())
            << statement;

    EXPECT_EQ(TextAfterReplay(before, statements, rows), Text(rows));
    EXPECT_NE(Text(rows).find("'O''Hara \\ Co"), std::string::npos) << Text(rows);
}

TEST_F(ExportDatabaseTest, StopsBetweenRowsWhenCancelled)
{
    Execute("insert into address (addressid, userid, groupid, companyname) values (10, 1, 1, 'X')");
    Execute("insert into person (personid, addressid, defaultperson, surname, firstname) values (20, 10, 1, 'A', 'a'), "
            "(21, 10, 0, 'B', 'b')");
    const std::optional<std::string> statement =
        OutlookExportStatement("select address.addressid from ADDRESS address, PERSON person LEFT JOIN COUNTRYCODE "
                               "countrycode ON countrycode.ccodeid = address.ccodeid WHERE address.addressid = "
                               "person.addressid and address.addressid = 10 ORDER BY 1");
    ASSERT_TRUE(statement);
    EXPECT_EQ(statement->find(" ORDER BY 1"), std::string::npos);
    WForwardQuery query(&connection_);
    ASSERT_TRUE(query.Open(*statement));
    int calls = 0;
    const ExportBody body = CollectOutlookBody(query, 2, "H", ";", {[&] { return ++calls > 1; }, {}});
    EXPECT_TRUE(body.cancelled);
    EXPECT_EQ(body.rows, 1);
    EXPECT_EQ(std::count(body.text.begin(), body.text.end(), '\n'), 1 + 2);  // header, the row with its notes break
    EXPECT_FALSE(OutlookExportStatement("select 1"));
}

// A result whose lines fill several parts handed to the file: the file holds every line once,
// in order, as the lines are made one by one; a part that cannot be written leaves the chosen
// file as it was and no temporary file beside it.
TEST_F(ExportDatabaseTest, ALargeExportIsWrittenWholeOrLeavesTheFileAsItWas)
{
    Execute("with recursive n(i) as (select 0 union all select i + 1 from n where i < 299) "
            "insert into address (addressid, userid, groupid, companyname, info) select 10000 + i, 1, 1, "
            "case when i % 3 = 0 then '' else 'Firma \"' || (i % 7) || '\"' end, printf('%.6000c', 'a') from n");
    Execute("with recursive n(i) as (select 0 union all select i + 1 from n where i < 599) "
            "insert into person (personid, addressid, defaultperson, surname, firstname, info) "
            "select 20000 + i, 10000 + i / 2, i % 2, 'Abel', case when i % 5 = 0 then 'anna' else 'Anna' end, "
            "'Notiz ' || i from n");
    const std::string statement = *OutlookExportStatement(
        "select address.addressid from ADDRESS address, PERSON person LEFT JOIN COUNTRYCODE countrycode ON "
        "countrycode.ccodeid = address.ccodeid WHERE address.addressid = person.addressid and "
        "address.addressid >= 10000");
    std::string expected = "H\r\n";
    {
        DisplayNames names;
        WQuery query(&connection_);
        ASSERT_TRUE(query.Open(statement));
        for (bool row = query.MoveFirst(); row; row = query.MoveNext()) {
            OutlookRow values;
            for (int column = 0; column < kOutlookColumns; ++column)
                values[static_cast<std::size_t>(column)] = QuoteFree(query.GetString(column + 1));
            AppendOutlookLine(expected, values, ";", names);
        }
    }
    ASSERT_GT(expected.size(), std::size_t{3} << 20);
    const std::string target = (dir_ / "kontakte.csv").string();
    const auto read = [&] {
        std::ifstream in(target, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const auto leftFiles = [&] { return searchexport::TemporaryFilesIn(dir_); };
    const OutlookExportJob job{database_, statement, "H", ";", target};

    // A file that may not grow past 2 MiB: the write of the second part fails.
    ASSERT_TRUE(WriteExportFile(target, "old"));
    EXPECT_EQ(RunWithFileSizeLimit([&] { return static_cast<int>(RunOutlookExport(job, {}, {}).outcome); }),
              static_cast<int>(OutlookExportResult::Outcome::NotWritten));
    EXPECT_EQ(read(), "old");
    EXPECT_EQ(leftFiles(), std::vector<std::string>{});

    std::int64_t counted = 0, position = 0;
    const OutlookExportResult result =
        RunOutlookExport(job, {{}, [&](std::int64_t done) { position = done; }}, [&](std::int64_t rows) { counted = rows; });
    EXPECT_EQ(result.outcome, OutlookExportResult::Outcome::Written);
    EXPECT_EQ(result.rows, 600);
    EXPECT_EQ(counted, 600);
    EXPECT_EQ(position, 600);
    EXPECT_TRUE(read() == expected) << "the file differs from the lines made one by one";
    EXPECT_EQ(leftFiles(), std::vector<std::string>{});
}

}  // namespace
}  // namespace searchexport

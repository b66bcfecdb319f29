// The import run on a real address database through the journalled write path: a file of a
// thousand records with duplicates, a broken record and new lookup values, imported twice; and
// the refusals that must leave nothing behind.
#include "tools/csvimport/core/csv_import.h"

#include "base/ui/ui_text.h"
#include "platform/win/format_message.h"
#include "platform/win/held_file.h"
#include "tests/support/ended_process.h"
#include "tools/csvimport/core/tests/import_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include <unistd.h>

namespace csvimport {
namespace {

class CsvImportTest : public importtest::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        SetUiTextLookup([](const std::string& tag) { return "<" + tag + " %1 %2 %3>"; });
    }
    void TearDown() override
    {
        SetUiTextLookup({});
        DatabaseTest::TearDown();
    }

    ImportMapping Mapping(const std::vector<std::string>& header,
                          const std::vector<std::pair<std::string, std::string>>& fields, int mode = kDetailInsert)
    {
        ImportMapping mapping(TargetTable());
        mapping.SetColumns(header);
        for (const auto& [column, field] : fields) {
            const std::string table = field == "surname" || field == "firstname" || field == "phone1" ? "person" : "address";
            EXPECT_TRUE(mapping.AssignField(column, field, table, mode)) << column;
        }
        return mapping;
    }

    ImportMapping StandardMapping(int mode = kDetailInsert)
    {
        return Mapping({"Firma", "Strasse", "Ort", "Name", "Vorname", "Gruppe", "Telefon"},
                       {{"Firma", "companyname"}, {"Strasse", "street"}, {"Ort", "city"}, {"Name", "surname"},
                        {"Vorname", "firstname"}, {"Gruppe", "interestgroupid1"}, {"Telefon", "phone1"}},
                       mode);
    }
};

std::string ThousandRows()
{
    std::string text = "Firma;Strasse;Ort;Name;Vorname;Gruppe;Telefon\r\n";
    auto row = [](int i) {
        return "Firma " + std::to_string(i / 2) + ";Weg " + std::to_string(i / 2) + ";K\xC3\xB6ln;M\xC3\xBCller " +
               std::to_string(i) + ";O'Neil;Gruppe " + std::to_string(i % 3) + ";0221 " + std::to_string(i) + "\r\n";
    };
    for (int i = 0; i < 990; ++i)
        text += i == 500 ? std::string("a;b\r\n") : row(i);
    for (int i = 0; i < 6; ++i)
        text += row(i);  // duplicates: found company and person, written again
    // "=" compares: a "%" or "_" matches only itself.
    text += "1000;Ring 1;Bonn;Abel;Anna;;\r\n100%;Ring 1;Bonn;Abel;Bea;;\r\n";
    text += "AxB;Ring 2;Bonn;Bebel;Bert;;\r\nA_B;Ring 2;Bonn;Bebel;Carl;;";
    return text;
}

TEST_F(CsvImportTest, ImportsAThousandRowsThenOnlyUpdatesOnTheSecondRun)
{
    services_->SetJournal(true);
    const std::string path = WriteFile("adressen.csv", ThousandRows());
    const ImportMapping mapping = StandardMapping();
    const std::int64_t addressesBefore = Count("select count(*) from address");
    const std::int64_t personsBefore = Count("select count(*) from person");
    std::int64_t counted = -1, lastPosition = 0;
    ImportHooks hooks;
    hooks.started = [&](std::int64_t records) { counted = records; };
    hooks.progress = [&](std::int64_t done) { lastPosition = done; };

    const ImportResult first = RunImport(*services_, path, ";", mapping, hooks);
    EXPECT_EQ(first.status, ImportResult::Status::Completed);
    EXPECT_EQ(counted, 1000);
    EXPECT_EQ(lastPosition, 1000);
    EXPECT_EQ(first.records, 1000);
    EXPECT_EQ(first.rejected, 1);
    EXPECT_EQ(first.addressesInserted, 495 + 4);
    EXPECT_EQ(first.personsInserted, 989 + 4);
    EXPECT_EQ(first.recordsUpdatingOnly, 6);
    EXPECT_EQ(first.lookupValuesInserted, 3);
    EXPECT_TRUE(first.lookupChanged);
    EXPECT_EQ(Count("select count(*) from address") - addressesBefore, 499);
    EXPECT_EQ(Count("select count(*) from person") - personsBefore, 993);
    // Two statements per record, three lookup values, one file per statement.
    EXPECT_EQ(JournalFiles(), 2001u);

    EXPECT_EQ(Count("select count(*) from person where defaultperson = 1 and surname like 'M%ller %'"), 495);
    EXPECT_EQ(Text("select a.city || '|' || p.firstname || '|' || i.interestname from person p join address a "
                   "on a.addressid = p.addressid join interestgroup i on i.interestgroupid = a.interestgroupid1 "
                   "where p.surname = 'M\xC3\xBCller 7'"),
              "K\xC3\xB6ln|O'Neil|Gruppe 1");
    EXPECT_EQ(Count("select userid * 10 + groupid from address where companyname = 'Firma 3'"), 11);
    EXPECT_EQ(Count("select count(*) from address where companyname in ('1000', '100%', 'AxB', 'A_B')"), 4);
    EXPECT_EQ(Count("select count(*) from address where companyname = 'Firma 250'"), 1);
    EXPECT_EQ(ReadFile((dir_ / "error.csv").string()), "Firma;Strasse;Ort;Name;Vorname;Gruppe;Telefon\r\na;b\r\n");
    EXPECT_EQ(ReadFile((dir_ / "comment.txt").string()),
              "<import_comheader %1 %2 %3> " + path + "\r\n<import_wrongncols 2 7 502>\r\n");

    const ImportResult second = RunImport(*services_, path, ";", mapping, {});
    EXPECT_EQ(second.rejected, 1);
    EXPECT_EQ(second.addressesInserted, 0);
    EXPECT_EQ(second.personsInserted, 0);
    EXPECT_EQ(second.recordsUpdatingOnly, 999);
    EXPECT_EQ(second.lookupValuesInserted, 0);
    EXPECT_EQ(Count("select count(*) from address") - addressesBefore, 499);
    EXPECT_EQ(Count("select count(*) from person") - personsBefore, 993);
    EXPECT_EQ(JournalFiles(), 2001u + 2 * 999u);
}

// A file whose records share one city: the check for an existing company must find it by the
// company, not walk every address of the city imported before it.
TEST_F(CsvImportTest, LooksForAnExistingCompanyByTheCompanyNotByItsCity)
{
    for (const auto& [street, city] : {std::pair<std::string, std::string>{"Weg 1", "K\xC3\xB6ln"}, {"", "K\xC3\xB6ln"},
                                       {"Weg 1", ""}}) {
        WQuery plan(&connection_);
        ASSERT_TRUE(plan.Open("explain query plan " + CompanyDuplicateSql("Firma 1", street, city)));
        std::string steps;
        for (bool on = plan.MoveFirst(); on; on = plan.MoveNext())
            steps += plan.GetString(4) + "\n";
        EXPECT_NE(steps.find("USING INDEX ADDRESS_COMPANYNAME"), std::string::npos) << street << "|" << city << "\n"
                                                                                   << steps;
    }
}

// The check for the person anywhere seeks the persons of the surname and first name, not every
// person of a common surname; a database made before that index gets it from the first run.
TEST_F(CsvImportTest, LooksForThePersonAnywhereBySurnameAndFirstName)
{
    const auto plan = [this](const std::string& sql) {
        WQuery query(&connection_);
        EXPECT_TRUE(query.Open("explain query plan " + sql)) << sql;
        std::string steps;
        for (bool on = query.MoveFirst(); on; on = query.MoveNext())
            steps += query.GetString(4) + "\n";
        return steps;
    };
    const std::string byName = "SEARCH person USING INDEX PERSON_SURNAME_FIRSTNAME (SURNAME=? AND FIRSTNAME=?)";
    const std::string address = "SEARCH address USING INTEGER PRIMARY KEY (rowid=?)";
    for (const auto& [street, city] : {std::pair<std::string, std::string>{"Weg 1", "K\xC3\xB6ln"}, {"", "K\xC3\xB6ln"},
                                       {"Weg 1", ""}, {"", ""}}) {
        const std::string steps = plan(PersonDuplicateSql("M\xC3\xBCller", street, city, "Anna"));
        EXPECT_NE(steps.find(byName), std::string::npos) << street << "|" << city << "\n" << steps;
        EXPECT_NE(steps.find(address), std::string::npos) << street << "|" << city << "\n" << steps;
    }

    Execute("drop index PERSON_SURNAME_FIRSTNAME");
    const std::string path = WriteFile("p.csv", "Firma;Strasse;Ort;Name;Vorname;Gruppe;Telefon\n;Weg;Bonn;Abel;Anna;;\n");
    EXPECT_EQ(RunImport(*services_, path, ";", StandardMapping(), {}).personsInserted, 1);
    EXPECT_EQ(Count("select count(*) from sqlite_master where name = 'PERSON_SURNAME_FIRSTNAME'"), 1);
    EXPECT_NE(plan(PersonDuplicateSql("Abel", "Weg", "Bonn", "Anna")).find(byName), std::string::npos);
}

// A separator at the end of each line names no column and no value.
TEST_F(CsvImportTest, TakesRecordsThatEndInASeparator)
{
    const std::string path = WriteFile("t.csv", "Firma;Strasse;Ort;Name;Vorname;Gruppe;Telefon\n"
                                                "A;Weg;Bonn;Abel;Anna;;0228;\nB;Weg;Bonn;Berg;Bert;;;\n");
    const ImportResult result = RunImport(*services_, path, ";", StandardMapping(), {});
    EXPECT_EQ(result.rejected, 0);
    EXPECT_EQ(result.personsInserted, 2);
    EXPECT_EQ(Count("select count(*) from person where surname = 'Abel' and phone1 = '0228'"), 1);
}

// The outputs of an earlier run are replaced whole, each keeping the access its owner gave it.
TEST_F(CsvImportTest, ReplacesTheOutputsOfAnEarlierRunKeepingTheirAccess)
{
    namespace fs = std::filesystem;
    const fs::perms given = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    const std::string path = WriteFile("k.csv", "Firma;Strasse;Ort;Name;Vorname;Gruppe;Telefon\na;b\n");
    for (const char* name : {"error.csv", "comment.txt"}) {
        WriteFile(name, "old");
        fs::permissions(dir_ / name, given);
    }
    const ImportResult result = RunImport(*services_, path, ";", StandardMapping(), {});
    EXPECT_TRUE(result.outputsWritten);
    EXPECT_EQ(ReadFile((dir_ / "error.csv").string()), "Firma;Strasse;Ort;Name;Vorname;Gruppe;Telefon\r\na;b\r\n");
    for (const char* name : {"error.csv", "comment.txt"})
        EXPECT_EQ(fs::status(dir_ / name).permissions() & fs::perms::all, given) << name;
}

// The outputs' temporary files left by a killed run are removed by the next run, also when a
// later process got the dead run's id (this one, or another that runs) and when this process
// imported into the folder before; a run still writing holds its files, which stay, as do the
// temporary files of other names.
TEST_F(CsvImportTest, RemovesTheOutputsLeftByAKilledRun)
{
    const std::string ended = std::to_string(testsupport::endedProcessId());
    const std::string running = std::to_string(::getppid());
    const std::string own = std::to_string(::getpid());
    const std::string path = WriteFile("k.csv", "Firma;Strasse;Ort;Name;Vorname;Gruppe;Telefon\na;b\n");
    const struct {
        std::string name;
        bool held;
        bool removed;
    } cases[] = {
        {".error.csv." + ended + "-1.tmp", false, true},
        {".comment.txt." + ended + "-2.tmp", false, true},
        {".error.csv." + running + "-3.tmp", false, true},
        {".comment.txt." + own + "-4.tmp", false, true},
        {".error.csv." + running + "-5.tmp", true, false},
        {".comment.txt." + own + "-6.tmp", true, false},
        {".k.csv." + ended + "-7.tmp", false, false},
    };
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        std::vector<win::HeldFile> writers;
        for (const auto& c : cases) {
            WriteFile(c.name, "Name;Telefon\r\nAbel;0228 1\r\n");
            if (c.held) {
                ASSERT_TRUE(writers.emplace_back().create((dir_ / c.name).string())) << c.name;
            }
        }
        EXPECT_TRUE(RunImport(*services_, path, ";", StandardMapping(), {}).outputsWritten);
        for (const auto& c : cases)
            EXPECT_EQ(std::filesystem::exists(dir_ / c.name), !c.removed) << c.name;
    }
}

// The checks compare with what an earlier import stored: apostrophes, backslashes, the euro sign
// and the typographic apostrophe are found again as written, so a second run only updates.
TEST_F(CsvImportTest, FindsValuesWithQuotesAndBackslashesAgainOnTheSecondRun)
{
    const std::string path =
        WriteFile("quotes.csv", "Firma;Strasse;Ort;Name;Vorname;Gruppe;Telefon\r\n"
                                "O'Brien & Co;Weg 1\\2;K\xC3\xB6ln;D\xE2\x80\x99" "Angelo;Anna;Gruppe 'A';1\r\n"
                                "Preis \xE2\x82\xAC 5;Weg \\x27;Bonn;Back\\slash;Bea;Gruppe \\;2\r\n"
                                ";Ring 1;Bonn;Back\\slash;Carl;;3\r\n");
    const ImportMapping mapping = StandardMapping();
    const ImportResult first = RunImport(*services_, path, ";", mapping, {});
    EXPECT_EQ(first.rejected, 0);
    EXPECT_EQ(first.addressesInserted, 3);
    EXPECT_EQ(first.personsInserted, 3);
    EXPECT_EQ(first.lookupValuesInserted, 2);
    EXPECT_EQ(Text("select companyname || '|' || street || '|' || surname from address join person using (addressid) "
                   "where firstname = 'Bea'"),
              "Preis EUR 5|Weg \\x27|Back\\slash");
    EXPECT_EQ(Text("select surname from person where firstname = 'Anna'"), "D'Angelo");

    const ImportResult second = RunImport(*services_, path, ";", mapping, {});
    EXPECT_EQ(second.rejected, 0);
    EXPECT_EQ(second.addressesInserted, 0);
    EXPECT_EQ(second.personsInserted, 0);
    EXPECT_EQ(second.recordsUpdatingOnly, 3);
    EXPECT_EQ(second.lookupValuesInserted, 0);
}

// Each change is journalled as its literal statement, the values escaped in its text; run on the
// database as it was before the import, the journal's statements give exactly the rows the
// import stored, for values that need escaping, a new lookup value and a record that only
// updates.
TEST_F(CsvImportTest, JournalStatementsGiveTheRowsTheImportStored)
{
    const std::string before = (dir_ / "before.DB").string();
    std::filesystem::copy_file(database_, before);
    services_->SetJournal(true);
    const std::string path = WriteFile("esc.csv", "Firma;Strasse;Ort;Name;Vorname;Gruppe;Telefon\n"
                                                  "O'Hara \\ Co;Weg 1;K\xC3\xB6ln;It\xE2\x80\x99s;\xE2\x82\xAC 5;Neu 'X';0221\n"
                                                  "O'Hara \\ Co;Weg 1;K\xC3\xB6ln;It\xE2\x80\x99s;\xE2\x82\xAC 5;;0228\n");
    const ImportResult result = RunImport(*services_, path, ";", StandardMapping(), {});
    ASSERT_EQ(result.rejected, 0);
    ASSERT_EQ(result.recordsUpdatingOnly, 1);

    const std::string address = Text("select addressid from address where street = 'Weg 1'");
    const std::string person = Text("select personid from person where addressid = " + address);
    const std::string group = Text("select interestgroupid from interestgroup where interestname = 'Neu ''X'''");
    const std::string owner = Text("select userid || ', ' || groupid from address where addressid = " + address);
    const std::string time = Text("select datecreated from address where addressid = " + address);
    const std::vector<std::string> expected = {
        "insert into interestgroup (interestgroupid, interestname) values (" + group + ", 'Neu \\x27X\\x27')",
        "insert into address (addressid, userid, groupid, datecreated, datechanged, statusnew, companyname, street, "
        "city, interestgroupid1) values (" + address + ", " + owner + ", '" + time + "', '" + time +
            "', 1, 'O\\x27Hara \\x5C Co', 'Weg 1', 'K\xC3\xB6ln', " + group + ")",
        "insert into person (personid, addressid, defaultperson, surname, firstname, phone1) values (" + person +
            ", " + address + ", 1, 'It\\x27s', 'EUR 5', '0221')",
        "update address set companyname = 'O\\x27Hara \\x5C Co', street = 'Weg 1', city = 'K\xC3\xB6ln' "
        "where addressid = " + address,
        "update person set surname = 'It\\x27s', firstname = 'EUR 5', phone1 = '0228' where personid = " + person};
    const std::vector<std::string> statements = JournalStatements();
    EXPECT_EQ(statements, expected);

    const std::string rows =
        "select (select quote(addressid) || quote(userid) || quote(groupid) || quote(datecreated) || "
        "quote(datechanged) || quote(statusnew) || quote(companyname) || quote(street) || quote(city) || "
        "quote(interestgroupid1) from address where addressid = " + address +
        ") || (select quote(personid) || quote(addressid) || quote(defaultperson) || quote(surname) || "
        "quote(firstname) || quote(phone1) from person where personid = " + person +
        ") || (select quote(interestname) from interestgroup where interestgroupid = " + group + ")";
    EXPECT_EQ(TextAfterReplay(before, statements, rows), Text(rows));
    EXPECT_NE(Text(rows).find("'O''Hara \\ Co'"), std::string::npos) << Text(rows);
}

TEST_F(CsvImportTest, RejectsWholeRecordsAndLeavesNothingHalfWritten)
{
    services_->SetJournal(true);
    Execute("insert into address (addressid, userid, groupid, companyname, street, city) "
            "values (900, 2, 5, 'Fremd GmbH', 'Gasse 1', 'Wien')");
    // A person the database refuses: its record fails in the middle of a group of records.
    Execute("create trigger refuse_boom before insert on person when new.surname = 'Boom' "
            "begin select raise(abort, 'refused'); end");
    const std::string path = WriteFile("x.csv",
                                       "Firma;Strasse;Ort;Name;Vorname;Gruppe;Telefon\n"
                                       "Fremd GmbH;Gasse 1;Wien;Neu;Nina;;\n"              // not ours to change
                                       "Gut AG;Allee 2;Graz;Gut;Gabi;;\n"
                                       "Boom AG;Allee 4;Graz;Boom;Bernd;;\n"
                                       "Nach AG;Allee 5;Graz;Nach;Nina;;\n"
                                       "\"offen;Allee 3;Graz;Offen;Otto;;\n");             // quote never closed
    services_->login.Set(apprights::Right::AllEdit, false);
    services_->login.Set(apprights::Right::GroupEdit, false);

    const ImportResult result = RunImport(*services_, path, ";", StandardMapping(), {});
    EXPECT_EQ(result.records, 5);
    EXPECT_EQ(result.rejected, 3);
    EXPECT_EQ(result.addressesInserted, 2);
    EXPECT_EQ(Count("select count(*) from person where addressid = 900"), 0);
    EXPECT_EQ(Count("select count(*) from address where companyname in ('Gut AG', 'Nach AG', 'Boom AG')"), 2);
    EXPECT_EQ(JournalFiles(), 4u);
    EXPECT_EQ(ReadFile((dir_ / "error.csv").string()),
              "Firma;Strasse;Ort;Name;Vorname;Gruppe;Telefon\r\nFremd GmbH;Gasse 1;Wien;Neu;Nina;;\r\n"
              "Boom AG;Allee 4;Graz;Boom;Bernd;;\r\n\"offen;Allee 3;Graz;Offen;Otto;;\n\r\n");

    // A failed id allocation rejects the record; no id 1 stands in.
    services_->failNextIds = true;
    const std::string second = WriteFile("y.csv", "Firma;Strasse;Ort;Name;Vorname;Gruppe;Telefon\nNeu KG;Weg;Linz;N;N;;\n");
    const ImportResult refused = RunImport(*services_, second, ";", StandardMapping(), {});
    EXPECT_EQ(refused.rejected, 1);
    EXPECT_EQ(Count("select count(*) from address where companyname = 'Neu KG' or addressid = 1"), 0);
    EXPECT_EQ(JournalFiles(), 4u);
}

// Cancel while a record over the limit is copied to "error.csv" (a quote opened and never
// closed, so the record runs to the end of the file): what was written of it is taken back, it
// counts neither as imported nor as rejected, the comment says the import was cancelled there
// (not that its quote stays open), and the run asks nothing more.
TEST_F(CsvImportTest, CancelWithinALongRecordLeavesNoCutRecord)
{
    const std::string header = "Firma;Strasse;Ort;Name;Vorname;Gruppe;Telefon";
    const std::string path = WriteFile("long.csv", header + "\r\nErst AG;Weg 1;Bonn;Erst;Eva;;\r\n\"offen" +
                                                       std::string(24 * 1024 * 1024, 'x') +
                                                       "\r\nDanach AG;Weg 2;Bonn;Nach;Nina;;\r\n");
    std::int64_t done = 0;
    int asksAfterFirst = 0;
    ImportHooks hooks;
    hooks.progress = [&](std::int64_t records) { done = records; };
    // The look before the long record goes on; the reader looks every few megabytes, and its
    // second look within the record, past the first part Next gives, cancels.
    hooks.cancelled = [&] { return done >= 1 && ++asksAfterFirst >= 3; };
    const ImportResult result = RunImport(*services_, path, ";", StandardMapping(), hooks);
    EXPECT_EQ(result.status, ImportResult::Status::Cancelled);
    EXPECT_EQ(asksAfterFirst, 3) << "the run went on after Cancel";
    EXPECT_EQ(result.records, 1);
    EXPECT_EQ(result.rejected, 0);
    EXPECT_TRUE(result.outputsWritten);
    const std::string rejected = ReadFile((dir_ / "error.csv").string());
    EXPECT_EQ(rejected.size(), header.size() + 2) << "a cut record was kept";
    EXPECT_EQ(rejected.substr(0, header.size() + 2), header + "\r\n");
    EXPECT_EQ(ReadFile((dir_ / "comment.txt").string()),
              "<import_comheader %1 %2 %3> " + path + "\r\n" +
                  win::formatMessage("<import_comcancel %1 %2 %3>", {3}) + "\r\n");
    EXPECT_EQ(Count("select count(*) from address where companyname in ('Erst AG', 'Danach AG')"), 1);
}

TEST_F(CsvImportTest, AddsLookupValuesOnlyAsTheModeAndTheRightsAllow)
{
    const std::string path = WriteFile("g.csv", "Firma;Gruppe;Gruppe2\nA;Golf;Golf\nB;Tennis;Segeln\nC;golf;\nD;Rudern;Kanu\n");
    const auto mapping = [&](int mode) {
        ImportMapping m(TargetTable());
        m.SetColumns({"Firma", "Gruppe", "Gruppe2"});
        m.AssignField("Firma", "companyname", "address", kDetailNone);
        m.AssignField("Gruppe", "interestgroupid1", "address", mode);
        m.AssignField("Gruppe2", "interestgroupid2", "address", mode);
        return m;
    };
    const std::int64_t before = Count("select count(*) from interestgroup");

    const ImportResult skipped = RunImport(*services_, path, ";", mapping(kDetailSkip), {});
    EXPECT_EQ(skipped.lookupValuesInserted, 0);
    EXPECT_EQ(Count("select count(*) from interestgroup"), before);

    std::vector<std::string> asked;
    ImportHooks hooks;
    hooks.askDetail = [&](const std::string& column, const std::string& value) {
        asked.push_back(column + "=" + value);
        return value != "Segeln";
    };
    const ImportResult asking = RunImport(*services_, path, ";", mapping(kDetailAsk), hooks);
    EXPECT_EQ(asked, (std::vector<std::string>{"Gruppe=Golf", "Gruppe=Tennis", "Gruppe2=Segeln", "Gruppe=Rudern",
                                               "Gruppe2=Kanu"}));
    EXPECT_EQ(asking.lookupValuesInserted, 4);
    // One new value used twice in a record is added once; found again later, it keeps its id.
    EXPECT_EQ(Count("select count(*) from address a, address c where a.companyname = 'A' and c.companyname = 'C' "
                    "and a.interestgroupid1 = a.interestgroupid2 and c.interestgroupid1 = a.interestgroupid1"),
              1);
    // Two new values of one table in one record get two ids.
    EXPECT_EQ(Count("select count(*) from address a join interestgroup g1 on g1.interestgroupid = a.interestgroupid1 "
                    "join interestgroup g2 on g2.interestgroupid = a.interestgroupid2 where a.companyname = 'D' "
                    "and g1.interestname = 'Rudern' and g2.interestname = 'Kanu'"),
              1);
    EXPECT_EQ(Count("select count(*) from address where companyname = 'B' and interestgroupid2 is not null"), 0);

    int refusals = 0;
    services_->login.Rights.fill(1);
    services_->login.GroupIds[0] = 5;  // no administrator
    ImportHooks plain;
    plain.needAdmin = [&] { ++refusals; };
    const std::string other = WriteFile("h.csv", "Firma;Gruppe;Gruppe2\nE;Reiten;\n");
    const ImportResult refused = RunImport(*services_, other, ";", mapping(kDetailInsert), plain);
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(refused.rejected, 0);
    EXPECT_EQ(Count("select count(*) from address where companyname = 'E' and interestgroupid1 is null"), 1);
}

TEST_F(CsvImportTest, RefusesToStartWithoutTheCreateRight)
{
    services_->login.Rights.fill(0);
    const std::string path = WriteFile("z.csv", "Firma;Strasse;Ort;Name;Vorname;Gruppe;Telefon\nA;B;C;D;E;;\n");
    const ImportResult result = RunImport(*services_, path, ";", StandardMapping(), {});
    EXPECT_EQ(result.status, ImportResult::Status::NoCreateRight);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "error.csv"));
}

}  // namespace
}  // namespace csvimport

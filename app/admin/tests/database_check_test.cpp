// The consistency check on a real database: an address without persons gets a default person
// with an id from the copy's range, a lookup table without its row 0 gets it back, persons
// without a salutation or with one the list lacks are found, the other repairs, the counts of
// each step, and a second run finds nothing.
#include "app/admin/database_check.h"

#include "admin_test_support.h"
#include "base/text/salutation.h"

#include <algorithm>

using namespace appadmin;

namespace {

// Runs RunDatabaseCheck, RepairLookupTable and RepairDamagedCharacters on small, deliberately
// damaged data. services() binds the check's callbacks to the fixture, so repairs change the real
// test database while statements, notices and log lines collect in written, informed and log. A
// test damages the tables with run, which bypasses written, then runs the check and compares the
// rows, the recorders and the returned counts. The steps build on each other: a person made for an
// empty address already counts in the later steps.
class DatabaseCheck : public admintest::AdminDatabase {
protected:
    // The callbacks capture this, so the returned struct must not outlive the running test.
    DatabaseCheckServices services()
    {
        DatabaseCheckServices s;
        s.updateDB = [this](const std::string& sql) { return updateDB(sql); };
        s.nextId = [this](const std::string& table, const std::string& column) { return nextId(table, column); };
        s.salutation = [this](std::uint32_t titleId, const std::string& salutation, const std::string& surname) {
            return apptext::GetSalutation(&db, titleId, salutation, surname);
        };
        s.inform = [this](const std::string& tag, std::int64_t count) { informed.emplace_back(tag, count); };
        // The text arrives as a view, so it is copied into a string that stays valid after the
        // call.
        s.log = [this](std::string_view text, int level) { log.emplace_back(std::string(text), level); };
        return s;
    }

    std::vector<std::pair<std::string, std::int64_t>> informed;
    std::vector<std::pair<std::string, int>> log;
};

TEST_F(DatabaseCheck, RepairsTheFaultsAndASecondRunFindsNothing)
{
    // run returns SQLite's message, so comparing it with "" stops the test with the reason when
    // the script fails. The script plants at least one fault for each repair checked below; Haus_1
    // and the empty company name of address 20 belong to the text repairs.
    ASSERT_EQ(run(R"(
        INSERT INTO ANREDE (REFID, REFTEXT) VALUES (1, 'Herr');
        -- 10 has no person; 20 has two persons, none of them default.
        INSERT INTO ADDRESS (ADDRESSID, COMPANYNAME) VALUES (10, 'Lonely');
        INSERT INTO ADDRESS (ADDRESSID, COMPANYNAME, CITY) VALUES (20, '', 'Haus_1');
        INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, REFID, SURNAME) VALUES (300, 20, 0, 1, 'O''Brien');
        INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, SURNAME) VALUES (200, 20, 0, '_lker');
        -- Report 1 names person 300 of address 20 but address 10.
        INSERT INTO REPORT (REPORTID, ADDRESSID, PERSONID) VALUES (1, 10, 300);
        INSERT INTO REPORT (REPORTID, ADDRESSID, PERSONID) VALUES (2, 20, 300);
        DELETE FROM AREA WHERE AREAID = 0;
        DELETE FROM TITLE WHERE TITLEID = 0;
        UPDATE RANG SET RANGVALUE = NULL;
    )"),
              "");

    const DatabaseCheckResult first = RunDatabaseCheck(db, services());
    // The notices come in the order of the steps. Only address 20 is counted as lacking a default
    // person, because the person just made for address 10 is inserted as its default; without that
    // repair the count would be 2.
    EXPECT_EQ(informed, (std::vector<std::pair<std::string, std::int64_t>>{
                            {"contact_personmissing", 1}, {"contact_defaultmissing", 1}, {"contact_reporterror", 1}}));

    // The new person's id comes from the copy's id range, not from "max + 1".
    EXPECT_EQ(rows("select personid, defaultperson from person where addressid = 10"),
              (std::vector<std::string>{"301|1"}));
    // The whole statement is compared, down to the blank before the closing bracket, so a change
    // of its layout in the check must be made here too.
    EXPECT_NE(std::find(written.begin(), written.end(),
                        "insert into person (personid, addressid, defaultperson) values (301, 10, 1 )"),
              written.end());
    // The smaller person id becomes the default person of 20.
    EXPECT_EQ(rows("select personid, defaultperson from person where addressid = 20 order by 1"),
              (std::vector<std::string>{"200|1", "300|0"}));
    // The mismatched report 1 is deleted, not moved to another address; report 2, whose person
    // does belong to address 20, stays.
    EXPECT_EQ(rows("select reportid from report"), (std::vector<std::string>{"2"}));
    // The apostrophe must survive the write: it has to be doubled in the update statement, or the
    // statement would break at O'Brien.
    EXPECT_EQ(value("select saluttext from person where personid = 300"), "Sehr geehrter Herr O'Brien");
    // Tables are named in the order they are repaired and in the spelling the check uses for them,
    // here lower and upper case.
    EXPECT_EQ(first.repairedTables, (std::vector<std::string>{"area", "TITLE"}));
    EXPECT_EQ(value("select count(*) from area where areaid = 0"), "1");
    EXPECT_EQ(value("select count(*) from title where titleid = 0"), "1");
    EXPECT_EQ(value("select count(*) from rang where rangvalue is null"), "0");
    EXPECT_EQ(value("select surname from person where personid = 200"), "Ülker");
    // An underscore becomes Ü wherever it stands, so a name that really contained one is changed
    // as well.
    EXPECT_EQ(value("select city from address where addressid = 20"), "HausÜ1");
    // An empty company name is turned into NULL, not left as an empty text.
    EXPECT_EQ(value("select companyname from address where addressid = 20"), "<null>");
    // Text and level are both compared: the start line has level 3, each repaired table level 2.
    EXPECT_EQ(log, (std::vector<std::pair<std::string, int>>{
                       {"Contact::menu_eng_Dbcheck_Click - starting db consistency check", 3},
                       {"Contact::menu_eng_DbCheck_Click - table area repaired", 2},
                       {"Contact::menu_eng_DbCheck_Click - table TITLE repaired", 2}}));
    EXPECT_FALSE(first.FoundNothing());

    // The recorders keep growing across runs, so they are emptied to leave only what the second
    // run adds.
    informed.clear();
    log.clear();
    written.clear();
    const DatabaseCheckResult second = RunDatabaseCheck(db, services());
    EXPECT_TRUE(second.FoundNothing());
    EXPECT_TRUE(informed.empty());
    EXPECT_EQ(log.size(), 1u) << "only the start line";
    // A check that finds nothing writes nothing, not even a statement that would change no row.
    EXPECT_EQ(written, std::vector<std::string>{});
}

TEST_F(DatabaseCheck, PersonsWithoutOrWithAnUnknownSalutationAreFoundAndRepaired)
{
    ASSERT_EQ(run(R"(
        INSERT INTO ANREDE (REFID, REFTEXT) VALUES (1, 'Herr');
        INSERT INTO ADDRESS (ADDRESSID, COMPANYNAME) VALUES (10, 'Firm');
        -- 1: no salutation; 2: salutation 7, which the list does not have; 3: Herr.
        INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, REFID, SURNAME) VALUES (1, 10, 1, NULL, 'Null');
        INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, REFID, SURNAME) VALUES (2, 10, 0, 7, 'Gone');
        INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, REFID, SURNAME) VALUES (3, 10, 0, 1, 'Meier');
    )"),
              "");
    // What the address page's joins with the salutations find.
    const std::string joined = "select person.personid from person, anrede where (person.refid = anrede.refid or "
                               "(person.refid is null and anrede.refid = 0)) order by 1";
    // Person 1 has no REFID and pairs with row 0 of ANREDE; person 2 points to 7, which matches no
    // row, so the join drops that person.
    ASSERT_EQ(rows(joined), (std::vector<std::string>{"1", "3"}));

    const DatabaseCheckResult result = RunDatabaseCheck(db, services());
    EXPECT_EQ(result.unknownSalutations, (CheckCount{3, 1, 1}));
    // Only person 3 counts as lacking the salutation text: REFID 1 is in the list and SALUTTEXT is
    // still empty. Persons 1 and 2 end up without a REFID and get no text.
    EXPECT_EQ(result.salutationsMissing, (CheckCount{3, 1, 1}));
    EXPECT_EQ(rows("select personid, refid, saluttext from person order by 1"),
              (std::vector<std::string>{"1|<null>|<null>", "2|<null>|<null>", "3|1|Sehr geehrter Herr Meier"}));
    // With REFID 7 set to NULL, person 2 now pairs with row 0 and shows up in the join.
    EXPECT_EQ(rows(joined), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_FALSE(result.FoundNothing());

    const DatabaseCheckResult second = RunDatabaseCheck(db, services());
    EXPECT_EQ(second.unknownSalutations, (CheckCount{3, 0, 0}));
    EXPECT_TRUE(second.FoundNothing());
}

TEST_F(DatabaseCheck, EachStepCountsWhatItCheckedFoundAndRepaired)
{
    // Address 12 has no person, address 11 has one that is not the default, and report 2 names
    // address 10 with a person of address 11. A_B and Stra_e are the two damaged texts.
    ASSERT_EQ(run(R"(
        INSERT INTO ADDRESS (ADDRESSID, COMPANYNAME, STREET)
            VALUES (10, 'A_B', 'Stra_e'), (11, '', 'Weg'), (12, 'C', NULL);
        INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, SURNAME) VALUES (1, 10, 1, 'X'), (2, 11, 0, 'Y');
        INSERT INTO REPORT (REPORTID, ADDRESSID, PERSONID) VALUES (1, 10, 1), (2, 10, 2);
        DELETE FROM AREA WHERE AREAID = 0;
        UPDATE RANG SET RANGVALUE = NULL WHERE RANGID = (SELECT MIN(RANGID) FROM RANG);
    )"),
              "");
    // The write path refuses one of the two repaired texts.
    refuse = "update address set street";
    // The number of ranks depends on the seed data, so it is read instead of written down.
    const std::int64_t ranks = std::stoll(value("select count(*) from rang"));
    const DatabaseCheckResult result = RunDatabaseCheck(db, services());
    // Each triple is checked, found, repaired. Three persons are checked for salutations because
    // address 12 has received one by then. Damaged texts: 3 addresses times 4 columns plus 3
    // persons times 3 columns make 21; two are found, but the refused street update leaves one
    // repaired.
    const std::pair<const char*, CheckCount> expected[] = {
        {"without person", {3, 1, 1}},   {"without default person", {3, 1, 1}},
        {"report of another address", {2, 1, 1}}, {"unknown salutation", {3, 0, 0}},
        {"lookup tables", {20, 1, 1}},   {"ranks", {ranks, 1, 1}},
        {"damaged texts", {3 * 4 + 3 * 3, 2, 1}}, {"empty company names", {3, 1, 1}},
    };
    // Entries pair up with expected by position, so a new step must be added at the same place in
    // both arrays.
    const CheckCount actual[] = {result.addressesWithoutPerson, result.addressesWithoutDefaultPerson,
                                 result.mismatchedReports,      result.unknownSalutations,
                                 result.lookupTables,           result.ranksWithoutValue,
                                 result.damagedTexts,           result.emptyCompanyNames};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(actual[i].checked, expected[i].second.checked) << expected[i].first;
        EXPECT_EQ(actual[i].found, expected[i].second.found) << expected[i].first;
        EXPECT_EQ(actual[i].repaired, expected[i].second.repaired) << expected[i].first;
    }
}

TEST_F(DatabaseCheck, ALookupTableWithItsRowZeroIsLeftAlone)
{
    // Row 0 is present at first, so the call returns false and writes nothing; the single
    // statement expected in written below covers both calls.
    EXPECT_FALSE(RepairLookupTable(db, services(), {"branche", "branchid"}));
    ASSERT_EQ(run("DELETE FROM BRANCHE WHERE BRANCHID = 0"), "");
    EXPECT_TRUE(RepairLookupTable(db, services(), {"branche", "branchid"}));
    // Only the id is given, so the remaining columns take their defaults.
    EXPECT_EQ(written, (std::vector<std::string>{"insert into branche (branchid) values (0)"}));
    EXPECT_EQ(value("select count(*) from branche where branchid = 0"), "1");
}

// Needs no database, hence a plain TEST without the fixture.
TEST(DamagedCharacters, EachCodePageCharacterGetsItsLetterBack)
{
    const std::pair<const char*, const char*> cases[] = {
        {"_lker", "Ülker"},         // underscore: Ü, whatever it stood for
        {"Stra\u00AFe", "Straße"},  // ¯: ß
        {"M\u00B3hle", "Mühle"},    // ³: ü
        {"\u00CDl", "Öl"},          // Í: Ö
        {"B\u00F5r", "Bär"},        // õ: ä
        {"K\u00F7ln", "Köln"},      // ÷: ö
        {"Plain text", "Plain text"},
        {"Äpfel über Öfen", "Äpfel über Öfen"},  // correct letters stay
    };
    for (const auto& [damaged, repaired] : cases)
        EXPECT_EQ(RepairDamagedCharacters(damaged), repaired) << damaged;
}

}  // namespace

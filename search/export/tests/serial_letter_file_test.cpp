// The serial-letter file as the export writes it: byte for byte the file of a small fixture with
// every kind of value (quotes, separators, line breaks, umlauts, empty and missing values,
// numbers, the lookup texts of the joins), kept in tests/data; a result of several mebibytes
// written whole in order; and a cancelled or failed export, which leaves the chosen file as it
// was and no temporary file beside it.
#include "search/export/export_file.h"
#include "search/export/serial_letter_export.h"
#include "search/export/tests/export_test_support.h"

#include "tools/csvimport/core/tests/import_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace searchexport {
namespace {

std::string SearchOf(const std::string& condition)
{
    return "SELECT ADDRESS.ADDRESSID, PERSON.PERSONID from ADDRESS ADDRESS, PERSON PERSON WHERE ADDRESS.ADDRESSID = "
           "PERSON.ADDRESSID and " + condition + " ORDER BY ADDRESS.ADDRESSID";
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::string kGolden = std::string(RUR_SOURCE_DIR) + "search/export/tests/data/serial_letter_fixture.csv";

class SerialLetterFileTest : public importtest::DatabaseTest {
protected:
    // Six addresses with eleven persons whose values hold what a file of quoted, separated values
    // must keep apart.
    void MakeFixture()
    {
        Execute("insert into address (addressid, userid, groupid, companyname, addressline2, street, zip_street, city, "
                "ccodeid) values "
                "(10, 1, 1, 'M\xC3\xBCller \"&\" S\xC3\xB6hne; GmbH', 'Haus \"B\"', 'Hauptstr. 1', '10115', 'Berlin', "
                "(select min(ccodeid) from countrycode)), "
                "(11, 1, 1, '', NULL, 'Zeile 1' || char(13, 10) || 'Zeile 2', 80331, 'M\xC3\xBCnchen', NULL), "
                "(12, 1, 1, NULL, '', '', '', '', (select max(ccodeid) from countrycode)), "
                "(13, 2, 5, 'O''Neil & Co', 'c/o \"X\";\"Y\"', 'Weg 3', '01067', 'Dresden', 999999), "
                "(14, 1, 1, 'Stra\xC3\x9F" "enbau', 'Zusatz', 'Am Ring 7', '5020', 'Salzburg', "
                "(select min(ccodeid) from countrycode)), "
                "(15, 1, 1, '\"\"', '\"', ';', ';;', '\t', NULL)");
        Execute("insert into person (personid, addressid, defaultperson, surname, firstname, saluttext, phone1, fax, "
                "email, refid, titleid) values "
                "(20, 10, 1, 'M\xC3\xBCller', 'Hans', 'Sehr geehrter Herr M\xC3\xBCller,', '030 1234', NULL, "
                "'hans@example.com', (select min(refid) from anrede), (select min(titleid) from title)), "
                "(21, 10, 0, 'Schmidt \"Schmitty\"', '\xC3\x84nne', '', 3.5, '', '', NULL, NULL), "
                "(22, 11, 1, 'Ohne', NULL, NULL, NULL, NULL, NULL, (select max(refid) from anrede), NULL), "
                "(23, 12, 1, '', '', 'Liebe; alle', '+49 (0)89', '089/12', 'a@b.de', NULL, "
                "(select max(titleid) from title)), "
                "(24, 13, 1, 'O''Neil', 'Sean', 'Dear Mr O''Neil,' || char(10) || 'hello', '', '', '', 12345, 999), "
                "(25, 13, 0, 'Z', 'z', 'z', 'z', 'z', 'z', NULL, NULL), "
                "(26, 14, 1, 'Gr\xC3\xBC\xC3\x9F', 'J\xC3\xBCrgen', '', 43662, '', 'j@x.at', NULL, NULL), "
                "(27, 14, 0, 'Zweiter', 'Z', '', '', '', '', NULL, NULL), "
                "(28, 15, 1, '\"', '\"\"', '\"\"\"', '', '', '', NULL, NULL), "
                "(29, 15, 0, 'Letzter', '', '', '', '', '', NULL, NULL), "
                "(30, 10, 0, 'Dritter', 'D', '', '', '', '', NULL, NULL)");
    }

    std::string Statement() const
    {
        return *SerialLetterStatement(kEnglishSerialLetterSql, SearchOf("ADDRESS.ADDRESSID between 10 and 15"));
    }

    // Persons whose lines fill several mebibytes.
    static constexpr std::int64_t kLargePersons = 3000;
    void MakeLarge()
    {
        Execute("with recursive n(i) as (select 0 union all select i + 1 from n where i < 1499) "
                "insert into address (addressid, userid, groupid, companyname, street, city) select 10000 + i, 1, 1, "
                "case when i % 3 = 0 then '' else 'Firma \"' || (i % 7) || '\"' end, printf('%.1200c', 's'), "
                "'Ort ' || i from n");
        Execute("with recursive n(i) as (select 0 union all select i + 1 from n where i < 2999) "
                "insert into person (personid, addressid, defaultperson, surname, firstname, saluttext) "
                "select 20000 + i, 10000 + i / 2, i % 2, 'Abel', case when i % 5 = 0 then NULL else 'Anna' end, "
                "'Liebe \"' || i || '\";' from n");
    }
    std::string LargeStatement() const
    {
        return *SerialLetterStatement(kEnglishSerialLetterSql, SearchOf("ADDRESS.ADDRESSID >= 10000"));
    }

    std::vector<std::string> TemporaryFiles() const { return searchexport::TemporaryFilesIn(dir_); }
};

// The file the export wrote before it streamed its rows, kept in tests/data: the same bytes.
TEST_F(SerialLetterFileTest, WritesTheFixtureByteForByteAsBefore)
{
    MakeFixture();
    const std::string target = (dir_ / "serienbrief.csv").string();
    std::int64_t position = 0;
    const SerialLetterResult result =
        RunSerialLetterExport({database_, Statement(), ";", target}, {{}, [&](std::int64_t done) { position = done; }});
    ASSERT_EQ(result.outcome, ExportOutcome::Written);
    EXPECT_EQ(result.rows, 11);
    EXPECT_EQ(position, 11);
    const std::string golden = ReadWhole(kGolden);
    ASSERT_FALSE(golden.empty()) << kGolden;
    EXPECT_TRUE(ReadWhole(target) == golden) << ReadWhole(target);
    // The ids of every row written, for the history entries.
    ASSERT_EQ(result.persons.size(), 11u);
    for (const ExportedPerson& person : result.persons) {
        EXPECT_NE(golden.find("\r\n\"" + std::to_string(person.personId) + "\";\"" + std::to_string(person.addressId) + "\";"),
                  std::string::npos)
            << person.personId;
    }
}

// A result of several mebibytes goes to the file in parts: the file holds every line once, in
// order, as the rows read whole give them.
TEST_F(SerialLetterFileTest, ALargeResultIsWrittenWholeInOrder)
{
    MakeLarge();
    std::string expected;
    {
        WQuery query(&connection_);
        ASSERT_TRUE(query.Open(LargeStatement()));
        const int columns = query.GetColumnCount();
        for (int column = 1; column <= columns; ++column)
            expected += query.GetColumnName(column) + (column < columns ? ";" : "\r\n");
        for (bool row = query.MoveFirst(); row; row = query.MoveNext())
            for (int column = 1; column <= columns; ++column)
                expected += "\"" + QuoteFree(query.GetString(column)) + (column < columns ? "\";" : "\"\r\n");
    }
    ASSERT_GT(expected.size(), std::size_t{3} << 20);
    const std::string target = (dir_ / "serienbrief.csv").string();
    const SerialLetterResult result = RunSerialLetterExport({database_, LargeStatement(), ";", target}, {});
    EXPECT_EQ(result.outcome, ExportOutcome::Written);
    EXPECT_EQ(result.rows, kLargePersons);
    EXPECT_TRUE(ReadWhole(target) == expected) << "the file differs from the rows read whole";
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

// A cancel, a part that cannot be written and a statement that cannot run leave the chosen file
// as it was, and no temporary file beside it.
TEST_F(SerialLetterFileTest, ACancelledOrFailedExportLeavesTheChosenFileAsItWas)
{
    MakeLarge();
    const std::string target = (dir_ / "serienbrief.csv").string();
    struct Case {
        const char* name;
        std::string statement;
        bool fileLimit;    // the file may not grow past 2 MiB
        int cancelAfter;   // rows; -1: not cancelled
        ExportOutcome expected;
    };
    const Case cases[] = {
        {"cancelled after 100 rows", LargeStatement(), false, 100, ExportOutcome::Cancelled},
        {"cancelled before the first row", LargeStatement(), false, 0, ExportOutcome::Cancelled},
        {"a part cannot be written", LargeStatement(), true, -1, ExportOutcome::NotWritten},
        {"the statement does not run", "select nosuchcolumn from person", false, -1, ExportOutcome::NotOpened},
        {"no rows", *SerialLetterStatement(kEnglishSerialLetterSql, SearchOf("ADDRESS.ADDRESSID < 0")), false, -1,
         ExportOutcome::NoRows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteExportFile(target, "letzter Serienbrief\r\n"));
        const auto run = [&] {
            int rows = 0;
            ExportProgressHooks hooks;
            if (c.cancelAfter >= 0)
                hooks.cancelled = [&] { return rows++ >= c.cancelAfter; };
            return RunSerialLetterExport({database_, c.statement, ";", target}, hooks).outcome;
        };
        if (c.fileLimit)
            EXPECT_EQ(RunWithFileSizeLimit([&] { return static_cast<int>(run()); }), static_cast<int>(c.expected));
        else
            EXPECT_EQ(run(), c.expected);
        EXPECT_EQ(ReadWhole(target), "letzter Serienbrief\r\n");
        EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace searchexport

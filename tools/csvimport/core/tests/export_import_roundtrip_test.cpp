// A serial-letter export of 100 addresses read back by the CSV import into another database:
// umlauts, apostrophes, separators and line breaks come back unchanged, a double quote as the
// apostrophe the export wrote.
#include "base/ui/ui_text.h"
#include "platform/data/wforward_query.h"
#include "search/export/export_file.h"
#include "search/export/serial_letter_export.h"
#include "tools/csvimport/core/csv_header.h"
#include "tools/csvimport/core/csv_import.h"
#include "tools/csvimport/core/tests/import_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Rows = std::vector<std::string>;

// Joins six columns of every address and person pair into one string, so that two databases can be
// compared as plain vectors. The ids are left out because the import draws its own, and "order by
// 1" sorts by the joined text, which makes the order independent of ids and of the order of
// insertion.
Rows ReadRows(WTransaction& connection, const std::string& where)
{
    WQuery query(&connection);
    // EXPECT instead of ASSERT, because a fatal assertion can only stand in a function that
    // returns void.
    EXPECT_TRUE(query.Open("select a.companyname || '|' || a.street || '|' || a.city || '|' || p.surname || '|' || "
                           "p.firstname || '|' || a.info from address a join person p on p.addressid = a.addressid " +
                           where + " order by 1"));
    Rows rows;
    for (bool row = query.MoveFirst(); row; row = query.MoveNext())
        rows.push_back(query.GetString(1));
    return rows;
}

class RoundTripTest : public importtest::DatabaseTest {};

TEST_F(RoundTripTest, ExportedAddressesImportBackUnchanged)
{
    // Texts are answered by their own tag, so no language table is needed. The last statement of
    // the test puts an empty lookup back.
    SetUiTextLookup([](const std::string& tag) { return tag; });
    for (int i = 0; i < 100; ++i) {
        const std::string n = std::to_string(i);
        // Each value carries something a CSV file has to protect: the company a semicolon, the
        // street a comma, the info a CRLF, a lone LF and double quotes. The literal is split after
        // \x9F because the following "e" is a hex digit and would be read as part of the escape.
        Execute("insert into address (addressid, userid, groupid, companyname, street, city, info) values (" +
                std::to_string(5000 + i) + ", 1, 1, 'RT M\xC3\xBCller; S\xC3\xB6hne " + n + "', 'Stra\xC3\x9F" "e, " + n +
                "', 'K\xC3\xB6ln', 'Zeile 1\r\nZeile \"2\"\nEnde " + n + "')");
        Execute("insert into person (personid, addressid, defaultperson, surname, firstname) values (" +
                std::to_string(7000 + i) + ", " + std::to_string(5000 + i) + ", 1, 'O''Neil " + n + "', '\xC3\x84nne')");
    }
    // The pattern 'RT %' limits the export to the rows inserted above, whatever else the database
    // holds.
    const std::string search = "SELECT ADDRESS.ADDRESSID, PERSON.PERSONID from ADDRESS ADDRESS, PERSON PERSON "
                               "WHERE ADDRESS.ADDRESSID = PERSON.ADDRESSID and ADDRESS.COMPANYNAME like 'RT %' "
                               "ORDER BY ADDRESS.ADDRESSID";
    // The aliases Firma, Strasse and so on are the column names by which the import assigns the
    // fields further down.
    const std::optional<std::string> statement = searchexport::SerialLetterStatement(
        "SELECT person.personid, address.addressid, address.companyname Firma, address.street Strasse, "
        "address.city Ort, person.surname Name, person.firstname Vorname, address.info Info "
        "FROM address, person WHERE address.addressid = person.addressid",
        search);
    ASSERT_TRUE(statement);
    WForwardQuery query(&connection_);
    ASSERT_TRUE(query.Open(*statement));
    const searchexport::SerialLetterBody body = searchexport::CollectSerialLetterBody(query, ";", {});
    ASSERT_EQ(body.rows, 100);
    const std::string file = (dir_ / "serienbrief.csv").string();
    ASSERT_TRUE(searchexport::WriteExportFile(file, body.text));

    // Into a fresh database, by the header's names.
    const std::string target = (dir_ / "target.DB").string();
    std::filesystem::copy_file(RUR_PROGRAM_DIR_BUILT "Database/qortarvo_database.DB", target);
    WTransaction other;
    other.SetDatabaseFile(target);
    ASSERT_TRUE(other.Connect());
    std::filesystem::create_directories(dir_ / "journal2");
    importtest::RealServices services(other, (dir_ / "journal2").string());
    importtest::LogIn(services.login, 1, 1, true);

    // The comma is deliberately the wrong separator for this file. The header reader has to find
    // the semicolon itself, and the run below uses what it reports.
    const csvimport::HeaderRead header = csvimport::ReadHeader(file, ",");
    ASSERT_EQ(header.status, csvimport::HeaderRead::Status::Ok);
    EXPECT_EQ(header.separator, ";");
    csvimport::ImportMapping mapping(csvimport::TargetTable());
    mapping.SetColumns(header.fields);
    for (const auto& [column, field, table] : std::vector<std::array<std::string, 3>>{
             {"Firma", "companyname", "address"}, {"Strasse", "street", "address"}, {"Ort", "city", "address"},
             {"Name", "surname", "person"}, {"Vorname", "firstname", "person"}, {"Info", "info", "address"}})
        ASSERT_TRUE(mapping.AssignField(column, field, table, csvimport::kDetailNone)) << column;
    const csvimport::ImportResult result = csvimport::RunImport(services, file, header.separator, mapping, {});
    EXPECT_EQ(result.rejected, 0);
    EXPECT_EQ(result.addressesInserted, 100);

    Rows expected = ReadRows(connection_, "where a.companyname like 'RT %'");
    // Changing the quotes after sorting does not disturb the order: the rows already differ in the
    // number at the end of the company name, long before the info text that holds the quotes.
    for (std::string& row : expected)
        std::replace(row.begin(), row.end(), '"', '\'');
    ASSERT_EQ(expected.size(), 100u);
    // No filter here, so the comparison also fails if the import leaves an extra address with a
    // person, or if the built database brings one along.
    EXPECT_EQ(ReadRows(other, ""), expected);
    other.Disconnect();
    SetUiTextLookup({});
}

}  // namespace

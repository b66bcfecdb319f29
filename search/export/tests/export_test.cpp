// The two exports of the search result without windows: the lines and display names of the
// mail-client file, the file's path and write, the serial-letter body and its history entries
// with the edit right of each address.
#include "search/export/export_file.h"
#include "search/export/outlook_export.h"
#include "search/export/serial_letter_export.h"

#include "tools/csvimport/core/tests/import_fixture.h"

#include <gtest/gtest.h>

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

class ExportDatabaseTest : public importtest::DatabaseTest {};

TEST_F(ExportDatabaseTest, WritesTheSerialLetterBodyAndHistoryOnlyWhereTheUserMayEdit)
{
    Execute("insert into address (addressid, userid, groupid, companyname) values (10, 1, 1, 'Eigen \"AG\"'), "
            "(11, 2, 5, 'Fremd')");
    Execute("insert into person (personid, addressid, defaultperson, surname) values (20, 10, 1, 'A'), "
            "(21, 10, 0, 'B'), (22, 11, 1, 'C')");
    Execute("insert into reporttype (typeid, typename) values (3, 'Brief')");
    WQuery query(&connection_);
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
    WQuery query(&connection_);
    ASSERT_TRUE(query.Open(*statement));
    int calls = 0;
    const ExportBody body = CollectOutlookBody(query, "H", ";", {[&] { return ++calls > 1; }, {}});
    EXPECT_TRUE(body.cancelled);
    EXPECT_EQ(body.rows, 1);
    EXPECT_EQ(std::count(body.text.begin(), body.text.end(), '\n'), 1 + 2);  // header, the row with its notes break
    EXPECT_FALSE(OutlookExportStatement("select 1"));
}

}  // namespace
}  // namespace searchexport

// The CSV grammar of the import, case by case, and the header line with its separator fallback.
#include "tools/csvimport/core/csv_header.h"
#include "tools/csvimport/core/csv_reader.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

#include <string>
#include <vector>

namespace csvimport {
namespace {

using Fields = std::vector<std::string>;

struct GrammarCase {
    const char* name;
    std::string text;
    std::vector<Fields> records;
    bool lastComplete = true;
};

TEST(CsvGrammar, SplitsRecordsAsTheTableSays)
{
    const GrammarCase cases[] = {
        {"plain", "a;b;c\r\n", {{"a", "b", "c"}}},
        {"quoted separator", "\"a;b\";c\n", {{"a;b", "c"}}},
        {"doubled quote", "\"say \"\"hi\"\"\";x\n", {{"say \"hi\"", "x"}}},
        {"line break inside quotes", "\"one\r\ntwo\";x\r\nn;m\r\n", {{"one\r\ntwo", "x"}, {"n", "m"}}},
        {"apostrophe is ordinary", "O'Neil;'quoted';x\n", {{"O'Neil", "'quoted'", "x"}}},
        {"quote inside a field is ordinary", "5\" disk;x\n", {{"5\" disk", "x"}}},
        {"empty fields", ";;\n", {{"", "", ""}}},
        {"empty quoted field", "\"\";b\n", {{"", "b"}}},
        {"trailing separator", "a;b;\n", {{"a", "b", ""}}},
        {"missing last line end", "a;b\nc;d", {{"a", "b"}, {"c", "d"}}},
        {"blank lines skipped", "a\n\r\n\nb\n", {{"a"}, {"b"}}},
        {"lone CR ends a line", "a;b\rc;d\r", {{"a", "b"}, {"c", "d"}}},
        {"blanks kept until trimmed", " a ; b \n", {{" a ", " b "}}},
        {"quote left open at the end", "a;b\n\"open;x\ny", {{"a", "b"}, {"open;x\ny"}}, false},
    };
    for (const GrammarCase& test : cases) {
        CsvRecordReader reader(test.text, ";");
        std::vector<Fields> records;
        bool lastComplete = true;
        while (auto record = reader.Next()) {
            records.push_back(record->fields);
            lastComplete = record->complete;
        }
        EXPECT_EQ(records, test.records) << test.name;
        EXPECT_EQ(lastComplete, test.lastComplete) << test.name;
    }
}

TEST(CsvGrammar, KeepsEachRecordAsItStandsInTheFile)
{
    CsvRecordReader reader("h1;h2\r\n\"a\"\"\r\nb\";c\r\nd;e", ";");
    EXPECT_EQ(reader.Next()->raw, "h1;h2");
    EXPECT_EQ(reader.Next()->raw, "\"a\"\"\r\nb\";c");
    EXPECT_EQ(reader.Next()->raw, "d;e");
    EXPECT_FALSE(reader.Next());
}

// The file reader draws the records as the text reader does, wherever its reads of the file
// end: every case of the grammar, each repeated until the file spans several reads; after a
// pass over the file, its records are decoded as the whole text is.
TEST(CsvGrammar, FileReaderGivesTheRecordsOfTheTextReader)
{
    const std::string cases[] = {
        "a;b;c\r\n", "\"a;b\";c\n", "\"say \"\"hi\"\"\";x\n", "\"one\r\ntwo\";x\r\nn;m\r\n", "O'Neil;'q';x\n",
        "5\" disk;x\n", ";;\n", "\"\";b\n", "a;b;\n", "a\n\r\n\nb\n", "a;b\rc;d\r", " a ; b \n", "K\xF6ln;\x80\n",
        "M\xC3\xBCller;\x80;\xE2\x82\xAC\n",
        // A code-page file, its record "Ü€" alone well-formed UTF-8: read as the file is.
        "\xDC\x80;x\nK\xF6ln;y\n",
    };
    testsupport::TempDir dir;
    for (const std::string& piece : cases) {
        std::string text;
        while (text.size() < 200 * 1024)
            text += piece;
        text += "\"open;x\ny";
        const std::string path = dir.path() + "records.csv";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << "\xEF\xBB\xBF" << text;

        CsvFileReader file(";", 1024);
        win::FileRead problem;
        ASSERT_TRUE(file.Open(path, &problem));
        while (file.Skip()) {
        }
        ASSERT_TRUE(file.Rewind());
        const CsvText decoded = DecodeCsvBytes(text);
        CsvRecordReader reader(decoded.text, ";");
        std::size_t count = 0;
        while (auto expected = reader.Next()) {
            const std::optional<CsvRecord> got = file.Next();
            ASSERT_TRUE(got) << piece << " record " << count;
            EXPECT_EQ(got->raw, expected->raw) << piece << " record " << count;
            EXPECT_EQ(got->fields, expected->fields) << piece << " record " << count;
            EXPECT_EQ(got->complete, expected->complete) << piece << " record " << count;
            ++count;
        }
        EXPECT_FALSE(file.Next()) << piece;
        EXPECT_EQ(file.SawNonUtf8(), decoded.wasWindows1252) << piece;
    }
}

// A record longer than the reader's limit comes as its first part, cut before a character, and
// its rest up to its end by the quoting rules: line breaks inside quotes keep it one record, and
// the records after it are read as they stand, whether its rest is read, passed over by Next or
// by Skip. A quote open to the end of the file makes it incomplete.
TEST(CsvGrammar, FileReaderGivesALongRecordWholeUpToItsEnd)
{
    const std::string lines = std::string(500, 'x') + "\nnot;a;record\r\n" + std::string(3000, 'y');
    struct Case {
        const char* name;
        std::string record;
        bool complete;
    } cases[] = {
        {"quoted with line breaks", "a;\"" + lines + "\"\"z\"\"\";b", true},
        {"without quotes", std::string(999, 'u') + "\xC3\xA4" + std::string(2000, 'v') + ";w", true},
        {"open to the end", "\"" + lines + "\nnext;line\n", false},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path() + "long.csv";
        const std::string after = c.complete ? "\r\nnext;line\n" : "";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << "h;i\n" << c.record << after;
        for (int road = 0; road < 3; ++road) {
            CsvFileReader file(";", 1000);
            ASSERT_TRUE(file.Open(path, nullptr));
            ASSERT_TRUE(file.Next());
            if (road == 2) {
                EXPECT_TRUE(file.Skip());
            } else {
                const std::optional<CsvRecord> head = file.Next();
                ASSERT_TRUE(head);
                EXPECT_TRUE(head->tooLong);
                EXPECT_FALSE(head->complete);
                EXPECT_LE(head->raw.size(), 1000u);
                EXPECT_GE(head->raw.size(), 999u);
                if (road == 0) {
                    std::string whole = head->raw;
                    const CsvFileReader::Rest rest = file.ReadRest([&whole](std::string_view part) { whole += part; });
                    EXPECT_EQ(rest.complete, c.complete);
                    EXPECT_FALSE(rest.cancelled);
                    EXPECT_TRUE(whole == c.record);
                }
            }
            if (c.complete) {
                EXPECT_EQ(file.Next()->fields, (Fields{"next", "line"})) << "road " << road;
            }
            EXPECT_FALSE(file.Next()) << "road " << road;
        }
    }
}

// Cancel is looked at as the reader passes over a long record; a record cut short by it is no
// record.
TEST(CsvGrammar, FileReaderStopsWithinALongRecordOnCancel)
{
    testsupport::TempDir dir;
    const std::string path = dir.path() + "long.csv";
    std::ofstream(path, std::ios::binary) << "h;i\n" << std::string(32 * 1024 * 1024, 'x') << "\nnext;line\n";
    for (const std::size_t limit : {std::size_t{1000}, std::size_t{64 * 1024 * 1024}}) {
        CsvFileReader file(";", limit);
        int tests = 0;
        file.SetCancelTest([&tests] { return ++tests >= 2; });
        ASSERT_TRUE(file.Open(path, nullptr));
        EXPECT_TRUE(file.Skip());
        EXPECT_FALSE(file.Skip()) << limit;
        EXPECT_TRUE(file.Cancelled()) << limit;
        EXPECT_EQ(tests, 2) << limit;
    }
}

TEST(CsvDecoding, DropsTheByteOrderMarkAndReadsNonUtf8AsWindows1252)
{
    const CsvText utf8 = DecodeCsvBytes("\xEF\xBB\xBFK\xC3\xB6ln;x");
    EXPECT_EQ(utf8.text, "K\xC3\xB6ln;x");
    EXPECT_FALSE(utf8.wasWindows1252);

    // "Köln", a euro sign and a typographic apostrophe in code page 1252.
    const CsvText ansi = DecodeCsvBytes("K\xF6ln;\x80;\x92");
    EXPECT_EQ(ansi.text, "K\xC3\xB6ln;\xE2\x82\xAC;\xE2\x80\x99");
    EXPECT_TRUE(ansi.wasWindows1252);

    // A UTF-8 file with one code-page byte keeps its UTF-8 letters.
    const CsvText mixed = DecodeCsvBytes("\xEF\xBB\xBFM\xC3\xBCller;\x80");
    EXPECT_EQ(mixed.text, "M\xC3\xBCller;\xE2\x82\xAC");
    EXPECT_TRUE(mixed.wasWindows1252);
}

struct HeaderCase {
    const char* name;
    std::string text;
    std::string separator;
    Fields fields;
    std::string separatorAfter;
    std::size_t emptyNames = 0;
};

TEST(CsvHeader, FallsBackToTheOtherSeparatorWhenOneColumnIsFound)
{
    const HeaderCase cases[] = {
        {"quoted semicolon, then comma", "\"Last; First\",City\n", ";", {"Last; First", "City"}, ","},
        {"back to semicolon", "Name;City\n", ",", {"Name", "City"}, ";"},
        {"single column keeps the separator", "Name\n", ";", {"Name"}, ";"},
        {"trailing separator names no column", "Name;Street;\n", ";", {"Name", "Street"}, ";"},
        {"trailing separator of the other kind", "Name,Street,\n", ";", {"Name", "Street"}, ","},
        {"empty first name", ";Name\n", ";", {"", "Name"}, ";", 1},
        {"empty middle name", "Name;;City\n", ";", {"Name", "", "City"}, ";", 1},
        {"apostrophe in a name", "Name;O'Neil;City\n", ";", {"Name", "O'Neil", "City"}, ";"},
    };
    for (const HeaderCase& test : cases) {
        const HeaderRead header = SplitHeader(test.text, test.separator);
        EXPECT_EQ(header.status, HeaderRead::Status::Ok) << test.name;
        EXPECT_EQ(header.fields, test.fields) << test.name;
        EXPECT_EQ(header.separator, test.separatorAfter) << test.name;
        EXPECT_EQ(header.separatorChanged, test.separator != test.separatorAfter) << test.name;
        EXPECT_EQ(header.emptyNames, test.emptyNames) << test.name;
    }
}

TEST(CsvHeader, RefusesAnEmptyFirstLineAndAMissingFile)
{
    EXPECT_EQ(SplitHeader("", ";").status, HeaderRead::Status::Empty);
    EXPECT_EQ(SplitHeader("\r\nName;City\r\n", ";").status, HeaderRead::Status::Empty);
    EXPECT_EQ(ReadHeader("", ";").status, HeaderRead::Status::NoPath);
    EXPECT_EQ(ReadHeader("/nonexistent/file.csv", ";").status, HeaderRead::Status::OpenError);
}

}  // namespace
}  // namespace csvimport

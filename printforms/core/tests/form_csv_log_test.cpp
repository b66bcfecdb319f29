// The form printer's data reader over small files and its log file, byte for byte.
#include "printforms/core/form_csv.h"
#include "printforms/core/form_ini.h"
#include "printforms/core/form_ini_write.h"
#include "printforms/core/form_log.h"

#include "base/testsupport/temp_dir.h"
#include "platform/win/tests/manual_clock.h"
#include "tests/support/named_pipe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

using formcore::FormCsv;
using formcore::FormError;
using formcore::FormLog;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// 2026-03-05 07:08:09 UTC; the tests run in UTC.
std::chrono::system_clock::time_point testTime()
{
    return std::chrono::system_clock::from_time_t(1772694489);
}

class FormCsvLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    std::string logText() const { return readFile(log_.filePath()); }

    testsupport::TempDir dir_;
    FormLog log_{dir_.file("logs")};
    wintest::ManualClock clock_{testTime()};
    win::ScopedProgramClock scoped_{clock_};
};

struct CsvCase {
    const char* what;
    const char* content;  // nullptr: no file
    std::vector<std::vector<std::string>> records;  // read by column name from the header
    bool lastAtStart;
};

TEST_F(FormCsvLog, RecordsAreCutFromOneFieldStream)
{
    const std::vector<CsvCase> cases = {
        {"two records", "a;b;c\r\n1;2;3\r\n4;5;6\r\n", {{"1", "2", "3"}, {"4", "5", "6"}}, false},
        {"quoted separator and line break", "a;b\r\n\"x;y\";\"l1\r\nl2\"\r\n", {{"x;y", "l1\rl2"}}, true},
        {"short lines shift the rest", "a;b;c\r\n1;2\r\n3;4\r\n5;6;7\r\n", {{"1", "2", "3"}, {"4", "5", "6"}}, false},
        {"one column gets an empty last record", "a\r\n1\r\n2\r\n", {{"1"}, {"2"}, {""}}, false},
        {"header only", "a;b\r\n", {}, false},
        {"empty file", "", {}, true},
        {"missing file", nullptr, {}, true},
        {"lines ended by LF only", "a;b\n1;2\n", {{"1", "2"}}, true},
    };
    for (const CsvCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir_.file(std::string("data-") + std::to_string(&c - cases.data()) + ".csv");
        if (c.content)
            writeFile(path, c.content);
        FormCsv csv(log_, path, ';');
        EXPECT_EQ(csv.IsLast(), c.lastAtStart);
        const int columns = csv.ColumnCount();
        for (std::size_t r = 0; r < c.records.size(); ++r) {
            ASSERT_EQ(static_cast<int>(c.records[r].size()), columns);
            for (int col = 0; col < columns; ++col) {
                const std::string name(csv.Item(static_cast<std::size_t>(col)));
                EXPECT_EQ(csv.GetField(name), c.records[r][static_cast<std::size_t>(col)]);
                EXPECT_EQ(csv.FieldOfRecord(static_cast<int>(r), name), c.records[r][static_cast<std::size_t>(col)]);
            }
            EXPECT_EQ(csv.IsLast(), r + 1 == c.records.size());
            csv.MoveNext();
        }
        if (columns > 0) {
            EXPECT_EQ(csv.ItemCount(), (c.records.size() + 1) * static_cast<std::size_t>(columns));
        } else {
            EXPECT_EQ(csv.ItemCount(), 0u);
        }
    }
    const std::string log = logText();
    EXPECT_NE(log.find("TCsv.Create - Error #2 occured while accessing csv file\r\n"), std::string::npos);
    EXPECT_NE(log.find("TCsv.MoveNext - Pointer is already at end of the database\r\n"), std::string::npos);
}

TEST_F(FormCsvLog, LookupsByNameAndTheirWarnings)
{
    writeFile(dir_.file("d.csv"), "Name;B;name\r\n\"x\";\"y\";\"z\"\r\n");
    FormCsv csv(log_, dir_.file("d.csv"), ';');
    EXPECT_EQ(csv.GetField("NAME"), "x");  // case ignored, the first of two equal names
    EXPECT_EQ(csv.GetField("missing"), "");
    EXPECT_EQ(csv.FieldOfRecord(1, "b"), "");
    FormCsv headerOnly(log_, (writeFile(dir_.file("h.csv"), "a\r\n"), dir_.file("h.csv")), ';');
    EXPECT_EQ(headerOnly.GetField("a"), "");
    FormCsv none(log_, dir_.file("none.csv"), ';');
    EXPECT_EQ(none.GetField("a"), "");
    const std::string log = logText();
    for (const char* line : {"20260305 07:08:09 - 2 - TCsv.GetField - Specified column not found\r\n",
                             "20260305 07:08:09 - 2 - TCsv.GetField - No more datasets available\r\n",
                             "20260305 07:08:09 - 2 - TCsv.GetField - Database is empty\r\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(FormCsvLog, SemicolonFileReadWithCommaGivesWholeLinesWithoutQuotes)
{
    writeFile(dir_.file("p.csv"), "Firma;Ort\r\n\"ACME\";\"Bonn\"\r\n");
    FormCsv csv(log_, dir_.file("p.csv"), ',');
    ASSERT_EQ(csv.ColumnCount(), 1);
    EXPECT_EQ(csv.GetField("Firma;Ort"), "ACME;Bonn");
    csv.MoveNext();
    EXPECT_EQ(csv.GetField("firma;ort"), "");
    EXPECT_TRUE(csv.IsLast());
}

// A file that is UTF-8 but for a stray byte keeps its UTF-8 and reads that byte as code page 1252;
// a file of code-page text is code page 1252 throughout; a byte-order mark is no part of the first
// column's name. The columns are found by their names in each.
TEST_F(FormCsvLog, Utf8SequencesStayAndOtherBytesAreCodePage1252)
{
    const struct {
        const char* what;
        const char* content;
        const char* name;    // the value of the column Name in the first record
        const char* street;  // of the column Straße
    } cases[] = {
        {"code page", "Name;Stra\xDF" "e\r\n\"M\xFCller\";\"\x80 5\"\r\n", "M\xC3\xBCller", "\xE2\x82\xAC 5"},
        {"UTF-8", "Name;Stra\xC3\x9F" "e\r\nM\xC3\xBCller;\xE2\x82\xAC 5\r\n", "M\xC3\xBCller", "\xE2\x82\xAC 5"},
        // UTF-8 that looks like code-page text read as UTF-8 stays as it is.
        {"UTF-8 of odd letters", "Name;Stra\xC3\x9F" "e\r\nM\xC3\x83\xC2\xBCller;5\r\n", "M\xC3\x83\xC2\xBCller", "5"},
        // One byte that is no UTF-8 leaves the UTF-8 of the rest as it is.
        {"UTF-8 but one byte", "Name;Stra\xC3\x9F" "e\r\nM\xC3\xBCller;\x80\r\n", "M\xC3\xBCller", "\xE2\x82\xAC"},
        // Code-page letters beside one UTF-8 sequence: the code page holds for the whole file.
        {"code page and one UTF-8 sequence", "Name;Stra\xDF" "e\r\nM\xC3\xBCller;\x80\r\n", "M\xC3\x83\xC2\xBCller",
         "\xE2\x82\xAC"},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFName;Stra\xC3\x9F" "e\r\nM\xC3\xBCller;5\r\n", "M\xC3\xBCller", "5"},
        {"byte-order mark and one stray byte", "\xEF\xBB\xBFName;Stra\xC3\x9F" "e\r\nM\xC3\xBCller;\x80\r\n", "M\xC3\xBCller",
         "\xE2\x82\xAC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(dir_.file("w.csv"), c.content);
        FormCsv csv(log_, dir_.file("w.csv"), ';');
        EXPECT_EQ(csv.GetField("Name"), c.name);
        EXPECT_EQ(csv.FieldOfRecord(0, "STRA\xC3\x9F" "E"), c.street);
    }
}

TEST_F(FormCsvLog, ABlankSeparatorIsTheExportsListSeparator)
{
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        setenv("LC_ALL", locale, 1);
        writeFile(dir_.file("s.csv"), std::string("a") + FormCsv::LocaleSeparator() + "b\r\n1" +
                                          FormCsv::LocaleSeparator() + "2\r\n");
        FormCsv csv(log_, dir_.file("s.csv"));
        EXPECT_EQ(csv.GetField("b"), "2") << locale;
    }
    unsetenv("LC_ALL");
}

TEST_F(FormCsvLog, LinesAndHeaderByteForByte)
{
    log_.Log(4, "TCsv.Create", "/x/d.csv, ;");
    clock_.Advance(std::chrono::hours(15) + std::chrono::seconds(1));
    log_.Log(1, "plain text");
    const std::string expected = std::string(FormLog::kHeader) +
                                 "20260305 07:08:09 - 4 - TCsv.Create - /x/d.csv, ;\r\n"
                                 "20260305 22:08:10 - 1 - plain text\r\n";
    EXPECT_EQ(logText(), expected);
    EXPECT_EQ(FormLog::kHeader.substr(FormLog::kHeader.size() - 92), std::string(90, '-') + "\r\n");
    EXPECT_EQ(FormLog::kHeader.substr(0, 18), "  rur.form.log\r\n\r\n");
}

TEST_F(FormCsvLog, TheFileStartsAnewAtOneMebibyte)
{
    for (const long long size : {FormLog::kRestartSize - 1, FormLog::kRestartSize}) {
        writeFile(log_.filePath(), std::string(static_cast<std::size_t>(size), 'x'));
        log_.Log(3, "P", "line");
        const std::string text = logText();
        const std::string line = "20260305 07:08:09 - 3 - P - line\r\n";
        if (size < FormLog::kRestartSize) {
            EXPECT_EQ(text, std::string(static_cast<std::size_t>(size), 'x') + line);
        } else {
            EXPECT_EQ(text, std::string(FormLog::kHeader) + line);
        }
    }
}

TEST_F(FormCsvLog, AFolderThatCannotBeMadeRaisesTheGermanText)
{
    writeFile(dir_.file("plain"), "x");
    const FormLog broken(dir_.file("plain") + "/logs");
    try {
        broken.Log(4, "text");
        FAIL() << "no error raised";
    } catch (const FormError& error) {
        EXPECT_EQ(std::string(error.what()), "Verzeichnis \"" + dir_.file("plain") + "/logs\" kann nicht erstellt werden");
    }
    std::filesystem::create_directories(dir_.sub("logs2") + "/rur.form.log");  // a folder in the file's place
    const FormLog blocked(dir_.sub("logs2"));
    try {
        blocked.Log(4, "text");
        FAIL() << "no error raised";
    } catch (const FormError& error) {
        EXPECT_EQ(std::string(error.what()), "Fehler Nr.21 beim schreiben der Logdatei \"rur.form.log\" im Verzeichnis \"" +
                                                 dir_.sub("logs2") + "\"");
    }
}

}  // namespace

// Data, form template and the template's value writer read only a regular file: a folder or a
// named pipe under the name is refused at once (a pipe held the program in its open before),
// the data reader naming the cause in its log.
TEST_F(FormCsvLog, AFolderOrANamedPipeIsRefusedAtOnce)
{
    std::filesystem::create_directory(dir_.file("folder.csv"));
    const testsupport::NamedPipe pipe(dir_.file("pipe.csv"));
    for (const std::string& path : {dir_.file("folder.csv"), pipe.path()}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(pipe.endsUnaided([&] {
            FormCsv csv(log_, path, ';');
            EXPECT_EQ(csv.ColumnCount(), 0);
            EXPECT_EQ(csv.ItemCount(), 0u);
        }));
        EXPECT_TRUE(pipe.endsUnaided([&] { EXPECT_FALSE(formcore::FormIni::Load(path).HasSection("form")); }));
        EXPECT_TRUE(pipe.endsUnaided([&] { EXPECT_FALSE(formcore::WriteIniValue(path, "form", "key", "value")); }));
    }
    EXPECT_TRUE(std::filesystem::is_fifo(pipe.path()));
    const std::string log = logText();
    EXPECT_NE(log.find("TCsv.Create - " + dir_.file("folder.csv") + " is a folder, not a file\r\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("TCsv.Create - " + pipe.path() + " is "), std::string::npos) << log;
}

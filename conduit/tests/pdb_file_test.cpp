// The handheld database file: header, record list and application-info block written and read
// back (also through the reader program), and malformed files refused with a reason.
#include "conduit/address_app_info.h"
#include "conduit/address_record.h"
#include "conduit/pdb_file.h"
#include "conduit/pdb_text.h"
#include "base/testsupport/temp_dir.h"
#include "platform/win/process.h"
#include "tests/support/named_pipe.h"

#include <gtest/gtest.h>

namespace conduit {
namespace {

// An address book with two categories, the custom labels and two records.
PdbDatabase addressBook() {
    PdbDatabase db;
    db.name = "AddressDB";
    db.attributes = 0x0008;
    db.version = 3;
    // The two dates lie 3600 seconds apart, so mixing up the two header fields would show when
    // they are read back.
    db.creationDate = pdbDateFromUnix(1700000000);
    db.modificationDate = pdbDateFromUnix(1700003600);
    db.backupDate = 0;
    db.modificationNumber = 42;
    db.type = "DATA";
    db.creator = "addr";
    db.uniqueIdSeed = 7;
    AddressAppInfo info;
    info.categoryNames[0] = "Kunde";
    info.categoryIds[0] = 0x80;
    // The literal is split because a hex escape takes in all hex digits that follow, and the "f"
    // of "fts" is one. In UTF-8 the umlaut has two bytes, on the handheld one, so the 15 bytes
    // that fit end after "Geschäftspartne".
    info.categoryNames[1] = "Gesch\xC3\xA4" "ftspartner international";  // cut to 15 bytes
    info.categoryIds[1] = 0x81;
    info.lastUniqueId = 0x81;
    info.labels[kCustom1] = "WWW";
    info.labels[kCustom2] = "Rang";
    info.labels[kCustom3] = "Geburtstag";
    info.labels[kCustom4] = "Definiert 4";
    writeAddressAppInfo(info, db.appInfo);
    AddressFields first;
    first[kLastName] = "M\xC3\xBCller";
    first[kCompany] = "ACME";
    // The line ends are CR LF here; the reader program's output shows each as a single \n.
    first[kNote] = "Address-Info:\r\nKeller\r\n";
    AddressFields second;
    second[kFirstName] = "Eva";
    // The order is attributes, category, unique id, data. The first record lies in category 1 with
    // no attributes; the second has two attribute bits and an id that uses all three bytes.
    db.records.push_back({0, 1, 1, packAddressRecord(first)});
    db.records.push_back({kRecordDirty | kRecordSecret, 0, 0xABCDEF, packAddressRecord(second)});
    return db;
}

TEST(PdbFileTest, HeaderAppInfoAndRecordsReadBack)
{
    testsupport::TempDir dir;
    const PdbDatabase written = addressBook();
    std::string error;
    ASSERT_TRUE(savePdbFile(dir.file("AddressDB.pdb"), written, error)) << error;
    PdbDatabase read;
    ASSERT_TRUE(loadPdbFile(dir.file("AddressDB.pdb"), read, error)) << error;

    EXPECT_EQ(read.name, "AddressDB");
    EXPECT_EQ(read.attributes, 0x0008);
    EXPECT_EQ(read.version, 3);
    // 1700000000 seconds are 22:13:20 in UTC, so the dates are formatted without the local time
    // zone.
    EXPECT_EQ(formatPdbDate(read.creationDate), "2023-11-14 22:13:20");
    EXPECT_EQ(formatPdbDate(read.modificationDate), "2023-11-14 23:13:20");
    EXPECT_EQ(read.backupDate, 0u);
    EXPECT_EQ(read.modificationNumber, 42u);
    EXPECT_EQ(read.type, "DATA");
    EXPECT_EQ(read.creator, "addr");
    EXPECT_EQ(read.uniqueIdSeed, 7u);
    EXPECT_TRUE(read.sortInfo.empty());
    EXPECT_EQ(read.appInfo, written.appInfo);
    // The count is asserted, not just expected, because the loop indexes both records.
    ASSERT_EQ(read.records.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(read.records[i].attributes, written.records[i].attributes);
        EXPECT_EQ(read.records[i].category, written.records[i].category);
        EXPECT_EQ(read.records[i].uniqueId, written.records[i].uniqueId);
        EXPECT_EQ(read.records[i].data, written.records[i].data);
    }

    AddressAppInfo info;
    ASSERT_TRUE(readAddressAppInfo(read.appInfo, info, error)) << error;
    EXPECT_EQ(info.categoryNames[0], "Kunde");
    EXPECT_EQ(info.categoryNames[1], "Gesch\xC3\xA4" "ftspartne");
    // Slots that were not filled come back as an empty name with id 0.
    EXPECT_EQ(info.categoryNames[2], "");
    EXPECT_EQ(info.categoryIds[1], 0x81);
    EXPECT_EQ(info.categoryIds[2], 0);
    EXPECT_EQ(info.lastUniqueId, 0x81);
    EXPECT_EQ(info.labels[kCustom1], "WWW");
    EXPECT_EQ(info.labels[kCustom4], "Definiert 4");
    // The custom labels sit where the handheld expects them: 506, 522, 538, 554.
    EXPECT_EQ(std::string(read.appInfo.begin() + 506, read.appInfo.begin() + 509), "WWW");
    // Labels are 16 bytes apart, so the fourth custom label starts at 506 + 3 * 16 = 554; its 11
    // characters end before 565.
    EXPECT_EQ(std::string(read.appInfo.begin() + 554, read.appInfo.begin() + 565), "Definiert 4");
}

TEST(PdbFileTest, WritingTheAppInfoKeepsTheOtherBytes)
{
    // The block starts out full of 0xEE and longer than the fields written into it, so bytes that
    // were wrongly cleared, and a block cut to a shorter size, would both show.
    std::vector<std::uint8_t> block(2048, 0xEE);
    AddressAppInfo info;
    info.categoryNames[3] = "Lieferant";
    writeAddressAppInfo(info, block);
    ASSERT_EQ(block.size(), 2048u);
    EXPECT_EQ(block[275], 0xEE);  // between the last unique id and the dirty labels
    EXPECT_EQ(block[634], 0xEE);  // after the labels
    // Names start at byte 2 in slots of 16, so slot 3 begins at 50. "Lieferant" fills bytes 50 to
    // 58, and byte 59 is the first that must be zero.
    EXPECT_EQ(block[2 + 3 * 16 + 9], 0);  // a name slot is zero after its text
}

TEST(PdbFileTest, ReaderProgramPrintsTheRecords)
{
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(savePdbFile(dir.file("AddressDB.pdb"), addressBook(), error)) << error;
    win::RunResult run = win::runAndCollectOutput(RUR_PROGRAM_DIR_BUILT "rur.pdbdump", {dir.file("AddressDB.pdb")}, 60000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    // The program's output must equal the description of a freshly built address book, which ties
    // the saved file to the data in memory. Both texts could still be wrong in the same way, so
    // the loop below also looks for fixed lines.
    EXPECT_EQ(run.output, describePdb(addressBook()));
    for (const char* line : {"name: AddressDB\n", "type: DATA  creator: addr\n", "category 1: id 129 \"Gesch\xC3\xA4" "ftspartne\"\n",
                             "label 17: \"Definiert 4\"\n", "records: 2\n",
                             "record id 1  category 1  attributes 0x00  ", "  last name: M\xC3\xBCller\n",
                             "  company: ACME\n", "  note: Address-Info:\\nKeller\\n\n",
                             "record id 11259375  category 0  attributes 0x50  ", "  first name: Eva\n"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line;

    // 40 bytes are shorter than the header.
    testsupport::writeFile(dir.file("bad.pdb"), std::string(40, 'x'));
    run = win::runAndCollectOutput(RUR_PROGRAM_DIR_BUILT "rur.pdbdump", {dir.file("bad.pdb")}, 60000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "");
}

// What is not a regular file, or not a handheld database, ends the reader program with its
// reason naming the path, never with an abort or an empty database; a named pipe is not waited
// on, and a file larger than its header's records can fill is not read.
TEST(PdbFileTest, ReaderProgramRefusesWhatIsNotAHandheldDatabase)
{
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir.file("some.pdb"));
    // Opening a pipe for reading normally blocks until a writer appears. A program that waited
    // would run into the 60 second limit and fail the check of `run.finished`.
    const testsupport::NamedPipe pipe(dir.file("pipe.pdb"));
    // The file is long enough for a header and an empty record list, so it is refused for its
    // missing name and not for its length.
    testsupport::writeFile(dir.file("zero.pdb"), std::string(kPdbHeaderSize + 2, '\0'));
    testsupport::writeFile(dir.file("empty.pdb"), "");
    // Name, type and creator are valid, so the large file made from this database can be refused
    // only for its size.
    PdbDatabase none;
    none.name = "MemoDB";
    none.type = "DATA";
    none.creator = "memo";
    std::string bytes, error;
    ASSERT_TRUE(serializePdb(none, bytes, error)) << error;
    // With no records the limit is the header of 78 bytes, 2 bytes after it and two blocks of
    // 65536, together 131152. One byte more is the smallest size that must be refused.
    const std::size_t oversize = kPdbHeaderSize + 2 + 2 * 65536 + 1;
    testsupport::writeFile(dir.file("large.pdb"), bytes + std::string(oversize - bytes.size(), 'x'));
    struct Case {
        std::string path;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {dir.file("some.pdb"), "is a folder, not a file"},
        {dir.file("some.pdb/"), "is a folder, not a file"},
        {pipe.path(), "is not a regular file (a named pipe, a device or a socket)"},
        {dir.file("missing.pdb"), "does not exist"},
        {dir.file("empty.pdb"), "is empty"},
        {dir.file("zero.pdb"), "is not a handheld database: its header names no database"},
        {dir.file("large.pdb"), "is not a handheld database: 131153 bytes, more than a database of 0 records holds "
                                "(at most 131152)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Standard error joins the collected output.
        const win::RunResult run = win::runAndCollectOutput(
            "/bin/sh", {"-c", "exec \"$0\" \"$1\" 2>&1", RUR_PROGRAM_DIR_BUILT "rur.pdbdump", c.path}, 60000);
        ASSERT_TRUE(run.finished) << run.output;
        // The shell replaces itself with the program through exec, so this is the program's own
        // exit code.
        EXPECT_EQ(run.exitCode, 1);
        // The whole output is compared: one line with the path exactly as it was passed, including
        // a closing slash, and nothing after it.
        EXPECT_EQ(run.output, "rur.pdbdump: " + c.path + ": " + c.reason + "\n");
    }
}

// Sets a big-endian 32-bit value in file bytes.
void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    // The highest byte goes first: for i = 0 the shift is 24, for i = 3 it is 0. The value 100
    // becomes 00 00 00 64.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

TEST(PdbFileTest, MalformedFilesAreRefused)
{
    std::string good;
    std::string error;
    ASSERT_TRUE(serializePdb(addressBook(), good, error)) << error;
    // The end of the list of two record entries. Entries are 8 bytes long, so the rows below reach
    // the second record's offset at kPdbHeaderSize + 8.
    const std::size_t listEnd = kPdbHeaderSize + 2 * kPdbRecordEntrySize;
    struct Bad {
        const char* what;
        std::string bytes;
    };
    // Each change is made to a fresh copy of the good file, so a row carries just its own damage.
    auto changed = [&](auto change) {
        std::string b = good;
        change(b);
        return b;
    };
    // Numbers in the file are big-endian. Writing 0x7F to byte 76, the high byte of the record
    // count, turns 2 into 0x7F02 = 32514 records. Byte 33 is the low byte of the attributes. In
    // "records out of order" the second record is moved to the start of the data area, ahead of
    // the first one.
    const std::vector<Bad> bad = {
        {"empty", ""},
        {"truncated header", good.substr(0, 60)},
        {"truncated record list", good.substr(0, listEnd - 3)},
        {"name without its end", changed([](std::string& b) { std::fill_n(b.begin(), 32, 'N'); })},
        {"record offset past the end", changed([&](std::string& b) { put32(b, kPdbHeaderSize, 0x7FFFFFFF); })},
        {"record offset inside the header", changed([&](std::string& b) { put32(b, kPdbHeaderSize + 8, 10); })},
        {"app info after the records", changed([&](std::string& b) { put32(b, 52, static_cast<std::uint32_t>(good.size() - 1)); })},
        {"records out of order", changed([&](std::string& b) { put32(b, kPdbHeaderSize + 8, static_cast<std::uint32_t>(listEnd + 2)); })},
        {"chained record list", changed([](std::string& b) { put32(b, 72, 100); })},
        {"resource database", changed([](std::string& b) { b[33] = 0x01; })},
        {"record count beyond the file", changed([](std::string& b) { b[76] = 0x7F; })},
        {"all-zero header", std::string(kPdbHeaderSize + 2, '\0')},
        {"name of control characters", changed([](std::string& b) { b[1] = '\x01'; })},
        {"creator of zero bytes", changed([](std::string& b) { std::fill_n(b.begin() + 64, 4, '\0'); })},
        {"more bytes than two records can hold", good + std::string(4 * 65536, 'x')},
    };
    for (const Bad& b : bad) {
        PdbDatabase out;
        // A refused file must leave the caller's database as it was; the preset name shows whether
        // the parser wrote to it before it had checked everything.
        out.name = "untouched";
        error.clear();
        EXPECT_FALSE(parsePdb(b.bytes, out, error)) << b.what;
        EXPECT_FALSE(error.empty()) << b.what;
        EXPECT_EQ(out.name, "untouched") << b.what;
    }
    // Every shorter piece of the file is read without running past its end: refused, or read
    // with no more bytes than it has.
    for (std::size_t size = 0; size < good.size(); ++size) {
        PdbDatabase out;
        // Some shorter pieces are valid: the format stores no record lengths, so the last record
        // runs to the end of the file, and a cut inside it only makes it shorter.
        if (!parsePdb(std::string_view(good).substr(0, size), out, error))
            continue;
        // Application info, sort info and record data are separate parts of the file, so their sum
        // may not exceed its size.
        std::size_t total = out.appInfo.size() + out.sortInfo.size();
        for (const PdbRecord& r : out.records)
            total += r.data.size();
        EXPECT_LE(total, size);
    }
}

TEST(PdbFileTest, AFailedSaveLeavesTheOldFile)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("AddressDB.pdb");
    std::string error;
    ASSERT_TRUE(savePdbFile(path, addressBook(), error)) << error;
    // The bytes of the good file are kept for comparison after the four failed saves to the same
    // path.
    const std::string before = testsupport::readFile(path);
    struct Bad {
        const char* what;
        PdbDatabase db;
    };
    std::vector<Bad> bad = {{"name too long", addressBook()}, {"creator of three bytes", addressBook()},
                            {"category over 15", addressBook()}, {"unique id over 24 bits", addressBook()}};
    // Each value is just past its limit. The name field has 32 bytes including the closing zero,
    // so 31 characters are the most; a category goes up to 15, and 0x1000000 is the first id that
    // needs more than 24 bits.
    bad[0].db.name = std::string(32, 'n');
    bad[1].db.creator = "add";
    bad[2].db.records[0].category = 16;
    bad[3].db.records[1].uniqueId = 0x1000000;
    for (const Bad& b : bad) {
        error.clear();
        EXPECT_FALSE(savePdbFile(path, b.db, error)) << b.what;
        EXPECT_FALSE(error.empty()) << b.what;
    }
    EXPECT_EQ(testsupport::readFile(path), before);
    // The failed saves may not leave a temporary copy beside the database either.
    EXPECT_EQ(testsupport::namesIn(dir.directory()), std::vector<std::string>{"AddressDB.pdb"});
    // The folder "missing" does not exist, and saving reports failure for it.
    EXPECT_FALSE(savePdbFile(dir.file("missing/AddressDB.pdb"), addressBook(), error));
}

}  // namespace
}  // namespace conduit

// Reading and writing the classic handheld database file. All numbers are big-endian.
#include "conduit/pdb_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include <unistd.h>

#include "platform/win/file_read.h"
#include "platform/win/files.h"

namespace conduit {
namespace {

// Converts between the bytes of a handheld database file and a PdbDatabase in memory. Loading
// reads the header first, derives a size limit from its record count, then reads the file and
// hands it to parsePdb, which validates every offset before it copies any data. Saving goes the
// other way: serializePdb checks the database and lays it out in one string, and only then is the
// file written. Failures return false with a reason in the error text. Two helpers convert dates
// between the handheld's count from 1904 and Unix time.
constexpr std::int64_t kSeconds1904To1970 = 2082844800;

// The caller must make sure that four bytes exist at this position. The casts to unsigned char
// matter where char is signed: a byte of 0xFF would otherwise extend to all ones and spoil the
// higher bytes. 00 00 01 02 gives 258.
std::uint32_t readU32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

std::uint16_t readU16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) << 8 | static_cast<unsigned char>(b[at + 1]));
}

void putU32(std::string& out, std::uint32_t v) {
    // The highest byte goes first, on any machine: 0x01020304 is appended as 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((v >> shift) & 0xFF);
}

void putU16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v & 0xFF);
}

// One stretch of the file: where it starts and what it is, for the order check.
struct Section {
    // The file stores no lengths; a section ends where the next one begins, or at the end of the
    // file.
    std::uint32_t offset;
    std::string what;
};

// Four characters of printable ASCII, as every type and creator of the handheld.
bool isFourCharacterCode(std::string_view code) {
    // Bytes from 0x80 up fail in either case: as signed char they are negative, as unsigned they
    // exceed 0x7E.
    return code.size() == 4 && std::all_of(code.begin(), code.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// The header of a handheld database: a name of text bytes, a type and a creator. An all-zero
// header, or the start of any other kind of file, names none of them. The record count is
// returned; the bytes must hold the whole header.
bool checkHeader(std::string_view bytes, std::size_t& count, std::string& error) {
    // The terminating zero must lie within the field, so a name has at most 31 bytes.
    const std::string_view nameField = bytes.substr(0, kPdbNameSize);
    const std::size_t nameEnd = nameField.find('\0');
    if (nameEnd == std::string_view::npos) {
        error = "database name not terminated";
        return false;
    }
    if (nameEnd == 0) {
        error = "its header names no database";
        return false;
    }
    // The cast lets bytes from 0x80 up pass, so names with accented letters are accepted; as
    // signed char they would count as below 0x20.
    if (std::any_of(nameField.begin(), nameField.begin() + static_cast<std::ptrdiff_t>(nameEnd),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
        error = "its database name holds control characters";
        return false;
    }
    if (!isFourCharacterCode(bytes.substr(60, 4)) || !isFourCharacterCode(bytes.substr(64, 4))) {
        error = "its type and creator are not four characters each";
        return false;
    }
    count = readU16(bytes, 76);
    return true;
}

// The reason for a file larger than a database of `count` records can be.
std::string oversizeError(std::uint64_t size, std::size_t count) {
    return std::to_string(size) + " bytes, more than a database of " + std::to_string(count) + " records holds (at most " +
           std::to_string(win::handheldDatabaseMaxBytes(count)) + ")";
}

}  // namespace

// With no records the limit is the header, the two-byte gap and two blocks, application info and
// sort info. A change to one side alone stops the build.
static_assert(win::handheldDatabaseMaxBytes(0) == kPdbHeaderSize + 2 + 2 * win::kHandheldBlockMax,
              "the reader's limit counts the header of this layout");

// Everything is gathered in a local database and moved to the caller at the very end, so a refused
// file leaves out unchanged.
bool parsePdb(std::string_view bytes, PdbDatabase& out, std::string& error) {
    // Has to come first, because the header is read by index without further bounds checks.
    if (bytes.size() < kPdbHeaderSize) {
        error = "file too short for a database header (" + std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    PdbDatabase db;
    std::size_t count = 0;
    if (!checkHeader(bytes, count, error))
        return false;
    if (bytes.size() > win::handheldDatabaseMaxBytes(count)) {
        error = oversizeError(bytes.size(), count);
        return false;
    }
    // checkHeader has already found a zero within the name field, so the search cannot fail here.
    db.name = std::string(bytes.substr(0, bytes.find('\0')));
    db.attributes = readU16(bytes, 32);
    db.version = readU16(bytes, 34);
    db.creationDate = readU32(bytes, 36);
    db.modificationDate = readU32(bytes, 40);
    db.backupDate = readU32(bytes, 44);
    db.modificationNumber = readU32(bytes, 48);
    std::uint32_t appInfoOffset = readU32(bytes, 52);
    std::uint32_t sortInfoOffset = readU32(bytes, 56);
    db.type = std::string(bytes.substr(60, 4));
    db.creator = std::string(bytes.substr(64, 4));
    db.uniqueIdSeed = readU32(bytes, 68);
    std::uint32_t nextList = readU32(bytes, 72);
    // Resource databases have list entries of another layout, which the loop below would misread.
    if (db.attributes & kDatabaseIsResource) {
        error = "resource databases are not supported";
        return false;
    }
    // Records in a further list would be left out, so the file is refused rather than read in
    // part.
    if (nextList != 0) {
        error = "chained record lists are not supported";
        return false;
    }
    // Two records give 78 + 2 * 8 = 94. Data may start right there; the gap that serializePdb
    // writes is not required.
    std::size_t listEnd = kPdbHeaderSize + count * kPdbRecordEntrySize;
    if (listEnd > bytes.size()) {
        error = "record list of " + std::to_string(count) + " entries runs past the end of the file";
        return false;
    }

    // Filled in the order the data must have in the file: application info, sort info, then the
    // records as listed. An offset of 0 means that the block is absent, and it gets no section.
    std::vector<Section> sections;
    if (appInfoOffset != 0)
        sections.push_back({appInfoOffset, "application-info block"});
    if (sortInfoOffset != 0)
        sections.push_back({sortInfoOffset, "sort-info block"});
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = kPdbHeaderSize + i * kPdbRecordEntrySize;
        PdbRecord record;
        // One byte carries both values: 0x43 becomes attributes 0x40 and category 3.
        std::uint8_t attr = static_cast<unsigned char>(bytes[at + 4]);
        record.attributes = attr & 0xF0;
        record.category = attr & 0x0F;
        // The unique id is the three bytes after the attribute byte, so four are read and the top
        // one masked off.
        record.uniqueId = readU32(bytes, at + 4) & 0x00FFFFFF;
        db.records.push_back(std::move(record));
        sections.push_back({readU32(bytes, at), "record " + std::to_string(i)});
    }
    // Both checks must pass for all sections before any is cut out, since a falling offset would
    // make end - begin wrap below. Equal offsets are allowed and give an empty section, as does an
    // offset at the very end of the file.
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const Section& s = sections[i];
        if (s.offset < listEnd || s.offset > bytes.size()) {
            error = s.what + " at offset " + std::to_string(s.offset) + " lies outside the data area (" +
                    std::to_string(listEnd) + " to " + std::to_string(bytes.size()) + ")";
            return false;
        }
        if (i > 0 && s.offset < sections[i - 1].offset) {
            error = s.what + " at offset " + std::to_string(s.offset) + " lies before " + sections[i - 1].what;
            return false;
        }
    }
    for (std::size_t i = 0; i < sections.size(); ++i) {
        std::size_t begin = sections[i].offset;
        // With sections at 96 and 100 in a file of 110 bytes, the first has 4 bytes and the last
        // 10.
        std::size_t end = i + 1 < sections.size() ? sections[i + 1].offset : bytes.size();
        std::string_view data = bytes.substr(begin, end - begin);
        std::vector<std::uint8_t> copy(data.begin(), data.end());
        // Turns the section index into a record index by taking off one for each block that is
        // present. With both blocks, section 0 is the application info; section 1 drops to 0 and
        // is the sort info; section 2 drops twice and is record 0. An absent block short-circuits
        // the condition, so nothing is taken off for it.
        std::size_t recordIndex = i;
        if (appInfoOffset != 0 && recordIndex-- == 0)
            db.appInfo = std::move(copy);
        else if (sortInfoOffset != 0 && recordIndex-- == 0)
            db.sortInfo = std::move(copy);
        else
            db.records[recordIndex].data = std::move(copy);
    }
    out = std::move(db);
    return true;
}

// All checks come before the first output byte, and bytes is assigned only at the end, so a
// failure leaves it unchanged.
bool serializePdb(const PdbDatabase& db, std::string& bytes, std::string& error) {
    if (db.name.size() >= kPdbNameSize || db.name.find('\0') != std::string::npos) {
        error = "database name longer than 31 bytes or holding a zero byte";
        return false;
    }
    if (db.type.size() != 4 || db.creator.size() != 4) {
        error = "type and creator must be four bytes each";
        return false;
    }
    if (db.records.size() > 0xFFFF) {
        error = "more than 65535 records";
        return false;
    }
    // The 2 is the gap after the record list. The sum is kept in 64 bits so that the limit check
    // below sees the true size.
    std::uint64_t total = kPdbHeaderSize + db.records.size() * kPdbRecordEntrySize + 2 + db.appInfo.size() +
                          db.sortInfo.size();
    for (const PdbRecord& r : db.records) {
        // Attributes and category share one byte and the id fills the other three, so any excess
        // bit would run into a neighbouring value.
        if (r.category > 0x0F || (r.attributes & 0x0F) != 0 || r.uniqueId > 0x00FFFFFF) {
            error = "record with a category over 15, unknown attribute bits or a unique id over 24 bits";
            return false;
        }
        total += r.data.size();
    }
    // Offsets are 32-bit fields; below this limit the narrowing casts that follow lose nothing.
    if (total > 0xFFFFFFFFu) {
        error = "database larger than 4 GiB";
        return false;
    }

    std::string out;
    out.reserve(static_cast<std::size_t>(total));
    out += db.name;
    // The name has at most 31 bytes, so at least one zero follows it.
    out.append(kPdbNameSize - db.name.size(), '\0');
    putU16(out, db.attributes);
    putU16(out, db.version);
    putU32(out, db.creationDate);
    putU32(out, db.modificationDate);
    putU32(out, db.backupDate);
    putU32(out, db.modificationNumber);
    // The running offset of the next piece of data, advanced by each piece's size. Two records
    // without blocks start at 78 + 16 + 2 = 96; if the first holds 4 bytes, the second is entered
    // at 100.
    std::uint32_t next = static_cast<std::uint32_t>(kPdbHeaderSize + db.records.size() * kPdbRecordEntrySize + 2);
    // An empty block is written as offset 0, which parsePdb takes as absent.
    putU32(out, db.appInfo.empty() ? 0 : next);
    next += static_cast<std::uint32_t>(db.appInfo.size());
    putU32(out, db.sortInfo.empty() ? 0 : next);
    next += static_cast<std::uint32_t>(db.sortInfo.size());
    out += db.type;
    out += db.creator;
    putU32(out, db.uniqueIdSeed);
    putU32(out, 0);  // no further record list
    putU16(out, static_cast<std::uint16_t>(db.records.size()));
    for (const PdbRecord& r : db.records) {
        putU32(out, next);
        putU32(out, static_cast<std::uint32_t>(r.attributes | r.category) << 24 | r.uniqueId);
        next += static_cast<std::uint32_t>(r.data.size());
    }
    out.append(2, '\0');  // the customary gap after the record list
    // The data must follow in exactly the order in which the offsets were handed out above.
    out.append(db.appInfo.begin(), db.appInfo.end());
    out.append(db.sortInfo.begin(), db.sortInfo.end());
    for (const PdbRecord& r : db.records)
        out.append(r.data.begin(), r.data.end());
    bytes = std::move(out);
    return true;
}

bool loadPdbFile(const std::string& path, PdbDatabase& out, std::string& error) {
    const auto refuse = [&](const std::string& reason) {
        error = path + ": " + reason;
        return false;
    };
    win::ReadProblem problem = win::ReadProblem::None;
    int failure = 0;
    const int fd = win::openRegularFile(path, &problem, &failure);
    if (fd < 0)
        return refuse(win::readProblemText(problem, failure));
    // The header first: its record count bounds the size, so another kind of file is refused
    // before it is read into memory.
    char head[kPdbHeaderSize];
    std::size_t got = 0;
    // Short reads are continued and interrupted ones repeated; the end of the file or another
    // error ends the loop. pread leaves the descriptor's file position where it was for the read
    // that follows.
    for (ssize_t n; got < sizeof head && (n = ::pread(fd, head + got, sizeof head - got, static_cast<off_t>(got))) != 0;) {
        if (n > 0)
            got += static_cast<std::size_t>(n);
        else if (errno != EINTR)
            break;
    }
    std::size_t count = 0;
    std::string reason;
    // A file shorter than a header is not refused here: it goes on to the full read, after which
    // parsePdb reports its length.
    if (got == sizeof head && !checkHeader(std::string_view(head, sizeof head), count, reason)) {
        ::close(fd);
        return refuse("is not a handheld database: " + reason);
    }
    // The limit follows from the record count, or is just the header size when no whole header
    // could be read.
    const win::FileRead file =
        win::readOpenFile(fd, {got == sizeof head ? win::handheldDatabaseMaxBytes(count) : kPdbHeaderSize, true});
    ::close(fd);
    if (file.problem == win::ReadProblem::TooLarge)
        return refuse("is not a handheld database: " + oversizeError(file.size, count));
    if (!file.ok())
        return refuse(win::readProblemText(file));
    // Checks the header again, this time on the bytes that are really used.
    if (!parsePdb(file.content, out, reason))
        return refuse("is not a handheld database: " + reason);
    return true;
}

bool savePdbFile(const std::string& path, const PdbDatabase& db, std::string& error) {
    std::string bytes;
    // serializePdb knows no path, so it is put in front here; the file has not been touched yet.
    if (!serializePdb(db, bytes, error)) {
        error = path + ": " + error;
        return false;
    }
    int code = 0;
    if (!win::writeFileAtomically(path, bytes, &code)) {
        error = path + ": cannot be written (error " + std::to_string(code) + ")";
        return false;
    }
    return true;
}

std::string formatPdbDate(std::uint32_t handheldSeconds) {
    using namespace std::chrono;
    // Signed 64-bit arithmetic, because dates before 1970 become negative. The constant is 24107
    // days of 86400 seconds. The result is not shifted to a local time zone.
    sys_seconds when{seconds(static_cast<std::int64_t>(handheldSeconds) - kSeconds1904To1970)};
    // floor rounds towards the past, which keeps the time of day positive: 2082844799 is one
    // second before 1970 and gives 1969-12-31 23:59:59.
    sys_days day = floor<days>(when);
    year_month_day ymd{day};
    hh_mm_ss<seconds> time{when - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02ld:%02ld:%02ld", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<long>(time.hours().count()), static_cast<long>(time.minutes().count()),
                  static_cast<long>(time.seconds().count()));
    return text;
}

// Unix time 0 gives 2082844800. Times before 1904 or above 2212122495 do not fit the unsigned
// 32-bit field and become 0.
std::uint32_t pdbDateFromUnix(std::int64_t unixSeconds) {
    std::int64_t v = unixSeconds + kSeconds1904To1970;
    return v < 0 || v > 0xFFFFFFFFll ? 0 : static_cast<std::uint32_t>(v);
}

}  // namespace conduit

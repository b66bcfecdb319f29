// The classic handheld database file (".pdb"): its header, record list, application-info and
// sort-info blocks and records, read from bytes with every offset checked and written back
// through a temporary file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace conduit {

// Record attribute bits (the upper half of the attribute byte; the lower half is the category).
inline constexpr std::uint8_t kRecordDeleted = 0x80;
inline constexpr std::uint8_t kRecordDirty = 0x40;
inline constexpr std::uint8_t kRecordBusy = 0x20;
inline constexpr std::uint8_t kRecordSecret = 0x10;

// Database attribute of a resource database, which this reader does not handle.
inline constexpr std::uint16_t kDatabaseIsResource = 0x0001;

// The fixed sizes of the layout.
inline constexpr std::size_t kPdbHeaderSize = 78;
inline constexpr std::size_t kPdbRecordEntrySize = 8;
inline constexpr std::size_t kPdbNameSize = 32;  // with its zero byte

struct PdbRecord {
    std::uint8_t attributes = 0;  // the flag bits above
    std::uint8_t category = 0;    // 0 to 15
    std::uint32_t uniqueId = 0;   // 24 bits
    std::vector<std::uint8_t> data;
};

struct PdbDatabase {
    std::string name;  // the stored bytes (code page 1252), at most 31
    std::uint16_t attributes = 0;
    std::uint16_t version = 0;
    // Seconds since 1904-01-01, as the handheld counts them.
    std::uint32_t creationDate = 0;
    std::uint32_t modificationDate = 0;
    std::uint32_t backupDate = 0;
    std::uint32_t modificationNumber = 0;
    std::string type;     // four characters
    std::string creator;  // four characters
    std::uint32_t uniqueIdSeed = 0;
    std::vector<std::uint8_t> appInfo;   // empty when the database has none
    std::vector<std::uint8_t> sortInfo;  // empty when the database has none
    std::vector<PdbRecord> records;
};

// Reads a database from the bytes of a file. Returns false and a clear `error` (and leaves
// `out` alone) for anything malformed: a short header, a header without a database name or with
// a type or creator that is not four characters (an all-zero header among them), more bytes than
// the record count allows (win::handheldDatabaseMaxBytes), a record list or offset beyond the
// file, offsets out of order, a chained record list or a resource database.
bool parsePdb(std::string_view bytes, PdbDatabase& out, std::string& error);

// The bytes of a file holding the database. Returns false and `error` when a value cannot be
// stored (a name over 31 bytes, a type or creator not of four bytes, a category over 15, a
// unique id over 24 bits, more than 65535 records or a file over 4 GiB).
bool serializePdb(const PdbDatabase& db, std::string& bytes, std::string& error);

// The file forms of the two above; saving writes a temporary file beside `path` and renames it,
// so a failed save leaves the old file as it was. Loading reads only a regular file, looks at its
// header before the rest and reads no more than the header's record count allows; its error
// names the path and the cause ("is a folder, not a file", "is not a handheld database: ...").
bool loadPdbFile(const std::string& path, PdbDatabase& out, std::string& error);
bool savePdbFile(const std::string& path, const PdbDatabase& db, std::string& error);

// A handheld date (seconds since 1904-01-01) as "YYYY-MM-DD hh:mm:ss", and the handheld date of
// seconds since 1970-01-01 (0 before 1904 or after the 32-bit range).
std::string formatPdbDate(std::uint32_t seconds);
std::uint32_t pdbDateFromUnix(std::int64_t unixSeconds);

}  // namespace conduit

// The export of the search result for the mail client's address book: a header line and one
// line of 29 separated fields per found person, in one of two layouts (a person of a company,
// a private person), with a display name that is unique within the file.
#pragma once

#include "search/export/export_progress.h"
#include "search/export/large_table_allocator.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class WForwardQuery;

namespace win {
class AtomicFileWriter;
}

namespace searchexport {

// The export's statement over the FROM and WHERE part of the result's statement; nothing when
// that statement has no " from ".
std::optional<std::string> OutlookExportStatement(const std::string& searchStatement);

// The columns of one row of the export statement, in its order.
enum OutlookColumn {
    kFirstName, kSurname, kEmail, kStreet, kCity, kZip, kCountry, kPhone1, kPhone2, kFax, kMobile, kWww,
    kCompany, kAddressInfo, kPersonInfo, kOutlookColumns
};
using OutlookRow = std::array<std::string, kOutlookColumns>;

// The display names written so far in one export. A name is compared with the earlier ones in
// the order they were written (first 28 characters, ASCII letter case ignored); each match makes
// it its first 25 characters, padded with blanks, followed by the next counter "(1)", "(2)", ...,
// and the comparison goes on with the changed name. The earlier names are kept by their compared
// part, so a name finds its matches by look-up, not by reading all names before it.
class DisplayNames {
public:
    // Room for the names of an export of this many rows, so the table is not rebuilt as it grows.
    void Reserve(std::size_t names);
    std::string MakeUnique(std::string name);
    // The same on the name where it stands, reusing its memory.
    void MakeUniqueInPlace(std::string& name);
    // The same on a run of names, in their order. The look-ups of a name are begun while the
    // names before it are made unique, so the run does not wait for the memory of each in turn.
    void MakeUniqueInPlace(std::span<std::string> names);

    std::string display;  // the display name of the line being written, kept to spare its memory

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;
    static constexpr std::size_t kInlineKey = 47;
    // One compared part, in one cache line: its key, the names written with it, and where the
    // comparison of the last name with this compared part stopped. A look-up that finds the
    // part reads the key and the walk in the same line.
    //
    // The walk of a name over the earlier names depends only on its compared part, and names
    // are only ever added behind it: the last name with this part matched up to the counter
    // `counter` and was written as entry `last` with that counter. The next name with this part
    // goes the same way, matches that name, and goes on from there with the next counter.
    struct alignas(64) Part {
        std::uint32_t first = 0;      // the first name's number in the order written
        std::uint32_t later = kNone;  // the later names' numbers: their list in laters_
        std::uint32_t counter = 0;    // 0: no name with this part has matched yet
        std::uint32_t last = 0;
        // kLongKey: the key lies in longKeys_, and `key` holds its offset and length there.
        std::uint8_t keyLength = 0;
        char key[kInlineKey] = {};
    };
    static constexpr std::uint8_t kLongKey = UINT8_MAX;
    static_assert(sizeof(Part) == 64);
    // A slot of the table over the parts: the upper half of the key's hash and the part (kNone:
    // an empty slot). A look-up reads the part only where the hashes agree.
    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t part = kNone;
    };

    std::string_view KeyOf(const Part& part) const;
    // The compared part of a name with a counter, made before its turn so its slot is asked
    // for early; counter 0: none.
    struct Ahead {
        std::uint32_t counter = 0;
        std::size_t hash = 0;
        std::string probe;
    };
    // Makes the name unique whose compared part is `key`, with the key's hash and the guess
    // made for it, if any.
    void Place(std::string& name, std::string_view key, std::size_t hash, const Ahead* guess);
    // The compared part of the counter's base (the name's first 25 characters, padded with
    // blanks) from the name's compared part; and that of the base with a counter.
    static void BaseKey(std::string_view key, std::string& base);
    static void ProbeKey(const std::string& base, std::uint32_t counter, std::string& probe);
    // The first name after `entry` written with this part, if any.
    bool NextEntry(const Part& part, std::uint32_t entry, std::uint32_t& next) const;
    // The part of a key (kNone: none), and the slot where it is or would go.
    std::uint32_t Find(std::string_view key, std::size_t hash, std::size_t& slot) const;
    // Adds the next name written with this compared part: to the part `found`, or else as a
    // new part at `slot` of the key's hash.
    void Add(std::string_view key, std::size_t hash, std::size_t slot, std::uint32_t found);
    void Grow(std::size_t slots);

    std::vector<Part, LargeTableAllocator<Part>> parts_;  // in the order first written
    std::vector<std::vector<std::uint32_t>> laters_;
    std::string longKeys_;
    std::vector<Slot, LargeTableAllocator<Slot>> slots_;  // at most half full
    std::uint32_t written_ = 0;
    // The keys looked up and the compared part of a counter's base, kept to spare their memory.
    std::vector<std::string> keys_;
    std::vector<std::size_t> hashes_;
    std::vector<Ahead> ahead_;
    std::string probe_;
    std::string matchBase_;
};

// The display name before the uniqueness rule.
std::string DisplayName(const OutlookRow& row);

// One line with its CR LF; the values are taken as they are (double quotes already replaced).
void AppendOutlookLine(std::string& out, const OutlookRow& row, const std::string& separator, DisplayNames& names);
std::string OutlookLine(const OutlookRow& row, const std::string& separator, DisplayNames& names);

// Reads every row of the open query into the body after the header line; `expectedRows` (the
// count of the rows, or 0) gives the room the names take. The query holds the export
// statement's columns. A row that cannot be read ends it with `failed`. With a file, the body
// is handed on to it whenever it holds a mebibyte and kept short (a write that fails ends it
// with `unwritten`); the rest is left in the body.
ExportBody CollectOutlookBody(WForwardQuery& query, std::int64_t expectedRows, const std::string& header,
                              const std::string& separator, const ExportProgressHooks& hooks,
                              win::AtomicFileWriter* file = nullptr);

// One whole export on a read-only connection of its own to the database file, so it may run on
// any thread: the rows of the export statement counted, then read one after the other (both in
// one read transaction, so they agree) into the lines, which go to a temporary file renamed
// over the chosen one once they are all written.
struct OutlookExportJob {
    std::string databaseFile;
    std::string statement;
    std::string header;
    std::string separator;
    std::string path;
};

struct OutlookExportResult {
    using Outcome = ExportOutcome;
    Outcome outcome = Outcome::NotOpened;
    std::int64_t rows = 0;
};

// `counted` gets the number of rows once they are counted, before the first row is read. The
// file is only replaced with the whole export; otherwise it stays as it was.
OutlookExportResult RunOutlookExport(const OutlookExportJob& job, const ExportProgressHooks& hooks,
                                     const std::function<void(std::int64_t rows)>& counted);

}  // namespace searchexport

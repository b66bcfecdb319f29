// The export of the search result for the mail client's address book: a header line and one
// line of 29 separated fields per found person, in one of two layouts (a person of a company,
// a private person), with a display name that is unique within the file.
#pragma once

#include "search/export/export_progress.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class WQuery;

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

    std::string display;  // the display name of the line being written, kept to spare its memory

private:
    // The names written with one compared part: the first one's number in the order written,
    // the later ones', and where the comparison of a name with this part stopped (its counter
    // and the entry it last matched). That walk over the earlier names depends only on the
    // compared part, and names are only ever added behind it, so the next name with the same
    // part goes on from there.
    static constexpr std::uint32_t kNoPart = UINT32_MAX;
    struct Part {
        std::uint32_t first = 0;
        std::vector<std::uint32_t> later;
        int counter = 0;  // 0: no name has been compared with this part's entries yet
        std::uint32_t walked = 0;
        // The part of the compared part of the name with the counter above, once a name was
        // written with it (so the next name goes on there without a look-up).
        std::uint32_t tail = kNoPart;
    };
    // The first entry of the part after `entry`, if any.
    static bool NextEntry(const Part& part, std::uint32_t entry, std::uint32_t& next);
    // The part of a key (kNoPart: none), and the slot where it is or would go.
    std::uint32_t Find(std::string_view key, std::size_t hash, std::size_t& slot) const;
    // Adds the next name written with this compared part: to the part `found`, or else as a
    // new part at `slot` of the key's hash. Returns its part.
    std::uint32_t Add(std::string_view key, std::size_t hash, std::size_t slot, std::uint32_t found);
    void Grow(std::size_t slots);

    // The parts in the order first written, their compared parts one after the other, and a
    // table of open addressing over them: each slot the hash of a key, its part and where its
    // key lies, so a look-up touches a slot and, when the hashes agree, the key and the part at
    // once; the table stays at most half full.
    struct Slot {
        std::size_t hash = 0;
        std::uint32_t part = kNoPart;
        std::uint32_t keyLength = 0;
        std::size_t keyAt = 0;
    };
    std::vector<Part> parts_;
    std::string keys_;
    std::vector<Slot> slots_;
    std::uint32_t written_ = 0;
    // The key looked up and the compared part of a counter's base, kept to spare their memory.
    std::string probe_;
    std::string matchBase_;
};

// The display name before the uniqueness rule.
std::string DisplayName(const OutlookRow& row);

// One line with its CR LF; the values are taken as they are (double quotes already replaced).
void AppendOutlookLine(std::string& out, const OutlookRow& row, const std::string& separator, DisplayNames& names);
std::string OutlookLine(const OutlookRow& row, const std::string& separator, DisplayNames& names);

// Reads every row of the open query into the body after the header line. The query holds the
// export statement's columns.
ExportBody CollectOutlookBody(WQuery& query, const std::string& header, const std::string& separator,
                              const ExportProgressHooks& hooks);

// One whole export on a read-only connection of its own to the database file, so it may run on
// any thread: the export statement, the rows into the body after the header line, the file
// written whole.
struct OutlookExportJob {
    std::string databaseFile;
    std::string statement;
    std::string header;
    std::string separator;
    std::string path;
};

struct OutlookExportResult {
    enum class Outcome { Written, NotOpened, NoRows, Cancelled, NotWritten };
    Outcome outcome = Outcome::NotOpened;
    std::int64_t rows = 0;
};

// `counted` gets the number of rows once the statement ran, before the first row is read. The
// file is only written with the whole body; otherwise it stays as it was.
OutlookExportResult RunOutlookExport(const OutlookExportJob& job, const ExportProgressHooks& hooks,
                                     const std::function<void(std::int64_t rows)>& counted);

}  // namespace searchexport

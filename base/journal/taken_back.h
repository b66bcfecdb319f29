// What a take-back of unfinished changes removed, and the notice the program shows of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace journal {

// The runs over many rows, as the records of their batches name them (WritePath::setRunKind).
namespace runkind {
inline constexpr const char* kHandOver = "handover";
inline constexpr const char* kStatusFlags = "statusflags";
inline constexpr const char* kSerialLetter = "serialletter";
inline constexpr const char* kDatabaseCheck = "databasecheck";
inline constexpr const char* kImport = "import";
inline constexpr const char* kMailImport = "mailimport";
inline constexpr const char* kUserDeletion = "userdeletion";
// Every kind above: each has its UI text "contact_takenback_<kind>".
inline constexpr const char* kAll[] = {kHandOver, kStatusFlags, kSerialLetter, kDatabaseCheck,
                                       kImport,   kMailImport,  kUserDeletion};
}  // namespace runkind

// What a change taken back was, as its statements tell it: no value, only the row's id, which
// names the record to the user.
struct ChangeSummary {
    enum class Verb { Insert, Update, Delete, IdMark, Other };
    Verb verb = Verb::Other;
    std::string table;                // lower case; empty when it cannot be read
    std::vector<std::string> fields;  // of an update, lower case, in statement order
    std::int64_t row = 0;             // of an update or deletion "where <table's id> = <row>"; 0: none
    bool operator==(const ChangeSummary&) const = default;
};

// What a take-back removed: the journal files of batches never committed, by the kind of run
// that wrote them (as the run named it; empty when none did, or in a record of an older version),
// counted as removed; apart from them the files of batches their writer saw refused by the
// folder; and each single change never committed.
struct TakenBack {
    std::string kind;
    std::uint64_t records = 0;  // of batches whose program ended before their commit
    std::uint64_t refused = 0;  // of batches the journal folder refused while they were saved
    std::string refusedKind;
    std::vector<ChangeSummary> changes;
    bool any() const { return records > 0 || refused > 0 || !changes.empty(); }
};


}  // namespace journal

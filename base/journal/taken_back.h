// What a take-back of unfinished changes removed, and the notice the program shows of it.
#pragma once

#include <cstdint>
#include <string>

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

// The journal files of a batch that was never committed: the kind of run that wrote it (as the
// run named it; empty when none did, or in a record of an older version) and how many changes
// it held.
struct TakenBack {
    std::string kind;
    std::uint64_t records = 0;
    bool any() const { return records > 0; }
};


}  // namespace journal

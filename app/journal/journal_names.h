// Names of SQL journal files: "SQL", the journal counter in upper-case hexadecimal with at least
// five digits, ".TMP". Also the rule by which the counter of a new run starts above every number
// already in the journal directory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace journal {

inline constexpr std::string_view kJournalPrefix = "SQL";

// prefix + number as "%05X" + ".TMP": 26 gives "SQL0001A.TMP", 0x100000 "SQL100000.TMP".
std::string journalFileName(std::string_view prefix, std::uint64_t number);
// The directory (with or without its trailing '/') joined with journalFileName.
std::string journalFilePath(std::string_view directory, std::string_view prefix, std::uint64_t number);

// The value a name adds to the counter start, or nullopt when the name does not match
// prefix + "*.tmp" (compared without case). The base name without its extension loses the
// prefix, and the leading hexadecimal digits of the rest are the value ("SQLXYZ.TMP" gives 0).
// Values too large for 64 bits saturate, so they are never read as small numbers.
std::optional<std::uint64_t> counterValueOfName(std::string_view name, std::string_view prefix);

// The highest counterValueOfName over the directory's files; 0 when there is none.
std::uint64_t highestCounterValue(const std::string& directory, std::string_view prefix);

// The number of a well-formed journal name: prefix + one or more hex digits + ".TMP", any case.
std::optional<std::uint64_t> journalNumberOf(std::string_view name, std::string_view prefix);

}  // namespace journal

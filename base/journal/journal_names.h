// Names of SQL journal files: "SQL", the journal counter in upper-case hexadecimal with at least
// five digits, ".TMP", compared without regard to case. Also the rule by which the counter of a
// new run starts above every number already in a journal directory, and the order of the
// counters. Both programs write and read these names, so they are defined here only.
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

// True for every name a journal directory listing looks at: those beginning with the prefix in
// any case. A candidate that is not a well-formed journal name is set aside, never executed.
bool isJournalCandidate(std::string_view name, std::string_view prefix = kJournalPrefix);

// The counter of a well-formed journal name (prefix + one or more hex digits + ".TMP", any case)
// as upper-case hex without leading zeros ("" for zero), or nullopt for any other name. Kept as
// text so a counter of any length orders correctly (SQL100000.TMP after SQLFFFFF.TMP).
std::optional<std::string> journalCounterTextOf(std::string_view name, std::string_view prefix = kJournalPrefix);

// The number of a well-formed journal name, as journalCounterTextOf reads it; values too large
// for 64 bits saturate.
std::optional<std::uint64_t> journalNumberOf(std::string_view name, std::string_view prefix);

// Orders two counters from journalCounterTextOf numerically: negative, zero or positive.
int compareJournalCounters(std::string_view a, std::string_view b);

// The hexadecimal digits at the start of the text up to the first other character (0 when there
// is none), saturating instead of wrapping: the value a name after its prefix adds to the counter.
std::uint64_t leadingCounterValue(std::string_view text);

}  // namespace journal

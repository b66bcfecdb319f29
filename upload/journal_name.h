// Names of journal files: "SQL", the journal counter in hexadecimal, ".TMP", compared without
// regard to case. The counter is the commit order of the main program, so it orders the replay.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace upload {

// True for every name the journal directory listing looks at: those beginning with "SQL" in any
// case. A candidate that is not a well-formed journal name is set aside, never executed.
bool isJournalCandidate(std::string_view name);

// The counter of a well-formed journal name ("SQL" + one or more hex digits + ".TMP", any case)
// as upper-case hex without leading zeros ("" for zero), or nullopt for any other name.
// Kept as text so a counter of any length orders correctly (SQL100000.TMP after SQLFFFFF.TMP).
std::optional<std::string> journalNumberOf(std::string_view name);

// Orders two counters from journalNumberOf numerically: negative, zero or positive.
int compareJournalNumbers(std::string_view a, std::string_view b);

// The counter read as the first hexadecimal digits after the prefix, up to the first character
// that is no hex digit (0 when there is none); the rule by which a directory's next free number
// is found. The value saturates instead of wrapping.
unsigned long long leadingHexNumber(std::string_view text);

}  // namespace upload

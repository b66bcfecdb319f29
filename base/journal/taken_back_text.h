// The notice the programs show of a take-back of unfinished changes.
#pragma once

#include "base/journal/taken_back.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace journal {

// How the program names what a change touched, in the user's words: a field by its caption as its
// page shows it (empty: no caption known, the column's name stands), a record by its name (nullopt:
// the record is not known; empty: it has no name). Either may be left empty.
struct ChangeWords {
    std::function<std::string(const std::string& table, const std::string& column)> caption;
    std::function<std::optional<std::string>(const std::string& table, std::int64_t row)> record;
};

// The one notice of it, in words of the UI texts: "contact_takenback" (or "_one") for the files
// of batches whose program ended, "contact_takenback_refused" (or "_one") for those of batches the
// journal folder refused, each with the run's "contact_takenback_<kind>"
// ("contact_takenback_changes" for a run of no known kind), and "contact_takenback_single" for
// each single change or user's edit, in the words of what it was: a new address or person, the
// fields changed on an address or person by their captions with the record's name.
std::string takenBackText(const TakenBack& taken, const std::function<std::string(const std::string& tag)>& text,
                          const ChangeWords& words = {});

}  // namespace journal

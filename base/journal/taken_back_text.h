// The notice the programs show of a take-back of unfinished changes.
#pragma once

#include "base/journal/taken_back.h"

#include <functional>
#include <string>

namespace journal {

// The one notice of it, in words of the UI texts: "contact_takenback" (or "_one") for the files
// of batches whose program ended, "contact_takenback_refused" (or "_one") for those of batches the
// journal folder refused, each with the run's "contact_takenback_<kind>"
// ("contact_takenback_changes" for a run of no known kind), and "contact_takenback_single" for
// each single change, in the words of what it was.
std::string takenBackText(const TakenBack& taken, const std::function<std::string(const std::string& tag)>& text);

}  // namespace journal

// What a single change was, read from its statement for the notice of its take-back: the kind of
// change, its table and the fields an update sets. No value of the statement is kept.
#pragma once

#include "base/journal/taken_back.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace journal {

// The summary of one journalled statement; Verb::Other with no table for a text it cannot read.
ChangeSummary summarizeChange(std::string_view statement);

// What a user's edit of a few statements was, as one change: a new address (inserted with its
// person) or a new person; or the fields set on one record, the change date its address gets
// along left out. nullopt for any other batch.
std::optional<ChangeSummary> summarizeEdit(const std::vector<std::string>& statements);

}  // namespace journal

// What a single change was, read from its statement for the notice of its take-back: the kind of
// change, its table and the fields an update sets. No value of the statement is kept.
#pragma once

#include "base/journal/taken_back.h"

#include <string_view>

namespace journal {

// The summary of one journalled statement; Verb::Other with no table for a text it cannot read.
ChangeSummary summarizeChange(std::string_view statement);

}  // namespace journal

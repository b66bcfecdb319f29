// What the replay keeps of the id marks (base/rights/id_mark_table.h): the server's mark of a
// client's range and column only ever rises, since a lowered or lost mark would let an id be
// handed out again that another copy's offline edits still name. A journal statement that would
// lower a mark, delete one, move one to another client or column, or replace one by a lower
// value is refused like any refused statement; the main program's own raise
// ("... on conflict ... do update set mark = max(mark, excluded.mark)") goes through.
#pragma once

#include "platform/data/wdatavalue.h"

#include <string>
#include <string_view>

class WTransaction;

namespace upload {

// The message of a statement refused for lowering an id mark.
inline constexpr std::string_view kLoweredMarkMessage = "id mark may not be lowered";
// The message of a statement refused for a mark that is no integer (a text, a real, a blob or
// null): such a mark compares above every number, so a later statement could lower it.
inline constexpr std::string_view kNonIntegerMarkMessage = "id mark must be an integer";

// Adds, on this connection only (temporary triggers and a temporary copy of the marks, nothing
// is written into the server database), the checks of the server's table of id marks, which
// must exist. False with the reason when they cannot be added.
bool installIdMarkGuard(WTransaction& connection, std::string* error);

// Whether the statement was refused by those checks: for lowering a mark, and for a mark that
// is no integer.
bool refusedForLoweredMark(const WDataErrorList& errors);
bool refusedForNonIntegerMark(const WDataErrorList& errors);

}  // namespace upload

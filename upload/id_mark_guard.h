// What the replay keeps of the id marks (base/rights/id_mark_table.h): the server's mark of a
// client's range and column only ever rises, since a lowered or lost mark would let an id be
// handed out again that another copy's offline edits still name. A journal statement that would
// lower a mark, delete one, move one to another client or column, or replace one by a lower
// value is refused like any refused statement; the main program's own raise
// ("... on conflict ... do update set mark = max(mark, excluded.mark)") goes through.
//
// A journal is the uploading PC's: it changes the marks of that PC's client number alone, and
// only within that client's range of ids. A raise of another client's mark would use up that
// client's ids for good (no statement may lower a mark again), so it is refused as well, and so
// is a mark outside the range. With no valid client number no mark may change.
//
// For the same reason a journal makes records only with ids of its PC's range: an insert into a
// column whose ids the copies draw from their ranges (a column the marks name) with an id outside
// that range is refused, so another copy's later record of that id is never turned away.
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
// The messages of a statement refused for a mark of another client number than the uploading
// PC's, and for a mark outside the range of that PC's client number.
inline constexpr std::string_view kOtherClientMarkMessage = "id mark of another client number";
inline constexpr std::string_view kMarkOutOfRangeMessage = "id mark outside the range of the client number";
// The message of an insert, or an update of a record's id, refused for an id outside the range
// of the client number.
inline constexpr std::string_view kIdOutOfRangeMessage = "id of a record outside the range of the client number";

// Adds, on this connection only (temporary triggers and a temporary copy of the marks, nothing
// is written into the server database), the checks of the server's table of id marks, which
// must exist. clientNumber is the uploading PC's; a number that has no range
// (apprights::IsValidClientNumber) lets no mark change. False with the reason when they cannot
// be added.
bool installIdMarkGuard(WTransaction& connection, int clientNumber, std::string* error);

// Adds (again: checks already there stay) the check of the ids of new records, and of records
// whose id an update changes, for every column the server's marks name, on this connection only;
// run after the marks are checked and whenever a statement may have named a new column. Names
// that are no plain identifiers of an existing table and column are passed over. False with the
// reason when it cannot be added.
bool installIdRangeGuard(WTransaction& connection, int clientNumber, std::string* error);

// Whether the statement was refused by those checks: for lowering a mark, for a mark that is no
// integer, for a mark of another client number, and for a mark outside the client's range.
bool refusedForLoweredMark(const WDataErrorList& errors);
bool refusedForNonIntegerMark(const WDataErrorList& errors);
bool refusedForOtherClientMark(const WDataErrorList& errors);
bool refusedForMarkOutOfRange(const WDataErrorList& errors);
bool refusedForIdOutOfRange(const WDataErrorList& errors);

}  // namespace upload

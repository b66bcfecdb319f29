// The texts the record pages keep for records a command deleted. A text kept because its save
// could not be stored is written by a later save; for a record deleted meanwhile that update
// would follow the delete into the journal and be set aside on the server as an edit of a record
// deleted by others. So a delete drops the kept texts of the records it removed.
#pragma once

#include "base/core/record_leave.h"

#include <functional>
#include <string_view>
#include <vector>

class WTransaction;

// Whether the row of a record exists: its table (address, person or report) and its id.
using RecordExists = std::function<bool(std::string_view table, int id)>;

// Whether the table (address, person or report; its id column is the table's name followed by
// "id") holds the row of the id. True when that cannot be told (another table, a failed read):
// a text is dropped only for a record known to be gone.
bool RecordRowExists(WTransaction& connection, std::string_view table, int id);

// True when one of the kept texts, all typed for records of the table, is for a record that no
// longer exists.
bool KeptForDeletedRecord(const std::vector<KeptEdit>& kept, std::string_view table, const RecordExists& exists);

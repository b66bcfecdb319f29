// One person's BIRTHDATE_DAY written as soon as the birthdate is saved, so that the birthday
// list's coming days and the reminder see the birthday at once, not only after the birthday
// thread of the next start. The column is local data: the statement is never journalled.
#pragma once

#include "platform/win/oledate.h"

#include <cstdint>

class WTransaction;

namespace addresscore {

// Writes the person's birthday day for today from the birthdate stored now (NULL for none or
// for a birthdate that is no date). False when the person is not found or a statement failed.
bool StoreBirthdayDay(WTransaction& connection, std::int64_t personId, const win::SystemTime& today);

}  // namespace addresscore

// The indexes the import's duplicate checks seek through, brought into an address database made
// before they existed.
#pragma once

#include "platform/data/schema_upgrade.h"

#include <string>

namespace csvimport {

// Creates the missing indexes (a look at the schema table when none is missing) in one
// transaction on a connection free for it; on failure the reason is in why.
SchemaUpgrade EnsureImportIndexes(WTransaction& connection, std::string* why = nullptr);

// The index of the check for a person anywhere.
inline constexpr const char* kPersonNameIndex = "PERSON_SURNAME_FIRSTNAME";

// True when the database has every index of the checks.
bool ImportIndexesPresent(WTransaction& connection);

}  // namespace csvimport

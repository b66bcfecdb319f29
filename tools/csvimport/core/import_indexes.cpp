// Creating the duplicate checks' indexes in an older address database.
#include "tools/csvimport/core/import_indexes.h"

namespace csvimport {

namespace {

// The person anywhere: by surname and first name, in the order of the ids.
constexpr const char* kPersonNameIndexDefinition =
    "CREATE INDEX IF NOT EXISTS PERSON_SURNAME_FIRSTNAME ON PERSON (SURNAME, FIRSTNAME)";

}  // namespace

bool ImportIndexesPresent(WTransaction& connection)
{
    std::string why;
    const auto present = PresentSchemaNames(connection, {kPersonNameIndex}, why);
    return present && present->size() == 1;
}

SchemaUpgrade EnsureImportIndexes(WTransaction& connection, std::string* why)
{
    return UpgradeSchema(connection, PlanForMissingNames({kPersonNameIndex}, {kPersonNameIndexDefinition}), why);
}

}  // namespace csvimport

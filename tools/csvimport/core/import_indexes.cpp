// Creating the duplicate checks' indexes in an older address database.
#include "tools/csvimport/core/import_indexes.h"

namespace csvimport {

namespace {

struct CheckIndex {
    const char* name;
    const char* definition;
};
// The person anywhere: by surname and first name, in the order of the ids.
constexpr CheckIndex kIndexes[] = {
    {kPersonNameIndex,
     "CREATE INDEX IF NOT EXISTS PERSON_SURNAME_FIRSTNAME ON PERSON (SURNAME, FIRSTNAME)"},
};

std::vector<std::string> IndexNames()
{
    std::vector<std::string> names;
    for (const CheckIndex& index : kIndexes)
        names.emplace_back(index.name);
    return names;
}

}  // namespace

bool ImportIndexesPresent(WTransaction& connection)
{
    std::string why;
    const std::vector<std::string> names = IndexNames();
    const auto present = PresentSchemaNames(connection, names, why);
    return present && present->size() == names.size();
}

SchemaUpgrade EnsureImportIndexes(WTransaction& connection, std::string* why)
{
    return UpgradeSchema(
        connection,
        [](WTransaction& c, std::string& reason) -> std::optional<std::vector<std::string>> {
            const std::vector<std::string> names = IndexNames();
            const auto present = PresentSchemaNames(c, names, reason);
            if (!present)
                return std::nullopt;
            std::vector<std::string> statements;
            if (present->size() != names.size())
                for (const CheckIndex& index : kIndexes)
                    statements.emplace_back(index.definition);
            return statements;
        },
        why);
}

}  // namespace csvimport

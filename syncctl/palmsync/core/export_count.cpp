// The rights and the count of the wizard's third page.
#include "syncctl/palmsync/core/export_count.h"

#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"

namespace palmsync {

// Turns a user's extract rights into a count query and runs it. ReadExportScope reads the rights
// first and stops with the count still at -1 when the user is not found.
std::string ExportCountStatement(const conduit::ExtractRights& rights, int userId)
{
    return conduit::WithExtractCondition("SELECT  count(addressid)\nFROM DBA.PALMEXPORT PALMEXPORT\n", rights, userId)
        .value_or(std::string());
}

ExportScope ReadExportScope(WTransaction& connection, int userId)
{
    ExportScope scope;
    scope.rights = conduit::ReadExtractRights(connection, userId);
    if (!scope.rights.userFound)
        return scope;
    const std::string statement = ExportCountStatement(scope.rights, userId);
    if (statement.empty()) {
        // Nothing to extract is a known 0, distinct from the -1 that stays when the query fails or
        // returns no row.
        scope.count = 0;
        return scope;
    }
    WQuery count(&connection);
    if (count.Open(statement) && count.MoveFirst())
        scope.count = count.GetLong(1);
    return scope;
}

}  // namespace palmsync

// Rules of the grant dialogs that need no window.
#include "records/address/admin/grant_queries.h"

namespace addressadmin {

// Builds the groups statement for a database version and the display name of an address, both from
// their arguments alone.
std::string GroupsOfUserStatement(std::string_view baseStatement, int databaseVersion)
{
    std::string sql(baseStatement);
    if (databaseVersion >= kPrimaryGroupOrderVersion)
        sql += " ORDER BY primgroup ASC";
    return sql;
}

std::string GrantAddressName(std::string_view companyName, std::string_view surname, std::string_view firstName)
{
    if (!companyName.empty())
        return std::string(companyName);
    // An empty company with "Miller" and "Ann" gives "Miller, Ann"; the comma stays even when a
    // part is empty.
    return std::string(surname) + ", " + std::string(firstName);
}

}  // namespace addressadmin

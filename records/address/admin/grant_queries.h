// The queries of the two grant dialogs and the rules they apply to their results: the name of
// the current address in the information text and the order of a user's groups.
#pragma once

#include <string>
#include <string_view>

namespace addressadmin {

inline constexpr const char* kGrantAddressQuery =
    "SELECT  ADDRESS.COMPANYNAME, PERSON.SURNAME, PERSON.FIRSTNAME\nFROM DBA.ADDRESS ADDRESS, DBA.PERSON PERSON\n"
    "WHERE address.addressid  = person.addressid AND person.defaultperson  > 0 AND address.addressid  = ?\n";

inline constexpr const char* kGrantUsersQuery =
    "SELECT  KONTAKTUSER.USERID, KONTAKTUSER.USERNAME\nFROM DBA.KONTAKTUSER KONTAKTUSER\n"
    "ORDER BY KONTAKTUSER.USERNAME COLLATE LOCALE\n";

inline constexpr const char* kGrantGroupsQuery =
    "SELECT  KONTAKTGROUP.GROUPID, KONTAKTGROUP.GROUPNAME\nFROM DBA.KONTAKTGROUP KONTAKTGROUP, DBA.GROUP_USER_REL \n"
    "WHERE ( kontaktgroup.groupid   = group_user_rel.groupid )  AND group_user_rel.userid   = ?\n";

// From this database version on a user's groups are sorted by PRIMGROUP.
inline constexpr int kPrimaryGroupOrderVersion = 4;

// The groups statement for the database version: from version 4 on with " ORDER BY primgroup ASC".
std::string GroupsOfUserStatement(std::string_view baseStatement, int databaseVersion);

// The company name, or, when it is empty, "surname, first name" of the default person.
std::string GrantAddressName(std::string_view companyName, std::string_view surname, std::string_view firstName);

// End values of the choice between all found addresses and the current one.
inline constexpr int kGrantAllFound = 1;
inline constexpr int kGrantCurrentAddress = 2;
inline constexpr int kGrantCancelled = 0;

}  // namespace addressadmin

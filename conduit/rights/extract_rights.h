// Which addresses a user may extract: his three extract rights, the first group the database
// gives for him, and the condition on the owner columns of PALMEXPORT they make. The handheld
// export and the installation wizard's count both use it, so they always agree.
#pragma once

#include <optional>
#include <string>

class WTransaction;

namespace conduit {

struct ExtractRights {
    bool userFound = false;
    bool own = false;
    bool group = false;  // cleared when the user is in no group
    bool all = false;
    int groupId = 0;
    // The database's error text when a query could not be run (the user is then not found).
    std::string error;
};

// Reads the rights of `userId` from KONTAKTUSER and his first group from GROUP_USER_REL.
ExtractRights ReadExtractRights(WTransaction& connection, int userId);

// The condition on PALMEXPORT: "" for the all right, "(USERID = 7)", "(GROUPID = 3)" or
// "(USERID = 7 OR GROUPID = 3)"; nullopt when the user may extract nothing, so no caller ever
// builds an empty "WHERE ()".
std::optional<std::string> ExtractCondition(const ExtractRights& rights, int userId);

// The selection with its WHERE part (none for the all right), or nullopt as above.
std::optional<std::string> WithExtractCondition(const std::string& select, const ExtractRights& rights, int userId);

}  // namespace conduit

// The extract rights of one user and the condition they make on PALMEXPORT.
#include "conduit/rights/extract_rights.h"

#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"

namespace conduit {

namespace {
// Reads a user's extract rights and turns them into the SQL condition that limits the addresses he
// may extract. ReadExtractRights fills the structure, ExtractCondition derives the condition from
// it and WithExtractCondition appends that to a select. Callers must keep two results apart:
// nullopt means nothing may be extracted, an empty condition means no limit.
std::string errorText(const WQuery& query)
{
    return query.GetErrors().empty() ? "query failed" : query.GetErrors().front().Message;
}
}  // namespace

ExtractRights ReadExtractRights(WTransaction& connection, int userId)
{
    ExtractRights rights;
    WQuery user(&connection);
    user.SetSQL("SELECT RIGHTOWNEXTRACT, RIGHTGROUPEXTRACT, RIGHTALLEXTRACT FROM KONTAKTUSER WHERE USERID = ?");
    user.SetParameter(1, WDataValue(userId));
    if (!user.Open()) {
        rights.error = errorText(user);
        return rights;
    }
    // A missing row is no error: userFound stays false and the error text stays empty.
    if (!user.MoveFirst())
        return rights;
    rights.userFound = true;
    rights.own = user.GetLong(1) != 0;
    rights.group = user.GetLong(2) != 0;
    rights.all = user.GetLong(3) != 0;
    user.Close();

    WQuery group(&connection);
    group.SetSQL("SELECT GROUPID FROM GROUP_USER_REL WHERE USERID = ?");
    group.SetParameter(1, WDataValue(userId));
    if (!group.Open()) {
        // The user was already marked as found; without this reset his own or all right would
        // still yield a condition after the failed query.
        rights.userFound = false;
        rights.error = errorText(group);
        return rights;
    }
    if (group.MoveFirst())
        rights.groupId = static_cast<int>(group.GetLong(1));
    // Otherwise the right would become "GROUPID = 0" and match addresses stored with that value.
    if (rights.groupId == 0)
        rights.group = false;
    return rights;
}

std::optional<std::string> ExtractCondition(const ExtractRights& rights, int userId)
{
    if (!rights.userFound)
        return std::nullopt;
    if (rights.all)
        return std::string();
    std::string parts;
    if (rights.own)
        parts = "USERID = " + std::to_string(userId);
    if (rights.group) {
        if (!parts.empty())
            parts += " OR ";
        parts += "GROUPID = " + std::to_string(rights.groupId);
    }
    if (parts.empty())
        return std::nullopt;
    return "(" + parts + ")";
}

std::optional<std::string> WithExtractCondition(const std::string& select, const ExtractRights& rights, int userId)
{
    const std::optional<std::string> condition = ExtractCondition(rights, userId);
    if (!condition)
        return std::nullopt;
    if (condition->empty())
        return select;
    // The select must not have a WHERE part of its own.
    return select + " WHERE " + *condition;
}

}  // namespace conduit

// The rights test on a record's owner user and group.
#include "base/rights/user_rights.h"

#include <algorithm>

namespace apprights {

namespace {

// Group slots are searched from the first up to the first empty one.
bool isMemberOf(const LoginInfo& login, std::int32_t groupId)
{
    if (groupId == 0)
        return false;
    for (std::int32_t slot : login.GroupIds) {
        if (slot == 0)
            return false;
        if (slot == groupId)
            return true;
    }
    return false;
}

struct RightRow {
    Right own;
    Right group;
    Right all;
};

bool judge(const LoginInfo& login, const RightRow& row, std::int32_t ownerUserId, std::int32_t ownerGroupId)
{
    if (login.Has(row.all))
        return true;
    if (ownerUserId == login.UserId)
        return login.Has(row.own);
    if (isMemberOf(login, ownerGroupId))
        return login.Has(row.group);
    return false;
}

}  // namespace

bool CheckUserRight(const LoginInfo& login, int operation, std::int32_t ownerUserId, std::int32_t ownerGroupId)
{
    if (login.UserId == 0)
        return false;
    switch (operation) {
    case RIGHT_READ:
        return judge(login, {Right::OwnRead, Right::GroupRead, Right::AllRead}, ownerUserId, ownerGroupId);
    case RIGHT_EDIT:
        return judge(login, {Right::OwnEdit, Right::GroupEdit, Right::AllEdit}, ownerUserId, ownerGroupId);
    case RIGHT_DELETE:
        return judge(login, {Right::OwnDelete, Right::GroupDelete, Right::AllDelete}, ownerUserId, ownerGroupId);
    case RIGHT_CREATE:
        return ownerUserId != 0 || login.Has(Right::OwnCreate);
    case RIGHT_ADMIN:
        // Every slot counts here, not only those up to the first empty one.
        return std::find(login.GroupIds.begin(), login.GroupIds.end(), kAdminGroupId) != login.GroupIds.end();
    default:
        return false;
    }
}

}  // namespace apprights

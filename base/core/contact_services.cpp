// The rights test on a named record, shared by every implementation of the services.
#include "base/core/contact_services.h"

#include "base/rights/user_rights.h"

bool ContactServices::CheckUserRightOn(int operation, RecordOwner owner)
{
    const apprights::LoginInfo* login = GetCurrentLogin();
    return login && apprights::CheckUserRight(*login, operation, owner.userId, owner.groupId);
}

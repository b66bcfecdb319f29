// What every implementation of the services shares: the rights test on a named record, a record
// made current from beside the pages, and the text of a new record refused for want of an id.
#include "base/core/contact_services.h"

#include "base/rights/next_id.h"
#include "base/rights/user_rights.h"
#include "base/ui/ui_text.h"
#include "platform/win/format_message.h"

bool ContactServices::CheckUserRightOn(int operation, RecordOwner owner)
{
    const apprights::LoginInfo* login = GetCurrentLogin();
    return login && apprights::CheckUserRight(*login, operation, owner.userId, owner.groupId);
}

bool ContactServices::ShowRecord(int addressId, int personId, RecordOwner owner)
{
    SetAddressId(addressId);
    SetPersonId(personId);
    SetOwner(owner.userId, owner.groupId);
    return true;
}

std::string NoNewIdText(const ContactServices& services)
{
    if (services.NoNewIdTold())
        return {};
    const int clientNumber = services.GetSyncClientId();
    if (!apprights::IsValidClientNumber(clientNumber))
        return win::formatMessage(GetUiText("contact_syncid_newrecord"), {clientNumber, apprights::kMaxClientNumber});
    if (apprights::LastIdRangeUsedUp())
        return win::formatMessage(GetUiText("contact_idrange_usedup"), {clientNumber});
    return GetUiText("contact_newid_failed");
}

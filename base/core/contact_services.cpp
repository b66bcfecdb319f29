// What every implementation of the services shares: the rights test on a named record, whether a
// record is the current one, a record made current from beside the pages, and the text of a new
// record refused for want of an id.
#include "base/core/contact_services.h"

#include "base/core/default_person.h"
#include "base/rights/next_id.h"
#include "base/rights/user_rights.h"
#include "base/ui/ui_text.h"
#include "platform/win/format_message.h"

bool ContactServices::CheckUserRightOn(int operation, RecordOwner owner)
{
    const apprights::LoginInfo* login = GetCurrentLogin();
    return login && apprights::CheckUserRight(*login, operation, owner.userId, owner.groupId);
}

int ContactServices::PersonNamed(int addressId, int personId)
{
    WTransaction* transaction = personId == 0 && addressId != 0 ? GetTransaction() : nullptr;
    return transaction ? DefaultPersonId(*transaction, addressId) : personId;
}

bool ContactServices::IsCurrentRecord(int addressId, int personId)
{
    if (addressId != GetAddressId())
        return false;
    const int current = GetPersonId();
    return personId == current || PersonNamed(addressId, personId) == PersonNamed(addressId, current);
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

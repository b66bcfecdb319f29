// The main window's services for records and rights: the main connection, ids of new records,
// the current record with its owner, the login state and the rights test on the current record.
#include "app/contact.h"

#include "base/core/contact_page.h"
#include "base/debuglog/debug_log_line.h"
#include "base/rights/next_id.h"
#include "base/rights/user_rights.h"
#include "platform/win/format_message.h"

WTransaction* Contact::GetTransaction()
{
    return &transaction_1;
}

unsigned Contact::GetNextId(const std::string& table, const std::string& column)
{
    return apprights::GetNextId(transaction_1, table, column, syncClientId_,
                                [this](std::string_view text, int level) { WriteDebugLog(text, level); }, &idMarks_);
}

bool Contact::CheckUserRight(int operation)
{
    return apprights::CheckUserRight(loginInfo_, operation, ownerUserId_, groupId_);
}

bool Contact::IsLoggedIn() const
{
    return loginInfo_.IsLoggedIn();
}

int Contact::GetUserId() const
{
    return loginInfo_.UserId;
}

int Contact::GetDefaultGroupId() const
{
    return loginInfo_.DefaultGroupId();
}

void Contact::savePendingEdits()
{
    if (savingPendingEdits_)
        return;
    savingPendingEdits_ = true;
    for (int index = PAGE_SEARCH; index <= PAGE_EMAIL; ++index)
        if (ContactPage* page = CreatedContactPage(index))
            page->SavePendingEdit();
    savingPendingEdits_ = false;
}

void Contact::SetAddressId(int addressId)
{
    savePendingEdits();
    WriteDebugLog(win::formatMessage("Contact::SetAddressId - newValue = %1!d!", {addressId}),
                  debuglog::kTrace);
    addressId_ = addressId;
}

void Contact::SetAddressId(int addressId, int personId, int groupId, int ownerUserId)
{
    WriteDebugLog(win::formatMessage("Contact::SetAddressId - AddressId = %1!d!, PersonId = %2!d!, "
                                     "GroupId = %3!d!, UserId = %4!d!",
                                     {addressId, personId, groupId, ownerUserId}),
                  debuglog::kTrace);
    savePendingEdits();
    addressId_ = addressId;
    personId_ = personId;
    groupId_ = groupId;
    ownerUserId_ = ownerUserId;
    ResetIdleTimer();
}

int Contact::GetAddressId() const
{
    return addressId_;
}

void Contact::SetPersonId(int personId)
{
    savePendingEdits();
    WriteDebugLog(win::formatMessage("Contact::SetPersonId - newValue = %1!d!", {personId}),
                  debuglog::kTrace);
    personId_ = personId;
}

int Contact::GetPersonId() const
{
    return personId_;
}

// The pages hand the owner over after the address id; together they are a change of the
// current record, which keeps the idle watchdog from restarting the program.
void Contact::SetOwner(int ownerUserId, int ownerGroupId)
{
    WriteDebugLog(win::formatMessage("Contact::SetOwner - UserId = %1!d!, GroupId = %2!d!",
                                     {ownerUserId, ownerGroupId}),
                  debuglog::kTrace);
    ownerUserId_ = ownerUserId;
    groupId_ = ownerGroupId;
    ResetIdleTimer();
}

int Contact::GetOwnerUserId() const
{
    return ownerUserId_;
}

int Contact::GetOwnerGroupId() const
{
    return groupId_;
}

int Contact::GetPrimaryLanguage() const
{
    return language_.GetPrimaryLanguage();
}

int Contact::GetDatabaseVersion() const
{
    return databaseVersion_;
}

// The references wizard's actions: rights first, then the statements through the write path.
#include "email/references/core/reference_actions.h"

#include "base/core/contact_services.h"
#include "base/rights/user_rights.h"
#include "base/text/sql_escape.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/win/format_message.h"
#include "platform/win/registry.h"
#include "records/address/core/address_commands.h"
#include "records/address/core/default_country.h"
#include "records/person/core/person_commands.h"

#include <algorithm>
#include <cctype>

namespace emailref {
namespace {

// Carries out four changes, each as a chain of checks that ends at the first refusal, followed by
// a write through the contact services. Adding an address to a person and making a new person
// judge the rights by an owner read from the database, while removing an address asks the services
// without naming one. The two actions that create records draw their ids before writing, and move
// the services to the new record and its owner only after the write has succeeded. A failure
// returns a fresh result, so ids already drawn do not reach the caller with it.
constexpr int kLevelImportant = 3;

ActionResult succeeded()
{
    ActionResult result;
    result.ok = true;
    return result;
}

// The message is a text key such as "person_accessdenied", not wording ready for display; noNewId
// fills messageText instead.
ActionResult refused(const char* message)
{
    ActionResult result;
    result.message = message;
    return result;
}

// The characters go in as unsigned char because tolower is undefined for negative values, which
// bytes above 127 can be where char is signed.
std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Looks for the part anywhere in the text, because the email column can hold several addresses
// joined by commas.
bool containsIgnoringCase(const std::string& text, const std::string& part)
{
    return lowered(text).find(lowered(part)) != std::string::npos;
}

// The refusal of a create right, logged with the operation that was refused.
ActionResult createDenied(ContactServices& services, const char* operation, const char* message)
{
    services.WriteDebugLog(win::formatMessage("EmailArchiveReferencesWizard::%1!s! - access denied for operation = %2!d!",
                                              {operation, apprights::RIGHT_CREATE}),
                           kLevelImportant);
    return refused(message);
}

// A new record for which no id of this copy's range could be drawn is not made.
ActionResult noNewId(const ContactServices& services)
{
    ActionResult result;
    result.messageText = NoNewIdText(services);
    return result;
}

// The address is escaped here, so callers pass it raw. NewPerson passes 0 for defaultPerson,
// NewAddress passes 1 for the first person of its new address.
std::string insertPersonStatement(std::int64_t personId, std::int64_t addressId, int defaultPerson,
                                  const std::string& address)
{
    return win::formatMessage(
        "insert into person (personid, addressid, defaultperson, email) values (%1!d!, %2!d!, %3!d!, '%4!s!' )",
        {personId, addressId, defaultPerson, apptext::EscapeSqlString(address)});
}

// The owner of the address a person belongs to; nullopt when the person or its address is gone.
std::optional<personcore::AddressOwner> personAddressOwner(WTransaction& transaction, std::int64_t personId)
{
    // The join gives no row when either record is missing. A query that fails to open gives the
    // same nullopt, so the caller cannot tell the two apart. Result columns are counted from 1.
    WQuery query(&transaction);
    if (!query.Open(win::formatMessage("select address.userid, address.groupid from address, person where "
                                       "person.personid = %1!d! and address.addressid = person.addressid",
                                       {personId})) ||
        !query.MoveFirst())
        return std::nullopt;
    return personcore::AddressOwner{static_cast<std::int32_t>(query.GetLong(1)),
                                    static_cast<std::int32_t>(query.GetLong(2))};
}

// The new record becomes the current one with its owner; false when the user stays on the
// record shown (a text of it that cannot be stored): the new record is kept, but not shown.
bool makeCurrent(ContactServices& services, std::int64_t addressId, std::int64_t personId, RecordOwner owner)
{
    // The address is set before the person, and a refused address skips the person. The owner is
    // replaced only when both calls succeeded.
    if (!services.SetAddressId(static_cast<int>(addressId)) || !services.SetPersonId(static_cast<int>(personId)))
        return false;
    services.SetOwner(owner.userId, owner.groupId);
    return true;
}

}  // namespace

ActionResult AddAddressToPerson(ContactServices& services, std::int64_t personId, const std::string& address)
{
    // An address of exactly kMinAddressLength bytes passes; a shorter one is refused before the
    // database is touched.
    if (personId == 0 || address.size() < kMinAddressLength)
        return refused("emailref_saverr_nodata");
    WTransaction* transaction = services.GetTransaction();
    if (!transaction)
        return refused("emailref_saverr_dberror");
    const apprights::LoginInfo* login = services.GetCurrentLogin();
    // The owner comes from the person's own address in the database, so the right is judged for
    // that person whichever record the services hold as current. A missing person is reported
    // before the right is tested, as there is no owner to test against.
    const std::optional<personcore::AddressOwner> owner = personAddressOwner(*transaction, personId);
    if (!owner)
        return refused("emailref_saverr_noperson");
    if (!login || !apprights::CheckUserRight(*login, apprights::RIGHT_EDIT, owner->userId, owner->groupId))
        return refused("person_accessdenied");

    WQuery query(transaction);
    if (!query.Open(win::formatMessage("select email, freefield1 from person where personid = %1!d!", {personId})))
        return refused("emailref_saverr_dberror");
    if (!query.MoveFirst())
        return refused("emailref_saverr_noperson");
    // Both columns are needed: first to refuse an address already stored in either, then to choose
    // the column that is still free.
    const std::string email = query.GetString(1);
    const std::string second = query.GetString(2);
    query.Close();
    if (containsIgnoringCase(email, address) || containsIgnoringCase(second, address))
        return refused("emailref_saverr_emailaddrindb");

    const std::string value = apptext::EscapeSqlString(address);
    std::string head;
    if (email.empty())
        head = "update person set email='" + value + "' ";
    else if (second.empty())
        head = "update person set freefield1='" + value + "' ";
    else
        head = "update person set email='" + apptext::EscapeSqlString(email) + "," + value + "' ";
    // The head is joined to the formatted condition rather than passed through formatMessage as
    // part of its template, so a percent sign in an address is not read as a placeholder.
    if (!services.UpdateDB(head + win::formatMessage("where personid = %1!d!", {personId})))
        return refused("emailref_saverr_dberror");
    return succeeded();
}

// Takes one address out of one header field of a mail: the field's name is first turned into its
// id, which then narrows the delete.
ActionResult RemoveAddress(ContactServices& services, std::int64_t emailId, const std::string& headerField,
                           const std::string& address)
{
    if (emailId == 0 || headerField.empty() || address.size() < kMinAddressLength)
        return refused("emailref_saverr_nodata");
    if (!services.CheckUserRight(apprights::RIGHT_EDIT))
        return refused("email_accessdenied");
    WTransaction* transaction = services.GetTransaction();
    if (!transaction)
        return refused("emailref_saverr_dberror");

    WQuery query(transaction);
    // The name is compared with LIKE, so its wildcard characters are escaped to stand for
    // themselves. The first row found supplies the id.
    if (!query.Open("select emailheaderfieldid from emailheaderfield where headerfield like '" +
                    apptext::EscapeLikePattern(headerField) + "'"))
        return refused("emailref_saverr_dberror");
    if (!query.MoveFirst())
        return refused("emailref_saverr_nodata");
    const std::int64_t headerFieldId = query.GetLong(1);
    query.Close();
    if (headerFieldId == 0)
        return refused("emailref_saverr_nodata");

    // Deletes only the links in emailadrrel; the address row in emailadr stays. Mail and header
    // field must both match, so the same address in another field of this mail keeps its link.
    if (!services.UpdateDB(win::formatMessage(
            "delete from emailadrrel where emailid = %1!d! and emailheaderfieldid = %2!d! and emailadrid in "
            "(select emailadrid from emailadr where adresse like '%3!s!')",
            {emailId, headerFieldId, apptext::EscapeLikePattern(address)})))
        return refused("emailref_saverr_dberror");
    return succeeded();
}

ActionResult NewPerson(ContactServices& services, std::int64_t addressId, const std::string& address)
{
    WTransaction* transaction = services.GetTransaction();
    const apprights::LoginInfo* login = services.GetCurrentLogin();
    // Without a transaction the owner is nullopt too, so a missing connection and an address
    // without a readable owner end in the same refusal.
    const std::optional<personcore::AddressOwner> owner =
        transaction ? personcore::ReadAddressOwner(*transaction, addressId) : std::nullopt;
    if (!owner)
        return refused("emailref_saverr_nodata");
    if (!login || !personcore::MayReceivePerson(*login, *owner))
        return createDenied(services, "NewPerson", "person_accessdenied");
    ActionResult result;
    // An id of 0 means that none could be drawn, and nothing has been written at that point.
    result.personId = services.GetNextId("person", "personid");
    if (result.personId == 0)
        return noNewId(services);
    if (!services.UpdateDB(insertPersonStatement(result.personId, addressId, 0, address)))
        return refused("emailref_saverr_dberror");
    // Set before the attempt to show the record: when makeCurrent fails, the result still reports
    // success with both ids, and only the page to show becomes None.
    result.ok = true;
    result.addressId = addressId;
    result.show = ShowPage::Person;
    // The new person's address becomes the current record with its owner, so the rights tests
    // that follow judge that address, not the one shown before.
    if (!makeCurrent(services, addressId, result.personId, {owner->userId, owner->groupId}))
        result.show = ShowPage::None;
    return result;
}

ActionResult NewAddress(ContactServices& services, const std::string& address,
                        const std::optional<std::int64_t>& country)
{
    // A record without an owner: the user's own-create right alone decides.
    if (!services.CheckUserRightOn(apprights::RIGHT_CREATE, {0, services.GetOwnerGroupId()}))
        return createDenied(services, "NewAddress", "address_createdenied");
    // The person id is drawn before anything is written: the held address insert does not
    // touch the person table, so the two inserts can go to the write path as one unit.
    ActionResult result;
    // The person id is drawn only when the address id was obtained. A failed address id sets the
    // person id to 0 as well, so the single test below covers both.
    result.addressId = services.GetNextId("address", "addressid");
    result.personId = result.addressId == 0 ? 0 : services.GetNextId("person", "personid");
    if (result.personId == 0)
        return noNewId(services);
    // Read once and used twice, so the owner stored in the address row is the same one makeCurrent
    // later gives the services.
    const int userId = services.GetUserId();
    const int groupId = services.GetDefaultGroupId();
    // The address insert comes first because the person row refers to its id.
    if (!services.UpdateDBBatch({addresscore::InsertAddressStatement(result.addressId, userId, groupId, country),
                                 insertPersonStatement(result.personId, result.addressId, 1, address)}))
        return refused("emailref_saverr_dberror");
    result.ok = true;
    result.show = ShowPage::Address;
    if (!makeCurrent(services, result.addressId, result.personId, {userId, groupId}))
        result.show = ShowPage::None;
    return result;
}

std::optional<std::int64_t> DefaultCountry(const ContactServices& services)
{
    // The country code is looked up in the registry under the services' own root and settings key;
    // nullopt passes through to the caller when the read gives none.
    return addresscore::ReadDefaultCountryCode(win::RegistryKey(services.GetRegistryRoot(), services.GetSettingsKey()));
}

}  // namespace emailref

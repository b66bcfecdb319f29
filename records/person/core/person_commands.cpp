// Delete and move of a person with the handling of its history entries.
#include "records/person/core/person_commands.h"

#include "base/rights/user_rights.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/win/format_message.h"

namespace personcore {
namespace {

using apprights::Right;

// The first row of a statement; nullopt when it has none or cannot run.
template <class Read>
bool readFirstRow(WTransaction& transaction, const std::string& sql, Read read)
{
    WQuery query(&transaction);
    // A statement that fails and one that finds no row both end here, so callers cannot tell them
    // apart. The reader runs at most once, while the query is still open on its first row.
    if (!query.Open(sql) || !query.MoveFirst())
        return false;
    read(query);
    return true;
}

bool holds(const apprights::LoginInfo& login, Right own, Right group, Right all, const AddressOwner& owner)
{
    if (login.Has(all))
        return true;
    // The owner is judged by the own right alone. Someone who owns the address but holds only the
    // group right is refused here, even as a member of the address's group.
    if (owner.userId == login.UserId)
        return login.Has(own);
    // Group number 0 means that the address has no group, so no membership can match it.
    if (owner.groupId != 0)
        for (std::int32_t id : login.GroupIds) {
            // A 0 ends the list of groups: with 4, 0, 9 only group 4 is compared.
            if (id == 0)
                break;
            if (id == owner.groupId)
                return login.Has(group);
        }
    return false;
}

}  // namespace

// Runs up to three statements. The first also supplies the address number that the last one needs
// for counting default persons.
std::optional<PersonFacts> ReadPersonFacts(WTransaction& transaction, std::int64_t personId)
{
    PersonFacts facts;
    facts.personId = personId;
    const bool found = readFirstRow(
        transaction,
        win::formatMessage("select firstname, surname, defaultperson, addressid from person where person.personid = %1!d!",
                           {personId}),
        [&facts](WQuery& query) {
            facts.firstName = query.GetString(1);
            facts.surname = query.GetString(2);
            // A null flag counts as not default, in line with the count below, where "not
            // (defaultperson = 0)" does not match a null either.
            facts.isDefault = !query.IsNull(3) && query.GetLong(3) != 0;
            facts.addressId = query.GetLong(4);
        });
    if (!found)
        return std::nullopt;
    // A count returns a row even when nothing matches, so false means that a statement could not
    // run, not that there are no entries. The result is then nullopt rather than facts with a
    // misleading zero.
    const bool counted =
        readFirstRow(transaction,
                     win::formatMessage("select count (reportid) from report where personid = %1!d!", {personId}),
                     [&facts](WQuery& query) { facts.reports = query.GetLong(1); }) &&
        readFirstRow(transaction,
                     win::formatMessage("select count (personid) from person where not (defaultperson = 0) and "
                                        "addressid = %1!d!",
                                        {facts.addressId}),
                     [&facts](WQuery& query) { facts.defaultPersons = query.GetLong(1); });
    if (!counted)
        return std::nullopt;
    return facts;
}

std::optional<AddressOwner> ReadAddressOwner(WTransaction& transaction, std::int64_t addressId)
{
    AddressOwner owner;
    const bool found = readFirstRow(
        transaction, win::formatMessage("select userid, groupid from address where addressid = %1!d!", {addressId}),
        [&owner](WQuery& query) {
            owner.userId = static_cast<std::int32_t>(query.GetLong(1));
            owner.groupId = static_cast<std::int32_t>(query.GetLong(2));
        });
    if (!found)
        return std::nullopt;
    return owner;
}

bool MayReceivePerson(const apprights::LoginInfo& login, const AddressOwner& owner)
{
    if (!login.IsLoggedIn())
        return false;
    // Edit and create are tested separately and either is enough. For user 7 in group 3 and an
    // address of user 12 and group 3, GroupCreate suffices without GroupEdit.
    return holds(login, Right::OwnEdit, Right::GroupEdit, Right::AllEdit, owner) ||
           holds(login, Right::OwnCreate, Right::GroupCreate, Right::AllCreate, owner);
}

std::vector<std::string> DeletePersonStatements(std::int64_t personId, bool deleteReports)
{
    // This statement must run before the person is deleted, because its inner select finds the
    // address through the person's own row. The select for the default person has to yield a
    // single row: none would set personid to null, and several would make the update fail.
    std::string reports =
        deleteReports
            ? win::formatMessage("delete from report where personid = %1!d!", {personId})
            : win::formatMessage("update report set personid = (select personid from person where not (defaultperson "
                                 "= 0) and addressid = (select addressid from person where personid = %1!d!)) where "
                                 "personid = %1!d!",
                                 {personId});
    return {reports, win::formatMessage("delete from person where personid = %1!d!", {personId})};
}

bool CanHandOverReports(const PersonFacts& person)
{
    // With 4 entries, 0 or 2 default persons give false and 1 gives true; without entries the
    // number of default persons does not matter.
    return person.reports == 0 || person.defaultPersons == 1;
}

std::vector<std::string> MovePersonStatements(std::int64_t personId, std::int64_t fromAddressId,
                                              std::int64_t toAddressId, MovedReports reports)
{
    // The person moves first, so the select for the old address's default person below no longer
    // finds the moved person there.
    std::vector<std::string> statements{win::formatMessage(
        "update person set addressid = %1!d! where personid = %2!d!", {toAddressId, personId})};
    // Only entries on the old address change their person; entries of this person on other
    // addresses stay as they are.
    if (reports == MovedReports::StayWithOldAddress)
        statements.push_back(win::formatMessage(
            "update report set personid = (select personid from person where addressid = %1!d! and defaultperson = "
            "1) where addressid = %2!d! and personid = %3!d!",
            {fromAddressId, fromAddressId, personId}));
    else
        statements.push_back(win::formatMessage("update report set addressid = %1!d! where personid = %2!d!",
                                                {toAddressId, personId}));
    return statements;
}

}  // namespace personcore

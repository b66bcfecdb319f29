// The mirror's address statement and the owner condition of a user's read rights.
#include "wabsync/engine/owner_condition.h"

namespace wabsync {

// Builds the SQL text that limits the mirror to the addresses a user may read. The condition
// starts with " and (", so it fits only behind the where clause that both statements share. Since
// they share it, the count matches the rows later read.
std::optional<std::string> ownerCondition(const ReadRights& rights, std::uint32_t userId,
                                          const std::vector<std::uint32_t>& groupIds)
{
    // An empty string means no restriction, while nullopt below means nothing is readable; callers
    // must keep the two apart.
    if (rights.all)
        return std::string();
    std::string conditions;
    const auto add = [&](const std::string& condition) {
        if (!conditions.empty())
            conditions += " or ";
        conditions += condition;
    };
    if (rights.own)
        add("userid = " + std::to_string(userId));
    if (rights.group) {
        for (const std::uint32_t group : groupIds)
            add("groupid = " + std::to_string(group));
    }
    if (conditions.empty())
        return std::nullopt;
    // AND binds tighter than OR: without the parentheses a second alternative would escape the
    // join condition and pair its addresses with every person.
    return " and (" + conditions + ") ";
}

namespace {

// The rows both statements go over: every person with its address, the owner condition after.
constexpr std::string_view kPersonsOfAddresses = " from address, person where (address.addressid = person.addressid)";

}  // namespace

std::string addressStatement(const std::string& ownerCondition)
{
    // SyncWAB::LoadQortarvoData reads these columns by position, so a change of order must be made
    // there too. The country comes from a subselect, so an address without a matching country code
    // still gives its row.
    return "SELECT Person.PersonId, Address.Addressid, address.customerno, address.companyname, address.info, "
           "address.zip_street, address.zip_postbox, address.www, address.addressline2, address.city, "
           "(select country from countrycode where countrycode.ccodeid = address.ccodeid) addr_country, "
           "person.firstname, person.surname, person.email, person.phone1, person.phone2, person.mobile, "
           "person.fax, person.birthdate, address.vatno, address.county, address.street, address.statusnew, "
           "address.statusmailing, address.statusmailingonce, address.statusactive" +
           std::string(kPersonsOfAddresses) + ownerCondition;
}

std::string addressCountStatement(const std::string& ownerCondition)
{
    return "SELECT COUNT(*)" + std::string(kPersonsOfAddresses) + ownerCondition;
}

}  // namespace wabsync

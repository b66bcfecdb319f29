// The statements of handing addresses to another user. Ids of the whole result are written as
// unsigned 32-bit numbers, as the database keeps them.
#include "search/terms/result_grant.h"

#include "platform/win/format_message.h"

namespace search {

namespace {

unsigned long long unsigned32(std::int64_t value)
{
    return static_cast<unsigned long long>(static_cast<std::uint32_t>(value));
}

}  // namespace

std::string ReceiverGroupQuery(std::int32_t userId)
{
    return win::formatMessage("select groupid from group_user_rel where userid = %1!u! order by primgroup asc",
                              {unsigned32(userId)});
}

std::string GrantOneAddressStatement(std::int32_t userId, std::int32_t addressId)
{
    return win::formatMessage("update address set userid = %1!d! where addressid = %2!d!",
                              {static_cast<long long>(userId), static_cast<long long>(addressId)});
}

std::string GrantFoundAddressStatement(std::int32_t userId, std::int64_t addressId,
                                       const std::optional<std::int64_t>& groupId)
{
    // Written for every found address, so composed directly rather than through a pattern.
    std::string statement;
    statement.reserve(96);
    statement.append("update address set userid = ").append(std::to_string(unsigned32(userId)));
    statement.append(", groupid = ").append(groupId ? std::to_string(unsigned32(*groupId)) : std::string("NULL"));
    statement.append(" where addressid = ").append(std::to_string(unsigned32(addressId)));
    return statement;
}

}  // namespace search

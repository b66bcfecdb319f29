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
    if (groupId)
        return win::formatMessage("update address set userid = %1!u!, groupid = %3!u! where addressid = %2!u!",
                                  {unsigned32(userId), unsigned32(addressId), unsigned32(*groupId)});
    return win::formatMessage("update address set userid = %1!u!, groupid = NULL where addressid = %2!u!",
                              {unsigned32(userId), unsigned32(addressId)});
}

}  // namespace search

// The statements that hand addresses to another user from the search page: one address keeps
// its group and changes its owner; every address of a result goes to the user and to his first
// group (or to no group when he has none).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace search {

// The receiving user's groups in the order of their primgroup mark; the group of the first row
// is the one the granted addresses of a result get.
std::string ReceiverGroupQuery(std::int32_t userId);

// One address changes its owner; its group stays.
std::string GrantOneAddressStatement(std::int32_t userId, std::int32_t addressId);

// An address of the result goes to the user and to his group; without a group it has none.
std::string GrantFoundAddressStatement(std::int32_t userId, std::int64_t addressId,
                                       const std::optional<std::int64_t>& groupId);

}  // namespace search

// Which addresses a user of the address database may read, as the condition the mirror's
// statement puts on the owner columns of ADDRESS.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wabsync {

struct ReadRights {
    bool all = false;
    bool group = false;
    bool own = false;
    bool any() const { return all || group || own; }
};

// "" for the all right; " and (userid = 5 or groupid = 2 or groupid = 7) " for own and group
// read with groups 2 and 7; nullopt when the rights give no address at all (no right, or group
// read alone without groups), so no statement with an empty condition is ever built.
std::optional<std::string> ownerCondition(const ReadRights& rights, std::uint32_t userId,
                                          const std::vector<std::uint32_t>& groupIds);

// The statement over the join of addresses and persons, with the owner condition.
std::string addressStatement(const std::string& ownerCondition);
// The number of rows that statement gives.
std::string addressCountStatement(const std::string& ownerCondition);

}  // namespace wabsync

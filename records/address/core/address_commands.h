// The address page's commands that act on an address as a whole, as statements and as batches
// through the write path: a new address with its default person, the delete with its
// dependent rows, head office on and off, take ownership, and the owner test of the private
// flag. Each multi-statement command is all or nothing: the first failed statement undoes the
// command, and the result says whether the page may move the current record.
#pragma once

#include "records/address/core/write_batch.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace addresscore {

// The next free id of a column in this database copy's range (the main window's GetNextId);
// 0 when it cannot be found.
using NextIdFunction = std::function<std::uint32_t(const std::string& table, const std::string& column)>;
// The first column of the first row of a count query, nullopt when it cannot be run.
using CountFunction = std::function<std::optional<std::int64_t>(const std::string& sql)>;

// ---- new address ----

std::string InsertAddressStatement(std::int64_t addressId, std::int64_t userId, std::int64_t groupId,
                                   const std::optional<std::int64_t>& country);
std::string InsertDefaultPersonStatement(std::int64_t personId, std::int64_t addressId);

struct NewAddressRequest {
    std::int64_t loginUserId = 0;
    std::int64_t loginGroupId = 0;  // the login user's first group
    std::optional<std::int64_t> country;
};
struct NewAddressResult {
    bool ok = false;
    bool noId = false;  // refused because an id could not be drawn (0 from nextId)
    std::int64_t addressId = 0;
    std::int64_t personId = 0;
};
// Draws the address id, inserts the address, draws the person id and inserts the default
// person, all in one batch. An id that cannot be drawn refuses the whole address.
NewAddressResult CreateNewAddress(const BatchExecutor& executor, const NextIdFunction& nextId,
                                  const NewAddressRequest& request);

// ---- delete ----

std::string PersonCountQuery(std::int64_t addressId);
std::string ReportCountQuery(std::int64_t addressId);
// The six statements in their order: branches lose the head office, the head-office row, the
// history entries, the persons, follow-ups lose the address, the address itself.
std::vector<std::string> DeleteAddressStatements(std::int64_t addressId);
bool DeleteAddress(const BatchExecutor& executor, std::int64_t addressId);

// ---- head office ----

std::string HeadquarterRowCountQuery(std::int64_t addressId);
// Addresses that name this one as their head office (asked before the role ends).
std::string BranchCountQuery(std::int64_t addressId);
// Sets the flag and adds the head-office row when there is none yet.
bool StartHeadquarter(const BatchExecutor& executor, const CountFunction& count, std::int64_t addressId);
std::vector<std::string> EndHeadquarterStatements(std::int64_t addressId);
bool EndHeadquarter(const BatchExecutor& executor, std::int64_t addressId);

// ---- ownership and private flag ----

std::string TakeOwnershipStatement(std::int64_t loginUserId, std::int64_t addressId, std::int64_t loginGroupId);
// The private flag may be changed only by the owner: the owner name shown equals the login
// name exactly and somebody is logged in.
bool MayChangePrivateFlag(std::string_view ownerNameShown, std::string_view loginUserName,
                          std::int64_t loginUserId);

}  // namespace addresscore

// The four status flags of an address (new, mailing, active, one-time mailing): the statements
// that count addresses with the flag set and reset, in the whole database and in a search
// result, and the four UPDATE statements that set or reset a flag for many addresses at once.
#pragma once

#include "base/text/log_sink.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class WTransaction;

namespace addressadmin {

struct StatusFlag {
    const char* column;       // column of ADDRESS
    const char* displayTag;   // UI text that names the flag in the dialog
};

inline constexpr StatusFlag kStatusFlags[] = {
    {"statusnew", "contact_status_newaddress"},
    {"statusmailing", "contact_status_mailing"},
    {"statusactive", "contact_status_active"},
    {"statusmailingonce", "contact_status_mailingonce"},
};

// Only these four columns are ever pasted into a statement.
const StatusFlag* FindStatusFlag(std::string_view column);

// The ids of a search result as the dialog holds them: the list ends at its first 0, so an
// array whose first entry is 0 is no search result.
std::vector<std::int32_t> IdsUpToTerminator(const std::int32_t* ids);

// "1, 2, 3"
std::string JoinIdList(const std::vector<std::int32_t>& ids);

struct StatusCounts {
    std::int32_t all = 0;
    std::int32_t allSet = 0;
    std::int32_t allReset = 0;
    bool hasSelection = false;
    std::int32_t selected = 0;
    std::int32_t selectedSet = 0;
    std::int32_t selectedReset = 0;
};

// The count statements in the order all, all set, all reset and, with ids, selected set and
// selected reset. Empty for a column that is not a status flag.
std::vector<std::string> StatusCountStatements(std::string_view column, const std::vector<std::int32_t>& ids);

// Runs the count statements on the connection; a count that cannot be read is 0.
StatusCounts CountStatus(WTransaction& transaction, std::string_view column, const std::vector<std::int32_t>& ids);

// "AddressStatus::Update - All = ..., SelReset = ..." as it goes to the log.
std::string StatusCountsLogLine(const StatusCounts& counts);

enum class StatusChange { None, SetAll, ResetAll, SetSelected, ResetSelected };

// The addresses the change alters by the counts: those whose flag it sets or resets.
std::int32_t ChangedAddresses(StatusChange change, const StatusCounts& counts);

// The UPDATE of a change; nothing for None, for an unknown column, and for a change of the
// search result without ids.
std::optional<std::string> StatusUpdateStatement(StatusChange change, std::string_view column,
                                                 const std::vector<std::int32_t>& ids);

}  // namespace addressadmin

// Count and update statements of the status flags, written as the dialog has always sent them,
// so that the journal replays them on the server unchanged.
#include "records/address/admin/status_flags.h"

#include "platform/data/wquery.h"
#include "platform/win/format_message.h"

namespace addressadmin {

namespace {

// Turns a status column and a list of ids into SQL text, and runs the counting part of it.
// StatusCountStatements and StatusUpdateStatement both check the column with FindStatusFlag before
// pasting it into a pattern. CountStatus reads the statements by index, so their order and number
// are a contract between it and StatusCountStatements. Counts and updates use the same conditions,
// with 0 and NULL both meaning reset, which lets ChangedAddresses take the size of a change
// straight from the counts.
std::string format(std::string_view pattern, std::string_view column, const std::string& ids = {})
{
    // Patterns that name only %1 leave the second insert unused, so ids may stay empty for them.
    return win::formatMessage(pattern, {std::string(column), ids});
}

std::int32_t readCount(WTransaction& transaction, const std::string& sql)
{
    WQuery query(&transaction);
    if (!query.Open(sql) || query.IsEOF())
        return 0;
    return static_cast<std::int32_t>(query.GetLong(1));
}

}  // namespace

// The match is exact and case-sensitive: "statusnew" is found, "StatusNew" is not. The result
// points into the constant table, so it stays valid and the caller must not free it.
const StatusFlag* FindStatusFlag(std::string_view column)
{
    for (const StatusFlag& flag : kStatusFlags)
        if (column == flag.column)
            return &flag;
    return nullptr;
}

std::vector<std::int32_t> IdsUpToTerminator(const std::int32_t* ids)
{
    std::vector<std::int32_t> out;
    // A null pointer gives an empty list, just as a leading 0 does; {2, 3, 4, 0} gives 2, 3, 4.
    // Without a 0 the loop would run past the array.
    for (; ids && *ids != 0; ++ids)
        out.push_back(*ids);
    return out;
}

std::string JoinIdList(const std::vector<std::int32_t>& ids)
{
    std::string list;
    for (std::int32_t id : ids) {
        if (!list.empty())
            list += ", ";
        list += std::to_string(id);
    }
    return list;
}

std::vector<std::string> StatusCountStatements(std::string_view column, const std::vector<std::int32_t>& ids)
{
    if (!FindStatusFlag(column))
        return {};
    // NULL is tested explicitly because a comparison with NULL is not true in SQL; a row with NULL
    // would otherwise be missing from the reset count.
    std::vector<std::string> statements = {
        "select count (addressid) from address",
        format("select count (addressid) from address where %1!s! != 0 and not %1!s! is null", column),
        format("select count (addressid) from address where %1!s! = 0 or %1!s! is null", column),
    };
    // Without ids the list would become "in ()", so both statements are left out. The result then
    // has three entries instead of five, which is how CountStatus recognises a missing selection.
    if (!ids.empty()) {
        const std::string list = JoinIdList(ids);
        statements.push_back(format("select count (addressid) from address where (%1!s! != 0 and not %1!s! is null) "
                                    "and addressid in (%2!s!)",
                                    column, list));
        statements.push_back(format("select count (addressid) from address where (%1!s! = 0 or %1!s! is null) "
                                    "and addressid in (%2!s!)",
                                    column, list));
    }
    return statements;
}

StatusCounts CountStatus(WTransaction& transaction, std::string_view column, const std::vector<std::int32_t>& ids)
{
    StatusCounts counts;
    const std::vector<std::string> statements = StatusCountStatements(column, ids);
    // Only the empty list of an unknown column gets here; the counts stay at their zero defaults.
    if (statements.size() < 3)
        return counts;
    counts.all = readCount(transaction, statements[0]);
    counts.allSet = readCount(transaction, statements[1]);
    counts.allReset = readCount(transaction, statements[2]);
    if (statements.size() == 5) {
        counts.hasSelection = true;
        // This is the length of the id list, not a database count. With the ids 2, 2, 3 it is 3,
        // while the two counts below find at most two rows.
        counts.selected = static_cast<std::int32_t>(ids.size());
        counts.selectedSet = readCount(transaction, statements[3]);
        counts.selectedReset = readCount(transaction, statements[4]);
    }
    return counts;
}

std::string StatusCountsLogLine(const StatusCounts& c)
{
    return win::formatMessage("AddressStatus::Update - All = %1!d!, AllSet = %2!d!, AllReset = %3!d!, Sel = %4!d!, "
                              "SelSet = %5!d!, SelReset = %6!d!",
                              {c.all, c.allSet, c.allReset, c.selected, c.selectedSet, c.selectedReset});
}

std::int32_t ChangedAddresses(StatusChange change, const StatusCounts& counts)
{
    switch (change) {
    case StatusChange::None:
        return 0;
    case StatusChange::SetAll:
        return counts.allReset;
    case StatusChange::ResetAll:
        return counts.allSet;
    case StatusChange::SetSelected:
        return counts.selectedReset;
    case StatusChange::ResetSelected:
        return counts.selectedSet;
    }
    return 0;
}

std::optional<std::string> StatusUpdateStatement(StatusChange change, std::string_view column,
                                                 const std::vector<std::int32_t>& ids)
{
    if (!FindStatusFlag(column))
        return std::nullopt;
    const bool selection = change == StatusChange::SetSelected || change == StatusChange::ResetSelected;
    if (selection && ids.empty())
        return std::nullopt;
    const std::string list = selection ? JoinIdList(ids) : std::string();
    switch (change) {
    case StatusChange::None:
        return std::nullopt;
    // The condition skips rows that already have the wanted value, so their datechanged stays as
    // it was. The same holds for the other three changes.
    case StatusChange::SetAll:
        return format("update address set %1!s! = 1, datechanged = now() where %1!s! = 0 or %1!s! is null", column);
    case StatusChange::ResetAll:
        return format("update address set %1!s! = 0, datechanged = now() where %1!s! != 0 and not %1!s! is null",
                      column);
    case StatusChange::SetSelected:
        // The blank after the closing bracket belongs to the statement text, and the dialog test
        // compares it.
        return format("update address set %1!s! = 1, datechanged = now() where (%1!s! = 0 or %1!s! is null) and "
                      "addressid in (%2!s!) ",
                      column, list);
    case StatusChange::ResetSelected:
        return format("update address set %1!s! = 0, datechanged = now() where (%1!s! != 0 and not %1!s! is null) "
                      "and addressid in (%2!s!) ",
                      column, list);
    }
    return std::nullopt;
}

}  // namespace addressadmin

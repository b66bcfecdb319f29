// The next free id of a column within this database copy's id range.
#include "base/rights/next_id.h"

#include "base/text/sql_escape.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/win/format_message.h"

namespace apprights {

namespace {

thread_local bool rangeUsedUp = false;

}  // namespace

bool LastIdRangeUsedUp()
{
    return rangeUsedUp;
}

std::uint32_t GetNextId(WTransaction& transaction, std::string_view table, std::string_view column, int clientNumber,
                        const apptext::LogSink& log, IdMarks* marks, std::uint32_t count)
{
    rangeUsedUp = false;
    if (!apptext::IsPlainIdentifier(table) || !apptext::IsPlainIdentifier(column)) {
        apptext::writeLog(log, win::formatMessage("Contact::GetNextId - refused table or column name '%1!s!.%2!s!'",
                                                  {table, column}), 1);
        return 0;
    }
    if (!IsValidClientNumber(clientNumber)) {
        apptext::writeLog(log, win::formatMessage("Contact::GetNextId - client number %1!d! has no id range",
                                                  {clientNumber}), 1);
        return 0;
    }
    const std::int64_t base = static_cast<std::int64_t>(clientNumber) * kIdRangeSize;
    const std::int64_t limit = base + kIdRangeSize - 1;

    // The limit itself is inside the range, so an id handed out there is seen by the next call.
    const std::string sql = win::formatMessage("select max (%1!s!) from %2!s! where %1!s! >= %3!d! and %1!s! <= %4!d!",
                                               {column, table, base, limit});
    WQuery query(&transaction);
    if (!query.Open(sql)) {
        const WDataErrorList& errors = query.GetErrors();
        apptext::writeLog(log, win::formatMessage("Contact::GetNextId - query failed: %1!s! (%2!s!)",
                                                  {sql, errors.empty() ? std::string() : errors.front().Message}), 1);
        return 0;
    }
    const std::int64_t largest = query.IsEOF() ? 0 : query.GetLong(1);  // NULL for an empty range
    query.Close();

    count = std::max<std::uint32_t>(count, 1);
    if (largest + count > limit) {
        rangeUsedUp = true;
        apptext::writeLog(log, win::formatMessage("Contact::GetNextId - the id range of client %1!d! in %2!s!.%3!s! is used up",
                                                  {clientNumber, table, column}), 1);
        return 0;
    }
    const std::int64_t next = largest < base ? base + 1 : largest + 1;
    if (!marks)
        return static_cast<std::uint32_t>(next);
    const std::uint32_t id = marks->Take(table, column, clientNumber, static_cast<std::uint32_t>(next),
                                         static_cast<std::uint32_t>(base + 1), static_cast<std::uint32_t>(limit), log, count);
    // The marks refuse an id also when the ids handed out before reach the end of the range.
    rangeUsedUp = id == 0 && static_cast<std::int64_t>(marks->StoredMark(table, column, clientNumber)) + count > limit;
    return id;
}

}  // namespace apprights

// The next free id of a column within this database copy's id range.
#include "base/rights/next_id.h"

#include "base/rights/id_mark_table.h"
#include "base/text/sql_escape.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/win/format_message.h"

#include <algorithm>

namespace apprights {

namespace {

thread_local bool rangeUsedUp = false;

}  // namespace

bool LastIdRangeUsedUp()
{
    return rangeUsedUp;
}

std::uint32_t GetNextId(WTransaction& transaction, std::string_view table, std::string_view column, int clientNumber,
                        const apptext::LogSink& log, IdMarks* marks, std::uint32_t count,
                        const IdMarkWriter& writeMark)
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
    const std::int64_t base = FirstIdOfRange(clientNumber) - 1;
    const std::int64_t limit = LastIdOfRange(clientNumber);

    // The limit itself is inside the range, so an id handed out there is seen by the next call.
    const std::string markColumn = writeMark ? ", " + IdMarkSubquery(clientNumber, table, column) : std::string();
    const std::string sql = win::formatMessage("select max (%1!s!)%5!s! from %2!s! where %1!s! >= %3!d! and %1!s! <= %4!d!",
                                               {column, table, base, limit, markColumn});
    WQuery query(&transaction);
    bool opened = query.Open(sql);
    // A database that never carried a mark gets the table for it.
    if (!opened && writeMark && EnsureIdMarkTable(transaction))
        opened = query.Open(sql);
    if (!opened) {
        const WDataErrorList& errors = query.GetErrors();
        apptext::writeLog(log, win::formatMessage("Contact::GetNextId - query failed: %1!s! (%2!s!)",
                                                  {sql, errors.empty() ? std::string() : errors.front().Message}), 1);
        return 0;
    }
    const std::int64_t largest = query.IsEOF() ? 0 : query.GetLong(1);  // NULL for an empty range
    // A mark outside the range is no mark of it.
    std::int64_t carried = writeMark && !query.IsEOF() ? query.GetLong(2) : 0;
    if (carried < base || carried > limit)
        carried = 0;
    query.Close();

    count = std::max<std::uint32_t>(count, 1);
    // Without the installation's marks, the database's alone keeps ids from coming back.
    const std::int64_t above = marks ? largest : std::max(largest, carried);
    if (above + count > limit) {
        rangeUsedUp = true;
        apptext::writeLog(log, win::formatMessage("Contact::GetNextId - the id range of client %1!d! in %2!s!.%3!s! is used up",
                                                  {clientNumber, table, column}), 1);
        return 0;
    }
    const std::int64_t next = above < base ? base + 1 : above + 1;
    std::uint32_t id = static_cast<std::uint32_t>(next);
    std::uint32_t covered = static_cast<std::uint32_t>(next + count - 1);
    if (marks) {
        id = marks->Take(table, column, clientNumber, id, static_cast<std::uint32_t>(base + 1),
                         static_cast<std::uint32_t>(limit), log, count, static_cast<std::uint32_t>(carried), &covered);
        // The marks refuse an id also when the ids handed out before reach the end of the range.
        rangeUsedUp = id == 0 && std::max<std::int64_t>(marks->StoredMark(table, column, clientNumber), carried) +
                                         count > limit;
    }
    // The database's mark is raised to the whole reserved block, so it is written once a block.
    if (id == 0 || !writeMark || covered <= carried)
        return id;
    if (!writeMark(RaiseIdMarkStatement(clientNumber, table, column, covered))) {
        apptext::writeLog(log, win::formatMessage("Contact::GetNextId - the id mark %1!s! of client %2!d! cannot be "
                                                  "stored in the database",
                                                  {IdMarkName(table, column), clientNumber}), 1);
        return 0;
    }
    return id;
}

}  // namespace apprights

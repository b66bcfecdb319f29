// Ids of new records. Each database copy draws its ids from a range of its own, selected by the
// installation's client number n: n x 16,777,216 + 1 up to n x 16,777,216 + 16,777,215, so the
// inserts of different copies never collide when they meet on the server.
#pragma once

#include "base/rights/id_marks.h"
#include "base/text/log_sink.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class WTransaction;

namespace apprights {

inline constexpr std::uint32_t kIdRangeSize = 1u << 24;
// Client numbers are 0 (an installation without synchronisation, or the server's own copy) to
// 120, as the server settings offer them; any other number has no range, so no new record.
inline constexpr int kMaxClientNumber = 120;

inline constexpr bool IsValidClientNumber(int clientNumber)
{
    return clientNumber >= 0 && clientNumber <= kMaxClientNumber;
}

// The range of a valid client number: its first and its last id.
inline constexpr std::int64_t FirstIdOfRange(int clientNumber)
{
    return static_cast<std::int64_t>(clientNumber) * kIdRangeSize + 1;
}
inline constexpr std::int64_t LastIdOfRange(int clientNumber)
{
    return static_cast<std::int64_t>(clientNumber) * kIdRangeSize + kIdRangeSize - 1;
}

// Runs one statement through the write path of the connection ids are drawn on.
using IdMarkWriter = std::function<bool(const std::string& statement)>;

// The next free id of table.column in the range of the client number: the largest id in the
// range plus one, the first id of the range when it holds none; with the installation's marks
// also above every id it has handed out before (id_marks.h), and with a writer also above the
// mark the database carries (id_mark_table.h), which is raised through the writer to cover the
// id; the programs always pass both. 0, logged, when the query fails, the range is used up, a
// mark cannot be stored, the client number is not valid or a name is not a plain identifier;
// callers treat 0 as failure. With a count, the first of that many free ids in a row (0 when
// the range has no room for them all), for a batch of inserts that are not in the table yet.
std::uint32_t GetNextId(WTransaction& transaction, std::string_view table, std::string_view column, int clientNumber,
                        const apptext::LogSink& log, IdMarks* marks = nullptr, std::uint32_t count = 1,
                        const IdMarkWriter& writeMark = {});

// Whether the last GetNextId of the calling thread gave no id because the range of its client
// number has no free id left (rather than for a failed read or write); false after one that gave
// an id. For the text that tells the user why a new record was refused.
bool LastIdRangeUsedUp();

}  // namespace apprights

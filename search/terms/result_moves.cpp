// The row of the search result a record key's move ends on.
#include "search/terms/result_moves.h"

namespace search {

// Works out where a move would land by asking only the callbacks, so the cursor itself is not
// touched. First, Last and the empty result are settled before any address is compared.
std::int64_t RowAfterMove(ResultMove move, std::int64_t at, const ResultRows& rows)
{
    if (!rows.has(1))
        return 0;
    switch (move) {
    case ResultMove::First:
        return 1;
    case ResultMove::Last:
        return rows.last();
    case ResultMove::Previous:
    case ResultMove::Next:
        break;
    }
    // A row below 1 or outside the result falls back to row 1, so addressAt is asked only for rows
    // that exist.
    const std::int64_t from = at >= 1 && rows.has(at) ? at : 1;
    const std::int64_t address = rows.addressAt(from);
    if (move == ResultMove::Previous) {
        for (std::int64_t row = from - 1; row >= 1; --row)
            if (rows.addressAt(row) != address)
                return row;
        return 1;
    }
    // With addresses 7, 7, 9 in rows 1 to 3, Next from row 1 skips row 2 and gives 3.
    for (std::int64_t row = from + 1; rows.has(row); ++row)
        if (rows.addressAt(row) != address)
            return row;
    return rows.last();
}

}  // namespace search

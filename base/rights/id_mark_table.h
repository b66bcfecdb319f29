// The id marks the address database carries itself, beside those of the installation's registry
// (id_marks.h): a registry can be lost, and an installation made anew downloads only the server
// copy. The table holds, per client number and "<table>.<column>", the highest id that may have
// been handed out in that client's range. It is raised through the write path whenever a block
// of ids is reserved, so the change is journalled and replayed on the server like any other,
// and every copy downloaded from there carries it. Its statement only ever raises the value.
//
// The table is not part of the shipped schema: it is made on demand, in a copy by the first id
// drawn there and on the server by the upload before it replays anything.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class WTransaction;

namespace apprights {

inline constexpr const char* kIdMarkTable = "rur_id_mark";

// CREATE TABLE IF NOT EXISTS on the connection, outside any journal; false with the database's
// message in *error.
bool EnsureIdMarkTable(WTransaction& connection, std::string* error = nullptr);

// The statement that raises the mark of table.column in the client's range to at least `mark`
// (a row is made when there is none); a lower mark leaves the stored one.
std::string RaiseIdMarkStatement(int clientNumber, std::string_view table, std::string_view column, std::uint32_t mark);

// The select of the mark as a scalar subquery, for a query that reads it with other values.
std::string IdMarkSubquery(int clientNumber, std::string_view table, std::string_view column);

}  // namespace apprights

// The id marks in the address database.
#include "base/rights/id_mark_table.h"

#include "base/rights/id_marks.h"
#include "platform/data/wtransaction.h"
#include "platform/win/format_message.h"

namespace apprights {

// Creates the table of id marks and builds the SQL that raises and reads one mark. Only the table
// creation runs here; the other two return text for the caller to execute. Both spell the column
// key through IdMarkName, so the select finds the row the raise wrote.
bool EnsureIdMarkTable(WTransaction& connection, std::string* error)
{
    const std::string create = std::string("CREATE TABLE IF NOT EXISTS ") + kIdMarkTable +
                               " (client INTEGER NOT NULL, id_column TEXT NOT NULL, mark INTEGER NOT NULL,"
                               " PRIMARY KEY (client, id_column))";
    if (connection.ExecuteDirect(create))
        return true;
    if (error)
        *error = connection.GetErrors().empty() ? std::string("failed") : connection.GetErrors().front().Message;
    return false;
}

// The names are plain identifiers (GetNextId refuses any other), so they need no escaping.
std::string RaiseIdMarkStatement(int clientNumber, std::string_view table, std::string_view column, std::uint32_t mark)
{
    // The conflict target is the table's primary key. With 500 stored, a raise to 400 keeps 500
    // and one to 600 stores 600.
    return win::formatMessage("insert into %1!s! (client, id_column, mark) values (%2!d!, '%3!s!', %4!u!) "
                              "on conflict (client, id_column) do update set mark = max(mark, excluded.mark)",
                              {kIdMarkTable, clientNumber, IdMarkName(table, column), mark});
}

std::string IdMarkSubquery(int clientNumber, std::string_view table, std::string_view column)
{
    // Without a matching row this yields NULL, not 0.
    return win::formatMessage("(select mark from %1!s! where client = %2!d! and id_column = '%3!s!')",
                              {kIdMarkTable, clientNumber, IdMarkName(table, column)});
}

}  // namespace apprights

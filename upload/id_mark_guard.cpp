// The replay's check of the id marks: a mark on the server never falls, and a journal changes
// only the marks of its own PC's client number, within that client's range.
#include "upload/id_mark_guard.h"

#include "base/rights/id_mark_table.h"
#include "base/rights/next_id.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"

#include <cctype>
#include <optional>
#include <utility>
#include <vector>

namespace upload {

namespace {

// The copy of the marks known so far in this run.
constexpr const char* kFloorTable = "rur_id_mark_floor";

std::string raise(std::string_view message, const std::string& when)
{
    return "SELECT RAISE(ABORT, '" + std::string(message) + "') WHERE " + when + ";";
}

bool isPlainName(std::string_view name)
{
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front())))
        return false;
    for (const char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

// Whether the server has the table with the column (names compared without case).
std::optional<bool> hasColumn(WTransaction& connection, const std::string& table, const std::string& column,
                              std::string* error)
{
    WQuery query(&connection);
    query.SetSQL("SELECT count(*) FROM main.sqlite_master AS s, pragma_table_info(s.name) AS c "
                 "WHERE s.type = 'table' AND lower(s.name) = ? AND lower(c.name) = ?");
    query.SetParameter(1, WDataValue(table));
    query.SetParameter(2, WDataValue(column));
    if (!query.Open() || query.GetRowCount() == 0) {
        *error = FirstErrorMessage(query.GetErrors());
        return std::nullopt;
    }
    return query.GetLong(1) > 0;
}

}  // namespace

bool installIdMarkGuard(WTransaction& connection, int clientNumber, std::string* error)
{
    const std::string marks = std::string("main.") + apprights::kIdMarkTable;
    const std::string floor = std::string("temp.") + kFloorTable;
    // Client number 0 is the server's own range: a PC that synchronises never journals under it.
    const bool ranged = clientNumber > 0 && apprights::IsValidClientNumber(clientNumber);
    // Without a client number every mark is another client's.
    const auto otherClient = [&](const std::string& client) {
        return ranged ? "(" + client + " IS NOT " + std::to_string(clientNumber) + ")" : std::string("1");
    };
    const std::string outOfRange =
        ranged ? "NEW.mark < " + std::to_string(apprights::FirstIdOfRange(clientNumber)) + " OR NEW.mark > " +
                     std::to_string(apprights::LastIdOfRange(clientNumber))
               : std::string("1");
    const std::string integer = "typeof(NEW.mark) = 'integer'";
    // A trigger names the table without its schema, and takes the conflict handling of the
    // statement that fires it (an upsert's too), so the copy is kept without any.
    const std::string table = kFloorTable;
    const std::string sameKey = " WHERE client = NEW.client AND id_column = NEW.id_column";
    const std::string keep = "UPDATE " + table + " SET mark = NEW.mark" + sameKey + "; INSERT INTO " + table +
                             " SELECT NEW.client, NEW.id_column, NEW.mark WHERE NOT EXISTS (SELECT 1 FROM " + table +
                             sameKey + ");";
    // Each trigger checks in one order, so a statement is refused for the first rule it breaks:
    // a mark that is no integer, another client's mark, a mark that would fall (a delete, a
    // move to another column, a lower value), a mark outside the client's range.
    // A replace removes the old row without any delete trigger, so a new row is held to the
    // mark its key had before: the copy of the marks, kept in the run's transaction, rolled
    // back with a refused statement.
    const std::string script =
        "CREATE TEMP TABLE IF NOT EXISTS " + std::string(kFloorTable) +
        " (client INTEGER NOT NULL, id_column TEXT NOT NULL, mark INTEGER NOT NULL, PRIMARY KEY (client, id_column));"
        "DELETE FROM " + floor + ";"
        "INSERT INTO " + floor + " SELECT client, id_column, mark FROM " + marks + " WHERE mark IS NOT NULL;"
        "CREATE TEMP TRIGGER IF NOT EXISTS rur_id_mark_floor_delete BEFORE DELETE ON " + marks + " BEGIN " +
        raise(kOtherClientMarkMessage, otherClient("OLD.client")) + raise(kLoweredMarkMessage, "1") + " END;"
        "CREATE TEMP TRIGGER IF NOT EXISTS rur_id_mark_floor_update BEFORE UPDATE ON " + marks + " BEGIN " +
        raise(kNonIntegerMarkMessage, "NOT " + integer) +
        raise(kOtherClientMarkMessage, otherClient("OLD.client") + " OR " + otherClient("NEW.client")) +
        raise(kLoweredMarkMessage, "NEW.mark < OLD.mark OR NEW.id_column IS NOT OLD.id_column") +
        raise(kMarkOutOfRangeMessage, outOfRange) + " END;"
        "CREATE TEMP TRIGGER IF NOT EXISTS rur_id_mark_floor_raised AFTER UPDATE ON " + marks + " BEGIN " + keep +
        " END;"
        "CREATE TEMP TRIGGER IF NOT EXISTS rur_id_mark_floor_insert AFTER INSERT ON " + marks + " BEGIN " +
        raise(kNonIntegerMarkMessage, "NOT " + integer) + raise(kOtherClientMarkMessage, otherClient("NEW.client")) +
        raise(kLoweredMarkMessage, "NEW.mark < (SELECT mark FROM " + table + sameKey + ")") +
        raise(kMarkOutOfRangeMessage, outOfRange) + " " + keep + " END;";
    if (connection.ExecuteDirect(script))
        return true;
    if (error)
        *error = FirstErrorMessage(connection.GetErrors());
    return false;
}

bool installIdRangeGuard(WTransaction& connection, int clientNumber, std::string* error)
{
    std::string reason;
    std::vector<std::pair<std::string, std::string>> columns;
    {
        WQuery marks(&connection);
        if (!marks.Open(std::string("SELECT DISTINCT lower(id_column) FROM main.") + apprights::kIdMarkTable)) {
            if (error)
                *error = FirstErrorMessage(marks.GetErrors());
            return false;
        }
        for (bool row = marks.MoveFirst(); row; row = marks.MoveNext()) {
            const std::string name = marks.GetString(1);
            const std::size_t dot = name.find('.');
            if (dot == std::string::npos)
                continue;
            std::string table = name.substr(0, dot), column = name.substr(dot + 1);
            if (isPlainName(table) && isPlainName(column))
                columns.emplace_back(std::move(table), std::move(column));
        }
    }
    const bool ranged = clientNumber > 0 && apprights::IsValidClientNumber(clientNumber);
    std::string script;
    for (const auto& [table, column] : columns) {
        const std::optional<bool> present = hasColumn(connection, table, column, &reason);
        if (!present) {
            if (error)
                *error = reason;
            return false;
        }
        if (!*present)
            continue;
        // Without a client number that has a range no id is this PC's.
        const std::string outside =
            ranged ? "NEW.\"" + column + "\" NOT BETWEEN " + std::to_string(apprights::FirstIdOfRange(clientNumber)) +
                         " AND " + std::to_string(apprights::LastIdOfRange(clientNumber))
                   : std::string("1");
        // A record made with an id outside the range, or given one by an update of its id. The
        // update's check fires for every update of the table and compares the row's id before
        // and after: an id that is the table's INTEGER PRIMARY KEY is the row's rowid, which a
        // statement may set as rowid, oid or _rowid_ without naming the column, and a trigger
        // "UPDATE OF <column>" fires only for the column's own name.
        const std::string trigger = "CREATE TEMP TRIGGER IF NOT EXISTS \"rur_id_range_" + table + "__" + column;
        script += trigger + "\" BEFORE INSERT ON main.\"" + table + "\" BEGIN " + raise(kIdOutOfRangeMessage, outside) +
                  " END;";
        script += trigger + "__moved\" BEFORE UPDATE ON main.\"" + table + "\" BEGIN " +
                  raise(kIdOutOfRangeMessage, "NEW.\"" + column + "\" IS NOT OLD.\"" + column + "\" AND (" + outside + ")") +
                  " END;";
    }
    if (script.empty() || connection.ExecuteDirect(script))
        return true;
    if (error)
        *error = FirstErrorMessage(connection.GetErrors());
    return false;
}

namespace {

bool refusedWith(const WDataErrorList& errors, std::string_view message)
{
    for (const WDataError& error : errors) {
        if (error.Message.rfind(message, 0) == 0)
            return true;
    }
    return false;
}

}  // namespace

bool refusedForLoweredMark(const WDataErrorList& errors)
{
    return refusedWith(errors, kLoweredMarkMessage);
}

bool refusedForNonIntegerMark(const WDataErrorList& errors)
{
    return refusedWith(errors, kNonIntegerMarkMessage);
}

bool refusedForOtherClientMark(const WDataErrorList& errors)
{
    return refusedWith(errors, kOtherClientMarkMessage);
}

bool refusedForMarkOutOfRange(const WDataErrorList& errors)
{
    return refusedWith(errors, kMarkOutOfRangeMessage);
}

bool refusedForIdOutOfRange(const WDataErrorList& errors)
{
    return refusedWith(errors, kIdOutOfRangeMessage);
}

}  // namespace upload

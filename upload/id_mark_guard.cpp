// The replay's check of the id marks: a mark on the server never falls.
#include "upload/id_mark_guard.h"

#include "base/rights/id_mark_table.h"
#include "platform/data/wtransaction.h"

namespace upload {

namespace {

// The copy of the marks known so far in this run.
constexpr const char* kFloorTable = "rur_id_mark_floor";

}  // namespace

bool installIdMarkGuard(WTransaction& connection, std::string* error)
{
    const std::string marks = std::string("main.") + apprights::kIdMarkTable;
    const std::string floor = std::string("temp.") + kFloorTable;
    const std::string refuse = "SELECT RAISE(ABORT, '" + std::string(kLoweredMarkMessage) + "')";
    const std::string notInteger = "SELECT RAISE(ABORT, '" + std::string(kNonIntegerMarkMessage) + "')";
    const std::string integer = "typeof(NEW.mark) = 'integer'";
    // A trigger names the table without its schema, and takes the conflict handling of the
    // statement that fires it (an upsert's too), so the copy is kept without any.
    const std::string table = kFloorTable;
    const std::string sameKey = " WHERE client = NEW.client AND id_column = NEW.id_column";
    const std::string keep = "UPDATE " + table + " SET mark = NEW.mark" + sameKey + "; INSERT INTO " + table +
                             " SELECT NEW.client, NEW.id_column, NEW.mark WHERE NOT EXISTS (SELECT 1 FROM " + table +
                             sameKey + ");";
    // A delete or a lowering update is refused before it runs. A replace removes the old row
    // without any delete trigger, so a new row is held to the mark its key had before: the
    // copy of the marks, kept in the run's transaction, rolled back with a refused statement.
    const std::string script =
        "CREATE TEMP TABLE IF NOT EXISTS " + std::string(kFloorTable) +
        " (client INTEGER NOT NULL, id_column TEXT NOT NULL, mark INTEGER NOT NULL, PRIMARY KEY (client, id_column));"
        "DELETE FROM " + floor + ";"
        "INSERT INTO " + floor + " SELECT client, id_column, mark FROM " + marks + " WHERE mark IS NOT NULL;"
        "CREATE TEMP TRIGGER IF NOT EXISTS rur_id_mark_floor_delete BEFORE DELETE ON " + marks + " BEGIN " + refuse +
        "; END;"
        "CREATE TEMP TRIGGER IF NOT EXISTS rur_id_mark_floor_integer BEFORE UPDATE ON " + marks + " WHEN NOT " +
        integer + " BEGIN " + notInteger + "; END;"
        "CREATE TEMP TRIGGER IF NOT EXISTS rur_id_mark_floor_update BEFORE UPDATE ON " + marks + " WHEN " + integer +
        " AND (NEW.mark < OLD.mark OR NEW.client IS NOT OLD.client OR NEW.id_column IS NOT OLD.id_column) BEGIN " +
        refuse + "; END;"
        "CREATE TEMP TRIGGER IF NOT EXISTS rur_id_mark_floor_raised AFTER UPDATE ON " + marks + " BEGIN " + keep +
        " END;"
        "CREATE TEMP TRIGGER IF NOT EXISTS rur_id_mark_floor_insert AFTER INSERT ON " + marks + " BEGIN " +
        notInteger + " WHERE NOT " + integer + "; " + refuse + " WHERE NEW.mark < (SELECT mark FROM " + table +
        sameKey + "); " + keep + " END;";
    if (connection.ExecuteDirect(script))
        return true;
    if (error)
        *error = connection.GetErrors().empty() ? std::string("failed") : connection.GetErrors().front().Message;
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

}  // namespace upload

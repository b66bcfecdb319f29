// Schema changes of older databases, made once in one transaction.
#include "platform/data/schema_upgrade.h"

#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"

// Asks the plan which statements a database lacks and runs them between BEGIN IMMEDIATE and
// COMMIT, rolling back when one of them or the commit fails. The plan reads the schema before the
// transaction begins, so a database that needs nothing is never locked for writing here. The
// ready-made plan looks names up in sqlite_master and gives back either no statement or the whole
// list.
SchemaUpgrade UpgradeSchema(WTransaction& connection, const SchemaPlan& plan, std::string* why)
{
    std::string reason;
    auto failed = [&](std::string text) {
        if (why)
            *why = std::move(text);
        return SchemaUpgrade::Failed;
    };
    if (!connection.IsConnected() || connection.GetAccessMode() == WTransaction::AccessMode::ReadOnly ||
        connection.InTransaction() || !connection.GetAutoCommit())
        return SchemaUpgrade::Skipped;
    const std::optional<std::vector<std::string>> statements = plan(connection, reason);
    if (!statements)
        return failed(reason);
    if (statements->empty())
        return SchemaUpgrade::Current;
    auto errorOf = [&connection] {
        const WDataErrorList& errors = connection.GetErrors();
        return errors.empty() ? std::string("the database refused the change") : errors.front().Message;
    };
    if (!connection.ExecuteDirect("BEGIN IMMEDIATE"))
        return failed(errorOf());
    bool ok = true;
    // After the first failure the && skips the remaining statements, so the errors read below are
    // still those of the statement that failed.
    for (const std::string& statement : *statements)
        ok = ok && connection.ExecuteDirect(statement);
    if (!ok || !connection.ExecuteDirect("COMMIT")) {
        // Taken before the ROLLBACK, which runs on the same connection and may replace its errors.
        reason = errorOf();
        connection.ExecuteDirect("ROLLBACK");
        return failed(reason);
    }
    return SchemaUpgrade::Upgraded;
}

std::optional<std::vector<std::string>> PresentSchemaNames(WTransaction& connection,
                                                           const std::vector<std::string>& names, std::string& why)
{
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "'" : ", '") + name + "'";
    WQuery present(&connection);
    // With no names the list is IN (), which SQLite accepts and which matches no row.
    if (!present.Open("SELECT name FROM sqlite_master WHERE name IN (" + list + ")")) {
        why = present.GetErrors().empty() ? "the schema could not be read" : present.GetErrors().front().Message;
        return std::nullopt;
    }
    std::vector<std::string> found;
    for (; !present.IsEOF(); present.MoveNext())
        found.push_back(present.GetString(1));
    return found;
}

SchemaPlan PlanForMissingNames(std::vector<std::string> names, std::vector<std::string> statements)
{
    return [names = std::move(names), statements = std::move(statements)](
               WTransaction& connection, std::string& why) -> std::optional<std::vector<std::string>> {
        const auto present = PresentSchemaNames(connection, names, why);
        if (!present)
            return std::nullopt;
        // Only the counts are compared, so names must hold no duplicates and be spelled as in the
        // schema. With two names and one present, 1 differs from 2 and all statements run, also
        // those for the name already there.
        return present->size() == names.size() ? std::vector<std::string>{} : statements;
    };
}

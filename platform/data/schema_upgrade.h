// A change of an older database's schema made once, when a program opens it for writing: a look
// at the schema decides what is missing, and the statements run in one write transaction (all or
// nothing). A connection busy with its owner's work is left alone until the next start.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

class WTransaction;

enum class SchemaUpgrade {
    Current,   // nothing was missing; nothing was written
    Upgraded,  // the statements ran and were committed
    Skipped,   // not connected, opened read-only, or in (or always opening) a transaction
    Failed,    // the database refused (busy, read-only file, interrupted); it stays as it was
};

// What is missing: the statements that bring the schema up to date (none when it is), or
// nothing with the reason in why when the schema could not be read.
using SchemaPlan = std::function<std::optional<std::vector<std::string>>(WTransaction&, std::string& why)>;

// Runs the plan's statements in one BEGIN IMMEDIATE transaction on a connection free for it. On
// failure the reason is in why.
SchemaUpgrade UpgradeSchema(WTransaction& connection, const SchemaPlan& plan, std::string* why = nullptr);

// A plan that runs all of `statements` when any of `names` (tables, indexes) is missing from the
// schema, and none when every one is there.
SchemaPlan PlanForMissingNames(std::vector<std::string> names, std::vector<std::string> statements);

// The names among `names` that the schema table holds (tables, indexes), or nothing with the
// reason in why when it could not be read.
std::optional<std::vector<std::string>> PresentSchemaNames(WTransaction& connection,
                                                           const std::vector<std::string>& names, std::string& why);

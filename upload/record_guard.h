// What the replay checks beyond the server's own constraints, since the address database
// declares no foreign keys: a journal statement may not add or move a row under an address or
// person the server no longer has, nor give a row to a user it no longer has (an id freed that
// way is drawn again by the next new record or user, which would then show or own the stray
// row), and an edit that meets no row because its record was deleted meanwhile is told apart
// from one that changed something.
#pragma once

#include "platform/data/wdatavalue.h"

#include <map>
#include <string>
#include <string_view>

class WTransaction;

namespace upload {

// The start of the message of a statement refused for a missing parent row.
inline constexpr std::string_view kMissingParentMessage = "parent record missing on the server";

class RecordGuard {
public:
    explicit RecordGuard(WTransaction& connection) : connection_(connection) {}

    // Adds, on this connection only (temporary triggers, nothing is written into the server
    // database), the checks of every reference whose two tables and column the server has.
    // False with the reason when a check cannot be added.
    bool install(std::string* error);

    // Whether the statement was refused by one of those checks.
    static bool refusedForMissingParent(const WDataErrorList& errors);

    // For a statement that changed no row: true when it is an edit of one record by its key
    // ("update <table> set ... where <key> = <number>") whose row the server does not have.
    bool editOfMissingRecord(std::string_view statement);

private:
    bool hasColumn(const std::string& table, const std::string& column);
    // The name of the table's integer primary key, or empty; read once per table.
    const std::string& primaryKey(const std::string& table);

    WTransaction& connection_;
    std::map<std::string, std::string> keys_;
};

}  // namespace upload

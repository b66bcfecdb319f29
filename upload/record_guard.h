// What the replay checks beyond the server's own constraints, since the address database
// declares no foreign keys: a journal statement may not add or move a row under an address or
// person the server no longer has, nor give a row to a user it no longer has (an id freed that
// way is drawn again by the next new record or user, which would then show or own the stray
// row), and an edit that meets no row because its record was deleted meanwhile is told apart
// from one that changed something. A set-aside change is put down to its cause: a record
// deleted meanwhile, or an owner the server no longer has (also for the rows under, and the
// edits of, a new record set aside for that reason earlier in the run).
#pragma once

#include "platform/data/wdatavalue.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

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

    // Why a change the checks concern is set aside.
    enum class Cause {
        MissingParent,     // a row under an address or person the server does not have
        DeletedMeanwhile,  // an edit of a record the server no longer has
        OwnerGone,         // a record of a user the server no longer has
    };

    // For a statement refused by those checks: OwnerGone when the row it adds or moves would
    // belong to a user the server no longer has, or lie under a record set aside for that reason
    // earlier in the run; else MissingParent. A new record refused for its owner is remembered
    // for the rest of the run by its table and key.
    Cause causeOfRefusal(std::string_view statement, const WDataErrorList& errors);

    // For a statement that changed no row: when it is an edit of one record by its key
    // ("update <table> set ... [from ...] where <key> = <number>") and the server has no row of
    // that key, why: OwnerGone for a new record set aside for its owner earlier in the run, else
    // DeletedMeanwhile. Nothing when the record is there (an edit that joined no rows, or was
    // ignored) or the statement is no such edit.
    std::optional<Cause> editOfMissingRecord(std::string_view statement);

private:
    bool hasColumn(const std::string& table, const std::string& column);
    // The name of the table's integer primary key, or empty; read once per table.
    const std::string& primaryKey(const std::string& table);
    bool hasRow(const std::string& table, const std::string& key, std::int64_t id);

    WTransaction& connection_;
    std::map<std::string, std::string> keys_;
    // New records of this run set aside because their owner is gone: table (upper case), key.
    std::set<std::pair<std::string, std::int64_t>> ownerless_;
};

}  // namespace upload

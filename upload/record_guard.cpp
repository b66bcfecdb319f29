// The replay's checks of records: missing parent rows, and edits of records deleted meanwhile.
#include "upload/record_guard.h"

#include "upload/statement_shape.h"

#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"

#include <cctype>
#include <strings.h>

namespace upload {

namespace {

// The references of the address database: a row of `table` lies under the row of `parent`
// whose `key` its `column` names (NULL or 0: none). The owners count as such rows: a record or
// membership whose user was deleted meanwhile would belong to nobody (the record pages read
// an address with its owner), and the user id a later new user draws would take it over.
struct Reference {
    const char* table;
    const char* column;
    const char* parent;
    const char* key;
};

constexpr Reference kReferences[] = {
    {"PERSON", "ADDRESSID", "ADDRESS", "ADDRESSID"},
    {"REPORT", "ADDRESSID", "ADDRESS", "ADDRESSID"},
    {"REPORT", "PERSONID", "PERSON", "PERSONID"},
    {"NEXTACTIONS", "ADDRESSID", "ADDRESS", "ADDRESSID"},
    {"ADDR_HEADQUARTER_REL", "ADDRESSID", "ADDRESS", "ADDRESSID"},
    {"ADDRESS", "HEADQUARTERID", "ADDRESS", "ADDRESSID"},
    {"ADDRESS", "USERID", "KONTAKTUSER", "USERID"},
    {"REPORT", "USERID", "KONTAKTUSER", "USERID"},
    {"NEXTACTIONS", "KONTAKTUSER", "KONTAKTUSER", "USERID"},
    {"GROUP_USER_REL", "USERID", "KONTAKTUSER", "USERID"},
};

std::string triggers(const Reference& r)
{
    const std::string table = r.table, column = r.column;
    const std::string missing = "NEW." + column + " IS NOT NULL AND NEW." + column + " <> 0 AND NOT EXISTS (SELECT 1 FROM main." +
                                r.parent + " WHERE " + r.key + " = NEW." + column + ")";
    const std::string refuse = " BEGIN SELECT RAISE(ABORT, '" + std::string(kMissingParentMessage) + ": " + table +
                               "." + column + "'); END;";
    const std::string name = "rur_sync_guard_" + table + "_" + column;
    // The update's check compares the row's reference before and after on every update: a
    // reference that is its table's INTEGER PRIMARY KEY (the head-office row's address) is the
    // row's rowid, which a statement may set as rowid, oid or _rowid_ without naming the column.
    return "CREATE TEMP TRIGGER IF NOT EXISTS " + name + "_insert BEFORE INSERT ON main." + table + " WHEN " +
           missing + refuse + "CREATE TEMP TRIGGER IF NOT EXISTS " + name + "_update BEFORE UPDATE ON main." + table +
           " WHEN NEW." + column + " IS NOT OLD." + column + " AND " + missing + refuse;
}

std::string upper(std::string_view text)
{
    std::string folded;
    for (const char c : text)
        folded += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return folded;
}

// The reference whose check refused a statement, read from its message ("...: TABLE.COLUMN").
const Reference* refusingReference(const WDataErrorList& errors)
{
    for (const WDataError& error : errors) {
        if (error.Message.rfind(kMissingParentMessage, 0) != 0)
            continue;
        const std::string_view named = std::string_view(error.Message).substr(kMissingParentMessage.size());
        for (const Reference& reference : kReferences)
            if (named == ": " + std::string(reference.table) + "." + reference.column)
                return &reference;
    }
    return nullptr;
}

bool isOwner(const Reference& reference)
{
    return std::string_view(reference.parent) == "KONTAKTUSER";
}

std::string quotedName(const std::string& name)
{
    std::string quoted = "\"";
    for (const char c : name)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + '"';
}

}  // namespace

bool RecordGuard::hasColumn(const std::string& table, const std::string& column)
{
    WQuery query(&connection_);
    query.SetSQL("SELECT 1 FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE");
    query.SetParameter(1, WDataValue(table));
    query.SetParameter(2, WDataValue(column));
    return query.Open() && query.GetRowCount() > 0;
}

bool RecordGuard::install(std::string* error)
{
    for (const Reference& reference : kReferences) {
        if (!hasColumn(reference.table, reference.column) || !hasColumn(reference.parent, reference.key))
            continue;
        if (!connection_.ExecuteDirect(triggers(reference))) {
            if (error) {
                const WDataErrorList& errors = connection_.GetErrors();
                *error = FirstErrorMessage(errors);
            }
            return false;
        }
    }
    return true;
}

bool RecordGuard::refusedForMissingParent(const WDataErrorList& errors)
{
    for (const WDataError& error : errors) {
        if (error.Message.rfind(kMissingParentMessage, 0) == 0)
            return true;
    }
    return false;
}

const std::string& RecordGuard::primaryKey(const std::string& table)
{
    const std::string folded = upper(table);
    const auto known = keys_.find(folded);
    if (known != keys_.end())
        return known->second;
    std::string key;
    WQuery query(&connection_);
    query.SetSQL("SELECT name, upper(type) FROM pragma_table_info(?) WHERE pk > 0");
    query.SetParameter(1, WDataValue(table));
    if (query.Open() && query.GetRowCount() == 1 && query.MoveFirst() && query.GetString(2) == "INTEGER")
        key = query.GetString(1);
    return keys_.emplace(folded, key).first->second;
}

bool RecordGuard::hasRow(const std::string& table, const std::string& key, std::int64_t id)
{
    WQuery query(&connection_);
    query.SetSQL("SELECT 1 FROM main." + quotedName(table) + " WHERE " + quotedName(key) + " = ?");
    query.SetParameter(1, WDataValue(id));
    // A row that cannot be read counts as there: nothing is then put down to a deletion.
    return !query.Open() || query.GetRowCount() > 0;
}

RecordGuard::Cause RecordGuard::causeOfRefusal(std::string_view statement, const WDataErrorList& errors)
{
    const Reference* reference = refusingReference(errors);
    if (!reference)
        return Cause::MissingParent;
    const StatementShape shape = readStatementShape(statement);
    bool ownerGone = isOwner(*reference);
    if (!ownerGone) {
        const std::optional<std::int64_t> parent = shape.numberOf(reference->column);
        ownerGone = parent && ownerless_.count({reference->parent, *parent}) != 0;
    }
    if (!ownerGone)
        return Cause::MissingParent;
    if (shape.kind == StatementShape::Kind::Insert) {
        const std::string& key = primaryKey(shape.table);
        if (const std::optional<std::int64_t> id = key.empty() ? std::nullopt : shape.numberOf(key))
            ownerless_.emplace(upper(shape.table), *id);
    }
    return Cause::OwnerGone;
}

std::optional<RecordGuard::Cause> RecordGuard::editOfMissingRecord(std::string_view statement)
{
    // Read without comments, and literal texts as values only: the statement's own words count.
    const StatementShape shape = readStatementShape(statement);
    if (shape.kind != StatementShape::Kind::Update || !shape.key)
        return std::nullopt;
    const std::string& key = primaryKey(shape.table);
    const auto& [column, id] = *shape.key;
    if (key.empty() || strcasecmp(key.c_str(), column.c_str()) != 0 || hasRow(shape.table, key, id))
        return std::nullopt;
    return ownerless_.count({upper(shape.table), id}) != 0 ? Cause::OwnerGone : Cause::DeletedMeanwhile;
}

}  // namespace upload

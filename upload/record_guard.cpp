// The replay's checks of records: missing parent rows, and edits of records deleted meanwhile.
#include "upload/record_guard.h"

#include "upload/statement_text.h"

#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"

#include <cctype>
#include <optional>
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
    return "CREATE TEMP TRIGGER IF NOT EXISTS " + name + "_insert BEFORE INSERT ON main." + table + " WHEN " +
           missing + refuse + "CREATE TEMP TRIGGER IF NOT EXISTS " + name + "_update BEFORE UPDATE OF " + column +
           " ON main." + table + " WHEN NEW." + column + " IS NOT OLD." + column + " AND " + missing + refuse;
}

bool isWordCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool isSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Reads a keyword (any case) at `at`, followed by a blank; moves past both.
bool keyword(std::string_view text, std::size_t& at, std::string_view word)
{
    if (text.size() < at + word.size() + 1 || strncasecmp(text.data() + at, word.data(), word.size()) != 0 ||
        !isSpace(text[at + word.size()]))
        return false;
    at += word.size();
    while (at < text.size() && isSpace(text[at]))
        ++at;
    return true;
}

std::string_view name(std::string_view text, std::size_t& at)
{
    const std::size_t start = at;
    while (at < text.size() && isWordCharacter(text[at]))
        ++at;
    return text.substr(start, at - start);
}

// "update <table> set ... where <column> = <number>": the table and the column.
std::optional<std::pair<std::string, std::string>> editByKey(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && isSpace(text[at]))
        ++at;
    if (!keyword(text, at, "update"))
        return std::nullopt;
    const std::string_view table = name(text, at);
    while (at < text.size() && isSpace(text[at]))
        ++at;
    if (table.empty() || !keyword(text, at, "set"))
        return std::nullopt;
    // From the end: the number, "=", the column and "where".
    std::size_t end = text.size();
    while (end > at && (isSpace(text[end - 1]) || text[end - 1] == ';'))
        --end;
    std::size_t digits = end;
    while (digits > at && std::isdigit(static_cast<unsigned char>(text[digits - 1])) != 0)
        --digits;
    if (digits == end)
        return std::nullopt;
    if (digits > at && text[digits - 1] == '-')
        --digits;
    while (digits > at && isSpace(text[digits - 1]))
        --digits;
    if (digits == at || text[digits - 1] != '=')
        return std::nullopt;
    std::size_t columnEnd = digits - 1;
    while (columnEnd > at && isSpace(text[columnEnd - 1]))
        --columnEnd;
    std::size_t columnStart = columnEnd;
    while (columnStart > at && isWordCharacter(text[columnStart - 1]))
        --columnStart;
    if (columnStart == columnEnd)
        return std::nullopt;
    std::size_t whereEnd = columnStart;
    if (whereEnd == at || !isSpace(text[whereEnd - 1]))
        return std::nullopt;
    while (whereEnd > at && isSpace(text[whereEnd - 1]))
        --whereEnd;
    if (whereEnd < at + 6 || strncasecmp(text.data() + whereEnd - 5, "where", 5) != 0 ||
        !isSpace(text[whereEnd - 6]))
        return std::nullopt;
    return std::pair{std::string(table), std::string(text.substr(columnStart, columnEnd - columnStart))};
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
                *error = errors.empty() ? std::string("failed") : errors.front().Message;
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
    std::string folded;
    for (const char c : table)
        folded += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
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

bool RecordGuard::editOfMissingRecord(std::string_view statement)
{
    // Read without comments and literal contents: only the statement's own words count.
    const auto edit = editByKey(journalStatementCode(statement));
    if (!edit)
        return false;
    const std::string& key = primaryKey(edit->first);
    return !key.empty() && strcasecmp(key.c_str(), edit->second.c_str()) == 0;
}

}  // namespace upload

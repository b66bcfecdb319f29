// The consistency check's steps. Each SELECT reads its whole result before the repairs of that
// step run, so the repairs never disturb the rows still to be read.
#include "app/admin/database_check.h"

#include "app/text/sql_escape.h"
#include "platform/data/wquery.h"
#include "platform/win/format_message.h"

namespace appadmin {

namespace {

using Row = std::vector<std::string>;

// All rows of a statement as texts (NULL as empty); nothing when it fails.
std::vector<Row> readRows(WTransaction& transaction, const std::string& sql, bool* opened = nullptr)
{
    std::vector<Row> rows;
    WQuery query(&transaction);
    const bool ok = query.Open(sql);
    if (opened)
        *opened = ok;
    if (!ok)
        return rows;
    for (bool on = query.MoveFirst(); on; on = query.MoveNext()) {
        Row row;
        for (int c = 1; c <= query.GetColumnCount(); ++c)
            row.push_back(query.IsNull(c) ? std::string() : query.GetString(c));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::int32_t toId(const std::string& text)
{
    try {
        return static_cast<std::int32_t>(std::stol(text));
    } catch (...) {
        return 0;
    }
}

void inform(const DatabaseCheckServices& services, const char* tag, std::size_t count)
{
    if (services.inform)
        services.inform(tag, static_cast<std::int64_t>(count));
}

struct TextColumn {
    std::size_t index;  // in the row, after the id
    const char* statement;
};

// Repairs the damaged characters of the given text columns, row by row; returns the updates.
std::int64_t repairTexts(WTransaction& transaction, const DatabaseCheckServices& services, const char* select,
                         std::initializer_list<TextColumn> columns)
{
    std::int64_t repaired = 0;
    for (const Row& row : readRows(transaction, select)) {
        const std::int32_t id = toId(row[0]);
        for (const TextColumn& column : columns) {
            const std::string& text = row[column.index];
            const std::string fixed = RepairDamagedCharacters(text);
            if (fixed == text)
                continue;
            services.updateDB(win::formatMessage(column.statement, {apptext::EscapeSqlString(fixed), id}));
            ++repaired;
        }
    }
    return repaired;
}

}  // namespace

std::string RepairDamagedCharacters(std::string_view text)
{
    struct Replacement {
        std::string_view found;
        std::string_view replacedBy;
    };
    static constexpr Replacement kTable[] = {
        {"_", "\xC3\x9C"},         {"\xC2\xAF", "\xC3\x9F"}, {"\xC2\xB3", "\xC3\xBC"},
        {"\xC3\x8D", "\xC3\x96"}, {"\xC3\xB5", "\xC3\xA4"}, {"\xC3\xB7", "\xC3\xB6"},
    };
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        bool replaced = false;
        for (const Replacement& r : kTable) {
            if (text.substr(at, r.found.size()) == r.found) {
                out += r.replacedBy;
                at += r.found.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += text[at++];
    }
    return out;
}

bool RepairLookupTable(WTransaction& transaction, const DatabaseCheckServices& services, const LookupTable& table)
{
    bool opened = false;
    const auto rows =
        readRows(transaction, win::formatMessage("select * from %1!s! where %2!s! = 0", {table.table, table.idColumn}),
                 &opened);
    // A table that cannot be read is left alone rather than given a second row 0.
    if (!opened || !rows.empty())
        return false;
    services.updateDB(win::formatMessage("insert into %1!s! (%2!s!) values (0)", {table.table, table.idColumn}));
    apptext::writeLog(services.log,
                      win::formatMessage("Contact::menu_eng_DbCheck_Click - table %1!s! repaired", {table.table}), 2);
    return true;
}

DatabaseCheckResult RunDatabaseCheck(WTransaction& transaction, const DatabaseCheckServices& services)
{
    DatabaseCheckResult result;
    apptext::writeLog(services.log, "Contact::menu_eng_Dbcheck_Click - starting db consistency check", 3);

    // Addresses without any person get an empty default person, its id from this copy's range.
    const auto lonely =
        readRows(transaction, "select addressid from address where not addressid in (select addressid from person)");
    if (!lonely.empty()) {
        inform(services, "contact_personmissing", lonely.size());
        for (const Row& row : lonely) {
            const std::uint32_t personId = services.nextId ? services.nextId("person", "personid") : 0;
            if (personId == 0) {
                apptext::writeLog(services.log,
                                  "Contact::menu_eng_Dbcheck_Click - no person id for address " + row[0], 1);
                continue;
            }
            services.updateDB(win::formatMessage(
                "insert into person (personid, addressid, defaultperson) values (%1!u!, %2!d!, %3!d! )",
                {personId, toId(row[0]), 1}));
        }
        result.addressesWithoutPerson = static_cast<std::int64_t>(lonely.size());
    }

    const auto noDefault = readRows(
        transaction,
        "select addressid from address where not addressid in (select addressid from person where defaultperson = 1)");
    if (!noDefault.empty()) {
        inform(services, "contact_defaultmissing", noDefault.size());
        for (const Row& row : noDefault)
            services.updateDB(win::formatMessage(
                "update person set defaultperson = 1 where addressid = %1!d! and personid = (select min(personid) "
                "from person where addressid = %1!d!)",
                {toId(row[0])}));
        result.addressesWithoutDefaultPerson = static_cast<std::int64_t>(noDefault.size());
    }

    const auto mismatched = readRows(transaction, "select reportid, addressid from report where not addressid = "
                                                  "(select addressid from person where person.personid = "
                                                  "report.personid)");
    if (!mismatched.empty()) {
        inform(services, "contact_reporterror", mismatched.size());
        for (const Row& row : mismatched)
            services.updateDB(win::formatMessage("delete from report where reportid = %1!d!", {toId(row[0])}));
        result.mismatchedReports = static_cast<std::int64_t>(mismatched.size());
    }

    const auto persons = readRows(transaction,
                                  "select personid, titleid, anrede.reftext, surname, saluttext from person, anrede "
                                  "where (person.refid = anrede.refid or (person.refid is null and anrede.refid is "
                                  "null)) ");
    for (const Row& row : persons) {
        if (!row[4].empty() || !services.salutation)
            continue;
        const std::string salutation = services.salutation(static_cast<std::uint32_t>(toId(row[1])), row[2], row[3]);
        if (salutation.empty())
            continue;
        services.updateDB(win::formatMessage("update person set saluttext = '%1!s!' where personid = %2!d!",
                                             {apptext::EscapeSqlString(salutation), toId(row[0])}));
        ++result.salutationsSet;
    }

    for (const LookupTable& table : kCheckedLookupTables)
        if (RepairLookupTable(transaction, services, table))
            result.repairedTables.emplace_back(table.table);

    services.updateDB("update rang set rangvalue = 0 where rangvalue is NULL");

    result.textsRepaired += repairTexts(transaction, services, "select addressid, companyname, street, city, addressline2 from address",
                                        {{1, "update address set companyname = '%1!s!' where addressid = %2!d!"},
                                         {2, "update address set street = '%1!s!' where addressid = %2!d!"},
                                         {3, "update address set city = '%1!s!' where addressid = %2!d!"},
                                         {4, "update address set addressline2 = '%1!s!' where addressid = %2!d!"}});
    result.textsRepaired += repairTexts(transaction, services, "select personid, surname, firstname, saluttext from person",
                                        {{1, "update person set surname = '%1!s!' where personid = %2!d!"},
                                         {2, "update person set firstname = '%1!s!' where personid = %2!d!"},
                                         {3, "update person set saluttext = '%1!s!' where personid = %2!d!"}});

    services.updateDB("update address set companyname = NULL where not companyname is NULL and length (companyname) = 0");
    return result;
}

}  // namespace appadmin

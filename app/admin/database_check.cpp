// The consistency check's steps. Each SELECT reads its whole result before the repairs of that
// step run, so the repairs never disturb the rows still to be read.
#include "app/admin/database_check.h"

#include "base/text/sql_escape.h"
#include "platform/data/wquery.h"
#include "platform/win/format_message.h"

namespace appadmin {

namespace {

using Row = std::vector<std::string>;

// All rows of a statement as texts (NULL as empty); nothing when it fails.
std::vector<Row> readRows(WTransaction& transaction, const std::string& sql, bool* opened = nullptr)
{
    // The rows are copied out completely, so the query is gone before the caller writes anything.
    // A failed statement and an empty result both give no rows; a caller that must tell them apart
    // passes opened.
    std::vector<Row> rows;
    WQuery query(&transaction);
    const bool ok = query.Open(sql);
    if (opened)
        *opened = ok;
    if (!ok)
        return rows;
    for (bool on = query.MoveFirst(); on; on = query.MoveNext()) {
        Row row;
        // Query columns count from 1 but the Row from 0, so column 1 ends up in row[0].
        for (int c = 1; c <= query.GetColumnCount(); ++c)
            row.push_back(query.IsNull(c) ? std::string() : query.GetString(c));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Text that does not start with a number, such as the empty text of a NULL, makes std::stol throw
// and gives 0.
std::int32_t toId(const std::string& text)
{
    try {
        return static_cast<std::int32_t>(std::stol(text));
    } catch (...) {
        return 0;
    }
}

// Tells a step after its repairs, unless the write path stopped: then its repairs did not happen,
// and the one box of the refusal tells the run.
void inform(const DatabaseCheckServices& services, const char* tag, std::size_t count)
{
    if (services.inform && !(services.stopped && services.stopped()))
        services.inform(tag, static_cast<std::int64_t>(count));
}

// The number a "select count(*)" gives; 0 when it fails.
std::int64_t countRows(WTransaction& transaction, const char* sql)
{
    const auto rows = readRows(transaction, sql);
    if (rows.empty() || rows[0].empty())
        return 0;
    try {
        return std::stoll(rows[0][0]);
    } catch (...) {
        return 0;
    }
}

// Ties a column of the SELECT to the UPDATE that writes it back. Index 0 is the id, so {2, ...}
// means the third selected column.
struct TextColumn {
    std::size_t index;  // in the row, after the id
    const char* statement;
};

// Repairs the damaged characters of the given text columns, row by row.
void repairTexts(WTransaction& transaction, const DatabaseCheckServices& services, const char* select,
                 std::initializer_list<TextColumn> columns, CheckCount& count)
{
    // Counts texts, not rows: an address with four text columns adds 4 to checked, and two damaged
    // ones among them add 2 to found. The counts are added to what is already there, so several
    // calls can share one CheckCount.
    for (const Row& row : readRows(transaction, select)) {
        const std::int32_t id = toId(row[0]);
        for (const TextColumn& column : columns) {
            ++count.checked;
            const std::string& text = row[column.index];
            const std::string fixed = RepairDamagedCharacters(text);
            // An unchanged text, including the empty one read for a NULL, is not written back.
            if (fixed == text)
                continue;
            ++count.found;
            // The statements take the text as insert 1 and the id as insert 2. A refused write
            // leaves the text counted as found but not as repaired.
            if (services.updateDB(win::formatMessage(column.statement, {apptext::EscapeSqlString(fixed), id})))
                ++count.repaired;
        }
    }
}

// A statement that repairs every row a count found at once; written only when there is a row
// to repair, so a check that finds nothing writes nothing.
void repairAll(WTransaction& transaction, const DatabaseCheckServices& services, const char* countTotal,
               const char* countFaulty, const char* repair, CheckCount& count)
{
    // Unlike repairTexts this assigns the counts, so each call needs a CheckCount of its own. Both
    // counts are taken before the repair, and a count that fails reads as 0, which means no repair
    // is tried.
    count.checked = countRows(transaction, countTotal);
    count.found = countRows(transaction, countFaulty);
    if (count.found > 0 && services.updateDB(repair))
        count.repaired = count.found;
}

// Three outcomes, because a row that is missing and could not be inserted is still a fault, while
// Present is none.
enum class LookupRow { Present, Inserted, NotInserted };

LookupRow repairLookup(WTransaction& transaction, const DatabaseCheckServices& services, const LookupTable& table)
{
    bool opened = false;
    const auto rows =
        readRows(transaction, win::formatMessage("select * from %1!s! where %2!s! = 0", {table.table, table.idColumn}),
                 &opened);
    // A table that cannot be read is left alone rather than given a second row 0.
    if (!opened || !rows.empty())
        return LookupRow::Present;
    if (!services.updateDB(win::formatMessage("insert into %1!s! (%2!s!) values (0)", {table.table, table.idColumn})))
        return LookupRow::NotInserted;
    apptext::writeLog(services.log,
                      win::formatMessage("Contact::menu_eng_DbCheck_Click - table %1!s! repaired", {table.table}), 2);
    return LookupRow::Inserted;
}

}  // namespace

std::string RepairDamagedCharacters(std::string_view text)
{
    struct Replacement {
        std::string_view found;
        std::string_view replacedBy;
    };
    // The keys are complete UTF-8 characters. None of the replacements is itself a key, so
    // repairing a repaired text changes nothing. Example: the bytes C2 B3 in "M³ller" become C3
    // BC, which gives "Müller".
    static constexpr Replacement kTable[] = {
        {"_", "\xC3\x9C"},         {"\xC2\xAF", "\xC3\x9F"}, {"\xC2\xB3", "\xC3\xBC"},
        {"\xC3\x8D", "\xC3\x96"}, {"\xC3\xB5", "\xC3\xA4"}, {"\xC3\xB7", "\xC3\xB6"},
    };
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    // Goes through the input once and does not look again at what it wrote. Text without a match
    // is copied byte by byte; this cannot split a match, because a key starts with an ASCII or a
    // lead byte, neither of which occurs inside another UTF-8 character. Near the end substr
    // returns a shorter piece, which simply does not match.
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

// False covers three cases: the row was there, the table could not be read, or the insert was
// refused.
bool RepairLookupTable(WTransaction& transaction, const DatabaseCheckServices& services, const LookupTable& table)
{
    return repairLookup(transaction, services, table) == LookupRow::Inserted;
}

// The callbacks for ids, salutations, informing and stopping may be left empty, since they are
// tested before use; updateDB is called without a test and must be set. The order of the steps
// matters, as later ones read what earlier ones have written.
DatabaseCheckResult RunDatabaseCheck(WTransaction& transaction, const DatabaseCheckServices& services)
{
    DatabaseCheckResult result;
    apptext::writeLog(services.log, "Contact::menu_eng_Dbcheck_Click - starting db consistency check", 3);
    // Counted once for the first two steps; the check neither adds nor deletes addresses.
    const std::int64_t addresses = countRows(transaction, "select count(*) from address");

    // Addresses without any person get an empty default person, its id from this copy's range.
    CheckCount& lonelyCount = result.addressesWithoutPerson;
    lonelyCount.checked = addresses;
    const auto lonely =
        readRows(transaction, "select addressid from address where not addressid in (select addressid from person)");
    if (!lonely.empty()) {
        lonelyCount.found = static_cast<std::int64_t>(lonely.size());
        for (const Row& row : lonely) {
            // Id 0 stands for "none available", also when no nextId was given. The address is then
            // logged and skipped, and it stays found but not repaired.
            const std::uint32_t personId = services.nextId ? services.nextId("person", "personid") : 0;
            if (personId == 0) {
                apptext::writeLog(services.log,
                                  "Contact::menu_eng_Dbcheck_Click - no person id for address " + row[0], 1);
                continue;
            }
            // The new person is written with defaultperson = 1, so the address also meets the
            // condition of the next step and needs no second repair there.
            if (services.updateDB(win::formatMessage(
                    "insert into person (personid, addressid, defaultperson) values (%1!u!, %2!d!, %3!d! )",
                    {personId, toId(row[0]), 1})))
                ++lonelyCount.repaired;
        }
        // The number told is that of the addresses found, even if some inserts failed.
        inform(services, "contact_personmissing", lonely.size());
    }

    CheckCount& defaultCount = result.addressesWithoutDefaultPerson;
    defaultCount.checked = addresses;
    const auto noDefault = readRows(
        transaction,
        "select addressid from address where not addressid in (select addressid from person where defaultperson = 1)");
    if (!noDefault.empty()) {
        defaultCount.found = static_cast<std::int64_t>(noDefault.size());
        // The person with the lowest id becomes the default: with persons 12, 15 and 30 at the
        // address, 12 is chosen. The address id is passed once and used in both places of the
        // statement.
        for (const Row& row : noDefault)
            if (services.updateDB(win::formatMessage(
                    "update person set defaultperson = 1 where addressid = %1!d! and personid = (select "
                    "min(personid) from person where addressid = %1!d!)",
                    {toId(row[0])})))
                ++defaultCount.repaired;
        inform(services, "contact_defaultmissing", noDefault.size());
    }

    CheckCount& reportCount = result.mismatchedReports;
    reportCount.checked = countRows(transaction, "select count(*) from report");
    // If the report's person does not exist, the inner SELECT gives NULL, the comparison is not
    // true, and the report is left alone. What gets deleted are reports whose person belongs to a
    // different address.
    const auto mismatched = readRows(transaction, "select reportid, addressid from report where not addressid = "
                                                  "(select addressid from person where person.personid = "
                                                  "report.personid)");
    if (!mismatched.empty()) {
        reportCount.found = static_cast<std::int64_t>(mismatched.size());
        for (const Row& row : mismatched)
            if (services.updateDB(win::formatMessage("delete from report where reportid = %1!d!", {toId(row[0])})))
                ++reportCount.repaired;
        inform(services, "contact_reporterror", mismatched.size());
    }

    // Every person, with the text of his salutation: a person without one reads the "none" row
    // as the address page does, and one whose salutation id names no row reads none at all.
    // Such an id is cleared, so the pages that join the salutations find the person again.
    const auto persons = readRows(transaction,
                                  "select person.personid, person.titleid, anrede.reftext, person.surname, "
                                  "person.saluttext, person.refid, anrede.refid from person left join anrede on "
                                  "(person.refid = anrede.refid or (person.refid is null and anrede.refid = 0))");
    result.salutationsMissing.checked = static_cast<std::int64_t>(persons.size());
    result.unknownSalutations.checked = static_cast<std::int64_t>(persons.size());
    for (const Row& row : persons) {
        const std::int32_t personId = toId(row[0]);
        // row[5] is the id stored at the person, row[6] the id found in anrede. A person with
        // refid 9 and no such row gives "9" and an empty text, and is cleared; a NULL refid leaves
        // row[5] empty and is no fault.
        if (!row[5].empty() && row[6].empty()) {
            ++result.unknownSalutations.found;
            if (services.updateDB(win::formatMessage("update person set refid = NULL where personid = %1!d!",
                                                     {personId})))
                ++result.unknownSalutations.repaired;
        }
        // A salutation text that is already filled is kept as it is, whatever it says.
        if (!row[4].empty() || !services.salutation)
            continue;
        // Uses the values read before the repair above, so a person whose id was just cleared is
        // passed with an empty salutation. A NULL title becomes title id 0.
        const std::string salutation = services.salutation(static_cast<std::uint32_t>(toId(row[1])), row[2], row[3]);
        // No text could be formed, which is not counted as a fault.
        if (salutation.empty())
            continue;
        ++result.salutationsMissing.found;
        if (services.updateDB(win::formatMessage("update person set saluttext = '%1!s!' where personid = %2!d!",
                                                 {apptext::EscapeSqlString(salutation), personId})))
            ++result.salutationsMissing.repaired;
    }

    for (const LookupTable& table : kCheckedLookupTables) {
        ++result.lookupTables.checked;
        const LookupRow row = repairLookup(transaction, services, table);
        // Also the outcome for a table that could not be read, so such a table counts as checked
        // but not as found.
        if (row == LookupRow::Present)
            continue;
        ++result.lookupTables.found;
        // The name is recorded after a successful insert; a refused one shows up as found being
        // larger than repaired.
        if (row == LookupRow::Inserted) {
            ++result.lookupTables.repaired;
            result.repairedTables.emplace_back(table.table);
        }
    }

    // Runs after the lookup tables because a row 0 added to RANG there was inserted with its id
    // alone; if that left rangvalue NULL, it is set to 0 here.
    repairAll(transaction, services, "select count(*) from rang", "select count(*) from rang where rangvalue is NULL",
              "update rang set rangvalue = 0 where rangvalue is NULL", result.ranksWithoutValue);

    // The indexes follow the order of the selected columns, so a column added to or moved in the
    // SELECT needs the numbers below changed with it.
    repairTexts(transaction, services, "select addressid, companyname, street, city, addressline2 from address",
                {{1, "update address set companyname = '%1!s!' where addressid = %2!d!"},
                 {2, "update address set street = '%1!s!' where addressid = %2!d!"},
                 {3, "update address set city = '%1!s!' where addressid = %2!d!"},
                 {4, "update address set addressline2 = '%1!s!' where addressid = %2!d!"}},
                result.damagedTexts);
    // Adds to the same counts as the addresses: 100 addresses and 150 persons make 100 * 4 + 150 *
    // 3 = 850 texts checked. It reads the persons anew, so a salutation text written above from a
    // damaged surname is repaired here as well.
    repairTexts(transaction, services, "select personid, surname, firstname, saluttext from person",
                {{1, "update person set surname = '%1!s!' where personid = %2!d!"},
                 {2, "update person set firstname = '%1!s!' where personid = %2!d!"},
                 {3, "update person set saluttext = '%1!s!' where personid = %2!d!"}},
                result.damagedTexts);

    // Turns company names of length 0 into NULL, so that a missing name has one form. Names that
    // are already NULL count as checked but not as found.
    repairAll(transaction, services, "select count(*) from address",
              "select count(*) from address where not companyname is NULL and length (companyname) = 0",
              "update address set companyname = NULL where not companyname is NULL and length (companyname) = 0",
              result.emptyCompanyNames);
    return result;
}

}  // namespace appadmin

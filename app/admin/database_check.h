// The consistency check of the address database: persons for addresses without any, a default
// person for each address, history entries that match their person's address, letter
// salutations and salutation ids that name no salutation, the "none" rows of the lookup tables,
// ranks, characters damaged by a code-page conversion and empty company names. Every repair goes
// through the caller's write path; the result counts what each step checked, found and repaired.
#pragma once

#include "base/text/log_sink.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class WTransaction;

namespace appadmin {

struct LookupTable {
    const char* table;
    const char* idColumn;
};

// The lookup tables whose row with id 0 the check guarantees, in the order it checks them.
inline constexpr LookupTable kCheckedLookupTables[] = {
    {"abc_group", "abc_id"},
    {"ADDRESSCATEGORY", "CATEGORYID"},
    {"addresstype", "typeid"},
    {"anrede", "refid"},
    {"area", "areaid"},
    {"branche", "branchid"},
    {"companysize", "sizeid"},
    {"COUNTRYCODE", "ccodeid"},
    {"FUNCTIONEXTERNAL", "funcid"},
    {"INTERESTGROUP", "INTERESTGROUPID"},
    {"KONTAKTGROUP", "GROUPID"},
    {"RANG", "RANGID"},
    {"REPORTTYPE", "TYPEID"},
    {"TITLE", "TITLEID"},
    {"ccard_institut", "ccard_institut_id"},
    {"addr_freeselection1", "addr_freeselection1_id"},
    {"addr_freeselection2", "addr_freeselection2_id"},
    {"addr_freeselection3", "addr_freeselection3_id"},
    {"pers_freeselection1", "pers_freeselection1_id"},
    {"rep_freeselection1", "rep_freeselection1_id"},
};

// Gives back the letters a code-page conversion damaged: "_" becomes "Ü", "¯" "ß", "³" "ü",
// "Í" "Ö", "õ" "ä" and "÷" "ö" (the characters of those code-page bytes, in UTF-8 text).
std::string RepairDamagedCharacters(std::string_view text);

struct DatabaseCheckServices {
    std::function<bool(const std::string& statement)> updateDB;
    std::function<std::uint32_t(const std::string& table, const std::string& column)> nextId;
    // The letter salutation of a person; empty when none can be formed.
    std::function<std::string(std::uint32_t titleId, const std::string& salutation, const std::string& surname)>
        salutation;
    // Tells the user what a step found and repaired: the UI text's tag and the count found.
    std::function<void(const std::string& tag, std::int64_t count)> inform;
    // True once the write path refuses every further write (the journal refused the run): no
    // repair is tried after it, and no step is told, since none happened.
    std::function<bool()> stopped;
    apptext::LogSink log;
};

// What one step looked at: the rows (or texts, or tables) it checked, the faults it found
// among them and the repairs the write path accepted.
struct CheckCount {
    std::int64_t checked = 0;
    std::int64_t found = 0;
    std::int64_t repaired = 0;
    bool operator==(const CheckCount&) const = default;
};

// What one run checked and repaired, step by step.
struct DatabaseCheckResult {
    CheckCount addressesWithoutPerson;         // addresses checked
    CheckCount addressesWithoutDefaultPerson;  // addresses checked
    CheckCount mismatchedReports;              // reports checked
    CheckCount salutationsMissing;             // persons checked; found: empty, but one can be formed
    CheckCount unknownSalutations;             // persons checked; found: salutation id naming no row
    CheckCount lookupTables;                   // tables checked; found: without their row 0
    CheckCount ranksWithoutValue;              // ranks checked
    CheckCount damagedTexts;                   // texts checked
    CheckCount emptyCompanyNames;              // addresses checked
    std::vector<std::string> repairedTables;

    // True when no step found anything to repair. An empty letter salutation that cannot be
    // formed (no salutation, or one of no known language) is no fault.
    bool FoundNothing() const {
        return addressesWithoutPerson.found == 0 && addressesWithoutDefaultPerson.found == 0 &&
               mismatchedReports.found == 0 && salutationsMissing.found == 0 &&
               unknownSalutations.found == 0 && lookupTables.found == 0 && ranksWithoutValue.found == 0 &&
               damagedTexts.found == 0 && emptyCompanyNames.found == 0;
    }
};

// The step of a result and the UI text that names it in the summary; the text takes the
// step's checked, found and repaired counts as inserts 1 to 3.
struct CheckStepText {
    const char* tag;
    CheckCount DatabaseCheckResult::*count;
};
inline constexpr CheckStepText kCheckStepTexts[] = {
    {"contact_dbcheck_personmissing", &DatabaseCheckResult::addressesWithoutPerson},
    {"contact_dbcheck_defaultmissing", &DatabaseCheckResult::addressesWithoutDefaultPerson},
    {"contact_dbcheck_reporterror", &DatabaseCheckResult::mismatchedReports},
    {"contact_dbcheck_salutation", &DatabaseCheckResult::salutationsMissing},
    {"contact_dbcheck_salutationref", &DatabaseCheckResult::unknownSalutations},
    {"contact_dbcheck_lookup", &DatabaseCheckResult::lookupTables},
    {"contact_dbcheck_rank", &DatabaseCheckResult::ranksWithoutValue},
    {"contact_dbcheck_characters", &DatabaseCheckResult::damagedTexts},
    {"contact_dbcheck_companyname", &DatabaseCheckResult::emptyCompanyNames},
};

// Runs every step on the connection (reads) and the write path (repairs). A failed statement
// is logged by the write path and the check goes on with the next row. A step that found
// something is told (inform) once its repairs are written, never when the write path stopped
// before or during them.
DatabaseCheckResult RunDatabaseCheck(WTransaction& transaction, const DatabaseCheckServices& services);

// The per-table repair: inserts the row with id 0 when the table has none; true when it did.
bool RepairLookupTable(WTransaction& transaction, const DatabaseCheckServices& services, const LookupTable& table);

}  // namespace appadmin

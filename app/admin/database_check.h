// The consistency check of the address database: persons for addresses without any, a default
// person for each address, history entries that match their person's address, letter
// salutations, the "none" rows of the lookup tables, ranks, characters damaged by a code-page
// conversion and empty company names. Every repair goes through the caller's write path.
#pragma once

#include "app/text/log_sink.h"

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
    // Tells the user what was found before it is repaired: the UI text's tag and the count.
    std::function<void(const std::string& tag, std::int64_t count)> inform;
    apptext::LogSink log;
};

// What one run repaired, step by step.
struct DatabaseCheckResult {
    std::int64_t addressesWithoutPerson = 0;
    std::int64_t addressesWithoutDefaultPerson = 0;
    std::int64_t mismatchedReports = 0;
    std::int64_t salutationsSet = 0;
    std::vector<std::string> repairedTables;
    std::int64_t textsRepaired = 0;

    bool FoundNothing() const {
        return addressesWithoutPerson == 0 && addressesWithoutDefaultPerson == 0 && mismatchedReports == 0 &&
               salutationsSet == 0 && repairedTables.empty() && textsRepaired == 0;
    }
};

// Runs every step on the connection (reads) and the write path (repairs). A failed statement
// is logged by the write path and the check goes on with the next row.
DatabaseCheckResult RunDatabaseCheck(WTransaction& transaction, const DatabaseCheckServices& services);

// The per-table repair: inserts the row with id 0 when the table has none; true when it did.
bool RepairLookupTable(WTransaction& transaction, const DatabaseCheckServices& services, const LookupTable& table);

}  // namespace appadmin

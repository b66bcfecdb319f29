// The search benchmark's hand-written plans in SQLite's own dialect.
#include "bench/search_floor.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace benchdata {
namespace {

std::size_t findNoCase(const std::string& text, const std::string& lowerWord)
{
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find(lowerWord);
}

// The SQLite condition of the case: the engine's own LIKE, which seeks in a NOCASE index by itself.
std::string conditionOf(SearchField field)
{
    switch (field) {
    case SearchField::CompanyPrefix:
        return "(ADDRESS.COMPANYNAME LIKE 'schm%' OR ADDRESS.ADDRESSLINE2 LIKE 'schm%')";
    case SearchField::SurnameWildcard: return "PERSON.SURNAME LIKE 'm%er'";
    case SearchField::City: return "ADDRESS.CITY LIKE 'berlin%'";
    }
    return {};
}

// The reading filter written plainly: every address, or the user's own and his groups' ones.
std::string readingFilterOf(const search::ReadingRights& rights)
{
    if (rights.allRead)
        return {};
    std::string filter = " AND (USERID = " + std::to_string(rights.userId);
    for (const int group : rights.groupIds) {
        if (group == 0)
            break;
        filter += " OR GROUPID = " + std::to_string(group);
    }
    return filter + ")";
}

}  // namespace

std::vector<std::string> FloorStatements(SearchField field, const search::ReadingRights& rights,
                                         const std::string& searchSql)
{
    const std::size_t from = findNoCase(searchSql, " from ");
    const std::size_t joins = findNoCase(searchSql, " left join ");
    const std::size_t where = findNoCase(searchSql, " where ");
    if (from == std::string::npos || joins == std::string::npos || where == std::string::npos)
        return {};
    const std::string select = searchSql.substr(0, from);
    const std::string lookups = searchSql.substr(joins, where - joins);
    const std::string rest = " WHERE ADDRESS.ADDRESSID = PERSON.ADDRESSID AND " + conditionOf(field) +
                             readingFilterOf(rights) + " order by address.addressid";

    // The addresses first (as the planner likes, in key order without an index, or through
    // the named index), their persons through the persons' address index.
    auto addressesFirst = [&](const std::string& addressSource) {
        return select + " from " + addressSource + " CROSS JOIN PERSON PERSON INDEXED BY PERSON_ADDRESSID" +
               lookups + rest;
    };
    std::vector<std::string> plans = {
        select + " from ADDRESS ADDRESS, PERSON PERSON" + lookups + rest,
        addressesFirst("ADDRESS ADDRESS"),
        addressesFirst("ADDRESS ADDRESS NOT INDEXED"),
    };
    if (field == SearchField::CompanyPrefix)
        plans.push_back(select + " from ADDRESS ADDRESS CROSS JOIN PERSON PERSON INDEXED BY PERSON_ADDRESSID" + lookups +
                        " WHERE ADDRESS.ADDRESSID IN (SELECT ADDRESSID FROM ADDRESS WHERE COMPANYNAME LIKE 'schm%'"
                        " UNION SELECT ADDRESSID FROM ADDRESS WHERE ADDRESSLINE2 LIKE 'schm%') AND" +
                        rest.substr(std::string(" WHERE").size()));
    if (field == SearchField::City)
        plans.push_back(addressesFirst("ADDRESS ADDRESS INDEXED BY ADDRESS_CITY"));
    if (field == SearchField::SurnameWildcard)
        plans.push_back(select + " from PERSON PERSON INDEXED BY PERSON_SURNAME CROSS JOIN ADDRESS ADDRESS" +
                        lookups + rest);
    return plans;
}

}  // namespace benchdata

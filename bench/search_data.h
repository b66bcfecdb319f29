// A generator of realistic address data for benchmarks: companies and private addresses with
// their persons, history entries and follow-ups, in German and English spellings, owned by a
// few users and groups. The data is the same for the same options on every run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct sqlite3;

namespace benchdata {

struct GeneratorOptions {
    int addresses = 10000;
    int personsPerAddress = 2;
    int historyPerAddress = 2;
    int followUpsPerAddress = 1;
    // One address (none when 0) with its own numbers of persons and history entries in place
    // of the counts above, the busy customer every office has.
    int crowdedAddress = 0;
    int crowdedPersons = 0;
    int crowdedHistory = 0;
    std::uint32_t seed = 20240301;
};

// The owners the generated addresses are spread over: users 2 to 1 + kUsers, each a member of
// one of the groups 2 to 1 + kGroups (user 1 and group 1 are the seed's administrator).
inline constexpr int kUsers = 8;
inline constexpr int kGroups = 4;

// A new database file at path made from the schema and seed scripts; false with the reason.
bool CreateAddressDatabase(const std::string& path, std::string_view schemaSql, std::string_view seedSql,
                           std::string& error);

// Adds users, groups, lookup rows, addresses, persons, history entries and follow-ups in one
// transaction; false with the reason (nothing is added then).
bool GenerateAddressData(sqlite3* db, const GeneratorOptions& options, std::string& error);

// A file of the project's sources (schema and seed scripts, message sources), as it stands.
std::string ReadSource(const std::string& relative);

// A database file at path made from the project's schema and seed scripts, filled as the options
// say, then `extra` (when given) on the open database, then the statistics a database in use has
// (taken at its creation, renewed on closing). Built under a temporary name beside path and
// renamed when complete, so an interrupted run leaves no half-made file. False with the reason.
bool MakeAddressDatabaseFile(const std::string& path, const GeneratorOptions& options, std::string& error,
                             const std::function<bool(sqlite3*, std::string&)>& extra = {});

}  // namespace benchdata

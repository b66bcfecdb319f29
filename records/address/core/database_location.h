// Where a worker thread's own connection goes: a data source looked up in the registry, or a
// database file given directly (tests, tools). Each worker opens a connection of its own, so
// no database handle is ever shared with the window thread.
#pragma once

#include <string>

class WTransaction;

namespace addresscore {

inline constexpr const char* kAddressDataSource = "DARedavadu";
inline constexpr const char* kZipcityDataSource = "DSNzipcity";

struct DatabaseLocation {
    std::string dataSource;
    std::string databaseFile;  // used when not empty

    static DatabaseLocation OfDataSource(std::string name) { return {std::move(name), {}}; }
    static DatabaseLocation OfFile(std::string path) { return {{}, std::move(path)}; }

    void ApplyTo(WTransaction& transaction) const;
};

}  // namespace addresscore

// Settings and system entries rur.sync reads and writes: the product key, the server data
// source and its database file, rur.sync.ini beside that file, SyncLastUpload, and the
// attribute reset of the database files.
#pragma once

#include "upload/sync_texts.h"

#include <optional>
#include <string>

namespace upload {

inline constexpr const char* kServerDataSource = "DARedavaduserver";
inline constexpr const char* kLocalDataSource = "DARedavadu";  // the main program's copy
inline constexpr const char* kDataSourcesKey = "Software\\ODBC\\ODBC.INI\\";
inline constexpr const char* kSyncLastUploadValue = "SyncLastUpload";

// "Software\RUR\rur.rorov", built from "Software\%1!s!\%2!s!" as the product key always was.
std::string productKeyPath();

// The DatabaseFile of a data source (a relative one below the program directory), or nullopt
// when its key or the value is missing or empty.
std::optional<std::string> dataSourceDatabaseFile(const std::string& dataSource);

// The PWD of a data source, empty when there is none. SQLite ignores it; the connections pass
// it on all the same (a server database may use it), and it is never logged.
std::string dataSourcePassword(const std::string& dataSource);

// GetPrivateProfileInt: the integer of key in [section] of an INI file (names without regard to
// case, leading blanks skipped, digits read up to the first other character, an optional sign),
// or the default when the file, section or key is missing.
int readIniInt(const std::string& file, const std::string& section, const std::string& key, int defaultValue);

// What the server database file says about the secondary journal: "rur.sync.ini" in its
// folder, [General] SecondarySyncEnabled; and the folder "Sync" there for the copies.
std::string syncIniPath(const std::string& serverDatabaseFile);
bool secondarySyncEnabled(const std::string& serverDatabaseFile);
std::string secondaryDirectory(const std::string& serverDatabaseFile);

// Stores the local time now as a date number ("%f") in SyncLastUpload of the product key.
bool writeSyncLastUpload();

// Checks that the data source names a database file that exists; file attributes have no
// meaning here, so nothing else changes. Logs every failure as the attribute reset did.
bool SetDBFileAttributeNormal(const std::string& dataSource, const LogFunction& log);

}  // namespace upload

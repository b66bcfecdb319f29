// The ODBC driver, translator and data-source entries that rur.rorov writes into the registry
// at every start, as value tables. The driver names and the engine command are kept as text
// for the programs and tools that read this layout; the data layer only reads DatabaseFile.
#pragma once

#include "platform/win/registry.h"

#include <string>
#include <vector>

namespace startup {

inline constexpr const char* kDriverKey = "Software\\ODBC\\ODBCINST.INI\\ASA6 for rur.rorov";
inline constexpr const char* kTranslatorKey =
    "Software\\ODBC\\ODBCINST.INI\\ASA6 Translator for rur.rorov";
inline constexpr const char* kDataSourcesKey = "Software\\ODBC\\ODBC.INI\\";
inline constexpr const char* kMessageDataSource = "DSNmessage";
inline constexpr const char* kAddressDataSource = "DARedavadu";
inline constexpr const char* kDatabaseFileValue = "DatabaseFile";
// The driver file in the program directory, which the driver entry names.
inline constexpr const char* kDriverFile = "dbodbc6.dll";

// Below the program directory.
inline constexpr const char* kMessageDatabase = "Database/Message.DB";
inline constexpr const char* kDefaultAddressDatabase = "Database/qortarvo_database.DB";

struct RegistryTextValue {
    std::string name;
    std::string data;
};
using RegistryTextValues = std::vector<RegistryTextValue>;

// The key of a data source: kDataSourcesKey followed by its name.
std::string dataSourceKey(const std::string& dataSource);
// The program directory followed by kDefaultAddressDatabase.
std::string defaultAddressDatabase(const std::string& programDirectory);

// The tables, in the order their values are written. programDirectory ends in '/'.
RegistryTextValues driverEntryValues(const std::string& programDirectory);
RegistryTextValues translatorEntryValues(const std::string& programDirectory);
RegistryTextValues messageDataSourceValues(const std::string& programDirectory,
                                           const std::string& password);
// Without DatabaseFile, which is written only when missing, after everything else.
RegistryTextValues addressDataSourceValues(const std::string& programDirectory,
                                           const std::string& password);

// The server data source "DARedavaduserver" that the journal upload replays on, with its file.
RegistryTextValues serverDataSourceValues(const std::string& programDirectory, const std::string& password,
                                          const std::string& databaseFile);

// Writes every value as text below the key (created when missing), in one write; false when
// one could not be written, in which case none is.
bool writeTextValues(win::Hive hive, const std::string& key, const RegistryTextValues& values);

}  // namespace startup

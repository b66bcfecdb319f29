// Value tables of the ODBC entries and their writing.
#include "base/startup/odbc_entries.h"

namespace startup {

namespace {

// Builds the name and data pairs of the ODBC driver, translator and data-source entries from the
// program directory, and writes such a table to the registry. The three data sources go through
// dataSourceValues, which takes what differs as parameters: the file, the start command and the
// description. Building a table touches no registry; only writeTextValues does, for the key it is
// given.
constexpr const char* kTranslatorFile = "dbodtr6.dll";
constexpr const char* kEngine = "RTENG6.EXE";
constexpr const char* kTranslatorName = "ASA6 Translator for rur.rorov";
constexpr const char* kDescription = "data source for rur.rorov";
constexpr const char* kServerDescription = "data source for rur.rorov server db";

// Both data sources share every value but DatabaseFile and the engine start command.
RegistryTextValues dataSourceValues(const std::string& dir, const std::string& password,
                                    const std::string* databaseFile, const std::string& start,
                                    const char* description = kDescription)
{
    RegistryTextValues values;
    values.push_back({"AutoStop", "Yes"});
    // A null pointer leaves the row out altogether, so writing the table does not touch a
    // DatabaseFile value already set.
    if (databaseFile)
        values.push_back({kDatabaseFileValue, *databaseFile});
    values.push_back({"Debug", "No"});
    values.push_back({"Description", description});
    values.push_back({"DisableMultiRowFetch", "No"});
    values.push_back({"Driver", dir + kDriverFile});
    values.push_back({"Integrated", "No"});
    values.push_back({"KeyInSQLStatistics", "Yes"});
    values.push_back({"PWD", password});
    values.push_back({"Start", start});
    values.push_back({"TranslationDLL", dir + kTranslatorFile});
    values.push_back({"TranslationName", kTranslatorName});
    values.push_back({"TranslationOption", "1"});
    values.push_back({"UID", "dba"});
    return values;
}

}  // namespace

std::string dataSourceKey(const std::string& dataSource)
{
    // The prefix already ends in a backslash, so the name follows directly.
    return kDataSourcesKey + dataSource;
}

std::string defaultAddressDatabase(const std::string& programDirectory)
{
    return programDirectory + kDefaultAddressDatabase;
}

// The Driver value also serves as the record of the last start: lastStartedFolder takes the folder
// from it by removing kDriverFile. A change to how this path is formed has to be matched there.
RegistryTextValues driverEntryValues(const std::string& dir)
{
    return {{"Driver", dir + kDriverFile},
            {"Setup", dir + kDriverFile},
            {"CPTimeout", "<nicht zusammengelegt>"}};
}

RegistryTextValues translatorEntryValues(const std::string& dir)
{
    return {{"Translator", dir + kTranslatorFile}, {"Setup", dir + kTranslatorFile}};
}

RegistryTextValues messageDataSourceValues(const std::string& dir, const std::string& password)
{
    // Kept in a local variable because dataSourceValues takes a pointer; the text is copied into
    // the table before the variable ends.
    const std::string file = dir + kMessageDatabase;
    return dataSourceValues(dir, password, &file, dir + kEngine);
}

RegistryTextValues addressDataSourceValues(const std::string& dir, const std::string& password)
{
    // The null pointer omits DatabaseFile, so the user's choice of address database survives the
    // rewriting at each start. The start command carries an option that the other two sources do
    // not have.
    return dataSourceValues(dir, password, nullptr, dir + kEngine + " -c 20971520");
}

RegistryTextValues serverDataSourceValues(const std::string& dir, const std::string& password,
                                          const std::string& databaseFile)
{
    return dataSourceValues(dir, password, &databaseFile, dir + kEngine, kServerDescription);
}

bool writeTextValues(win::Hive hive, const std::string& key, const RegistryTextValues& values)
{
    // All values are gathered first, in table order, so that one call can write them together.
    // Separate calls could leave the key half written after a failure.
    std::vector<std::pair<std::string, win::RegValue>> texts;
    texts.reserve(values.size());
    for (const RegistryTextValue& value : values)
        texts.emplace_back(value.name, win::RegValue::ofText(value.data));
    return win::regSetValues(hive, key, texts) == win::RegStatus::Ok;
}

}  // namespace startup

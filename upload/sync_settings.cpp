// Registry values, the INI file and the database files rur.sync looks at.
#include "upload/sync_settings.h"

#include "base/text/ini_file.h"
#include "platform/win/files.h"
#include "platform/win/format_message.h"
#include "platform/win/oledate.h"
#include "platform/win/paths.h"
#include "platform/win/registry.h"
#include "platform/win/syserror.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <sys/stat.h>

namespace upload {

namespace {

// A missing value and one of another registry type both come back as nullopt, so callers handle a
// single failure case.
std::optional<std::string> textValue(const std::string& dataSource, const char* name)
{
    const auto value = win::regGetValue(win::Hive::LocalMachine, kDataSourcesKey + dataSource, name);
    if (!value || value->type != win::RegType::Text)
        return std::nullopt;
    return value->text;
}

}  // namespace

std::string productKeyPath()
{
    return win::formatMessage("Software\\%1!s!\\%2!s!", {"RUR", "rur.rorov"});
}

std::optional<std::string> dataSourceDatabaseFile(const std::string& dataSource)
{
    std::optional<std::string> file = textValue(dataSource, "DatabaseFile");
    if (!file || file->empty())
        return std::nullopt;
    // No separator is inserted, so the program directory has to end in '/': "db/a.db" under
    // "/opt/rur/" becomes "/opt/rur/db/a.db", while "/srv/a.db" stays as it is.
    if (file->front() != '/')
        return win::programDirectory() + *file;  // as the data layer resolves it
    return file;
}

std::string dataSourcePassword(const std::string& dataSource)
{
    return textValue(dataSource, "PWD").value_or(std::string());
}

int readIniInt(const std::string& file, const std::string& section, const std::string& key, int defaultValue)
{
    apptext::IniFile ini;
    if (!ini.Load(file))
        return defaultValue;
    const std::int64_t value = ini.GetInt(section, key, defaultValue);
    // The value is read as 64 bits and clamped, so 3000000000 gives 2147483647 instead of wrapping
    // to a negative number.
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

std::string syncIniPath(const std::string& serverDatabaseFile)
{
    return win::parentDirectory(serverDatabaseFile) + "/rur.sync.ini";
}

bool secondarySyncEnabled(const std::string& serverDatabaseFile)
{
    // Any value other than 0 switches it on, negative ones included; a missing file, section or
    // key counts as off.
    return readIniInt(syncIniPath(serverDatabaseFile), "General", "SecondarySyncEnabled", 0) != 0;
}

std::string secondaryDirectory(const std::string& serverDatabaseFile)
{
    return win::parentDirectory(serverDatabaseFile) + "/Sync";
}

bool writeSyncLastUpload()
{
    const std::string text = win::oleDateText(win::localOleDateNow());
    return win::regSetValue(win::Hive::LocalMachine, productKeyPath(), kSyncLastUploadValue,
                            win::RegValue::ofText(text)) == win::RegStatus::Ok;
}

// The checks run from name to key to value to file, and the first failure logs one line at level 1
// and ends the call. log is called without a null test, so it must hold a function.
bool SetDBFileAttributeNormal(const std::string& dataSource, const LogFunction& log)
{
    if (dataSource.empty()) {
        log("Sync::SetDBFileAttributeNormal - invalid parameter", 1);
        return false;
    }
    // The cut applies to prefix and name together: the prefix takes 23 characters, which leaves
    // 488 for the data source name.
    const std::string key = (kDataSourcesKey + dataSource).substr(0, 511);
    if (!win::regKeyExists(win::Hive::LocalMachine, key)) {
        log(win::formatMessage("Sync::SetDBFileAttributeNormal - failed to open key %1!s!", {key}), 1);
        return false;
    }
    const std::string file = textValue(dataSource, "DatabaseFile").value_or(std::string());
    // A missing or non-text value has become an empty string above, so it fails here together with
    // names of one or two characters.
    if (file.size() < 3) {
        log("Sync::SetDBFileAttributeNormal - failed to retrieve file name", 1);
        return false;
    }
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        log(win::formatMessage(
                "Sync::SetDBFileAttributeNormal - failed to reset attributes of %1!s!, message from system = %2!s!",
                {file, win::GetSystemErrorText(errno)}),
            1);
        return false;
    }
    return true;
}

}  // namespace upload

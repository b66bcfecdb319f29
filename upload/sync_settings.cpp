// Registry values, the INI file and the database files rur.sync looks at.
#include "upload/sync_settings.h"

#include "platform/win/files.h"
#include "platform/win/format_message.h"
#include "platform/win/oledate.h"
#include "platform/win/paths.h"
#include "platform/win/registry.h"
#include "platform/win/syserror.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <fstream>
#include <sys/stat.h>

namespace upload {

namespace {

std::string trim(std::string text)
{
    const auto notBlank = [](unsigned char c) { return !std::isspace(c); };
    while (!text.empty() && !notBlank(static_cast<unsigned char>(text.back())))
        text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && !notBlank(static_cast<unsigned char>(text[start])))
        ++start;
    return text.substr(start);
}

bool equalNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::optional<std::string> textValue(const std::string& dataSource, const char* name)
{
    const auto value = win::regGetValue(win::Hive::LocalMachine, kDataSourcesKey + dataSource, name);
    if (!value || value->type != win::RegType::Text)
        return std::nullopt;
    return value->text;
}

// The leading integer of an INI value, as GetPrivateProfileInt reads it.
int leadingInt(const std::string& text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX)
            value = INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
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
    std::ifstream in(file);
    if (!in)
        return defaultValue;
    bool inSection = false;
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == ';')
            continue;
        if (line.front() == '[') {
            const std::size_t end = line.find(']');
            inSection = end != std::string::npos && equalNoCase(trim(line.substr(1, end - 1)), section);
            continue;
        }
        const std::size_t equals = line.find('=');
        if (inSection && equals != std::string::npos && equalNoCase(trim(line.substr(0, equals)), key))
            return leadingInt(trim(line.substr(equals + 1)));
    }
    return defaultValue;
}

std::string syncIniPath(const std::string& serverDatabaseFile)
{
    return win::parentDirectory(serverDatabaseFile) + "/rur.sync.ini";
}

bool secondarySyncEnabled(const std::string& serverDatabaseFile)
{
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

bool SetDBFileAttributeNormal(const std::string& dataSource, const LogFunction& log)
{
    if (dataSource.empty()) {
        log("Sync::SetDBFileAttributeNormal - invalid parameter", 1);
        return false;
    }
    const std::string key = (kDataSourcesKey + dataSource).substr(0, 511);
    if (!win::regKeyExists(win::Hive::LocalMachine, key)) {
        log(win::formatMessage("Sync::SetDBFileAttributeNormal - failed to open key %1!s!", {key}), 1);
        return false;
    }
    const std::string file = textValue(dataSource, "DatabaseFile").value_or(std::string());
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

// Saving and applying the import settings file.
#include "tools/csvimport/core/import_settings.h"

#include "base/text/ini_file.h"
#include "platform/win/files.h"

#include <algorithm>
#include <string>

namespace csvimport {

namespace {

constexpr const char* kGeneral = "General";
constexpr const char* kMarker = "rur.rorov.import";
constexpr std::size_t kValueLimit = 254;
constexpr std::int64_t kMaxSections = 10000;

int ReadMode(std::int64_t mode)
{
    return mode >= kDetailInsert && mode <= kDetailSkip ? static_cast<int>(mode) : kDetailNone;
}

// Values are written between quotes, which the reader removes again, so blanks and quotes at
// either end of a name survive; a line break would end the line and is written as a blank.
std::string Quoted(const std::string& value)
{
    std::string text = "\"";
    for (const char c : value)
        text += (c == '\r' || c == '\n') ? ' ' : c;
    return text + "\"";
}

}  // namespace

std::string SettingsText(const ImportMapping& mapping)
{
    std::string text = "[General]\r\n" + std::string(kMarker) + "=1\r\nnFields=" +
                       std::to_string(mapping.AssignedCount()) + "\r\n";
    std::size_t number = 0;
    for (const ImportField& column : mapping.Columns()) {
        if (!column.IsAssigned())
            continue;
        text += "\r\n[CSVFieldName" + std::to_string(number++) + "]\r\n";
        text += "CSVFieldName=" + Quoted(column.CSVFieldName) + "\r\n";
        text += "RURFieldName=" + Quoted(column.RURFieldName) + "\r\n";
        text += "RURTableName=" + Quoted(column.RURTableName) + "\r\n";
        text += "DetailMode=" + std::to_string(column.DetailMode) + "\r\n";
    }
    return text;
}

bool SaveSettings(const std::string& path, const ImportMapping& mapping)
{
    // The file the user chose keeps what it had: its mode, owner and group.
    return !path.empty() && win::writeFileAtomically(path, SettingsText(mapping), nullptr, win::ReplacedFile::AsItWas);
}

ApplyResult ApplySettings(const std::string& path, ImportMapping& mapping, win::FileRead* problem)
{
    win::FileRead file = win::readRegularFile(path, kMaxSettingsBytes);
    if (!file.ok()) {
        if (problem)
            *problem = std::move(file);
        return ApplyResult::NotAFile;
    }
    if (file.content.empty())
        return ApplyResult::Empty;
    apptext::IniFile ini;
    ini.Parse(file.content);
    if (ini.GetInt(kGeneral, kMarker, 0) == 0)
        return ApplyResult::NotASettingsFile;
    const std::int64_t count = ini.GetInt(kGeneral, "nFields", 0);
    if (count <= 0)
        return ApplyResult::NoFields;
    mapping.RemoveAllAssignments();
    // A hostile count never makes the loop run for long.
    const std::int64_t sections = std::min<std::int64_t>(count, kMaxSections);
    for (std::int64_t n = 0; n < sections; ++n) {
        const std::string section = "CSVFieldName" + std::to_string(n);
        if (ini.Keys(section).empty())
            continue;
        const std::string column = ini.GetString(section, "CSVFieldName", {}, kValueLimit);
        if (column.empty())
            continue;
        mapping.AssignField(column, ini.GetString(section, "RURFieldName", {}, kValueLimit),
                            ini.GetString(section, "RURTableName", {}, kValueLimit),
                            ReadMode(ini.GetInt(section, "DetailMode", kDetailNone)));
    }
    return ApplyResult::Applied;
}

}  // namespace csvimport

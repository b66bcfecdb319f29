// The import settings file: a profile file that stores which CSV column goes to which target
// field, by the column's name. Section "General" holds the marker and the number of column
// sections; each assigned column has a section "CSVFieldName<n>".
#pragma once

#include "platform/win/file_read.h"
#include "tools/csvimport/core/import_fields.h"

#include <cstdint>
#include <string>

namespace csvimport {

// The file's text for the assigned columns of the mapping.
std::string SettingsText(const ImportMapping& mapping);

// Writes the settings through a temporary file and rename; false when it cannot be written.
bool SaveSettings(const std::string& path, const ImportMapping& mapping);

// The largest settings file read: a settings file of every target field takes a few kilobytes.
inline constexpr std::uint64_t kMaxSettingsBytes = 1024 * 1024;

enum class ApplyResult { Applied, NotASettingsFile, NotAFile, Empty, NoFields };

// Reads the settings (a regular file of at most kMaxSettingsBytes) and, when the file is a
// settings file, replaces the mapping's assignments by those it names; sections that name no
// target row are passed over. NotAFile: why the file could not be read is in *problem.
ApplyResult ApplySettings(const std::string& path, ImportMapping& mapping, win::FileRead* problem = nullptr);

}  // namespace csvimport

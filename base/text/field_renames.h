// The field renames of RenameFields.INI as the UI-text table applies them: the replacement
// records of the file, the new field captions for the registry mirror, and the application of
// the records to a loaded text. On an SQL text a replacement may only exchange one column name
// for another (sql_rename_guard.h); anything else is refused, so the file cannot change what a
// statement reads.
#pragma once

#include "base/text/ini_file.h"
#include "base/text/log_sink.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace apptext {

// One text replacement: in the text of TagName, occurrence Number (from 1) of OldText becomes
// NewText.
struct RenameRecord {
    std::string TagName;
    std::string OldText;
    std::string NewText;
    std::int32_t Number = 0;
};

// Values of the file are read with this limit, as they always were.
inline constexpr std::size_t kRenameValueLimit = 8191;

// The records of section Replacements in file order (field i, then record j), reading until the
// number announced by TextReplacements of section General is reached; a field without record 0
// is skipped. nullopt when the file holds more records than it announces.
std::optional<std::vector<RenameRecord>> ReadRenameRecords(const IniFile& file);

// The changed fields of section Renames as (FieldName, NewText) pairs, from field 0 up to the
// first field without a field name.
std::vector<std::pair<std::string, std::string>> ReadFieldCaptions(const IniFile& file);

// True when the text of the tag is an SQL text: a tag ending in "_sql", "_deleteset0",
// "_deleteset1" or "_updcascade", or a text whose first word is select, insert, update, delete
// or with and that also holds one of the words from, into or set.
bool IsSqlText(std::string_view tag, std::string_view text);

// The text with every record of the tag applied in order. On an SQL text a record that
// SqlRenameRefusal refuses is not applied and is logged.
std::string ApplyRenameRecords(const std::vector<RenameRecord>& records, std::string_view tag, std::string text,
                               const LogSink& log);

}  // namespace apptext

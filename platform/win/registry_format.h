// Text forms of registry roots, key paths and values: what the registry command-line tool reads
// and prints, kept here so that they are tested without starting the tool.
#pragma once

#include "platform/win/registry.h"

#include <optional>
#include <string>
#include <string_view>

namespace win {

// "HKLM" or "HKCU".
const char* hiveShortName(Hive hive);

// "ROOT\KEY\..." split into its hive and the key path below it (empty for the root itself).
struct RegPath {
    Hive hive;
    std::string key;
};
std::optional<RegPath> parseRegPath(const std::string& text);

// "sz", "dword", "binary"; parsing also takes "REG_SZ", "REG_DWORD" and "REG_BINARY", any case.
std::string regTypeName(RegType type);
std::optional<RegType> parseRegTypeName(const std::string& name);

// The data alone: text as it is, a number in decimal, bytes as lower-case hex.
std::string formatRegData(const RegValue& value);

// The data with its type in front: sz:"quoted text", dword:7, binary:0a1b.
std::string formatRegDumpData(const RegValue& value);

// `text` in double quotes, with '"', '\' and control characters escaped (\n, \r, \t, \xHH).
std::string quoteRegText(std::string_view text);

// The line that stands for a key in a dump: its full path followed by '\', "HKLM\Software\".
std::string formatRegKeyLine(Hive hive, const std::string& keyPath);

// The line of one value: "HKLM\Software\RUR\rur.rorov\Language = dword:7". A name that is empty
// or holds '\', '=', '"', a control character or a space at either end is quoted.
std::string formatRegValueLine(Hive hive, const std::string& keyPath, const std::string& name, const RegValue& value);

// Data typed on a command line: text as it is; a number in decimal or as 0x hex, at most
// 0xFFFFFFFF; bytes as pairs of hex digits. On failure: nullopt, with the reason in `error`.
std::optional<RegValue> parseRegData(RegType type, const std::string& data, std::string& error);

}  // namespace win

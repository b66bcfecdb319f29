// The values the main program and the document-merge program exchange under the current user's
// hive: the report and data file names and the record count one way, the stage reached ("0" to
// "3", "3" meaning the report was written), the record being merged and the record being
// written the other way.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace printcore {

inline constexpr const char* kHandOverKey = "Software\\VB and VBA Program Settings\\rur\\rur.rorov";
inline constexpr const char* kTargetFileName = "crptTargetFileName";
inline constexpr const char* kSourceFileName = "crptSourceFileName";
inline constexpr const char* kProgress = "crptProgress";
inline constexpr const char* kRecordNum = "crptRecordNum";
inline constexpr const char* kRecordCount = "crptRecordCount";
// Written by the program in stage "2": the record being written onto the report's pages.
inline constexpr const char* kRecordWritten = "crptRecordWritten";
inline constexpr const char* kFinished = "3";

// The values written before a run, in their order.
std::vector<std::pair<std::string, std::string>> HandOverValues(const std::string& reportPath,
                                                                const std::string& dataPath, std::uint32_t recordCount);

// Creates the key and writes the values; false when the key cannot be created or a value not
// written.
bool WriteHandOver(const std::vector<std::pair<std::string, std::string>>& values);

// Reads a hand-over value; empty when the key or the value is missing.
std::string ReadHandOver(const std::string& name);

// The report a finished run wrote: the name it handed back (the one handed to it, or the next
// free number where another program's report had taken that name meanwhile); `handed` when
// none can be read.
std::string WrittenReportPath(const std::string& handed);

// A stage or record number read as C's atoi reads it: leading blanks and one sign allowed,
// digits up to the first other character, none giving 0.
long HandOverNumber(const std::string& text);

}  // namespace printcore
